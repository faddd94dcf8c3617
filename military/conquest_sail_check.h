// What the readers of the conquest's and the sailing's data cannot find: repeated ids, a map's prerequisite
// or a line's land that names nothing, goods of a land without their line.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "city/data_checks.h"
#include "military/conquest_data.h"
#include "military/sailing_data.h"

namespace conquestdata {

// Loads the maps, conquest buildings, sailing goods and lands, then collects a message for each
// repeated id and each reference that names nothing; the list is empty when nothing was found. A
// load that throws adds its message and leaves its list empty, so the later steps still run. The
// ids are gathered before the cross checks because these look references up in them. The
// registration at the end hands the list to the shared data checks.
inline std::vector<std::string> CheckConquestAndSailing() {
  std::vector<std::string> errors;
  auto read = [&errors](auto load, auto& out) {
    try {
      out = load();
    } catch (const std::exception& e) {
      errors.push_back(e.what());
    }
  };
  std::vector<ConquerMapAsset> maps;
  std::vector<ConquerBuilding> buildings;
  std::vector<SailResAsset> sails;
  std::vector<LandAsset> lands;
  read(LoadMaps, maps);
  read(LoadBuildings, buildings);
  read(sailingdata::LoadSails, sails);
  read(sailingdata::LoadLands, lands);
  auto ids = [&errors](const auto& list, const char* what) {
    std::set<std::string> seen;
    // insert reports false for an id already in the set, so three records with one id give two
    // messages.
    for (const auto& r : list)
      if (!seen.insert(r.id).second) errors.push_back(r.origin + ": " + what + " \"" + r.id + "\" again (the first one is used)");
    return seen;
  };
  const std::set<std::string> mapIds = ids(maps, "map");
  ids(buildings, "conquest building");
  const std::set<std::string> sailIds = ids(sails, "sailing goods");
  const std::set<std::string> landIds = ids(lands, "land");
  // A neededId of 无 means no prerequisite and is not looked up.
  for (const ConquerMapAsset& m : maps)
    if (m.neededId != "无" && mapIds.count(m.neededId) == 0)
      errors.push_back(m.origin + ": needs the map \"" + m.neededId + "\", which does not exist");
  for (const SailResAsset& s : sails)
    if (!s.landID.empty() && landIds.count(s.landID) == 0)
      errors.push_back(s.origin + ": its land \"" + s.landID + "\" does not exist");
  for (const LandAsset& l : lands)
    for (const std::string& goods : l.resID)
      if (sailIds.count(sailingdata::kPrefix + goods) == 0)
        errors.push_back(l.origin + ": the goods \"" + goods + "\" have no line \"S_" + goods + "\"");
  return errors;
}

}  // namespace conquestdata

namespace conquestdata {
// An inline variable is initialised once per program, so including this header in several sources
// registers the check once.
inline const bool kDataCheck = citydata::RegisterDataCheck(80, "conquest and sailing", [](const citydata::BuildingCatalogue&) {
  return citydata::DataCheckResult{CheckConquestAndSailing(), {}};
});
}  // namespace conquestdata
