// The tutorial's steps of the folder "Guide": the kinds of goal, a step's record with its extra rewards, the
// strict reader, and the checker of that data (ids, goals, the chain from the first step).
#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "city/city_data.h"
#include "city/data_checks.h"
#include "core/game_types.h"
#include "engine/storage/assets.h"
#include "engine/storage/record_reader.h"
#include "progression/tech_data.h"

#define CIV_GUIDE_MISSION_TYPES(X) X(None, 0) X(Build, 1) X(Level, 2) X(Res, 3) X(WarWin, 4) X(CheckTech, 5) X(Age, 6)
/// What a tutorial step asks of the player.
CIV_DEFINE_ENUM(GuideMissionType, CIV_GUIDE_MISSION_TYPES)

#define CIV_GUIDE_EXTRA_KINDS(X) X(ShowTeachTip, 1) X(UnLockGroup, 2)
/// The kinds of further reward a step runs when collected.
CIV_DEFINE_ENUM(GuideExtraKind, CIV_GUIDE_EXTRA_KINDS)

/// A further reward of a step: a tutorial message box (title, text, voice clip id) or the community reward
/// unlocked.
struct GuideExtraReward {
  GuideExtraKind kind = GuideExtraKind::ShowTeachTip;
  std::string title;
  std::string content;
  std::string teachClipId;
};

/// One tutorial step as authored; read-only after load.
struct GuideSO {
  std::string GuideName;      ///< the step's title
  std::string missionID;
  std::string nextMissionID;  ///< an id that names no step ends the tutorial
  GuideMissionType type = GuideMissionType::None;
  bool useBuilding = true;    ///< true exactly for the build and level steps (derived)
  AgeType age = AgeType::PrimitiveAge;
  std::string TechName;
  std::string buildingID;
  int32_t targetLevel = 0;
  int64_t reward = 0;
  std::string resID;
  int64_t amount = 0;
  std::vector<GuideExtraReward> extraRewards;
  std::string origin;  ///< "asset F record N", for messages
};

