// The city's data records (resources, building templates, catalogue tuning, old-type map) and their strict readers.
#pragma once

// Header-only on purpose: the data tool reads and checks the same records while linking the engine alone.

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "city/city_types.h"
#include "core/game_records.h"
#include "core/game_types.h"
#include "engine/json.h"
#include "engine/ordered_map.h"
#include "engine/storage/assets.h"

/// One resource definition of the folder "ResourceSo".
struct ResourceSO {
  std::string resID;
  std::string resName;
  int32_t amount = 1;
  AgeType showAge = AgeType::PrimitiveAge;  ///< age from which the resource becomes available
  FunctionType function = FunctionType::Normal;  ///< kind of building that makes it
  std::vector<Res> resourceNeed;  ///< inputs needed to make one unit
  int64_t pirce = 0;              ///< base value
  std::string origin;             ///< "file F record N", for messages
};

/// One template record of the folder "Building": a building, the lord hall or the market.
struct BuildingDef {
  std::string bulidngID;
  std::string bulidngName;
  std::string kind;    ///< the class: WorkPlace, InBuilding, Camp, WorkerCamp, PowerGenerate, MoneyBuilding,
                       ///< TechBuilding, ControlForceBuilding, CenterGoverment, LongHouse or Market
  std::string sprite;  ///< sprite id; the id when not given
  std::string buildingSortType;  ///< category label as supplied; the catalogue replaces it
  FunctionType functionType = FunctionType::Normal;
  AgeType buildingAge = AgeType::PrimitiveAge;
  CellType needCell = CellType::None;
  std::vector<Res> baseIncomes;        ///< per pass at level 1
  std::vector<Res> baseMaintainCosts;  ///< per pass at level 1
  bool isReward = false;
  bool isKySpecial = false;
  CiviliztionType ky = CiviliztionType::None;
  bool canIndustry = false;
  // Camp kinds.
  int64_t basePoint = 0;      ///< pool points per pass at level 1
  int32_t cosumableType = 0;  ///< CosumableType: None 0, Manpower 1, Worker 2, Energy 3
  // Money kind.
  int64_t baseMoneyIncome = 0;
  // Technology kind.
  int32_t baseTechIncome = 0;
  // Control-force kind.
  int64_t basecontrolForceIncome = 0;
  TroopType troopType = TroopType::None;
  int64_t baseControlForceCost = 0;
  // Centre-government kind.
  int32_t range = 0;
  float collectDelay = 0;  ///< seconds of game time between collections
  // Lord hall.
  std::vector<Res> baseMaintians;
  BuildingType type = BuildingType::None;
  // Market (read by the market building).
  int64_t level = 1;
  int64_t baseSaleAmount = 0;
  int32_t baseLengthSale = 3;
  // Prices: the market's as supplied; every other building's derived by the catalogue at load.
  int64_t baseMoneyCost = 0;
  float powAmount = 0;
  int64_t baseworkPowerCost = 0;  ///< manpower at level 1, derived by the catalogue
  std::string origin;  ///< "file F record N", for messages

  bool IsBuilding() const { return kind != "LongHouse" && kind != "Market"; }
  /// The empty description of a placeable made without a template.
  static const BuildingDef& None() {
    static const BuildingDef none;
    return none;
  }
};

/// The catalogue's tuning numbers (folder "Building/Tuning", one record).
struct BuildingTuning {
  float adjoinAddtionalRate = 0.1f;
  int32_t baseBuildCost_workPlace = 1;
  int32_t baseBuildCost_baseWorkPlace = 1;
  int32_t baseBuildCost_camp = 1;
  int32_t baseBuildCost_controlForce = 1;
  int32_t baseBuildCost_money = 1;
  int32_t baseManCost_workPlace = 1;
  int32_t baseManCost_baseWorkPlace = 1;
  int32_t baseManCost_controlForce = 1;
  int32_t baseControl_money = 1;
  float basePow = 1.5f;
  float money_basePow = 1.5f;
};

namespace citydata {

inline constexpr const char* kResourceFolder = "ResourceSo";
inline constexpr const char* kBuildingFolder = "Building";
inline constexpr const char* kTuningFolder = "Building/Tuning";
inline constexpr const char* kBuildingKeyFile = "/builidngKEy.txt";

inline bool IsKnownKind(const std::string& k) {
  static const char* const kinds[] = {"WorkPlace",    "InBuilding",          "Camp",          "WorkerCamp",
                                      "PowerGenerate", "MoneyBuilding",      "TechBuilding",  "ControlForceBuilding",
                                      "CenterGoverment", "LongHouse",        "Market"};
  for (const char* s : kinds)
    if (k == s) return true;
  return false;
}
inline bool IsCampKind(const std::string& k) { return k == "Camp" || k == "WorkerCamp" || k == "PowerGenerate"; }

/// Reads one record field by field; every message names the record and the field. Keys the reader was
/// never asked for are rejected by Finish, so a misspelt field cannot be ignored silently.
class RecordReader {
 public:
  RecordReader(const Json& j, std::string where) : j_(j), where_(std::move(where)) {
    if (!j_.is_object()) throw engine::AssetError(where_ + ": a record must be a JSON object");
  }

