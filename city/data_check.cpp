// The checker of the city's data.
#include "city/data_check.h"

#include <map>
#include <string>
#include <vector>

#include "city/city_data.h"
#include "engine/storage/assets.h"

namespace citydata {

namespace {

// Cross-checks the city's resources, buildings, tuning and old-type key file, and gathers the
// faults as text in one report instead of stopping at the first. The ids are indexed first,
// because the reference checks look names up in those maps. A table of the earliest ordinary
// producer of each resource comes next, and the age comparisons rest on it. The maps point into
// the function's own vectors, so these must not change once they are indexed.
int AgeIndex(AgeType a) { return static_cast<int>(a); }

// Only ordinary buildings count as producers, as proof that an age has buildings, and as valid
// start buildings. Reward and civilisation-only buildings still have their own fields and needs
// checked.
bool Ordinary(const BuildingDef& d) { return d.IsBuilding() && !d.isReward && !d.isKySpecial; }

// An empty result means the kind has no single required function, and the caller then accepts
// WorkPlace, BaseWorkPlace or Normal. The names are compared with the enumeration's text, so the
// spelling "Goverment" has to stay as it is there.
std::string ExpectedFunction(const std::string& kind) {
  if (IsCampKind(kind)) return "Camp";
  if (kind == "MoneyBuilding") return "MoneyIncrease";
  if (kind == "TechBuilding") return "Tech";
  if (kind == "ControlForceBuilding") return "ControlForce";
  if (kind == "CenterGoverment") return "Goverment";
  if (kind == "InBuilding") return "Industry";
  return "";
}

}  // namespace

// A failed load is recorded and leaves its list empty, and the checks still run. One unreadable
// folder can therefore bring follow-on errors, such as missing ids.
DataCheckReport CheckCityData(const BuildingCatalogue& catalogue) {
  DataCheckReport report;
  auto error = [&](const std::string& e) { report.errors.push_back(e); };

  std::vector<ResourceSO> resources;
  std::vector<BuildingDef> buildings;
  // Resources and tuning are loaded in separate try blocks, so a fault in one does not hide a
  // fault in the other.
  try {
    resources = LoadResources();
  } catch (const std::exception& e) {
    error(e.what());
  }
  if (!catalogue.error.empty()) error(catalogue.error);
  buildings = catalogue.buildings;
  try {
    // The result is not used here; the call is made for the exception that a bad tuning file
    // raises.
    LoadTuning();
  } catch (const std::exception& e) {
    error(e.what());
  }
  report.resources = resources.size();
  report.buildings = buildings.size();

  // ---- ids ----
  std::map<std::string, const ResourceSO*> resById;
  for (const ResourceSO& r : resources) {
    // emplace keeps the first record of an id, so a duplicate is reported against the earlier
    // origin. The duplicate stays in the vector, and the later loops check it too.
    auto [it, fresh] = resById.emplace(r.resID, &r);
    if (!fresh)
      error(r.origin + ": field \"resID\": resource \"" + r.resID + "\" is already defined by " + it->second->origin);
  }
  std::map<std::string, const BuildingDef*> byId;
  for (const BuildingDef& b : buildings) {
    auto [it, fresh] = byId.emplace(b.bulidngID, &b);
    if (!fresh)
      error(b.origin + ": field \"bulidngID\": building \"" + b.bulidngID + "\" is already defined by " +
            it->second->origin);
  }
  if (!resById.count("工业机械")) error("resources: \"工业机械\" (mechanical parts) is missing");
  // An empty kind asks only that the building exists.
  auto need = [&](const std::string& id, const std::string& kind) {
    auto it = byId.find(id);
    if (it == byId.end()) error("buildings: \"" + id + "\" is missing");
    else if (!kind.empty() && it->second->kind != kind)
      error(it->second->origin + ": field \"kind\": \"" + id + "\" must be of kind " + kind);
  };
  need("市场", "Market");
  need("领主大厅", "LongHouse");
  need("帐篷", "");
  need("采集营地", "");

  // ---- each building: kind, references ----
  auto checkRefs = [&](const std::string& origin, const std::string& field, const std::vector<Res>& list) {
    for (size_t i = 0; i < list.size(); ++i)
      if (!resById.count(list[i].resID))
        error(origin + ": field \"" + field + "[" + std::to_string(i) + "].resID\": unknown resource \"" +
              list[i].resID + "\"");
  };
  for (const BuildingDef& b : buildings) {
    checkRefs(b.origin, "baseIncomes", b.baseIncomes);
    checkRefs(b.origin, "baseMaintainCosts", b.baseMaintainCosts);
    checkRefs(b.origin, "baseMaintians", b.baseMaintians);
    // Catalogue entries that are not buildings have only their resource references checked.
    if (!b.IsBuilding()) continue;
    const std::string expected = ExpectedFunction(b.kind);
    const std::string actual = ToString(b.functionType);
    if (!expected.empty() && actual != expected)
      error(b.origin + ": field \"functionType\": kind " + b.kind + " needs " + expected + ", not " + actual);
    if (expected.empty() && actual != "WorkPlace" && actual != "BaseWorkPlace" && actual != "Normal")
      error(b.origin + ": field \"functionType\": a work place cannot be " + actual);
    if (b.kind == "Camp" && b.cosumableType != 1 && b.cosumableType != 2)
      error(b.origin + ": field \"cosumableType\": a camp feeds Manpower or Worker");
    if (b.kind == "WorkerCamp" && b.cosumableType != 2) error(b.origin + ": field \"cosumableType\": must be Worker");
    if (b.kind == "PowerGenerate" && b.cosumableType != 3) error(b.origin + ": field \"cosumableType\": must be Energy");
    if (b.kind == "ControlForceBuilding" && b.troopType == TroopType::None)
      error(b.origin + ": field \"troopType\": a control-force building trains some troop");
    if ((b.kind == "WorkPlace" || b.kind == "InBuilding") && b.baseIncomes.empty())
      error(b.origin + ": field \"baseIncomes\": a work place produces something");
    if (b.buildingSortType.empty())
      error(b.origin + ": field \"buildingSortType\": every building needs its build-list tab");
    // Together with the next test this makes the two fields agree: isKySpecial is set exactly when
    // ky names a civilisation.
    if (b.isKySpecial && b.ky == CiviliztionType::None)
      error(b.origin + ": field \"ky\": a civilisation's own building names its civilisation");
    if (!b.isKySpecial && b.ky != CiviliztionType::None)
      error(b.origin + ": field \"isKySpecial\": a building with \"ky\" must be civilisation-only");
  }
  for (const ResourceSO& r : resources) checkRefs(r.origin, "resourceNeed", r.resourceNeed);

  // ---- producers no later than their consumers ----
  std::map<std::string, int> firstProducer;  // resource → earliest age of an ordinary producer
  for (const BuildingDef& b : buildings) {
    if (!Ordinary(b)) continue;
    for (const Res& inc : b.baseIncomes) {
      // Keeps the minimum age whatever the order of the records. With producers at age indices 3
      // and then 1, emplace stores 3, the second emplace changes nothing, and the comparison
      // lowers the entry to 1.
      auto [it, fresh] = firstProducer.emplace(inc.resID, AgeIndex(b.buildingAge));
      if (!fresh && AgeIndex(b.buildingAge) < it->second) it->second = AgeIndex(b.buildingAge);
    }
  }
  for (const BuildingDef& b : buildings) {
    // Consumers include reward and civilisation-only buildings, yet what they consume must still
    // come from an ordinary building.
    if (!b.IsBuilding()) continue;
    for (size_t i = 0; i < b.baseMaintainCosts.size(); ++i) {
      const std::string& id = b.baseMaintainCosts[i].resID;
      // An unknown id was already reported by checkRefs, so it is skipped here to avoid a second
      // error for the same entry.
      if (!resById.count(id)) continue;
      auto it = firstProducer.find(id);
      const std::string field = b.origin + ": field \"baseMaintainCosts[" + std::to_string(i) + "]\": ";
      // A producer of the same age as its consumer is accepted; only a later one is an error.
      if (it == firstProducer.end())
        error(field + "\"" + id + "\" is made by no ordinary building");
      else if (it->second > AgeIndex(b.buildingAge))
        error(field + "\"" + id + "\" is first made in " + ToString(static_cast<AgeType>(it->second)) + ", after " +
              ToString(b.buildingAge) + " of \"" + b.bulidngID + "\"");
    }
  }
  for (const ResourceSO& r : resources) {
    auto it = firstProducer.find(r.resID);
    // Without an ordinary producer there is no age to compare with, and the resource's remaining
    // checks are skipped.
    if (it == firstProducer.end()) {
      error(r.origin + ": field \"resID\": \"" + r.resID + "\" is made by no ordinary building");
      continue;
    }
    // The match must be exact: a showAge earlier or later than the first ordinary producer is an
    // error.
    if (it->second != AgeIndex(r.showAge))
      error(r.origin + ": field \"showAge\": \"" + r.resID + "\" is first made in " +
            ToString(static_cast<AgeType>(it->second)) + ", not " + ToString(r.showAge));
    for (size_t i = 0; i < r.resourceNeed.size(); ++i) {
      // An input without an ordinary producer is passed over here, since it is reported on its own
      // turn in this loop or, if its id is unknown, by checkRefs.
      auto in = firstProducer.find(r.resourceNeed[i].resID);
      if (in != firstProducer.end() && in->second > AgeIndex(r.showAge))
        error(r.origin + ": field \"resourceNeed[" + std::to_string(i) + "]\": \"" + r.resourceNeed[i].resID +
              "\" comes after " + ToString(r.showAge));
    }
    if (r.pirce <= 0) error(r.origin + ": field \"pirce\": a resource has a positive base value");
  }

  // ---- every age from the primitive to the steam age has buildings; values rise with the ages ----
  for (int a = AgeIndex(AgeType::PrimitiveAge); a <= AgeIndex(AgeType::SteamAge); ++a) {
    bool any = false;
    for (const BuildingDef& b : buildings) any = any || (Ordinary(b) && AgeIndex(b.buildingAge) == a);
    if (!any) error(std::string("buildings: no ordinary building in ") + ToString(static_cast<AgeType>(a)));
  }
  // Maps an age index to the sum and count of its resources' base values. A new entry starts at
  // zero for both, and the map's ascending keys give the next loop its age order.
  std::map<int, std::pair<double, int>> valueByAge;
  for (const ResourceSO& r : resources) {
    auto& [sum, n] = valueByAge[AgeIndex(r.showAge)];
    sum += static_cast<double>(r.pirce);
    ++n;
  }
  double last = -1;
  int lastAge = -1;
  for (const auto& [age, sn] : valueByAge) {
    const double mean = sn.first / sn.second;
    // Each mean must be strictly above that of the previous age that has resources; ages without
    // any have no entry. Means of 10, 8 and 9 give one error, for 8, because 9 is then compared
    // with 8 and not with 10.
    if (mean <= last)
      error(std::string("resources: the mean base value of ") + ToString(static_cast<AgeType>(age)) + " (" +
            std::to_string(mean) + ") is not above that of " + ToString(static_cast<AgeType>(lastAge)) + " (" +
            std::to_string(last) + ")");
    last = mean;
    lastAge = age;
  }

  // ---- a new player grows from the two start buildings ----
  auto tent = byId.find("帐篷");
  auto gather = byId.find("采集营地");
  // If either building is absent, need has already reported it, and the pair cannot be judged.
  if (tent != byId.end() && gather != byId.end()) {
    for (auto* start : {tent->second, gather->second}) {
      if (!Ordinary(*start) || start->buildingAge != AgeType::PrimitiveAge)
        error(start->origin + ": field \"buildingAge\": a start building is an ordinary building of PrimitiveAge");
      // A need may be met by either start building, the consumer itself included.
      for (const Res& c : start->baseMaintainCosts) {
        bool made = false;
        for (auto* other : {tent->second, gather->second})
          for (const Res& inc : other->baseIncomes) made = made || inc.resID == c.resID;
        if (!made)
          error(start->origin + ": field \"baseMaintainCosts\": \"" + c.resID + "\" is not made by the start buildings");
      }
    }
    // Two buildings that each need the other's product would pass the loop above, yet neither
    // could begin. Requiring one of them to need nothing rules out that circle.
    if (!gather->second->baseMaintainCosts.empty())
      error(gather->second->origin + ": field \"baseMaintainCosts\": the gathering camp must need nothing");
  }

  // ---- the old building enumeration ----
  const std::string keyFile = kBuildingKeyFile;
  if (auto text = engine::Assets::ReadStreamingText(keyFile)) {
    try {
      const auto map = ParseBuildingTypeMap(*text, "streaming asset " + keyFile);
      // Both ends are included, so 109 values are tried; a value added to the enumeration above
      // 108 is not covered until this bound is raised.
      for (int v = 0; v <= 108; ++v) {
        const auto t = static_cast<BuildingType>(v);
        // These three need no key in the file. The market and the lord's hall are looked up by
        // fixed ids earlier in this function.
        if (t == BuildingType::None || t == BuildingType::Market || t == BuildingType::LongHouse) continue;
        // A key can fail in two ways, reported apart: it is absent from the file, or it names an
        // id that the catalogue does not hold.
        const std::string* id = map.find(t);
        if (id == nullptr) error("streaming asset " + keyFile + ": key \"" + ToString(t) + "\" is missing");
        else if (!byId.count(*id))
          error("streaming asset " + keyFile + ": key \"" + ToString(t) + "\": no building \"" + *id + "\"");
      }
    } catch (const std::exception& e) {
      error(e.what());
    }
  } else {
    error("streaming asset " + keyFile + " is missing");
  }
  return report;
}

}  // namespace citydata
