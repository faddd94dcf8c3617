// The daily missions window: a tab per group, the reward the tab pays, and one row per mission with its
// count and claim button.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/ui.h"
#include "progression/daily_mission_data.h"
#include "progression/daily_mission_mgr.h"
#include "shell/window_ui.h"

class MarkButton;

/// One mission row: what is counted, today's count against the goal, the reward (or "已完成"), the claim.
class DailyMissonContent : public engine::Component {
 public:
  engine::Text* content = nullptr;
  engine::Text* amount = nullptr;
  engine::Text* rewardAmount = nullptr;
  engine::Button* button = nullptr;
  std::string missionId;  ///< the mission shown (looked up again when pressed)

  void Show(const DailyMissionAsset& asset);
  /// The claim button: pays through the manager, then shows the mission as claimed; a press that can no
  /// longer claim shows the mission as it now stands.
  void OnClick();
  void OnDestroy() override;

 private:
  bool wired_ = false;
};

class DailyMissionWindow : public WindowUI, public DailyMissionView {
 public:
  engine::SceneObject* panel = nullptr;
  engine::Text* rewardType = nullptr;            ///< the reward the shown tab pays
  engine::SceneObject* buttonRoot = nullptr;     ///< parent of the tabs
  engine::SceneObject* markButton = nullptr;     ///< tab template (hidden)
  engine::SceneObject* contentRoot = nullptr;    ///< parent of the mission rows
  engine::SceneObject* contentTemplate = nullptr;  ///< row template (hidden)

  /// Builds the window's elements (hidden) on its object, unless done.
  void Build();
  void Awake() override;
  void WindowOpen() override;
  bool IsShown() const override { return OpenSelf(); }
  void OpenView() override { Open(); }

  /// Returns every tab to the pool.
  void ClearTabs() override;
  /// A tab from the template titled with the localised group id, its press bound to onPress.
  MarkButton* AddTab(const std::string& groupID, std::function<void()> onPress) override;
  void LayoutTabs() override;
  /// The shown tab stands out from the others.
  void SelectTab(const std::string& groupID) override;
  void ClearRows() override;
  void AddRow(const DailyMissionAsset& asset, bool claimable) override;
  void LayoutRows() override;
  /// "奖励类型：" and the localised name of the reward.
  void ShowRewardType(RewardType type) override;

 private:
  std::vector<std::pair<std::string, MarkButton*>> tabs_;  ///< the tabs shown, in order, with their group
};

/// The daily missions window under a parent (its canvas), hidden until opened.
DailyMissionWindow* MakeDailyMissionWindow(engine::SceneObject* parent);