  [[noreturn]] void Fail(const std::string& key, const std::string& what) const {
    throw engine::AssetError(where_ + ": field \"" + key + "\": " + what);
  }

  const Json* Find(const std::string& key, bool required) {
    used_.push_back(key);
    auto it = j_.find(key);
    if (it == j_.end() || it->is_null()) {
      if (required) Fail(key, "is missing");
      return nullptr;
    }
    return &*it;
  }

  std::string Str(const std::string& key, bool required, std::string def = "") {
    const Json* v = Find(key, required);
    if (v == nullptr) return def;
    if (!v->is_string()) Fail(key, "expected a text");
    return v->get<std::string>();
  }

  int64_t Int(const std::string& key, bool required, int64_t def = 0, int64_t min = std::numeric_limits<int64_t>::min(),
              int64_t max = std::numeric_limits<int64_t>::max()) {
    const Json* v = Find(key, required);
    if (v == nullptr) return def;
    if (!v->is_number_integer()) Fail(key, "expected an integer");
    int64_t x;
    if (v->is_number_unsigned()) {
      const uint64_t u = v->get<uint64_t>();
      if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) Fail(key, "out of range");
      x = static_cast<int64_t>(u);
    } else {
      x = v->get<int64_t>();
    }
    if (x < min || x > max) Fail(key, "must be from " + std::to_string(min) + " to " + std::to_string(max));
    return x;
  }

  float Float(const std::string& key, bool required, float def = 0, float min = -1e30f, float max = 1e30f) {
    const Json* v = Find(key, required);
    if (v == nullptr) return def;
    if (!v->is_number()) Fail(key, "expected a number");
    const double d = v->get<double>();
    if (!(d >= min && d <= max)) Fail(key, "must be from " + std::to_string(min) + " to " + std::to_string(max));
    return static_cast<float>(d);
  }

  bool Bool(const std::string& key, bool def = false) {
    const Json* v = Find(key, false);
    if (v == nullptr) return def;
    if (!v->is_boolean()) Fail(key, "expected true or false");
    return v->get<bool>();
  }

  /// An enumeration value by name (or by number, when the number is a value of the enumeration).
  template <class E>
  E Enum(const std::string& key, bool required, E def) {
    const Json* v = Find(key, required);
    if (v == nullptr) return def;
    E out = def;
    if (v->is_string()) {
      if (!TryParse(v->get<std::string>(), out)) Fail(key, "\"" + v->get<std::string>() + "\" is not a known value");
      return out;
    }
    if (v->is_number_integer()) {
      const int64_t n = v->get<int64_t>();
      if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max() ||
          *ToString(static_cast<E>(n)) == '\0')
        Fail(key, std::to_string(n) + " is not a known value");
      return static_cast<E>(n);
    }
    Fail(key, "expected a value name");
  }

  /// A list of {"resID": text, "amount": integer ≥ 0}.
  std::vector<Res> ResList(const std::string& key) {
    const Json* v = Find(key, false);
    std::vector<Res> out;
    if (v == nullptr) return out;
    if (!v->is_array()) Fail(key, "expected a list of {\"resID\", \"amount\"}");
    for (size_t i = 0; i < v->size(); ++i) {
      const std::string field = key + "[" + std::to_string(i) + "]";
      RecordReader r((*v)[i], where_ + ": field \"" + field + "\"");
      Res res;
      res.resID = r.Str("resID", true);
      if (res.resID.empty()) r.Fail("resID", "is empty");
      res.amount = r.Int("amount", true, 0, 0);
      r.Finish();
      out.push_back(std::move(res));
    }
    return out;
  }

  void Finish() const {
    for (auto it = j_.begin(); it != j_.end(); ++it) {
      bool known = false;
      for (const std::string& k : used_) known = known || k == it.key();
      if (!known) Fail(it.key(), "is not a field of this record");
    }
  }

 private:
  const Json& j_;
  std::string where_;
  std::vector<std::string> used_;
};

inline ResourceSO ReadResource(const Json& j, const std::string& where) {
  RecordReader r(j, where);
  ResourceSO so;
  so.origin = where;
  so.resID = r.Str("resID", true);
  if (so.resID.empty()) r.Fail("resID", "is empty");
  so.resName = r.Str("resName", false, so.resID);
  so.amount = static_cast<int32_t>(r.Int("amount", false, 1, 0, std::numeric_limits<int32_t>::max()));
  so.showAge = r.Enum<AgeType>("showAge", true, AgeType::PrimitiveAge);
  so.function = r.Enum<FunctionType>("function", true, FunctionType::Normal);
  so.resourceNeed = r.ResList("resourceNeed");
  so.pirce = r.Int("pirce", true, 0, 0);
  r.Finish();
  return so;
}

