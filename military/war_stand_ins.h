// What the battles need of the generals, the legacy upgrades and the rewarded ads, which are not in the game
// yet: the neutral answer of each, in this one place, until those parts answer it themselves.
#pragma once

#include <string>
#include <vector>

#include "core/game_data.h"
#include "core/game_records.h"
#include "core/game_types.h"
#include "progression/daily_mission_mgr.h"

namespace warstandin {

/// The tactics of the general leading the army: none, as no general can lead one yet.
inline std::vector<std::string> LeadingGeneralTactics() { return {}; }

/// The legacy upgrade of a troop kind: nothing added, as no upgrade can be bought yet.
inline TroopFix LegacyTroopFix(TroopType) { return TroopFix{}; }

/// Whether the result panel may offer its doubled rewards through a rewarded ad: not while the game has
/// no ad entry to count them against the daily cap.
inline bool DoubledRewardsOffered() { return false; }

/// The legacy record's battle counters and the day's won battles (the legacy's own won-battle rewards come
/// with it).
inline void CountWarWin() {
  ++GameData::I().legacyData.warWinCount;
  DailyMissionMgr::AddWarAmount(1);
}
inline void CountWarLose() { ++GameData::I().legacyData.warLoseCount; }

}  // namespace warstandin
