// The city's data records (resources, building templates, catalogue tuning, old-type map) and their readers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "city/city_types.h"
#include "core/game_records.h"
#include "core/game_types.h"
#include "engine/json.h"
#include "engine/ordered_map.h"

namespace engine {
class RecordReader;
}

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

/// The data's kind names of the templates.
bool IsKnownKind(const std::string& kind);
bool IsCampKind(const std::string& kind);

/// A list field of {"resID": text, "amount": integer ≥ 0} (absent: empty); every data folder's resource
/// lists are read with it.
std::vector<Res> ResList(engine::RecordReader& r, const std::string& key);

/// One record of each folder, read strictly: every message names the record and the field, and a field the
/// record does not have is an error (engine::AssetError).
ResourceSO ReadResource(const Json& j, const std::string& where);
BuildingDef ReadBuilding(const Json& j, const std::string& where);
BuildingTuning ReadTuning(const Json& j, const std::string& where);

/// Every resource of the data folder, in load order. Throws AssetError naming the file and the field.
std::vector<ResourceSO> LoadResources();
/// Every building template of the data folder, in load order. Throws AssetError naming the file and the field.
std::vector<BuildingDef> LoadBuildings();
/// The one tuning record; the defaults when the folder is empty. Throws AssetError on a bad record.
BuildingTuning LoadTuning();

/// The old building enumeration's map: a JSON object from BuildingType names (or numbers) to building ids.
/// Throws AssetError on anything else.
engine::OrderedMap<BuildingType, std::string> ParseBuildingTypeMap(const std::string& text, const std::string& where);

}  // namespace citydata
