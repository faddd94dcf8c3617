// The progression windows' shared building blocks.
#include "progression/progression_ui.h"

#include "core/game_object_pool.h"
#include "core/sprite_mgr.h"
#include "shell/window_controls.h"

namespace ui = engine::ui;

namespace progui {

// Rows belong under the returned content, not under the masked view: ListScroll holds only the
// content, which starts at the view's own size.
engine::SceneObject* ScrollView(engine::SceneObject* parent, const std::string& name, const engine::Rect& r) {
  engine::SceneObject* view = ui::MakePanel(parent, name, r, Color::clear())->gameObject();
  view->AddComponent<engine::RectMask>();
  engine::SceneObject* content = ui::MakeObject(view, "Root", {0, 0, r.w, r.h});
  view->AddComponent<ListScroll>()->content = content;
  return content;
}

engine::Button* Header(engine::SceneObject* panel, const std::string& title) {
  Label(panel, "Title", {20, 10, 400, 60}, 36, ColorMgr::Instance()->goldText, engine::TextAnchor::MiddleLeft, title);
  return ui::MakeButton(panel, "Exit", {580, 10, 100, 60}, "关闭", kGrey, 26);
}

// The empty label is switched off before the caller adds texts of its own, so the search can only
// find the label MakeButton made.
engine::Button* BlankButton(engine::SceneObject* parent, const std::string& name, const engine::Rect& r, Color color) {
  engine::Button* b = ui::MakeButton(parent, name, r, "", color);
  if (auto* blank = b->gameObject()->GetComponentInChildren<engine::Text>()) blank->gameObject()->SetActive(false);
  return b;
}

void SetInteractable(engine::Button* button, bool on, Color enabled) {
  if (button == nullptr) return;
  button->interactable = on;
  if (auto* bg = button->gameObject()->GetComponent<engine::Image>()) bg->color = on ? enabled : kGrey;
}

// A count of zero or less leaves the row empty.
void ShowStars(engine::SceneObject* root, engine::SceneObject* star, int count) {
  if (root == nullptr || star == nullptr) return;
  GameObjectPool* pool = GameObjectPool::Instance();
  // Earlier stars go back first; otherwise a second call would lay new stars over the old ones.
  pool->CollectChildren(root);
  const auto* rt = star->GetComponent<engine::RectTransform>();
  const engine::Vec2 size = rt != nullptr ? rt->sizeDelta : engine::Vec2{20, 20};
  // Stars run left to right with a gap of 2: a template 20 wide gives x = 0, 22, 44.
  for (int i = 0; i < count; ++i)
    if (engine::SceneObject* s = pool->Create(star, root)) ui::Place(s, {i * (size.x + 2), 0, size.x, size.y});
}

// Serves as the template for ShowStars, which reads its size to space the copies; the glyph's font
// size is the same figure cut to a whole number.
engine::SceneObject* MakeStar(engine::SceneObject* parent, float size) {
  engine::Text* t =
      ui::MakeText(parent, "Star", {0, 0, size, size}, "★", static_cast<int>(size), ColorMgr::Instance()->goldText);
  t->gameObject()->SetActive(false);
  return t->gameObject();
}

void ShowPicture(engine::Image* image, const std::string& name) {
  if (image == nullptr) return;
  image->sprite = SpriteMgr::Instance()->GetSprite(name);
}

engine::SceneObject* MakeShade(engine::SceneObject* parent, const std::string& name) {
  // The zero rect is a placeholder; Fill then stretches the shade over the parent.
  engine::SceneObject* shade = ui::MakePanel(parent, name, {0, 0, 0, 0}, kShade)->gameObject();
  ui::Fill(shade);
  shade->SetActive(false);
  return shade;
}

}  // namespace progui
