// The city's data records read strictly from the data folders.
#include "city/city_data.h"

#include <cstdlib>
#include <limits>

#include "engine/storage/assets.h"
#include "engine/storage/record_reader.h"

namespace citydata {

// The match is exact and case-sensitive, and ReadBuilding refuses a kind that is not in this list.
// A new kind must be added here, and needs a branch there if it has fields of its own.
bool IsKnownKind(const std::string& k) {
  static const char* const kinds[] = {"WorkPlace",    "InBuilding",          "Camp",          "WorkerCamp",
                                      "PowerGenerate", "MoneyBuilding",      "TechBuilding",  "ControlForceBuilding",
                                      "CenterGoverment", "LongHouse",        "Market"};
  for (const char* s : kinds)
    if (k == s) return true;
  return false;
}
// These three kinds share the fields basePoint and cosumableType, which ReadBuilding demands for
// them.
bool IsCampKind(const std::string& k) { return k == "Camp" || k == "WorkerCamp" || k == "PowerGenerate"; }

// An entry must name a resource and give an amount. Entries with the same resID are not merged;
// both stay in the list, in the data's order.
std::vector<Res> ResList(engine::RecordReader& r, const std::string& key) {
  return r.List<Res>(key, "{\"resID\", \"amount\"}", [](engine::RecordReader& e) {
    Res res;
    res.resID = e.Str("resID", true);
    if (res.resID.empty()) e.Fail("resID", "is empty");
    res.amount = e.Int("amount", true, 0, 0);
    return res;
  });
}

namespace {

using engine::RecordReader;

// Accepts the name or its number, so "Worker" and 2 both give 2. A wrong name gets a message
// quoting it; an integer outside 0 to 3, a fraction or another JSON type reaches the general
// message at the end.
int32_t ReadCosumableType(RecordReader& r, const std::string& key) {
  const Json* v = r.Find(key, true);
  if (v->is_string()) {
    const std::string s = v->get<std::string>();
    if (s == "None") return 0;
    if (s == "Manpower") return 1;
    if (s == "Worker") return 2;
    if (s == "Energy") return 3;
    r.Fail(key, "\"" + s + "\" is not one of None, Manpower, Worker, Energy");
  }
  if (v->is_number_integer()) {
    const int64_t n = v->get<int64_t>();
    if (n >= 0 && n <= 3) return static_cast<int32_t>(n);
  }
  r.Fail(key, "expected one of None, Manpower, Worker, Energy");
}

}  // namespace

ResourceSO ReadResource(const Json& j, const std::string& where) {
  RecordReader r(j, where);
  ResourceSO so;
  so.origin = where;
  so.resID = r.Str("resID", true);
  if (so.resID.empty()) r.Fail("resID", "is empty");
  // The name falls back to the id, which is why the id is read and checked first.
  so.resName = r.Str("resName", false, so.resID);
  // The upper bound keeps the value within 32 bits, so the cast cannot change it.
  so.amount = static_cast<int32_t>(r.Int("amount", false, 1, 0, std::numeric_limits<int32_t>::max()));
  so.showAge = r.Enum<AgeType>("showAge", true, AgeType::PrimitiveAge);
  so.function = r.Enum<FunctionType>("function", true, FunctionType::Normal);
  so.resourceNeed = ResList(r, "resourceNeed");
  so.pirce = r.Int("pirce", true, 0, 0);
  // Finish refuses fields that were not read, so a new field has to be read above this call or
  // every record using it will fail.
  r.Finish();
  return so;
}

// Reads the id and kind first, because the kind decides which other fields are allowed. Market and
// LongHouse have their own short sets and return early; the other kinds share a common set and
// then add the fields of their kind.
BuildingDef ReadBuilding(const Json& j, const std::string& where) {
  RecordReader r(j, where);
  BuildingDef d;
  d.origin = where;
  d.bulidngID = r.Str("bulidngID", true);
  if (d.bulidngID.empty()) r.Fail("bulidngID", "is empty");
  d.bulidngName = r.Str("bulidngName", false, d.bulidngID);
  d.kind = r.Str("kind", true);
  if (!IsKnownKind(d.kind)) r.Fail("kind", "\"" + d.kind + "\" is not a building kind");
  d.sprite = r.Str("sprite", false, d.bulidngID);
  constexpr int64_t kMax32 = std::numeric_limits<int32_t>::max();
  // The early return means the common fields are not read for a market, so a market record that
  // gives, say, needCell is refused by Finish.
  if (d.kind == "Market") {
    d.baseMoneyCost = r.Int("baseMoneyCost", true, 0, 0);
    d.powAmount = r.Float("powAmount", true, 0, 0, 10);
    d.level = r.Int("level", false, 1, 0, kMax32);
    d.baseSaleAmount = r.Int("baseSaleAmount", true, 0, 0);
    d.baseLengthSale = static_cast<int32_t>(r.Int("baseLengthSale", false, 3, 0, kMax32));
    r.Finish();
    return d;
  }
  // The upkeep of this kind is read from baseMaintians, a different field from the
  // baseMaintainCosts of the other buildings. Both lists may be absent and are then empty.
  if (d.kind == "LongHouse") {
    d.baseMaintians = ResList(r, "baseMaintians");
    d.baseIncomes = ResList(r, "baseIncomes");
    d.type = r.Enum<BuildingType>("type", false, BuildingType::LongHouse);
    r.Finish();
    return d;
  }
  d.functionType = r.Enum<FunctionType>("functionType", true, FunctionType::Normal);
  d.buildingAge = r.Enum<AgeType>("buildingAge", true, AgeType::PrimitiveAge);
  d.needCell = r.Enum<CellType>("needCell", false, CellType::None);
  d.buildingSortType = r.Str("buildingSortType", false);
  d.baseIncomes = ResList(r, "baseIncomes");
  d.baseMaintainCosts = ResList(r, "baseMaintainCosts");
  d.isReward = r.Bool("isReward");
  d.isKySpecial = r.Bool("isKySpecial");
  d.ky = r.Enum<CiviliztionType>("ky", false, CiviliztionType::None);
  d.canIndustry = r.Bool("canIndustry");
  // The fields of a kind are read only for that kind, so a basePoint in a TechBuilding record is
  // an error. WorkPlace, InBuilding and similar kinds without a branch here go straight to Finish.
  if (IsCampKind(d.kind)) {
    d.basePoint = r.Int("basePoint", true, 0, 0);
    d.cosumableType = ReadCosumableType(r, "cosumableType");
  } else if (d.kind == "MoneyBuilding") {
    d.baseMoneyIncome = r.Int("baseMoneyIncome", true, 0, 0);
  } else if (d.kind == "TechBuilding") {
    d.baseTechIncome = static_cast<int32_t>(r.Int("baseTechIncome", true, 0, 0, kMax32));
  } else if (d.kind == "ControlForceBuilding") {
    d.basecontrolForceIncome = r.Int("basecontrolForceIncome", true, 0, 0);
    d.troopType = r.Enum<TroopType>("troopType", true, TroopType::None);
    d.baseControlForceCost = r.Int("baseControlForceCost", true, 0, 0);
  } else if (d.kind == "CenterGoverment") {
    d.range = static_cast<int32_t>(r.Int("range", true, 0, 0, 1000));
    d.collectDelay = r.Float("collectDelay", true, 0, 0, 1e9f);
  }
  r.Finish();
  return d;
}

// Every field is required, although BuildingTuning has defaults; those apply only when LoadTuning
// finds no record at all. A record with one number left out is refused instead of being completed.
BuildingTuning ReadTuning(const Json& j, const std::string& where) {
  RecordReader r(j, where);
  BuildingTuning t;
  constexpr int64_t kMax32 = std::numeric_limits<int32_t>::max();
  auto i32 = [&](const char* key) { return static_cast<int32_t>(r.Int(key, true, 0, 0, kMax32)); };
  t.adjoinAddtionalRate = r.Float("adjoinAddtionalRate", true, 0, 0, 10);
  t.baseBuildCost_workPlace = i32("baseBuildCost_workPlace");
  t.baseBuildCost_baseWorkPlace = i32("baseBuildCost_baseWorkPlace");
  t.baseBuildCost_camp = i32("baseBuildCost_camp");
  t.baseBuildCost_controlForce = i32("baseBuildCost_controlForce");
  t.baseBuildCost_money = i32("baseBuildCost_money");
  t.baseManCost_workPlace = i32("baseManCost_workPlace");
  t.baseManCost_baseWorkPlace = i32("baseManCost_baseWorkPlace");
  t.baseManCost_controlForce = i32("baseManCost_controlForce");
  t.baseControl_money = i32("baseControl_money");
  t.basePow = r.Float("basePow", true, 0, 0, 10);
  t.money_basePow = r.Float("money_basePow", true, 0, 0, 10);
  r.Finish();
  return t;
}

/// Every resource of the data folder, in load order. Throws AssetError naming the file and the field.
std::vector<ResourceSO> LoadResources() { return engine::ReadFolder(kResourceFolder, ReadResource); }

/// Every building template of the data folder, in load order. Throws AssetError naming the file and the field.
std::vector<BuildingDef> LoadBuildings() { return engine::ReadFolder(kBuildingFolder, ReadBuilding); }

/// The one tuning record; the defaults when the folder is empty. Throws AssetError on a bad record.
BuildingTuning LoadTuning() {
  const auto& records = engine::Assets::LoadFolder(kTuningFolder);
  if (records.empty()) return BuildingTuning{};
  // Two records would leave it open which one counts, so the load stops and names the second one,
  // index 1.
  if (records.size() > 1)
    throw engine::AssetError("asset " + engine::Assets::DescribeRecord(kTuningFolder, 1) +
                             ": the catalogue tuning must be a single record");
  return ReadTuning(records[0], "asset " + engine::Assets::DescribeRecord(kTuningFolder, 0));
}

/// The old building enumeration's map: a JSON object from BuildingType names (or numbers) to building ids.
/// Throws AssetError on anything else.
engine::OrderedMap<BuildingType, std::string> ParseBuildingTypeMap(const std::string& text, const std::string& where) {
  Json doc;
  // Parser errors are turned into AssetError, so the caller has one exception type to handle and
  // the message says where the text came from.
  try {
    doc = engine::ParseJson(text);
  } catch (const nlohmann::json::exception& e) {
    throw engine::AssetError(where + ": " + e.what());
  }
  if (!doc.is_object()) throw engine::AssetError(where + ": expected a JSON object from building types to ids");
  engine::OrderedMap<BuildingType, std::string> out;
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    BuildingType t = BuildingType::None;
    // The key is tried as a name first and as a decimal number only if that fails.
    if (!TryParse(it.key(), t)) {
      // A number that names a value of the enumeration.
      char* end = nullptr;
      const long n = std::strtol(it.key().c_str(), &end, 10);
      // The empty key is tested separately because strtol would turn it into 0 with the end
      // pointer on the terminator. The end test refuses keys like "12x", and the range test runs
      // before the cast, so an overflowing number is refused too. An empty ToString marks a number
      // that the enumeration does not have.
      if (it.key().empty() || end == nullptr || *end != '\0' || n < 0 || n > 1000 ||
          *ToString(static_cast<BuildingType>(n)) == '\0')
        throw engine::AssetError(where + ": key \"" + it.key() + "\" is not a building type");
      t = static_cast<BuildingType>(n);
    }
    if (!it.value().is_string()) throw engine::AssetError(where + ": key \"" + it.key() + "\": expected a building id");
    // One type can appear under two different keys, by name and by number, so the check is made on
    // the parsed type and not on the key text.
    if (out.contains(t)) throw engine::AssetError(where + ": key \"" + it.key() + "\" appears twice");
    out[t] = it.value().get<std::string>();
  }
  return out;
}

}  // namespace citydata
