// The daily missions of the folder "DailyMission": what each measures and pays, their strict reader, the
// order within a tab, the day's counter a mission reads, and the checker of that data.
#pragma once

#include <charconv>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "city/data_checks.h"
#include "city/city_data.h"
#include "core/game_records.h"
#include "core/game_types.h"
#include "engine/storage/assets.h"
#include "engine/storage/record_reader.h"

#define CIV_CHECK_TYPES(X) X(None, 0) X(Ads, 1) X(Build, 2) X(War, 3) X(Trade, 4)
/// Which of the day's counters a mission measures; the name is the localisation key of its label.
CIV_DEFINE_ENUM(CheckType, CIV_CHECK_TYPES)

#define CIV_REWARD_TYPES(X) X(None, 0) X(Money, 1) X(Legacy, 2) X(Persige, 3) X(Power, 4)
/// What a mission pays; the name is the localisation key of its label.
CIV_DEFINE_ENUM(RewardType, CIV_REWARD_TYPES)

/// One daily mission; read-only after load.
struct DailyMissionAsset {
  std::string id;          ///< unique; recorded when claimed
  std::string groupID;     ///< the tab, and the localisation key of its title
  std::string groupIndex;  ///< the place within the tab (a whole number as text)
  CheckType checkType = CheckType::None;
  int32_t checkAmount = 0;  ///< the count to reach
  RewardType rewardType = RewardType::None;
  int32_t rewardAmount = 0;
  std::string origin;  ///< "file F record N", for messages
};

namespace dailydata {

inline constexpr const char* kDailyFolder = "DailyMission";
/// The day's rewarded ads from which no more ad rewards are granted.
inline constexpr int32_t kAdsLimit = 150;

/// The day's counter that a check type measures; 0 for None and for any value outside the enumeration.
inline int32_t Count(const DailyMissionData& day, CheckType type) {
  switch (type) {
    case CheckType::Ads: return day.dailyAdsAmount;
    case CheckType::Build: return day.buildingAmount;
    case CheckType::War: return day.battleAmount;
    case CheckType::Trade: return day.tradeAmount;
    case CheckType::None: break;
  }
  return 0;
}

/// The counter of a check type given by its number, as decimal text ("0" for any other number).
inline std::string GetCurrent(const DailyMissionData& day, int assetCheckType) {
  return std::to_string(Count(day, static_cast<CheckType>(assetCheckType)));
}

/// The whole text as a whole number, or false.
inline bool ParseIndex(const std::string& text, int64_t& out) {
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, out);
  return !text.empty() && ec == std::errc() && p == end;
}

/// The order of missions within a tab: by group index as numbers ("9" before "10"); an index that is no
/// number comes after every number, in text order.
inline bool GroupIndexLess(const std::string& a, const std::string& b) {
  int64_t x = 0, y = 0;
  const bool nx = ParseIndex(a, x), ny = ParseIndex(b, y);
  if (nx && ny) return x < y;
  if (nx != ny) return nx;
  return a < b;
}

inline DailyMissionAsset ReadDailyMission(const Json& j, const std::string& where) {
  engine::RecordReader r(j, where);
  DailyMissionAsset a;
  a.origin = where;
  a.id = r.Str("id", true);
  if (a.id.empty()) r.Fail("id", "is empty");
  a.groupID = r.Str("groupID", true);
  if (a.groupID.empty()) r.Fail("groupID", "is empty");
  a.groupIndex = r.Str("groupIndex", false, "0");
  a.checkType = r.Enum<CheckType>("checkType", true, CheckType::None);
  a.checkAmount = static_cast<int32_t>(r.Int("checkAmount", true, 0, 0, std::numeric_limits<int32_t>::max()));
  a.rewardType = r.Enum<RewardType>("rewardType", true, RewardType::None);
  a.rewardAmount = static_cast<int32_t>(r.Int("rewardAmount", true, 0, 0, std::numeric_limits<int32_t>::max()));
  r.Finish();
  return a;
}

/// Every daily mission of the data folder, in load order. Throws AssetError naming the file and the field.
inline std::vector<DailyMissionAsset> LoadDailyMissions() {
  return engine::ReadFolder(kDailyFolder, ReadDailyMission);
}

struct DailyCheckReport {
  std::vector<std::string> errors;  ///< each names the file and record, and the field where there is one
  size_t missions = 0;
  size_t tabs = 0;
  bool ok() const { return errors.empty(); }
};

/// Checks the daily missions under the current data path: unique ids, a counter and a reward for each, a
/// count to reach above 0, whole-number places, one reward type per tab (the tab names only its first's).
inline DailyCheckReport CheckDailyData() {
  DailyCheckReport report;
  auto error = [&](const std::string& e) { report.errors.push_back(e); };
  std::vector<DailyMissionAsset> missions;
  try {
    missions = LoadDailyMissions();
  } catch (const std::exception& e) {
    error(e.what());
  }
  report.missions = missions.size();
  std::map<std::string, const DailyMissionAsset*> byId;
  std::map<std::string, const DailyMissionAsset*> firstOfTab;
  for (const DailyMissionAsset& m : missions) {
    if (auto [it, fresh] = byId.emplace(m.id, &m); !fresh)
      error(m.origin + ": field \"id\": mission \"" + m.id + "\" is already defined by " + it->second->origin);
    if (m.checkType == CheckType::None) error(m.origin + ": field \"checkType\": a mission without a counter is never done");
    if (m.rewardType == RewardType::None) error(m.origin + ": field \"rewardType\": a mission without a reward pays nothing");
    if (m.checkAmount <= 0) error(m.origin + ": field \"checkAmount\": the count to reach must be above 0");
    int64_t index = 0;
    if (!ParseIndex(m.groupIndex, index)) error(m.origin + ": field \"groupIndex\": \"" + m.groupIndex + "\" is no whole number");
    auto [first, fresh] = firstOfTab.emplace(m.groupID, &m);
    if (!fresh && first->second->rewardType != m.rewardType)
      error(m.origin + ": field \"rewardType\": tab \"" + m.groupID + "\" pays " + ToString(first->second->rewardType) +
            " (" + first->second->origin + "), not " + ToString(m.rewardType));
  }
  report.tabs = firstOfTab.size();
  if (missions.empty()) error(std::string("daily missions: none in the folder \"") + kDailyFolder + "\"");
  return report;
}

}  // namespace dailydata

namespace dailydata {
inline const bool kDataCheck = citydata::RegisterDataCheck(50, "daily missions", [](const citydata::BuildingCatalogue& catalogue) {
  const auto r = (static_cast<void>(catalogue), CheckDailyData());
  return citydata::DataCheckResult{r.errors, {{r.missions, "daily missions"}}};
});
}  // namespace dailydata
