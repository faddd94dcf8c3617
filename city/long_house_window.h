// The lord-hall window: every resource held with its stock, last production and profit, then the current
// age's missions. Filled when it opens and after every economy pass while open.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/ordered_map.h"
#include "shell/window_ui.h"

class ResourcesInfo;

class LongHouseWindow : public WindowUI {
 public:
  engine::SceneObject* resourceInfo = nullptr;  ///< the resource-line template
  engine::SceneObject* root = nullptr;          ///< the list
  engine::OrderedMap<std::string, ResourcesInfo*> uiDic;  ///< one line per resource ever listed, kept
  std::vector<engine::SceneObject*> connectGo;            ///< the mission rows and the spacer of the last fill
  engine::SceneObject* space = nullptr;                    ///< the spacer template
  engine::SceneObject* ageMission = nullptr;               ///< the missions' title
  engine::SceneObject* agemissionRoot = nullptr;           ///< the mission list
  engine::SceneObject* ageMissionPrefab = nullptr;         ///< the mission-row template (its frame; the ages fill it)
  /// Adds the current age's mission rows under the missions' title from ageMissionPrefab, each also into
  /// connectGo; wired by the ages' builder (null: a city without ages, which lists no missions).
  std::function<void(LongHouseWindow& window)> fillMissionRows;

  static LongHouseWindow* InstanceIfAny();
  void Awake() override;
  void OnDestroy() override;
  void WindowOpen() override;
  /// The refresh (nothing while closed).
  void Show();
  void ShowAgeMission();

 private:
  bool subscribed_ = false;
};

/// The lord-hall window (hidden) under a canvas.
LongHouseWindow* MakeLongHouseWindow(engine::SceneObject* parent);