inline int32_t ReadCosumableType(RecordReader& r, const std::string& key) {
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

inline BuildingDef ReadBuilding(const Json& j, const std::string& where) {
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
  if (d.kind == "Market") {
    d.baseMoneyCost = r.Int("baseMoneyCost", true, 0, 0);
    d.powAmount = r.Float("powAmount", true, 0, 0, 10);
    d.level = r.Int("level", false, 1, 0, kMax32);
    d.baseSaleAmount = r.Int("baseSaleAmount", true, 0, 0);
    d.baseLengthSale = static_cast<int32_t>(r.Int("baseLengthSale", false, 3, 0, kMax32));
    r.Finish();
    return d;
  }
  if (d.kind == "LongHouse") {
    d.baseMaintians = r.ResList("baseMaintians");
    d.baseIncomes = r.ResList("baseIncomes");
    d.type = r.Enum<BuildingType>("type", false, BuildingType::LongHouse);
    r.Finish();
    return d;
  }
  d.functionType = r.Enum<FunctionType>("functionType", true, FunctionType::Normal);
  d.buildingAge = r.Enum<AgeType>("buildingAge", true, AgeType::PrimitiveAge);
  d.needCell = r.Enum<CellType>("needCell", false, CellType::None);
  d.buildingSortType = r.Str("buildingSortType", false);
  d.baseIncomes = r.ResList("baseIncomes");
  d.baseMaintainCosts = r.ResList("baseMaintainCosts");
  d.isReward = r.Bool("isReward");
  d.isKySpecial = r.Bool("isKySpecial");
  d.ky = r.Enum<CiviliztionType>("ky", false, CiviliztionType::None);
  d.canIndustry = r.Bool("canIndustry");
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

inline BuildingTuning ReadTuning(const Json& j, const std::string& where) {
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
inline std::vector<ResourceSO> LoadResources() {
  const auto& records = engine::Assets::LoadFolder(kResourceFolder);
  std::vector<ResourceSO> out;
  out.reserve(records.size());
  for (size_t i = 0; i < records.size(); ++i)
    out.push_back(ReadResource(records[i], "asset " + engine::Assets::DescribeRecord(kResourceFolder, i)));
  return out;
}

/// Every building template of the data folder, in load order. Throws AssetError naming the file and the field.
inline std::vector<BuildingDef> LoadBuildings() {
  const auto& records = engine::Assets::LoadFolder(kBuildingFolder);
  std::vector<BuildingDef> out;
  out.reserve(records.size());
  for (size_t i = 0; i < records.size(); ++i)
    out.push_back(ReadBuilding(records[i], "asset " + engine::Assets::DescribeRecord(kBuildingFolder, i)));
  return out;
}

/// The one tuning record; the defaults when the folder is empty. Throws AssetError on a bad record.
inline BuildingTuning LoadTuning() {
  const auto& records = engine::Assets::LoadFolder(kTuningFolder);
  if (records.empty()) return BuildingTuning{};
  if (records.size() > 1)
    throw engine::AssetError("asset " + engine::Assets::DescribeRecord(kTuningFolder, 1) +
                             ": the catalogue tuning must be a single record");
  return ReadTuning(records[0], "asset " + engine::Assets::DescribeRecord(kTuningFolder, 0));
}

/// The old building enumeration's map: a JSON object from BuildingType names (or numbers) to building ids.
/// Throws AssetError on anything else.
inline engine::OrderedMap<BuildingType, std::string> ParseBuildingTypeMap(const std::string& text,
                                                                         const std::string& where) {
  Json doc;
  try {
    doc = Json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    throw engine::AssetError(where + ": " + e.what());
  }
  if (!doc.is_object()) throw engine::AssetError(where + ": expected a JSON object from building types to ids");
  engine::OrderedMap<BuildingType, std::string> out;
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    BuildingType t = BuildingType::None;
    if (!TryParse(it.key(), t)) {
      // A number that names a value of the enumeration.
      char* end = nullptr;
      const long n = std::strtol(it.key().c_str(), &end, 10);
      if (it.key().empty() || end == nullptr || *end != '\0' || n < 0 || n > 1000 ||
          *ToString(static_cast<BuildingType>(n)) == '\0')
        throw engine::AssetError(where + ": key \"" + it.key() + "\" is not a building type");
      t = static_cast<BuildingType>(n);
    }
    if (!it.value().is_string()) throw engine::AssetError(where + ": key \"" + it.key() + "\": expected a building id");
    if (out.contains(t)) throw engine::AssetError(where + ": key \"" + it.key() + "\" appears twice");
    out[t] = it.value().get<std::string>();
  }
  return out;
}

}  // namespace citydata
