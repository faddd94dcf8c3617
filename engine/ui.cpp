// Rect placement, canvas scaling and the state logic of the interactive elements.
#include "engine/ui.h"

#include <algorithm>
#include <cmath>

#include "engine/camera.h"

namespace engine {

namespace {

/// Byte length of the first n characters of a UTF-8 string (the whole string when it has fewer).
size_t Utf8Prefix(const std::string& s, size_t n) {
  size_t i = 0, count = 0;
  while (i < s.size() && count < n) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the sequence length: 110xxxxx means 2 bytes, 1110xxxx 3 and 11110xxx 4.
    // Any other byte counts as one character, so malformed text still moves the loop forward.
    size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    // A sequence cut short by the end of the string is clipped, so the returned length never
    // exceeds s.size().
    if (i + len > s.size()) len = s.size() - i;
    i += len;
    ++count;
  }
  return i;
}

// Counts the bytes that are not continuation bytes (10xxxxxx), so a three-byte Chinese character
// adds one.
size_t Utf8Length(const std::string& s) {
  size_t count = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++count;
  return count;
}

}  // namespace

// ---- RectTransform ----

void RectTransform::SetRect(float x, float y, float w, float h) {
  anchorMin = anchorMax = {0, 0};
  pivot = {0, 0};
  anchoredPosition = {x, y};
  sizeDelta = {w, h};
}

void RectTransform::Stretch(float left, float top, float right, float bottom) {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  pivot = {0, 0};
  anchoredPosition = {left, top};
  // The anchors already span the whole parent, so the margins are taken off as a negative
  // sizeDelta: margins of 20 and 30 in a parent 720 wide give -50, a width of 670.
  sizeDelta = {-(left + right), -(top + bottom)};
}

void RectTransform::StretchWidth(float y, float h, float left, float right) {
  anchorMin = {0, 0};
  // Both anchors have y 0, so the vertical span is zero and h is the full height, while the width
  // still follows the parent.
  anchorMax = {1, 0};
  pivot = {0, 0};
  anchoredPosition = {left, y};
  sizeDelta = {-(left + right), h};
}

Rect RectTransform::RectIn(const Rect& p) const {
  const float ax0 = p.x + anchorMin.x * p.w, ay0 = p.y + anchorMin.y * p.h;
  const float ax1 = p.x + anchorMax.x * p.w, ay1 = p.y + anchorMax.y * p.h;
  const float w = (ax1 - ax0) + sizeDelta.x, h = (ay1 - ay0) + sizeDelta.y;
  // The pivot fraction picks a point in the anchors' span here and a point of the element itself
  // below. With a parent 720 wide at x 0, both anchors and the pivot at 0.5, width 100 and
  // anchoredPosition 10, px is 370 and the left edge 320.
  const float px = ax0 + (ax1 - ax0) * pivot.x + anchoredPosition.x;
  const float py = ay0 + (ay1 - ay0) * pivot.y + anchoredPosition.y;
  return Rect{px - pivot.x * w, py - pivot.y * h, w, h};
}

void RectTransform::SetCanvasPosition(Vec2 p) {
  const Rect r = canvasRect();
  const Vec2 pivotPoint{r.x + pivot.x * r.w, r.y + pivot.y * r.h};
  // Anchors and size stay as they are, so the pivot moves exactly as far as anchoredPosition does.
  // Adding the gap to the wanted point needs no knowledge of the parent's rectangle.
  anchoredPosition.x += p.x - pivotPoint.x;
  anchoredPosition.y += p.y - pivotPoint.y;
}

Rect RectTransform::canvasRect() const { return CanvasRectOf(gameObject()); }

Rect CanvasRectOf(const SceneObject* object) {
  if (object == nullptr) return {};
  // The canvas ends the climb through the parents and is tested first, so a RectTransform on the
  // same object has no effect here.
  if (auto* canvas = object->GetComponent<Canvas>()) {
    const Vec2 s = canvas->size();
    return Rect{0, 0, s.x, s.y};
  }
  // An element on no canvas is placed as if on a canvas of the reference size.
  const Rect parent = object->parent() ? CanvasRectOf(object->parent()) : Rect{0, 0, 720, 1280};
  if (auto* rt = object->GetComponent<RectTransform>()) return rt->RectIn(parent);
  return parent;
}

