// The recycling list: visible range, view reuse and scrolling.
#include "engine/ui_scroll_list.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Shows a long list of equally tall rows with only about as many views as fit in the viewport.
// Reloading, scrolling, dragging and resizing all end in Layout, which works out the rows in view,
// moves departing views from shown_ to spare_ and reuses them for arriving rows. ReloadData has to
// run first, since the row count is 0 until then.
float ScrollList::viewportHeight() const { return CanvasRectOf(gameObject()).h; }

float ScrollList::MaxScroll() const { return std::max(0.0f, contentHeight() - viewportHeight()); }

void ScrollList::ReloadData(float scroll) {
  rowCount_ = dataSource ? std::max(0, dataSource->RowCount(*this)) : 0;
  // At least 1, because Layout divides by the row height.
  rowHeight_ = dataSource ? std::max(1.0f, dataSource->RowHeight(*this)) : 1.0f;
  // Clamped only now, as MaxScroll depends on the new row count and height.
  scroll_ = std::clamp(scroll, 0.0f, MaxScroll());
  Layout(true);
}

void ScrollList::SetScrollPosition(float scroll) {
  // NaN would pass through clamp and reach the cast to int in Layout.
  if (std::isnan(scroll)) return;
  scroll_ = std::clamp(scroll, 0.0f, MaxScroll());
  Layout(false);
}

SceneObject* ScrollList::ViewForRow(int row) const {
  auto it = shown_.find(row);
  return it == shown_.end() ? nullptr : it->second;
}

std::vector<int> ScrollList::VisibleRows() const {
  std::vector<int> rows;
  for (const auto& [row, view] : shown_) rows.push_back(row);
  return rows;
}

void ScrollList::Layout(bool rebindAll) {
  const float view = viewportHeight();
  lastViewport_ = view;
  int first = 0, last = -1;
  if (rowCount_ > 0 && view > 0) {
    first = std::clamp(static_cast<int>(std::floor(scroll_ / rowHeight_)), 0, rowCount_ - 1);
    // With rows of 80, a scroll of 100 and a view of 200, first is floor(1.25) = 1 and last is
    // ceil(3.75) - 1 = 3. The minus 1 leaves out a row that starts exactly at the bottom edge.
    last = std::clamp(static_cast<int>(std::ceil((scroll_ + view) / rowHeight_)) - 1, first, rowCount_ - 1);
  }
  // Views leaving the range (all of them on a reload) go back to the spares.
  for (auto it = shown_.begin(); it != shown_.end();) {
    if (rebindAll || it->first < first || it->first > last) {
      if (!it->second->destroyed()) {
        it->second->SetActive(false);
        spare_.push_back(it->second);
      }
      it = shown_.erase(it);
    } else {
      ++it;
    }
  }
  std::erase_if(spare_, [](SceneObject* o) { return o->destroyed(); });
  std::erase_if(all_, [](SceneObject* o) { return o->destroyed(); });
  for (int row = first; row <= last && dataSource != nullptr; ++row) {
    SceneObject* v = nullptr;
    const bool fresh = shown_.count(row) == 0;
    if (!fresh) {
      v = shown_[row];
    } else if (!spare_.empty()) {
      v = spare_.back();
      spare_.pop_back();
    } else {
      v = dataSource->MakeRowView(*this, gameObject());
      if (v == nullptr) break;
      if (v->parent() != gameObject()) v->SetParent(gameObject());
      all_.push_back(v);
    }
    auto* rt = v->GetComponent<RectTransform>();
    if (rt == nullptr) rt = v->AddComponent<RectTransform>();
    rt->StretchWidth(static_cast<float>(row) * rowHeight_ - scroll_, rowHeight_);
    // Rows that stayed in view are only moved; binding is for views that take on a new row.
    if (fresh) {
      shown_[row] = v;
      v->SetActive(true);
      dataSource->BindRow(*this, v, row);
    }
  }
}

void ScrollList::Update() {
  // The viewport changes with the window's shape: show the rows that came into view.
  if (dataSource != nullptr && viewportHeight() != lastViewport_) SetScrollPosition(scroll_);
}

void ScrollList::OnDrag(PointerEventData& e) {
  const Canvas* c = Canvas::Find(gameObject());
  const float s = c ? c->scaleFactor() : 1;
  // The drag is divided by the canvas scale because scroll_ is in canvas units: at scale 2, a drag
  // of 30 scrolls 15.
  ScrollBy(-e.delta.y / s);
}

void ScrollList::OnScroll(PointerEventData& e) { ScrollBy(-e.scrollDelta * wheelStep); }

}  // namespace engine
