// The age missions of the folder "AgeMission": their strict reader and the checker of that data.
#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "city/city_data.h"
#include "city/data_checks.h"
#include "core/game_types.h"
#include "engine/storage/record_reader.h"

/// One age mission: hand in `amount` of `resID` while in `thisAge`. Read-only after load.
struct AgeMissonSO {
  std::string resID;
  AgeType thisAge = AgeType::PrimitiveAge;
  int64_t amount = 0;
  std::string id;      ///< unique; the key of the done flag and of the saved list
  std::string origin;  ///< "file F record N", for messages

  /// The done flag kept by the age manager (false while it has none).
  bool IsDone() const;
  void SetDone(bool done) const;
  /// Marks the mission done, advances the age when it was the age's last open one, records the id.
  void OnDone() const;
};

namespace agedata {

inline constexpr const char* kAgeMissionFolder = "AgeMission";
/// The ages whose missions lead play up to the Steam age: each needs missions.
inline constexpr int kLastMissionAge = static_cast<int>(AgeType::SailAge);

inline AgeMissonSO ReadAgeMission(const Json& j, const std::string& where) {
  engine::RecordReader r(j, where);
  AgeMissonSO m;
  m.origin = where;
  m.id = r.Str("id", true);
  if (m.id.empty()) r.Fail("id", "is empty");
  m.thisAge = r.Enum<AgeType>("thisAge", true, AgeType::PrimitiveAge);
  m.resID = r.Str("resID", true);
  if (m.resID.empty()) r.Fail("resID", "is empty");
  m.amount = r.Int("amount", true, 0, 0, std::numeric_limits<int64_t>::max());
  r.Finish();
  return m;
}

/// Every age mission of the data folder, in load order. Throws AssetError naming the file and the field.
inline std::vector<AgeMissonSO> LoadAgeMissions() { return engine::ReadFolder(kAgeMissionFolder, ReadAgeMission); }

struct AgeCheckReport {
  std::vector<std::string> errors;
  size_t missions = 0;
  bool ok() const { return errors.empty(); }
};

/// Checks the age missions under the current data path: unique ids, amounts above 0, missions for every age
/// from the first to the Sail age, and every resource made by an ordinary building of the mission's age or
/// an earlier one (a mission nobody can fill stalls the game).
inline AgeCheckReport CheckAgeMissionData(const citydata::BuildingCatalogue& catalogue = citydata::LoadCatalogue()) {
  AgeCheckReport report;
  auto error = [&](const std::string& e) { report.errors.push_back(e); };
  std::vector<AgeMissonSO> missions;
  std::vector<BuildingDef> buildings;
  try {
    missions = LoadAgeMissions();
  } catch (const std::exception& e) {
    error(e.what());
  }
  if (!catalogue.error.empty()) error(catalogue.error);
  buildings = catalogue.buildings;
  report.missions = missions.size();
  std::map<std::string, int> firstProducer;  // resource → earliest age of an ordinary building making it
  for (const BuildingDef& b : buildings) {
    if (!b.IsBuilding() || b.isReward || b.isKySpecial) continue;
    for (const Res& inc : b.baseIncomes) {
      auto [it, fresh] = firstProducer.emplace(inc.resID, static_cast<int>(b.buildingAge));
      if (!fresh && static_cast<int>(b.buildingAge) < it->second) it->second = static_cast<int>(b.buildingAge);
    }
  }
  std::map<std::string, const AgeMissonSO*> byId;
  std::set<int> ages;
  for (const AgeMissonSO& m : missions) {
    if (auto [it, fresh] = byId.emplace(m.id, &m); !fresh)
      error(m.origin + ": field \"id\": mission \"" + m.id + "\" is already defined by " + it->second->origin);
    if (m.amount <= 0) error(m.origin + ": field \"amount\": the amount to hand in must be above 0");
    ages.insert(static_cast<int>(m.thisAge));
    auto p = firstProducer.find(m.resID);
    if (p == firstProducer.end())
      error(m.origin + ": field \"resID\": \"" + m.resID + "\" is made by no ordinary building");
    else if (p->second > static_cast<int>(m.thisAge))
      error(m.origin + ": field \"resID\": \"" + m.resID + "\" is first made in " +
            ToString(static_cast<AgeType>(p->second)) + ", after " + ToString(m.thisAge));
  }
  for (int a = 0; a <= kLastMissionAge; ++a)
    if (!ages.count(a))
      error(std::string("age missions: ") + ToString(static_cast<AgeType>(a)) + " has none, so play stops there");
  return report;
}

}  // namespace agedata

namespace agedata {
inline const bool kDataCheck = citydata::RegisterDataCheck(60, "age missions", [](const citydata::BuildingCatalogue& catalogue) {
  const auto r = CheckAgeMissionData(catalogue);
  return citydata::DataCheckResult{r.errors, {{r.missions, "age missions"}}};
});
}  // namespace agedata