// ---- Canvas ----

float Canvas::scaleFactor() const {
  const Vec2 screen = screenSize();
  const float sx = screen.x / referenceResolution.x, sy = screen.y / referenceResolution.y;
  // The smaller ratio keeps the whole reference visible. A 1080 × 2400 window over 720 × 1280
  // gives 1.5 and 1.875, so the scale is 1.5 and size() is 720 × 1600.
  const float s = std::min(sx, sy);
  // A window without area falls back to 1, because size() and ScreenToCanvas() divide by this
  // factor.
  return s > 0 ? s : 1;
}

Vec2 Canvas::size() const {
  const Vec2 screen = screenSize();
  const float s = scaleFactor();
  return {screen.x / s, screen.y / s};
}

Vec2 Canvas::ScreenToCanvas(Vec2 p) const {
  const float s = scaleFactor();
  return {p.x / s, p.y / s};
}

Vec2 Canvas::CanvasToScreen(Vec2 p) const {
  const float s = scaleFactor();
  return {p.x * s, p.y * s};
}

Canvas* Canvas::Find(const SceneObject* object) {
  for (const SceneObject* o = object; o != nullptr; o = o->parent())
    if (auto* c = o->GetComponent<Canvas>()) return c;
  return nullptr;
}

void Canvas::SetScreenSize(int width, int height) { Screen::SetSize(width, height); }

Vec2 Canvas::screenSize() { return {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())}; }

std::vector<Canvas*> Canvas::ActiveInOrder() {
  // Asked every frame (the drawing, the pointer): the walk over every object of a large city is done again
  // only when the scene's shape moved; the order is taken each time, as sortingOrder is a plain field.
  static uint64_t version = 0;
  static const Scene* scene = nullptr;
  static std::vector<Canvas*> found;
  Scene* s = SceneManager::ActiveScene();
  if (s == nullptr) return {};
  // The cached pointers are raw, so they hold only as long as shapeVersion() moves whenever a
  // canvas comes or goes. A cached version of 0 is also the starting value, so it always leads to
  // a new search.
  if (s != scene || version != Scene::shapeVersion() || version == 0) {
    found.clear();
    for (Canvas* c : s->FindObjectsOfType<Canvas>()) {
      if (!c->isActiveAndEnabled()) continue;
      // A canvas nested in another is drawn as part of it.
      if (c->gameObject()->parent() != nullptr && Find(c->gameObject()->parent()) != nullptr) continue;
      found.push_back(c);
    }
    scene = s;
    version = Scene::shapeVersion();
  }
  std::vector<Canvas*> out = found;
  // The sort is stable and works on a copy: canvases of equal sortingOrder keep the order in which
  // the search found them.
  std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  return out;
}

// ---- Toggle ----

void Toggle::SetIsOn(bool on) {
  if (isOn_ == on) return;
  // Stored before the event, so a handler that reads isOn() sees the new state and one that sets
  // the same state again returns at once.
  isOn_ = on;
  onValueChanged.Invoke(on);
}

void Toggle::Click() {
  if (interactable && isActiveAndEnabled()) SetIsOn(!isOn_);
}

// ---- Slider ----

float Slider::Normalize(float v) const {
  // std::clamp needs its bounds in order, and minValue may be above maxValue for a slider that
  // runs in reverse.
  const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  // NaN would pass through the clamp, and since it never equals itself SetValue would raise the
  // event on every call.
  if (std::isnan(v)) v = lo;
  v = std::clamp(v, lo, hi);
  if (wholeNumbers) v = std::nearbyint(v);
  return v;
}

void Slider::SetValue(float v) {
  // Comparing after normalizing means that a drag within one whole step, or past either end,
  // raises no event.
  v = Normalize(v);
  if (v == value_) return;
  value_ = v;
  onValueChanged.Invoke(v);
}

void Slider::SetValueWithoutNotify(float v) { value_ = Normalize(v); }