namespace guidedata {

inline constexpr const char* kGuideFolder = "Guide";
/// The step a new player starts at.
inline constexpr const char* kFirstGuideId = "guide_01";

inline GuideExtraReward ReadExtraReward(engine::RecordReader& r) {
  GuideExtraReward e;
  e.kind = r.Enum<GuideExtraKind>("kind", true, GuideExtraKind::ShowTeachTip);
  e.title = r.Str("title", false);
  e.content = r.Str("content", false);
  e.teachClipId = r.Str("teachClipId", false);
  return e;
}

inline GuideSO ReadGuide(const Json& j, const std::string& where) {
  engine::RecordReader r(j, where);
  GuideSO so;
  so.origin = where;
  so.GuideName = r.Str("GuideName", true);
  so.missionID = r.Str("missionID", true);
  if (so.missionID.empty()) r.Fail("missionID", "is empty");
  so.nextMissionID = r.Str("nextMissionID", false);
  so.type = r.Enum<GuideMissionType>("type", true, GuideMissionType::None);
  so.age = r.Enum<AgeType>("age", false, AgeType::PrimitiveAge);
  so.TechName = r.Str("TechName", false);
  so.buildingID = r.Str("buildingID", false);
  so.targetLevel = static_cast<int32_t>(r.Int("targetLevel", false, 0, 0, std::numeric_limits<int32_t>::max()));
  so.reward = r.Int("reward", false, 0, 0);
  so.resID = r.Str("resID", false);
  so.amount = r.Int("amount", false, 0, 0);
  so.extraRewards = r.List<GuideExtraReward>("extraRewards", "extra rewards", ReadExtraReward);
  r.Finish();
  so.useBuilding = so.type == GuideMissionType::Build || so.type == GuideMissionType::Level;
  return so;
}

/// Every step of the data folder, in load order. Throws AssetError naming the file and the field.
inline std::vector<GuideSO> LoadGuides() { return engine::ReadFolder(kGuideFolder, ReadGuide); }

struct GuideCheckReport {
  std::vector<std::string> errors;  ///< each names the file and record, and the field where there is one
  size_t steps = 0;
  bool ok() const { return errors.empty(); }
};

/// Checks the steps under the current data path: unique ids, a goal for each kind that names a known
/// building, resource or technology, and one chain from the first step that ends without coming back.
inline GuideCheckReport CheckGuideData(const citydata::BuildingCatalogue& catalogue = citydata::LoadCatalogue()) {
  GuideCheckReport report;
  auto error = [&](const std::string& e) { report.errors.push_back(e); };
  std::vector<GuideSO> steps;
  std::set<std::string> buildings, resources, techs;
  try {
    steps = LoadGuides();
    if (!catalogue.error.empty()) throw std::runtime_error(catalogue.error);
    for (const BuildingDef& b : catalogue.buildings) buildings.insert(b.bulidngID);
    for (const ResourceSO& r : citydata::LoadResources()) resources.insert(r.resID);
    for (const TechnologySO& t : techdata::LoadTechnologies()) techs.insert(t.techNanme);
  } catch (const std::exception& e) {
    error(e.what());
  }
  report.steps = steps.size();
  std::map<std::string, const GuideSO*> byId;
  for (const GuideSO& s : steps) {
    if (auto [it, fresh] = byId.emplace(s.missionID, &s); !fresh)
      error(s.origin + ": field \"missionID\": step \"" + s.missionID + "\" is already defined by " + it->second->origin);
    auto need = [&](bool ok, const char* field, const std::string& what) {
      if (!ok) error(s.origin + ": field \"" + field + "\": " + what);
    };
    switch (s.type) {
      case GuideMissionType::None: error(s.origin + ": field \"type\": a step without a goal is never loaded"); break;
      case GuideMissionType::Level:
        need(s.targetLevel > 1, "targetLevel", "a level step asks for a level above 1");
        [[fallthrough]];
      case GuideMissionType::Build:
        need(buildings.contains(s.buildingID), "buildingID", "\"" + s.buildingID + "\" is no building");
        break;
      case GuideMissionType::Res:
        need(resources.contains(s.resID), "resID", "\"" + s.resID + "\" is no resource");
        need(s.amount > 0, "amount", "a production step asks for more than 0 a pass");
        break;
      case GuideMissionType::CheckTech:
        need(techs.contains(s.TechName), "TechName", "\"" + s.TechName + "\" is no technology");
        break;
      case GuideMissionType::WarWin:
      case GuideMissionType::Age: break;
    }
  }
  if (steps.empty()) {
    error(std::string("tutorial: no steps in the folder \"") + kGuideFolder + "\"");
    return report;
  }
  // The chain from the first step: every step on it once, ending at an id that names no step.
  std::set<std::string> seen;
  std::string at = kFirstGuideId;
  if (!byId.contains(at)) error(std::string("tutorial: the first step \"") + kFirstGuideId + "\" is missing");
  while (byId.contains(at)) {
    if (!seen.insert(at).second) {
      error(byId.at(at)->origin + ": field \"nextMissionID\": the chain comes back to \"" + at + "\"");
      break;
    }
    at = byId.at(at)->nextMissionID;
  }
  for (const GuideSO& s : steps)
    if (!seen.contains(s.missionID) && byId.at(s.missionID) == &s)
      error(s.origin + ": field \"missionID\": step \"" + s.missionID + "\" is not on the chain from the first step");
  return report;
}

}  // namespace guidedata

namespace guidedata {
inline const bool kDataCheck = citydata::RegisterDataCheck(90, "tutorial", [](const citydata::BuildingCatalogue& catalogue) {
  const auto r = CheckGuideData(catalogue);
  return citydata::DataCheckResult{r.errors, {{r.steps, "tutorial steps"}}};
});
}  // namespace guidedata
