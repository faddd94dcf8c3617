// The technology records of the folder "Technology" with their strict reader, and the checker of that data.
#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "city/city_data.h"
#include "city/data_checks.h"
#include "core/game_records.h"
#include "core/game_types.h"
#include "engine/storage/assets.h"
#include "engine/storage/record_reader.h"

#define CIV_TECH_DIFFCULTS(X) X(None, 0) X(Early, 1) X(Mid, 2) X(Late, 3)
/// The stage of a technology within its age.
CIV_DEFINE_ENUM(TechDiffcult, CIV_TECH_DIFFCULTS)

#define CIV_TECH_CONDITION_TYPES(X) X(None, 0) X(Resources, 1)
/// How a technology is discovered: never (None) or by the player's production (Resources).
CIV_DEFINE_ENUM(TechConditionType, CIV_TECH_CONDITION_TYPES)

#define CIV_TECH_ATTRIBUTE_TYPES(X) X(None, 0) X(Product, 1) X(Troop, 2)
/// An authoring label of what a technology improves; the game never branches on it.
CIV_DEFINE_ENUM(TechAttributeType, CIV_TECH_ATTRIBUTE_TYPES)

/// The word shown for a stage: "早期", "中期", "晚期", nothing for None.
inline const char* StageWord(TechDiffcult d) {
  switch (d) {
    case TechDiffcult::Early: return "早期";
    case TechDiffcult::Mid: return "中期";
    case TechDiffcult::Late: return "晚期";
    case TechDiffcult::None: break;
  }
  return "";
}

/// The discovery condition as authored: a chance in percent and the production each needed resource must
/// pass in one economy pass.
struct ResourcesCheckSO {
  int32_t chance = 0;              ///< percent, 0 to 100
  std::vector<Res> resourceNeed;   ///< production per pass that must be exceeded
};

struct ProductFixSO {
  std::string resID;
  float rate = 0;  ///< fraction: 0.05 is +5 %
};

struct TroopAttributeFixSO {
  TroopAttributeType type = TroopAttributeType::None;
  float rate = 0;
};

/// One technology record of the folder "Technology"; read-only after load.
struct TechnologySO {
  std::string techNanme;  ///< display name and identity
  std::string techDes;
  std::string neededTechName = "无";  ///< the prerequisite; "无" for none
  int64_t cost = 0;                   ///< technology points to research it
  int32_t level = 0;                  ///< level within its stage, shown as level + 1
  TechDiffcult techDiffcult = TechDiffcult::None;
  AgeType age = AgeType::PrimitiveAge;
  TechConditionType conditionType = TechConditionType::None;
  ResourcesCheckSO resourcesCheck;
  TechAttributeType type = TechAttributeType::None;
  std::vector<ProductFixSO> productFixes;
  std::vector<TroopAttributeFixSO> troopAttributeFixes;
  std::string origin;  ///< "file F record N", for messages

  /// Ordering key: age × 10000 + stage × 1000 + level.
  int64_t Compare() const {
    return static_cast<int64_t>(age) * 10000 + static_cast<int64_t>(techDiffcult) * 1000 + level;
  }
};

