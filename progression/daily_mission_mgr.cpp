// The daily missions: counting, the notice marks, the tabs and rows of the window, claims and the new day.
#include "progression/daily_mission_mgr.h"

#include <algorithm>

#include "city/city_math.h"
#include "core/game_data.h"
#include "core/game_saver.h"
#include "core/get_time.h"
#include "core/player_info.h"
#include "engine/log.h"
#include "shell/window_controls.h"

namespace {

// Counts the day's actions, pays the daily missions and keeps the marks and window in step with
// them. Awake groups the loaded missions by tab, and Start hooks the save's load and begins the
// date watch. The Add methods raise counters in the saved day record, OnCheck turns counters and
// claimed ids into marks, and Claim pays a finished mission and records its id. A change of date
// replaces the whole day record, which makes the missions claimable anew once their counts are
// reached again.
bool Contains(const std::vector<std::string>& list, const std::string& id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

/// Adds a count to one of the day's counters (a count below 1 adds nothing), then refreshes the marks.
void Count(int32_t DailyMissionData::*counter, int amount) {
  if (amount <= 0) return;
  int32_t& c = DailyMissionMgr::day().*counter;
  c = citymath::SatI32(citymath::SatAdd(c, amount));
  // The counter rises even when no manager exists; only the refresh of the marks needs one.
  if (DailyMissionMgr* m = DailyMissionMgr::InstanceIfAny()) m->OnCheck();
}

/// The calendar date of a is after b's (each read in its own kind, as the network clock gives local time).
bool LaterDate(const DateTime& a, const DateTime& b) {
  if (a.Year() != b.Year()) return a.Year() > b.Year();
  if (a.Month() != b.Month()) return a.Month() > b.Month();
  return a.Day() > b.Day();
}

}  // namespace

void DailyMissionMgr::Awake() {
  MonoSingleton<DailyMissionMgr>::Awake();
  allAssets.clear();
  dailyMission.clear();
  try {
    allAssets = dailydata::LoadDailyMissions();
  } catch (const std::exception& e) {
    Debug::LogError(std::string("每日任务资源无法读取: ") + e.what());
    // With no missions loaded, the groups stay empty, so the window has no tabs and no mark is
    // shown.
    allAssets.clear();
  }
  // The groups hold pointers into allAssets, so that vector must not grow or be replaced
  // afterwards without rebuilding them.
  for (const DailyMissionAsset& a : allAssets) dailyMission[a.groupID].push_back(&a);
}

void DailyMissionMgr::Start() {
  if (GameSaver* saver = GameSaver::InstanceIfAny())
    saver->OnLoadDone.Subscribe(LoadDonePhase::DailyMissions, [this] { OnLoad(); }, this);
  // The watch may start before the save is loaded; loaded_ keeps it idle until OnLoad has run.
  StartCoroutine(WatchDate());
}

void DailyMissionMgr::OnDestroy() {
  // The handler captures this, so it must be gone before the manager is.
  if (GameSaver* saver = GameSaver::InstanceIfAny()) saver->OnLoadDone.UnsubscribeOwner(this);
}

DailyMissionData& DailyMissionMgr::day() { return GameData::I().dailyMissionData; }

// ---- counters ----

void DailyMissionMgr::AddAdsAmount(int amount) { Count(&DailyMissionData::dailyAdsAmount, amount); }
void DailyMissionMgr::AddBuildingAmount(int amount) { Count(&DailyMissionData::buildingAmount, amount); }
void DailyMissionMgr::AddWarAmount(int amount) { Count(&DailyMissionData::battleAmount, amount); }
void DailyMissionMgr::AddTradeAmount(int amount) { Count(&DailyMissionData::tradeAmount, amount); }

// The limit itself already counts: at 150 ads this is true, at 149 it is not.
bool DailyMissionMgr::IsAdsLimit() { return day().dailyAdsAmount >= dailydata::kAdsLimit; }

// ---- the day ----

void DailyMissionMgr::OnLoad() {
  loaded_ = true;
  // The date is checked before the marks, so a save from another day does not light marks for
  // counts that are about to be dropped.
  CheckTime();
  OnCheck();
}

bool DailyMissionMgr::CheckTime() {
  const auto [can, now] = GetTime::Snapshot();
  // Only a date past the record's starts a new day: a clock that goes back (or swings between two dates)
  // must not empty the day's claims and counters again and again.
  if (!can || !LaterDate(now, day().lastSave)) return false;
  DailyMissionData fresh;
  fresh.lastSave = now;
  day() = std::move(fresh);
  return true;
}

engine::Routine DailyMissionMgr::WatchDate() {
  // Real time: a paused game still sees midnight pass, and lifts the ad cap with it.
  for (;;) {
    co_await engine::WaitForSecondsRealtime(checkInterval);
    if (!loaded_ || !CheckTime()) continue;
    Debug::Log("新的一天，每日任务重新开始");
    OnCheck();
    if (window != nullptr && window->IsShown()) OnListButtonClick(currentGroup);
  }
}

// ---- missions ----

bool DailyMissionMgr::IsDone(const DailyMissionAsset& mission) {
  // Needed because the counter for None reads 0, and a checkAmount of 0, which the reader accepts,
  // would pass the comparison below.
  if (mission.checkType == CheckType::None) return false;
  return dailydata::Count(day(), mission.checkType) >= mission.checkAmount;
}

bool DailyMissionMgr::IsClaimable(const DailyMissionAsset& mission) {
  return IsDone(mission) && !Contains(day().doneMissionId, mission.id);
}

const DailyMissionAsset* DailyMissionMgr::Find(const std::string& missionId) const {
  for (const DailyMissionAsset& a : allAssets)
    if (a.id == missionId) return &a;
  return nullptr;
}

// ---- marks and the window ----

void DailyMissionMgr::OnCheck() {
  if (mark != nullptr) mark->HideMark();
  bool any = false;
  for (const auto& [group, missions] : dailyMission) {
    bool claimable = false;
    for (const DailyMissionAsset* m : missions) claimable = claimable || IsClaimable(*m);
    // Gathered before the tab lookup, so the main mark also works while no tabs exist, as before
    // the first Show.
    any = any || claimable;
    MarkButton* const* tab = markButtonByGroup.find(group);
    if (tab == nullptr || *tab == nullptr) continue;
    if (claimable)
      (*tab)->ShowMark();
    else
      (*tab)->HideMark();
  }
  if (any && mark != nullptr) mark->ShowMark();
}

void DailyMissionMgr::Show() {
  checkTypes.clear();
  markButtonByGroup.clear();
  if (window == nullptr) return;
  window->OpenView();
  window->ClearTabs();
  firstButton.clear();
  for (auto& [group, missions] : dailyMission) {
    markButtonByGroup[group] = window->AddTab(group, [this, id = group] { OnListButtonClick(id); });
    if (!missions.empty()) checkTypes[group] = missions.front()->rewardType;
    if (firstButton.empty()) firstButton = group;
  }
  for (auto& [group, missions] : dailyMission)
    std::stable_sort(missions.begin(), missions.end(), [](const DailyMissionAsset* a, const DailyMissionAsset* b) {
      return dailydata::GroupIndexLess(a->groupIndex, b->groupIndex);
    });
  window->LayoutTabs();
  OnListButtonClick(firstButton);
  OnCheck();
}

void DailyMissionMgr::OnListButtonClick(const std::string& groupID) {
  if (window == nullptr) return;
  // Remembered so that WatchDate can redraw the same tab when the day changes.
  currentGroup = groupID;
  window->ClearRows();
  const std::vector<const DailyMissionAsset*>* missions = dailyMission.find(groupID);
  // Whether a row can be claimed is judged as it is drawn, so a later count shows in the rows only
  // after a redraw.
  if (missions != nullptr)
    for (const DailyMissionAsset* m : *missions) window->AddRow(*m, IsClaimable(*m));
  window->LayoutRows();
  const RewardType* reward = checkTypes.find(groupID);
  window->ShowRewardType(reward != nullptr ? *reward : RewardType::None);
  window->SelectTab(groupID);
}
