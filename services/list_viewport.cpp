// The rows' layout and scrolling.
#include "services/list_viewport.h"

#include <algorithm>

#include "core/game_object_pool.h"
#include "engine/ui_build.h"

namespace {

// Stacks the container's rows in child order and shows those that fit wholly in the viewport. Drag
// and wheel input change scroll_ through ScrollBy, and each change runs Layout, which clamps the
// value and places the rows anew. Layout runs only when called, so code that adds, removes or
// resizes rows must call it.
float RowHeight(const engine::SceneObject* row) {
  const auto* rt = row->GetComponent<engine::RectTransform>();
  return rt != nullptr ? rt->sizeDelta.y : 0.0f;
}

}  // namespace

void ListViewport::SetContent(engine::SceneObject* container) {
  content = container;
  scroll_ = 0;
  Layout();
}

std::vector<engine::SceneObject*> ListViewport::Rows() const {
  std::vector<engine::SceneObject*> rows;
  if (content == nullptr) return rows;
  for (engine::SceneObject* child : content->children()) {
    if (child->destroyed()) continue;
    const auto* mark = child->GetComponent<PooledObject>();
    // A child without a PooledObject mark counts as a row; pooled ones and templates would
    // otherwise take up space.
    if (mark != nullptr && (mark->inPool() || mark->isTemplate())) continue;
    rows.push_back(child);
  }
  return rows;
}

float ListViewport::ContentHeight(const std::vector<engine::SceneObject*>& rows) const {
  float total = 0;
  for (const engine::SceneObject* row : rows) total += RowHeight(row);
  if (rows.size() > 1) total += spacing * static_cast<float>(rows.size() - 1);
  return total;
}

void ListViewport::ScrollBy(float delta) {
  scroll_ += delta;
  Layout();
}

void ListViewport::Layout() {
  const std::vector<engine::SceneObject*> rows = Rows();
  const engine::Rect view = engine::CanvasRectOf(gameObject());
  const float total = ContentHeight(rows);
  // Clamping on each layout pulls the scroll back when rows disappear. Three rows of 40 with
  // spacing 4 make 128; in a view of 100 the limit is 28. With fromBottom and scroll 0 the rows
  // start at -28, 16 and 60: the first is hidden and the last ends at 100.
  scroll_ = std::clamp(scroll_, 0.0f, std::max(0.0f, total - view.h));
  // Rows that fit stand from the top; once they overflow, a chat keeps its newest row at the bottom.
  float y = total <= view.h ? 0.0f : (fromBottom ? view.h - total + scroll_ : -scroll_);
  for (engine::SceneObject* row : rows) {
    const float h = RowHeight(row);
    // The half unit keeps rounding from hiding a row that fits exactly.
    const bool inView = y >= -0.5f && y + h <= view.h + 0.5f;
    row->SetActive(inView);
    if (inView) engine::ui::Place(row, {0, y, view.w, h});
    y += h + spacing;
  }
}

void ListViewport::OnDrag(engine::PointerEventData& e) {
  const engine::Canvas* c = engine::Canvas::Find(gameObject());
  // Turns screen pixels into canvas units: at scale 2, a drag of 60 pixels scrolls 30.
  const float dy = e.delta.y / (c != nullptr ? c->scaleFactor() : 1.0f);
  // Dragging down brings earlier rows into view.
  ScrollBy(fromBottom ? dy : -dy);
}

void ListViewport::OnScroll(engine::PointerEventData& e) {
  const float step = e.scrollDelta * wheelStep;  // a wheel step away from the player goes to earlier rows
  ScrollBy(fromBottom ? step : -step);
}
