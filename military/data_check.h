// The checker of the military's data: every troop kind once with usable figures, the trained kinds, the
// tactics of every rarity with their names, and the war offers' names.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "city/city_data.h"
#include "city/data_checks.h"
#include "military/military_data.h"

namespace militarydata {

// Loads the military's data and gathers the contradictions found into a list of messages instead
// of stopping at the first. CheckMilitaryData loads troops, tactics and war offers in separate try
// blocks and takes the buildings from the catalogue passed in. It then checks troops against
// kinds, ages and buildings, tactics against rarities and names, and last the offers. The report
// holds the messages and the record counts, and the registration at the end turns it into the
// shared check's result.
struct MilitaryCheckReport {
  std::vector<std::string> errors;  ///< each names the file and record, and the field where there is one
  size_t troops = 0;
  size_t tactics = 0;
  size_t missionNames = 0;
  bool ok() const { return errors.empty(); }
};

/// The rarities a general's tactics are drawn from.
inline constexpr int kTacticRarities = 5;
/// The damage a kind takes shrinks by half a step an age and would reach 0 in the age after this one.
inline constexpr AgeType kLastFightingAge = AgeType::ElectrictAge;

/// Checks the data under the current data path (folders "TroopSO", "Tactic", "WarMission", the building
/// templates' troop kinds and the localisation file's tactic names).
inline MilitaryCheckReport CheckMilitaryData(const citydata::BuildingCatalogue& catalogue = citydata::LoadCatalogue()) {
  MilitaryCheckReport report;
  auto error = [&](const std::string& e) { report.errors.push_back(e); };
  std::vector<TroopSO> troops;
  std::vector<TacticsAsset> tactics;
  WarMissionConfig missions;
  std::vector<BuildingDef> buildings;
  // A failed load leaves its container empty and the checks go on, so its message is followed by
  // those an empty list causes, such as all 28 troop kinds having no asset.
  try {
    troops = LoadTroops();
  } catch (const std::exception& e) {
    error(e.what());
  }
  try {
    tactics = LoadTactics();
  } catch (const std::exception& e) {
    error(e.what());
  }
  try {
    missions = LoadWarMissionConfig();
  } catch (const std::exception& e) {
    error(e.what());
  }
  if (!catalogue.error.empty()) error(catalogue.error);
  buildings = catalogue.buildings;
  report.troops = troops.size();
  report.tactics = tactics.size();
  report.missionNames = missions.missionNames.size();

  // ---- troop kinds ----
  std::map<TroopType, const TroopSO*> byKind;
  for (const TroopSO& so : troops) {
    const Troop& t = so.troop;
    const std::string at = so.origin + ": field \"troop.";
    if (t.troopType == TroopType::None) error(at + "troopType\": a troop kind is not None");
    // emplace keeps the first asset of a kind, so a duplicate is reported against that one, and
    // the building check below uses it too. The map points into troops, which must not change from
    // here on.
    auto [it, fresh] = byKind.emplace(t.troopType, &so);
    if (!fresh)
      error(at + "troopType\": \"" + ToString(t.troopType) + "\" is already defined by " + it->second->origin);
    if (t.troopName.empty()) error(at + "troopName\": is empty");
    if (!(t.hp > 0)) error(at + "hp\": a unit has hit points");
    if (!(t.combat > 0)) error(at + "combat\": a unit fights");
    if (!(t.speed > 0)) error(at + "speed\": a unit moves");
    if (so.attackType == AttackType::None) error(so.origin + ": field \"attackType\": a kind attacks near, from afar or mounted");
    if (static_cast<int>(so.ageType) > static_cast<int>(kLastFightingAge))
      error(so.origin + ": field \"ageType\": kinds after " + ToString(kLastFightingAge) + " would take no damage");
  }
  // The bounds are the numeric values of the kinds, so a kind numbered above 28 is looked for here
  // only once the bound is raised.
  for (int v = 1; v <= 28; ++v)
    if (!byKind.count(static_cast<TroopType>(v)))
      error(std::string("troops: the kind \"") + ToString(static_cast<TroopType>(v)) + "\" has no asset");
  // Ages from 0 to SteamAge need at least one kind each; later ages may have none.
  for (int a = 0; a <= static_cast<int>(AgeType::SteamAge); ++a) {
    bool any = false;
    for (const TroopSO& so : troops) any = any || static_cast<int>(so.ageType) == a;
    if (!any) error(std::string("troops: no kind of ") + ToString(static_cast<AgeType>(a)));
  }
  for (const BuildingDef& b : buildings) {
    if (b.kind != "ControlForceBuilding" || b.troopType == TroopType::None) continue;
    // The kind may belong to the building's age or an earlier one: with a building of age 2, kinds
    // of ages 0 to 2 pass and one of age 3 is an error.
    auto it = byKind.find(b.troopType);
    if (it == byKind.end()) {
      error(b.origin + ": field \"troopType\": \"" + ToString(b.troopType) + "\" has no troop asset");
    } else if (static_cast<int>(it->second->ageType) > static_cast<int>(b.buildingAge)) {
      error(b.origin + ": field \"troopType\": \"" + ToString(b.troopType) + "\" belongs to " +
            ToString(it->second->ageType) + ", after the building's " + ToString(b.buildingAge));
    }
  }

  // ---- tactics ----
  std::map<std::string, const TacticsAsset*> byId;
  std::set<int> rarities;
  // Read once for all tactics; when it cannot be read, each tactic is reported as having no name.
  const auto localisation = engine::Assets::ReadStreamingText("/local_cn.txt");
  for (const TacticsAsset& a : tactics) {
    auto [it, fresh] = byId.emplace(a.id, &a);
    if (!fresh) error(a.origin + ": field \"id\": \"" + a.id + "\" is already defined by " + it->second->origin);
    if (a.tname.empty()) error(a.origin + ": field \"tname\": is empty");
    rarities.insert(a.rarity);
    const std::pair<const char*, float> fixes[] = {
        {"nearAttack", a.nearAttack},   {"nearDefence", a.nearDefence},   {"farAttack", a.farAttack},
        {"farDefence", a.farDefence},   {"cavatyAttack", a.cavatyAttack}, {"cavatyDefence", a.cavatyDefence},
        {"allAttack", a.allAttack},     {"allDefence", a.allDefence},
    };
    // The range includes 0 and excludes 1: 0 and 0.99 pass, 1 and -0.1 are errors.
    for (const auto& [field, v] : fixes)
      if (v < 0 || v >= 1) error(a.origin + ": field \"" + field + "\": a modifier is a fraction from 0 up to below 1");
    // The search includes the line break and the equals sign, so the id must be the whole key at
    // the start of a line: an id t1 matches neither "at1=" nor "t10=".
    if (!localisation || localisation->find("\n" + a.id + "=") == std::string::npos)
      error(a.origin + ": field \"id\": \"" + a.id + "\" has no name in /local_cn.txt");
  }
  // With kTacticRarities at 5, rarities 0 to 4 must each occur at least once.
  for (int r = 0; r < kTacticRarities; ++r)
    if (!rarities.count(r)) error("tactics: no tactic of rarity " + std::to_string(r));

  // ---- war offers ----
  if (missions.missionNames.empty()) error("war offers: no mission names");
  for (size_t i = 0; i < missions.missionNames.size(); ++i)
    if (missions.missionNames[i].empty())
      error(missions.origin + ": field \"missionNames[" + std::to_string(i) + "]\": is empty");
  // A cost of zero passes.
  if (missions.refreshCost.Sign() < 0) error(missions.origin + ": field \"refreshCost\": is negative");
  return report;
}

}  // namespace militarydata

namespace militarydata {
// Passes on the catalogue it is given, so the default argument does not load it again.
inline const bool kDataCheck = citydata::RegisterDataCheck(40, "military", [](const citydata::BuildingCatalogue& catalogue) {
  const auto r = CheckMilitaryData(catalogue);
  return citydata::DataCheckResult{r.errors, {{r.troops, "troop kinds"}, {r.tactics, "tactics"}, {r.missionNames, "mission names"}}};
});
}  // namespace militarydata
