// The daily missions: the day's counters, the missions grouped into tabs, claiming and rewards, the new day,
// and the day's cap of rewarded ads.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/game_records.h"
#include "engine/mono_singleton.h"
#include "engine/ordered_map.h"
#include "engine/routine.h"
#include "progression/daily_mission_data.h"

class MarkButton;

/// What the daily missions draw on their window: the tabs of the groups and the rows of one. The window
/// implements it and is handed to the manager by the scene builder.
class DailyMissionView {
 public:
  virtual ~DailyMissionView() = default;
  virtual bool IsShown() const = 0;
  virtual void OpenView() = 0;
  virtual void ClearTabs() = 0;
  /// A tab of the group, its press bound to onPress; its mark tells of a reward to claim.
  virtual MarkButton* AddTab(const std::string& groupID, std::function<void()> onPress) = 0;
  virtual void LayoutTabs() = 0;
  virtual void SelectTab(const std::string& groupID) = 0;
  virtual void ClearRows() = 0;
  virtual void AddRow(const DailyMissionAsset& asset, bool claimable) = 0;
  virtual void LayoutRows() = 0;
  virtual void ShowRewardType(RewardType type) = 0;
};

/// Counts the day's ads, builds and upgrades, won battles and delivered trade orders into the game record's
/// daily record, pays a mission once per day when its count is reached, and starts a fresh daily record when
/// the calendar date of the network clock changes: at load, and while the game runs.
class DailyMissionMgr : public MonoSingleton<DailyMissionMgr> {
 public:
  std::vector<DailyMissionAsset> allAssets;  ///< every mission, in load order (never resized after wake)
  /// groupID → its missions; groups in the order their first mission was loaded.
  engine::OrderedMap<std::string, std::vector<const DailyMissionAsset*>> dailyMission;
  engine::OrderedMap<std::string, MarkButton*> markButtonByGroup;  ///< the tabs of the window as last shown
  engine::OrderedMap<std::string, RewardType> checkTypes;           ///< groupID → the reward its tab names
  std::string firstButton;                 ///< the first tab's groupID
  std::string currentGroup;                ///< the tab shown
  MarkButton* mark = nullptr;              ///< the notice mark on the window's opening button
  DailyMissionView* window = nullptr;
  float checkInterval = 1.0f;              ///< real seconds between two looks at the date while playing

  /// Loads the missions of the folder "DailyMission" (a bad file is logged and leaves none).
  void Awake() override;
  /// Joins the load's daily-missions step and starts watching the date.
  void Start() override;
  void OnDestroy() override;

  static DailyMissionData& day();

  // ---- the day's counters; each refreshes the notice marks ----
  static void AddAdsAmount(int amount);
  static void AddBuildingAmount(int amount);
  static void AddWarAmount(int amount);
  static void AddTradeAmount(int amount);
  /// The day's rewarded ads have reached the cap: no more ad rewards today.
  static bool IsAdsLimit();

  /// The load step: the day change, then the marks.
  void OnLoad();
  /// With a network time whose calendar date is later than the daily record's, the game record gets a fresh
  /// daily record made at that time (the counters, claims and rank-list copies start again); true then.
  bool CheckTime();

  /// Opens the missions window with one tab per group and the first tab's missions.
  void Show();
  /// Shows the missions of one tab.
  void OnListButtonClick(const std::string& groupID);
  /// The notice marks: a tab's when one of its missions can be claimed, the opening button's when any can.
  void OnCheck();

  static bool IsDone(const DailyMissionAsset& mission);
  /// Done today and not yet claimed today.
  static bool IsClaimable(const DailyMissionAsset& mission);
  // A row's claim is the command `progcmd::ClaimDaily`.

  const DailyMissionAsset* Find(const std::string& missionId) const;

 private:
  engine::Routine WatchDate();
  bool loaded_ = false;  ///< the load step has run: the record is the player's
};
