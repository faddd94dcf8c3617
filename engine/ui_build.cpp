// Interface construction helpers.
#include "engine/ui_build.h"

namespace engine::ui {

// The canvas object needs no RectTransform, since CanvasRectOf takes its rectangle from
// Canvas::size().
Canvas* MakeCanvas(const std::string& name, int sortingOrder) {
  SceneObject* o = CreateObject(name);
  auto* c = o->AddComponent<Canvas>();
  c->sortingOrder = sortingOrder;
  return c;
}

// Reuses an existing RectTransform, so it can be called again to move an element. Its previous
// anchors and pivot are overwritten by the top-left placement.
RectTransform* Place(SceneObject* object, const Rect& r) {
  auto* rt = object->GetComponent<RectTransform>();
  if (rt == nullptr) rt = object->AddComponent<RectTransform>();
  rt->SetRect(r.x, r.y, r.w, r.h);
  return rt;
}

RectTransform* Fill(SceneObject* object, float left, float top, float right, float bottom) {
  auto* rt = object->GetComponent<RectTransform>();
  if (rt == nullptr) rt = object->AddComponent<RectTransform>();
  rt->Stretch(left, top, right, bottom);
  return rt;
}

SceneObject* MakeObject(SceneObject* parent, const std::string& name, const Rect& r) {
  // A child is created through its parent's own scene, so both belong to the same one.
  SceneObject* o = parent ? parent->scene()->CreateObject(name, parent) : CreateObject(name);
  Place(o, r);
  return o;
}

Image* MakePanel(SceneObject* parent, const std::string& name, const Rect& r, Color color, const std::string& sprite) {
  auto* img = MakeObject(parent, name, r)->AddComponent<Image>();
  img->color = color;
  img->sprite = sprite;
  return img;
}

Text* MakeText(SceneObject* parent, const std::string& name, const Rect& r, const std::string& text, int fontSize,
               Color color, TextAnchor alignment) {
  auto* t = MakeObject(parent, name, r)->AddComponent<Text>();
  t->text = text;
  t->fontSize = fontSize;
  t->color = color;
  t->alignment = alignment;
  return t;
}

Button* MakeButton(SceneObject* parent, const std::string& name, const Rect& r, const std::string& label, Color background,
                   int fontSize) {
  // The background image sits on the button's own object, while the label is a child whose Text
  // has raycastTarget off, so presses land on the button.
  Image* bg = MakePanel(parent, name, r, background);
  auto* b = bg->gameObject()->AddComponent<Button>();
  if (!label.empty()) {
    Text* t = MakeText(bg->gameObject(), "Text", {}, label, fontSize);
    // Replaces the empty rectangle passed to MakeText, so the label follows the button's size.
    Fill(t->gameObject());
  }
  return b;
}

Toggle* MakeToggle(SceneObject* parent, const std::string& name, const Rect& r, const std::string& label, bool on) {
  SceneObject* o = MakeObject(parent, name, r);
  // A transparent image makes the whole row pressable.
  o->AddComponent<Image>()->color = Color::clear();
  auto* t = o->AddComponent<Toggle>();
  t->SetIsOnWithoutNotify(on);
  // The label leaves a square of the row's height at the left plus a gap of 8: a 300 × 40 row puts
  // it at x = 48 with width 252.
  if (!label.empty()) MakeText(o, "Label", {r.h + 8, 0, r.w - r.h - 8, r.h}, label, 26, Color::white(), TextAnchor::MiddleLeft);
  return t;
}

Slider* MakeSlider(SceneObject* parent, const std::string& name, const Rect& r, float minValue, float maxValue, float value) {
  SceneObject* o = MakeObject(parent, name, r);
  o->AddComponent<Image>()->color = Color::FromBytes(0x57, 0x60, 0x6F);
  auto* s = o->AddComponent<Slider>();
  // The bounds must be set before the value, which is clamped to them: with the default range of 0
  // to 1, a value of 50 would be stored as 1.
  s->minValue = minValue;
  s->maxValue = maxValue;
  s->SetValueWithoutNotify(value);
  return s;
}

InputField* MakeInputField(SceneObject* parent, const std::string& name, const Rect& r, const std::string& placeholder,
                           int characterLimit) {
  SceneObject* o = MakeObject(parent, name, r);
  o->AddComponent<Image>()->color = Color::white();
  auto* f = o->AddComponent<InputField>();
  f->placeholder = placeholder;
  f->characterLimit = characterLimit;
  // The font follows the box height and the cast drops the fraction: a height of 50 gives 27.5,
  // stored as 27.
  f->fontSize = static_cast<int>(r.h * 0.55f);
  return f;
}

Dropdown* MakeDropdown(SceneObject* parent, const std::string& name, const Rect& r) {
  SceneObject* o = MakeObject(parent, name, r);
  o->AddComponent<Image>()->color = Color::FromBytes(0xF1, 0xF2, 0xF6);
  auto* d = o->AddComponent<Dropdown>();
  d->fontSize = static_cast<int>(r.h * 0.5f);
  return d;
}

ScrollList* MakeScrollList(SceneObject* parent, const std::string& name, const Rect& r, Color background) {
  SceneObject* o = MakeObject(parent, name, r);
  o->AddComponent<Image>()->color = background;
  return o->AddComponent<ScrollList>();
}

// Lays the children out from top to bottom in child order and returns the height they need,
// padding included. With padding 10, spacing 5 and two children 40 high, they stand at y = 10 and
// 55 and the result is 105. With no visible child it is twice the padding.
float StackVertical(SceneObject* parent, float spacing, float padding) {
  float y = padding;
  bool first = true;
  for (SceneObject* c : parent->children()) {
    // Destroyed or hidden children take neither height nor spacing, so the stack has to be laid
    // out again after one is shown or hidden.
    if (c->destroyed() || !c->activeSelf()) continue;
    auto* rt = c->GetComponent<RectTransform>();
    // A RectTransform added here keeps its default sizeDelta, which makes the child 100 high.
    if (rt == nullptr) rt = c->AddComponent<RectTransform>();
    // The height is read before StretchWidth overwrites the anchors. It is then stored as a fixed
    // height, so a child anchored to a share of the parent's height no longer follows it, and
    // repeated calls give the same layout.
    const float h = rt->RectIn(CanvasRectOf(parent)).h;
    if (!first) y += spacing;
    first = false;
    rt->StretchWidth(y, h, padding, padding);
    y += h;
  }
  return y + padding;
}

}  // namespace engine::ui
