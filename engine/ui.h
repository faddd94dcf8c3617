// Interface elements: rect placement, canvases, text, image, button, toggle, slider, input field, dropdown.
#pragma once

#include <string>
#include <vector>

#include "engine/color.h"
#include "engine/event.h"
#include "engine/scene.h"

namespace engine {

/// A rectangle in canvas units: origin top-left, y grows downwards.
struct Rect {
  float x = 0, y = 0, w = 0, h = 0;
  bool Contains(Vec2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
  Vec2 center() const { return {x + w / 2, y + h / 2}; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

/// Where an element stands inside its parent's rectangle. The anchors are fractions of the parent's rect
/// ((0,0) top-left, (1,1) bottom-right); the element's size is the anchors' span plus sizeDelta; its pivot
/// (a fraction of its own size) sits at the anchor point plus anchoredPosition. An object without one
/// fills its parent's rectangle.
class RectTransform : public Component {
 public:
  Vec2 anchorMin{0, 0};
  Vec2 anchorMax{0, 0};
  Vec2 pivot{0, 0};
  Vec2 anchoredPosition;     ///< canvas units from the anchor point to the pivot
  Vec2 sizeDelta{100, 100};  ///< canvas units added to the anchors' span

  /// Top-left anchored box at (x, y) of the parent with size w × h.
  void SetRect(float x, float y, float w, float h);
  /// Fills the parent less the given margins.
  void Stretch(float left = 0, float top = 0, float right = 0, float bottom = 0);
  /// Spans the parent's width (less margins) at y with height h.
  void StretchWidth(float y, float h, float left = 0, float right = 0);
  /// Moves the element so that its pivot stands at a canvas point (dragging an element with the pointer).
  void SetCanvasPosition(Vec2 canvasPoint);
  /// The element's rectangle inside a parent rectangle.
  Rect RectIn(const Rect& parent) const;
  /// The element's rectangle on its canvas (parents' placement applied; scale not applied).
  Rect canvasRect() const;
};

/// The rectangle of any object on its canvas: its RectTransform's, else its parent's, else the canvas.
Rect CanvasRectOf(const SceneObject* object);

/// Marks the root of a tree of interface elements. Canvases are drawn by sortingOrder (then scene order),
/// each above the world; the canvas is scaled so that its reference resolution fits the window and
/// stretched along the longer side.
class Canvas : public Component {
 public:
  int sortingOrder = 0;
  Vec2 referenceResolution{720, 1280};

  /// Window pixels per canvas unit.
  float scaleFactor() const;
  /// The canvas's size in canvas units (the reference, widened or lengthened to the window's shape).
  Vec2 size() const;
  Vec2 ScreenToCanvas(Vec2 screenPixels) const;
  Vec2 CanvasToScreen(Vec2 canvasPoint) const;

  /// The nearest canvas on the object or one of its parents (null when it is on none).
  static Canvas* Find(const SceneObject* object);
  /// The window's size in pixels (set by the front end; the reference resolution headless).
  static void SetScreenSize(int width, int height);
  static Vec2 screenSize();
  /// Active canvases of the current scene in drawing order (lowest sortingOrder first).
  static std::vector<Canvas*> ActiveInOrder();
};

/// A pointer event handed to interface handlers. Positions are window pixels and canvas units.
struct PointerEventData {
  enum Button { Left = 0, Right = 1, Middle = 2 };
  Vec2 position;        ///< window pixels
  Vec2 pressPosition;   ///< where the press began, window pixels
  Vec2 delta;           ///< window pixels since the last event of this pointer
  Vec2 canvasPosition;  ///< on the canvas of the handler's element
  int button = Left;
  int pointerId = 0;
  float scrollDelta = 0;  ///< wheel steps, positive away from the player
  SceneObject* pressObject = nullptr;  ///< the element the press began on
};

/// Components that react to the pointer implement any of these. The event system sends each event to
/// the first object with a handler, from the element under the pointer up through its parents.
class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual bool HandlesPointer() const { return true; }
  virtual void OnPointerDown(PointerEventData&) {}
  virtual void OnPointerUp(PointerEventData&) {}
  /// Press and release on the same element without a drag.
  virtual void OnPointerClick(PointerEventData&) {}
  virtual void OnPointerEnter(PointerEventData&) {}
  virtual void OnPointerExit(PointerEventData&) {}
  virtual void OnBeginDrag(PointerEventData&) {}
  virtual void OnDrag(PointerEventData&) {}
  virtual void OnEndDrag(PointerEventData&) {}
  virtual void OnScroll(PointerEventData&) {}
  /// Which events this handler wants (so that a click handler does not swallow a parent's drag).
  virtual bool WantsClick() const { return false; }
  virtual bool WantsDown() const { return false; }
  virtual bool WantsDrag() const { return false; }
  virtual bool WantsScroll() const { return false; }
  virtual bool WantsHover() const { return false; }
};

/// Base of the drawn elements.
class Graphic : public Component {
 public:
  Color color = Color::white();
  /// Takes pointer presses: a press on it is over the interface and reaches its handlers.
  bool raycastTarget = true;
};

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

class Text : public Graphic {
 public:
  Text() { raycastTarget = false; }
  std::string text;
  int fontSize = 28;  ///< canvas units
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool richText = true;  ///< "<color=#RRGGBB>…</color>" tags colour parts of the text
  bool wrap = true;      ///< break lines at the rectangle's width
};

class Image : public Graphic {
 public:
  std::string sprite;  ///< sprite id; drawn as a plain rectangle of the colour while no picture exists
  float fillAmount = 1;  ///< 0 to 1: the part shown, filled from the left (or the bottom when vertical)
  bool fillVertical = false;
};

/// Its object's children are drawn, and take presses, only inside the object's rectangle (a list's view).
class RectMask : public Component {};

class Button : public Component, public PointerHandler {
 public:
  Event<> onClick;
  /// A press on the button while it is not interactable (a price the player cannot pay): the window shows
  /// why nothing happened. A button with no such handler lets the press through as before.
  Event<> onRefused;
  /// Why a press is refused while the button is not interactable ("威望不足"): the game's refusal feedback
  /// (refusedFeedback, set once by the game) shakes the button and says it. Empty for a button that says nothing.
  std::string refusal;
  static inline void (*refusedFeedback)(Button& refused) = nullptr;
  bool interactable = true;
  /// A press by the player (or a test): runs the handlers when interactable.
  void Click() {
    if (interactable && isActiveAndEnabled()) onClick.Invoke();
  }
  /// A press by the player or a test: the click when interactable, the refusal otherwise; true when clicked.
  bool Press() {
    if (!isActiveAndEnabled()) return false;
    if (interactable) {
      onClick.Invoke();
      return true;
    }
    onRefused.Invoke();
    if (!refusal.empty() && refusedFeedback != nullptr) refusedFeedback(*this);
    return false;
  }
  bool HandlesPointer() const override {
    return isActiveAndEnabled() && (interactable || !onRefused.Empty() || !refusal.empty());
  }
  bool WantsClick() const override { return true; }
  void OnPointerClick(PointerEventData& e) override {
    if (e.button == PointerEventData::Left) Press();
  }
};

class Toggle : public Component, public PointerHandler {
 public:
  Event<bool> onValueChanged;
  bool interactable = true;
  bool isOn() const { return isOn_; }
  /// Raises onValueChanged when the state changes.
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on) { isOn_ = on; }
  /// A press by the player or a test: flips the state when interactable and active.
  void Click();
  bool HandlesPointer() const override { return interactable && isActiveAndEnabled(); }
  bool WantsClick() const override { return true; }
  void OnPointerClick(PointerEventData& e) override {
    if (e.button == PointerEventData::Left) Click();
  }

 private:
  bool isOn_ = false;
};

class Slider : public Component, public PointerHandler {
 public:
  Event<float> onValueChanged;
  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  bool interactable = true;
  Color fillColor = Color::FromBytes(0x48, 0xDB, 0xFB);
  float value() const { return value_; }
  /// Clamps (and rounds when wholeNumbers); raises onValueChanged when the value changes.
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  /// 0 to 1 along the range.
  float normalizedValue() const;
  void SetNormalizedValue(float t) { SetValue(minValue + (maxValue - minValue) * t); }

