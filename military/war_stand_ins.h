// What the battles need of the legacy upgrades and the rewarded ads, which are not in the game yet: the
// neutral answer of each, in this one place, until those parts answer it themselves.
#pragma once

#include <string>
#include <vector>

#include "city/city_math.h"
#include "core/game_data.h"
#include "core/game_records.h"
#include "core/game_types.h"
#include "progression/daily_mission_mgr.h"
#include "progression/official_manager.h"
#include "shell/massage_window.h"

namespace warstandin {

/// The legacy upgrade of a troop kind: nothing added, as no upgrade can be bought yet.
inline TroopFix LegacyTroopFix(TroopType) { return TroopFix{}; }

/// Whether the result panel may offer its doubled rewards through a rewarded ad: not while the game has
/// no ad entry to count them against the daily cap.
inline bool DoubledRewardsOffered() { return false; }

/// The legacy record's battle counters, the day's won battles, and the prestige and power a won battle earns
/// (the legacy's own won-battle rewards and achievements come with it).
inline void CountWarWin() {
  GameData& d = GameData::I();
  ++d.legacyData.warWinCount;
  DailyMissionMgr::AddWarAmount(1);
  d.officalData.prestige = citymath::SatI32(int64_t{d.officalData.prestige} + 2);
  MassageWindow::Post("战斗胜利获得‘2威望");
  MassageWindow::Post("战斗胜利获得‘100’权力");
  if (OfficialManager* offices = OfficialManager::InstanceIfAny()) {
    offices->AddPower(100);
  } else {
    d.officalData.power = citymath::SatI32(int64_t{d.officalData.power} + 100);
  }
}
inline void CountWarLose() { ++GameData::I().legacyData.warLoseCount; }

}  // namespace warstandin
