// The small interface controls windows are built from: buttons with double click, background, drag,
// switch, mark, notes, tap zoom, name input and a text element.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/event.h"
#include "engine/mono_singleton.h"
#include "engine/routine.h"
#include "engine/tween.h"
#include "engine/ui.h"

/// Puts the pivot of an interface element at a point of its canvas (or its transform there without a rect).
void PlaceAtCanvasPoint(engine::SceneObject* object, engine::Vec2 canvasPoint);

/// The tap feedback of a button: a short punch of its scale around its resting scale.
void TapZoom(engine::SceneObject* object, float restingScale);

/// A panel that slides in from an offset when shown and, for SlideOut, slides back there before it hides:
/// a short real-time tween of its place instead of a jump.
class SlidePanel : public engine::Component {
 public:
  static constexpr float kSeconds = 0.2f;
  engine::Vec2 offset{0, 0};  ///< canvas units from its resting place to where it slides from
  float seconds = kSeconds;

  /// Shows the object and slides it from resting place + offset to its resting place.
  void SlideIn();
  /// Slides the object to resting place + offset, then hides it (at once when it is hidden already).
  void SlideOut();
  bool sliding() const;

 private:
  engine::MoveTween* Tween();
  engine::MoveTween* tween_ = nullptr;
  engine::Vec2 rest_;
  bool haveRest_ = false;
  bool hideAtEnd_ = false;
};

/// The object's slide (made with that offset on first use).
SlidePanel* Slide(engine::SceneObject* object, engine::Vec2 offset);

/// Drags (or wheels) a list's content up and down inside its viewport (the object it sits on), which clips
/// the rows: a row scrolled out of view is neither drawn nor pressed.
class ListScroll : public engine::Component, public engine::PointerHandler {
 public:
  engine::SceneObject* content = nullptr;
  float scroll = 0;
  float full = 0;  ///< the content's height, set by the layout

  void Awake() override;
  void ScrollBy(float d);
  bool HandlesPointer() const override { return isActiveAndEnabled(); }
  bool WantsDrag() const override { return true; }
  bool WantsScroll() const override { return true; }
  void OnDrag(engine::PointerEventData& e) override;
  void OnScroll(engine::PointerEventData& e) override { ScrollBy(-e.scrollDelta * 60); }
};

/// Stacks the content's rows, sizes the content to them and tells the scroll of its parent (when there is
/// one) the new height. Returns the height.
float LayoutScrollList(engine::SceneObject* content, float spacing);

/// A pointer-aware button with click, double click, hover and cancel events; it follows a primary drag.
class WindowButton : public engine::Component, public engine::PointerHandler {
 public:
  engine::Event<> Click, DoubleClick, Enter, Exit, Cancel;
  bool isDouble = false;        ///< a click came within the last isDoubleDelay seconds
  float isDoubleDelay = 0.3f;   ///< real seconds a second click may follow to count as a double click
  engine::RectTransform* rectTransform = nullptr;  ///< its own, taken on wake

  void Awake() override;
  void OnPointerClick(engine::PointerEventData& e) override;
  void OnPointerEnter(engine::PointerEventData& e) override;
  void OnPointerExit(engine::PointerEventData& e) override;
  void OnDrag(engine::PointerEventData& e) override;
  void OnPointerCancel() { Cancel.Invoke(); }
  void DobleClick() { DoubleClick.Invoke(); }

  bool WantsClick() const override { return true; }
  bool WantsHover() const override { return true; }
  bool WantsDrag() const override { return true; }

 private:
  engine::Routine DoubleWindow();
};

class FolderButton : public WindowButton {
 public:
  std::vector<WindowButton*> allButtons;
  std::map<WindowButton*, engine::Vec2> allButtonWithPos;
};

/// A background that cancels the buttons on it when pressed.
class BackGroundUI : public engine::Component, public engine::PointerHandler {
 public:
  std::vector<WindowButton*> allWindwo;
  engine::Event<> OnClick;
  std::string scencename;

  /// Lists every active WindowButton on it and among its children.
  void Start() override;
  void OnPointerDown(engine::PointerEventData& e) override;
  bool WantsDown() const override { return true; }
  void EnterGame();
  void Exit();
};

/// A button that can be dragged; it is not clickable while the drag lasts.
class UiDrag : public engine::Component, public engine::PointerHandler {
 public:
  engine::Button* btn = nullptr;
  engine::RectTransform* rect = nullptr;

  void Awake() override;
  void OnBeginDrag(engine::PointerEventData& e) override;
  void OnDrag(engine::PointerEventData& e) override;
  void OnEndDrag(engine::PointerEventData& e) override;
  bool WantsDrag() const override { return true; }
};

/// An on/off switch: a click flips it; OpenFun and CloseFun show a state without raising the events.
class SwtichUI : public engine::Component, public engine::PointerHandler {
 public:
  engine::Event<> OnOpen, OnClose;
  engine::Image* thisRender = nullptr;
  engine::SceneObject* starPos = nullptr;
  engine::SceneObject* enPos = nullptr;
  engine::SceneObject* handler = nullptr;
  bool openSelf = false;

  void OnPointerClick(engine::PointerEventData& e) override;
  bool WantsClick() const override { return true; }
  void Open();
  void Close();
  void OpenFun();
  void CloseFun();
};

/// A button with a notice mark.
class MarkButton : public engine::Component {
 public:
  engine::Button* button = nullptr;
  engine::SceneObject* mark = nullptr;
  void ShowMark() {
    if (mark) mark->SetActive(true);
  }
  void HideMark() {
    if (mark) mark->SetActive(false);
  }
};

/// The note panel shown by note buttons.
class NoteUI : public MonoSingleton<NoteUI> {
 public:
  engine::Button* close = nullptr;
  engine::Text* titleText = nullptr;
  engine::Text* contentText = nullptr;

  void Awake() override;
  void Show(const std::string& title, const std::string& content);
  void Close();

 private:
  void Build();
};

/// A button that shows a note; its own Button (when it has one) is wired to ShowNote on wake.
class NoteButton : public engine::Component {
 public:
  std::string title, content;
  float orginalValue = 1;  ///< its scale along x when it woke

  void Awake() override;
  void ShowNote();
  void DoZoom() { TapZoom(gameObject(), orginalValue); }
};

/// A button whose click plays the tap zoom.
class ButtonZoom : public engine::Component {
 public:
  engine::Button* button = nullptr;
  float orginalValue = 1;

  void Awake() override;
  void DoZoom() { TapZoom(gameObject(), orginalValue); }
};

class NameInput : public engine::Component {
 public:
  engine::InputField* input = nullptr;
  engine::Text* nameShow = nullptr;
  /// Shows the typed name.
  void OnEnter() {
    if (input && nameShow) nameShow->text = input->text();
  }
};

class TextElement : public engine::Component {
 public:
  engine::Text* text = nullptr;
  void Show(const std::string& content) {
    if (text) text->text = content;
  }
};