  bool HandlesPointer() const override { return interactable && isActiveAndEnabled(); }
  bool WantsDown() const override { return true; }
  bool WantsDrag() const override { return true; }
  void OnPointerDown(PointerEventData& e) override { Track(e); }
  void OnDrag(PointerEventData& e) override { Track(e); }

 private:
  void Track(PointerEventData& e);
  float Normalize(float v) const;
  float value_ = 0;
};

/// A one-line text box. The window gives it the keyboard (with the platform's input method, so Chinese
/// can be typed) while it is focused; tests type with AppendText and EndEdit.
class InputField : public Component, public PointerHandler {
 public:
  Event<const std::string&> onValueChanged;
  Event<const std::string&> onEndEdit;
  int characterLimit = 0;  ///< characters (not bytes); 0 = no limit
  bool interactable = true;
  std::string placeholder;  ///< shown greyed while the text is empty
  int fontSize = 28;
  Color textColor = Color::black();
  /// A box of several lines: the text wraps at its width, and once taller than the box its last lines show
  /// (it scrolls with the typing).
  bool multiLine = false;

  const std::string& text() const { return text_; }
  /// Replaces the text, cut to the limit; raises onValueChanged when it changes.
  void SetText(const std::string& utf8);
  void SetTextWithoutNotify(const std::string& utf8);
  /// Typing: appends as many characters as the limit leaves room for.
  void AppendText(const std::string& utf8);
  /// Removes the last character.
  void Backspace();
  /// Focus from the player's press; the front end then delivers typed text.
  void Focus();
  /// Ends editing (Enter, a press elsewhere, or a test): drops the focus and raises onEndEdit.
  void EndEdit();
  bool isFocused() const { return focused_ == this; }
  static InputField* focused() { return focused_; }

