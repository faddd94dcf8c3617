// Stand-in for the trade orders until they are built: the market window's call of them, in this one place.
// The trade orders' issue replaces this file with MissionMgr itself.
#pragma once

#include <vector>

#include "engine/scene.h"

class MissionMgr {
 public:
  /// The open orders' rows, made under the market list's root and appended to its rows (so that the next
  /// showing returns them to the pool): no orders yet.
  static void ShowOrderRows(engine::SceneObject* /*root*/, std::vector<engine::SceneObject*>& /*rows*/) {}
};