float Slider::normalizedValue() const {
  if (maxValue == minValue) return 0;
  return std::clamp((value_ - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::Track(PointerEventData& e) {
  const Rect r = CanvasRectOf(gameObject());
  if (r.w <= 0) return;
  // A pointer at x 150 over a slider at x 100 and 200 wide gives 0.25. The clamp holds the end
  // value while a drag runs outside the rectangle.
  SetNormalizedValue(std::clamp((e.canvasPosition.x - r.x) / r.w, 0.0f, 1.0f));
}

// ---- InputField ----

std::string InputField::Limit(const std::string& utf8) const {
  if (characterLimit <= 0) return utf8;
  return utf8.substr(0, Utf8Prefix(utf8, static_cast<size_t>(characterLimit)));
}

void InputField::SetText(const std::string& utf8) {
  std::string next = Limit(utf8);
  if (next == text_) return;
  text_ = std::move(next);
  onValueChanged.Invoke(text_);
}

void InputField::SetTextWithoutNotify(const std::string& utf8) { text_ = Limit(utf8); }

void InputField::AppendText(const std::string& utf8) {
  if (!interactable) return;
  std::string add = utf8;
  if (characterLimit > 0) {
    const size_t have = Utf8Length(text_);
    // The test comes before the subtraction because both counts are unsigned and would wrap if the
    // text were already over the limit.
    const size_t room = have >= static_cast<size_t>(characterLimit) ? 0 : characterLimit - have;
    add = add.substr(0, Utf8Prefix(add, room));
  }
  if (add.empty()) return;
  SetText(text_ + add);
}

void InputField::Backspace() {
  if (!interactable || text_.empty()) return;
  // Walks back from the last byte to the lead byte, so a multi-byte character is removed whole.
  size_t i = text_.size() - 1;
  while (i > 0 && (static_cast<unsigned char>(text_[i]) & 0xC0) == 0x80) --i;
  SetText(text_.substr(0, i));
}

void InputField::Focus() {
  if (!interactable || !isActiveAndEnabled() || focused_ == this) return;
  // The previous field ends its edit before the focus moves, so its onEndEdit handler runs while
  // no field is focused.
  if (focused_ != nullptr) focused_->EndEdit();
  focused_ = this;
}

void InputField::EndEdit() {
  // The focus is dropped before the event, so a handler already sees isFocused() as false. The
  // event is raised even when this field did not hold the focus.
  if (focused_ == this) focused_ = nullptr;
  onEndEdit.Invoke(text_);
}

void InputField::OnDisable() {
  if (focused_ == this) EndEdit();
}

void InputField::OnDestroy() {
  // Clears the shared pointer without raising onEndEdit, unlike OnDisable, so that it cannot
  // outlive the field.
  if (focused_ == this) focused_ = nullptr;
}

InputField::~InputField() {
  if (focused_ == this) focused_ = nullptr;
}

// ---- Dropdown ----

void Dropdown::SetValueWithoutNotify(int v) {
  const int n = static_cast<int>(options.size());
  // An empty list is handled apart because clamping between 0 and -1 is undefined.
  value_ = n == 0 ? 0 : std::clamp(v, 0, n - 1);
}

void Dropdown::SetValue(int v) {
  const int before = value_;
  SetValueWithoutNotify(v);
  // Compared after clamping: with three options and value 2, SetValue(9) raises nothing.
  if (value_ != before) onValueChanged.Invoke(value_);
}

void Dropdown::ClearOptions() {
  options.clear();
  // The reset raises no onValueChanged. Options added afterwards start with the first one chosen.
  value_ = 0;
  expanded_ = false;
}

void Dropdown::AddOptions(const std::vector<std::string>& more) { options.insert(options.end(), more.begin(), more.end()); }

std::string Dropdown::captionText() const {
  if (value_ < 0 || value_ >= static_cast<int>(options.size())) return {};
  return options[static_cast<size_t>(value_)];
}

Rect Dropdown::OptionRect(int i) const {
  const Rect r = CanvasRectOf(gameObject());
  // Row i starts i + 1 box heights below the box's top: for a box at y 100 and 40 high, option 0
  // is at 140 and option 1 at 180.
  return Rect{r.x, r.y + r.h * static_cast<float>(i + 1), r.w, r.h};
}

int Dropdown::OptionAt(Vec2 p) const {
  for (int i = 0; i < static_cast<int>(options.size()); ++i)
    if (OptionRect(i).Contains(p)) return i;
  return -1;
}

void Dropdown::OnPointerClick(PointerEventData& e) {
  if (e.button != PointerEventData::Left) return;
  if (expanded_) {
    Hide();
  } else {
    Show();
  }
}

}  // namespace engine