  bool HandlesPointer() const override { return interactable && isActiveAndEnabled(); }
  bool WantsClick() const override { return true; }
  void OnPointerClick(PointerEventData&) override { Focus(); }
  void OnDisable() override;
  void OnDestroy() override;
  ~InputField() override;

 private:
  std::string Limit(const std::string& utf8) const;
  std::string text_;
  static inline InputField* focused_ = nullptr;
};

/// A choice among text options; a press opens the list of options below it, a press on one chooses it.
class Dropdown : public Component, public PointerHandler {
 public:
  Event<int> onValueChanged;
  std::vector<std::string> options;
  bool interactable = true;
  int fontSize = 26;
  Color textColor = Color::black();
  Color listColor = Color::FromBytes(0xF1, 0xF2, 0xF6);

  int value() const { return value_; }
  /// Clamps to the options; raises onValueChanged when the value changes.
  void SetValue(int v);
  void SetValueWithoutNotify(int v);
  void ClearOptions();
  void AddOptions(const std::vector<std::string>& more);
  /// The chosen option's text ("" with no options).
  std::string captionText() const;
  bool expanded() const { return expanded_; }
  void Show() { expanded_ = interactable && !options.empty(); }
  void Hide() { expanded_ = false; }
  /// The rectangle of option i in the open list, on the canvas.
  Rect OptionRect(int i) const;
  /// The option under a canvas point of the open list, or -1.
  int OptionAt(Vec2 canvasPoint) const;

  bool HandlesPointer() const override { return interactable && isActiveAndEnabled(); }
  bool WantsClick() const override { return true; }
  void OnPointerClick(PointerEventData& e) override;
  void OnDisable() override { expanded_ = false; }

 private:
  int value_ = 0;
  bool expanded_ = false;
};

}  // namespace engine