namespace techdata {

inline constexpr const char* kTechFolder = "Technology";
inline constexpr const char* kNoneNeed = "无";

inline TechnologySO ReadTechnology(const Json& j, const std::string& where) {
  using engine::RecordReader;
  RecordReader r(j, where);
  TechnologySO so;
  so.origin = where;
  so.techNanme = r.Str("techNanme", true);
  if (so.techNanme.empty()) r.Fail("techNanme", "is empty");
  so.techDes = r.Str("techDes", false);
  so.neededTechName = r.Str("neededTechName", false, kNoneNeed);
  if (so.neededTechName.empty()) r.Fail("neededTechName", "is empty (\"无\" means none)");
  so.cost = r.Int("cost", true, 0, 0);
  so.level = static_cast<int32_t>(r.Int("level", false, 0, 0, 1000));
  so.techDiffcult = r.Enum<TechDiffcult>("techDiffcult", false, TechDiffcult::None);
  so.age = r.Enum<AgeType>("age", true, AgeType::PrimitiveAge);
  so.conditionType = r.Enum<TechConditionType>("conditionType", false, TechConditionType::None);
  if (const Json* c = r.Find("resourcesCheck", so.conditionType == TechConditionType::Resources)) {
    RecordReader check(*c, where + ": field \"resourcesCheck\"");
    so.resourcesCheck.chance = static_cast<int32_t>(check.Int("chance", true, 0, 0, 100));
    so.resourcesCheck.resourceNeed = citydata::ResList(check, "resourceNeed");
    check.Finish();
  }
  so.type = r.Enum<TechAttributeType>("type", false, TechAttributeType::None);
  if (const Json* list = r.Find("productFixes", false)) {
    if (!list->is_array()) r.Fail("productFixes", "expected a list of {\"resID\", \"rate\"}");
    for (size_t i = 0; i < list->size(); ++i) {
      RecordReader f((*list)[i], where + ": field \"productFixes[" + std::to_string(i) + "]\"");
      ProductFixSO fix;
      fix.resID = f.Str("resID", true);
      if (fix.resID.empty()) f.Fail("resID", "is empty");
      fix.rate = f.Float("rate", true, 0, -10, 10);
      f.Finish();
      so.productFixes.push_back(std::move(fix));
    }
  }
  if (const Json* list = r.Find("troopAttributeFixes", false)) {
    if (!list->is_array()) r.Fail("troopAttributeFixes", "expected a list of {\"type\", \"rate\"}");
    for (size_t i = 0; i < list->size(); ++i) {
      RecordReader f((*list)[i], where + ": field \"troopAttributeFixes[" + std::to_string(i) + "]\"");
      TroopAttributeFixSO fix;
      fix.type = f.Enum<TroopAttributeType>("type", true, TroopAttributeType::None);
      fix.rate = f.Float("rate", true, 0, -10, 10);
      f.Finish();
      so.troopAttributeFixes.push_back(fix);
    }
  }
  r.Finish();
  return so;
}

/// Every technology of the data folder, in load order. Throws AssetError naming the file and the field.
inline std::vector<TechnologySO> LoadTechnologies() { return engine::ReadFolder(kTechFolder, ReadTechnology); }

struct TechCheckReport {
  std::vector<std::string> errors;  ///< each names the file and record, and the field where there is one
  size_t technologies = 0;
  bool ok() const { return errors.empty(); }
};

/// Checks the technologies against the resources and buildings under the current data path: names,
/// prerequisites (known, no cycle, no later age), conditions (known resources made by that age's buildings,
/// amounts above 0), effects on known resources, and a technology in every age up to the Steam age.
inline TechCheckReport CheckTechData(const citydata::BuildingCatalogue& catalogue = citydata::LoadCatalogue()) {
  TechCheckReport report;
  auto error = [&](const std::string& e) { report.errors.push_back(e); };
  std::vector<TechnologySO> techs;
  std::vector<ResourceSO> resources;
  std::vector<BuildingDef> buildings;
  try {
    techs = LoadTechnologies();
  } catch (const std::exception& e) {
    error(e.what());
  }
  try {
    resources = citydata::LoadResources();
  } catch (const std::exception& e) {
    error(e.what());
  }
  if (!catalogue.error.empty()) error(catalogue.error);
  buildings = catalogue.buildings;
  report.technologies = techs.size();

  std::set<std::string> resIds;
  for (const ResourceSO& r : resources) resIds.insert(r.resID);
  std::map<std::string, int> firstMade;  // resource → earliest age of an ordinary building making it
  for (const BuildingDef& b : buildings) {
    if (!b.IsBuilding() || b.isReward || b.isKySpecial) continue;
    for (const Res& inc : b.baseIncomes) {
      auto [it, fresh] = firstMade.emplace(inc.resID, static_cast<int>(b.buildingAge));
      if (!fresh && static_cast<int>(b.buildingAge) < it->second) it->second = static_cast<int>(b.buildingAge);
    }
  }

  std::map<std::string, const TechnologySO*> byName;
  for (const TechnologySO& t : techs) {
    if (t.techNanme == kNoneNeed) error(t.origin + ": field \"techNanme\": \"无\" is the word for no prerequisite");
    auto [it, fresh] = byName.emplace(t.techNanme, &t);
    if (!fresh)
      error(t.origin + ": field \"techNanme\": technology \"" + t.techNanme + "\" is already defined by " +
            it->second->origin);
  }

  for (const TechnologySO& t : techs) {
    if (t.neededTechName != kNoneNeed) {
      auto need = byName.find(t.neededTechName);
      if (need == byName.end())
        error(t.origin + ": field \"neededTechName\": unknown technology \"" + t.neededTechName + "\"");
      else if (static_cast<int>(need->second->age) > static_cast<int>(t.age))
        error(t.origin + ": field \"neededTechName\": \"" + t.neededTechName + "\" belongs to " +
              ToString(need->second->age) + ", after " + ToString(t.age));
    }
    // A chain that comes back to where it began can never be researched.
    std::set<std::string> seen{t.techNanme};
    for (auto at = byName.find(t.neededTechName); at != byName.end(); at = byName.find(at->second->neededTechName)) {
      if (at->first == t.techNanme) {
        error(t.origin + ": field \"neededTechName\": the prerequisites of \"" + t.techNanme + "\" lead back to it");
        break;
      }
      if (!seen.insert(at->first).second) break;  // a cycle further up, reported by its own members
    }
    for (size_t i = 0; i < t.productFixes.size(); ++i)
      if (!resIds.count(t.productFixes[i].resID))
        error(t.origin + ": field \"productFixes[" + std::to_string(i) + "].resID\": unknown resource \"" +
              t.productFixes[i].resID + "\"");
    if (t.cost <= 0) error(t.origin + ": field \"cost\": research costs at least one point");
    if (t.conditionType != TechConditionType::Resources) {
      error(t.origin + ": field \"conditionType\": a technology without a condition is never discovered");
      continue;
    }
    const auto& need = t.resourcesCheck.resourceNeed;
    if (need.empty()) error(t.origin + ": field \"resourcesCheck.resourceNeed\": a condition needs some resource");
    if (t.resourcesCheck.chance <= 0) error(t.origin + ": field \"resourcesCheck.chance\": a chance of 0 never discovers");
    for (size_t i = 0; i < need.size(); ++i) {
      const std::string field = t.origin + ": field \"resourcesCheck.resourceNeed[" + std::to_string(i) + "]";
      if (!resIds.count(need[i].resID)) {
        error(field + ".resID\": unknown resource \"" + need[i].resID + "\"");
        continue;
      }
      if (need[i].amount <= 0) error(field + ".amount\": a condition amount must be above 0");
      auto made = firstMade.find(need[i].resID);
      if (made == firstMade.end())
        error(field + ".resID\": \"" + need[i].resID + "\" is made by no ordinary building");
      else if (made->second > static_cast<int>(t.age))
        error(field + ".resID\": \"" + need[i].resID + "\" is first made in " +
              ToString(static_cast<AgeType>(made->second)) + ", after " + ToString(t.age));
    }
  }

  for (int a = static_cast<int>(AgeType::PrimitiveAge); a <= static_cast<int>(AgeType::SteamAge); ++a) {
    bool any = false;
    for (const TechnologySO& t : techs) any = any || static_cast<int>(t.age) == a;
    if (!any) error(std::string("technologies: none in ") + ToString(static_cast<AgeType>(a)));
  }
  return report;
}

}  // namespace techdata

namespace techdata {
inline const bool kDataCheck = citydata::RegisterDataCheck(20, "technologies", [](const citydata::BuildingCatalogue& catalogue) {
  const auto r = CheckTechData(catalogue);
  return citydata::DataCheckResult{r.errors, {{r.technologies, "technologies"}}};
});
}  // namespace techdata
