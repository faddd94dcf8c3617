// The war window: one row per offer (name, difficulty, force, reward, time left) and the next report's time.
#pragma once

#include <string>
#include <vector>

#include "core/game_records.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "shell/window_ui.h"

/// One offer in the list; its button accepts it.
class WarMissionUI : public engine::Component {
 public:
  engine::Text* missionName = nullptr;
  engine::Text* battleForce = nullptr;
  engine::Text* diffcult = nullptr;
  engine::Text* amount = nullptr;
  engine::Text* timeLeft = nullptr;
  engine::SceneObject* coin = nullptr;
  engine::SceneObject* legacy = nullptr;
  engine::Button* btn = nullptr;
  WarMission currnet;  ///< the offer shown (a copy: the list may change under the row)

  void Awake() override;
  void OnDestroy() override;
  /// Shows the offer; a null one sends the row back to the pool.
  void Init(const WarMission* mission);
  /// The offer's time left from now, the list's entry of the same offer (found in the list when not given).
  void Refresh(const WarMission* now = nullptr);
  /// Accepts the offer: refused with an empty army, otherwise the battle is configured on it and prepared.
  void OnClick();

 private:
  bool wired_ = false;
};

class AtWarWindow : public WindowUI {
 public:
  engine::SceneObject* root = nullptr;  ///< parent of the rows
  engine::SceneObject* rowTemplate = nullptr;
  engine::SceneObject* notEnoughTroop = nullptr;  ///< shown when there is no offer
  engine::Button* warButton = nullptr;            ///< opens the window
  engine::Text* timeLeft = nullptr;
  std::vector<WarMissionUI*> allMission;

  /// Follows the offers' countdown and list of the scene's war offers.
  void Awake() override;
  void OnDestroy() override;
  void WindowInit() override;
  void WindowOpen() override;
  void WindowClose() override;
  /// Rebuilds the rows (only while open).
  void Show();
  /// Every row's time text.
  void Refresh();
  /// "下一次情报大概 N 分钟以后" for the seconds until the next report.
  static std::string NextReportText(int32_t seconds);
};
