// A viewport over a container of pooled rows: lays out the rows in use, and scrolls them by drag or wheel.
#pragma once

#include <vector>

#include "engine/scene.h"
#include "engine/ui.h"

/// The rows are the children of `content` that the object pool has not taken back; each keeps the height
/// its filler gave it and spans the viewport's width. A row that does not fit wholly in the viewport is
/// hidden (the interface does not clip), so no row ever stands over the viewport's edges.
class ListViewport : public engine::Component, public engine::PointerHandler {
 public:
  engine::SceneObject* content = nullptr;  ///< the container of the rows (fills the viewport)
  bool fromBottom = false;  ///< a chat: the newest (last) row stands at the bottom once the rows overflow
  float spacing = 4;
  float wheelStep = 60;

  /// Shows another container, scrolled to its start (its newest rows when fromBottom).
  void SetContent(engine::SceneObject* container);
  /// Places every row in use and hides those out of view.
  void Layout();
  /// Canvas units scrolled away from the start (fromBottom: up from the newest rows).
  float scroll() const { return scroll_; }
  void ScrollBy(float delta);
  /// Rows in use, in child order.
  std::vector<engine::SceneObject*> Rows() const;

  bool HandlesPointer() const override { return isActiveAndEnabled(); }
  bool WantsDrag() const override { return true; }
  bool WantsScroll() const override { return true; }
  void OnDrag(engine::PointerEventData& e) override;
  void OnScroll(engine::PointerEventData& e) override;

 private:
  float ContentHeight(const std::vector<engine::SceneObject*>& rows) const;
  float scroll_ = 0;
};
