// A recycling vertical list: only the rows in view exist as objects; scrolled rows are rebound to new data.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "engine/ui.h"

namespace engine {

class ScrollList;

/// What a list shows: how many rows, how tall each is, how to make a row view and how to fill it.
class ScrollListDataSource {
 public:
  virtual ~ScrollListDataSource() = default;
  virtual int RowCount(ScrollList& list) = 0;
  virtual float RowHeight(ScrollList& list) = 0;  ///< canvas units, the same for every row
  /// A new row view made as a child of parent (the list keeps and reuses it).
  virtual SceneObject* MakeRowView(ScrollList& list, SceneObject* parent) = 0;
  /// Fills a (possibly reused) view with row `row`.
  virtual void BindRow(ScrollList& list, SceneObject* view, int row) = 0;
};

/// A data source from functions, for lists built in code.
class FunctionDataSource : public ScrollListDataSource {
 public:
  std::function<int()> count;
  float height = 80;
  std::function<SceneObject*(SceneObject* parent)> make;
  std::function<void(SceneObject* view, int row)> bind;
  int RowCount(ScrollList&) override { return count ? count() : 0; }
  float RowHeight(ScrollList&) override { return height; }
  SceneObject* MakeRowView(ScrollList&, SceneObject* parent) override { return make(parent); }
  void BindRow(ScrollList&, SceneObject* view, int row) override {
    if (bind) bind(view, row);
  }
};

/// The list's object is its viewport (clipped when drawn); row views are its children, placed by the list.
/// The player scrolls it with a drag or the wheel.
class ScrollList : public Component, public PointerHandler {
 public:
  ScrollListDataSource* dataSource = nullptr;  ///< not owned
  float wheelStep = 60;                        ///< canvas units per wheel step

  /// Rebuilds the visible rows from the data source, scrolled to `scroll` (0 = the start).
  void ReloadData(float scroll = 0);
  /// Scrolls to a position (clamped to the content) and rebinds the rows that came into view.
  void SetScrollPosition(float scroll);
  void ScrollBy(float delta) { SetScrollPosition(scroll_ + delta); }
  float scrollPosition() const { return scroll_; }
  float contentHeight() const { return static_cast<float>(rowCount_) * rowHeight_; }
  float viewportHeight() const;
  int rowCount() const { return rowCount_; }
  /// The view showing a row, or null when that row is not in view.
  SceneObject* ViewForRow(int row) const;
  /// Rows in view, in order.
  std::vector<int> VisibleRows() const;
  /// Every view the list made (shown or kept for reuse).
  size_t madeViews() const { return all_.size(); }

  void Update() override;
  void OnDestroy() override { dataSource = nullptr; }

  bool HandlesPointer() const override { return isActiveAndEnabled(); }
  bool WantsDrag() const override { return true; }
  bool WantsScroll() const override { return true; }
  void OnDrag(PointerEventData& e) override;
  void OnScroll(PointerEventData& e) override;

 private:
  void Layout(bool rebindAll);
  float MaxScroll() const;

  float scroll_ = 0;
  float rowHeight_ = 0;
  int rowCount_ = 0;
  float lastViewport_ = -1;
  std::map<int, SceneObject*> shown_;
  std::vector<SceneObject*> spare_;
  std::vector<SceneObject*> all_;
};

}  // namespace engine
