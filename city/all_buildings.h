// The building catalogue (templates, indexes, derived costs), the builder, and the old building-type map.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "city/city_data.h"
#include "core/game_types.h"
#include "engine/mono_singleton.h"
#include "engine/ordered_map.h"

class Buildable;
class Building;
class Cell;

class AllBuildings : public MonoSingleton<AllBuildings> {
 public:
  static inline const std::string kIndustrySign = "industrySign";

  engine::SceneObject* market = nullptr;  ///< the market template
  // Tuning numbers (the record of the folder "Building/Tuning").
  float adjoinAddtionalRate = 0.1f;  ///< adjacency bonus per matching neighbour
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

  // Indexes built at load.
  engine::OrderedMap<std::string, engine::SceneObject*> allBuildings;  ///< id → template object
  std::vector<Building*> allbuilding;                                  ///< every priced template
  engine::OrderedMap<std::string, std::vector<std::string>> allbuildingBySort;  ///< supplied category → ids
  engine::OrderedMap<std::string, CellType> buildingByCellTypes;
  engine::OrderedMap<std::string, AgeType> buildingAge;
  engine::OrderedMap<std::string, std::string> buildingIcons;  ///< id → sprite id
  engine::OrderedMap<std::string, std::string> buildingName;
  engine::OrderedMap<AgeType, std::vector<std::string>> buildingsByAge;
  engine::OrderedMap<CiviliztionType, std::vector<std::string>> buildingsByKy;
  engine::OrderedMap<CiviliztionType, std::vector<Building*>> buildingsByKy_B;
  std::vector<Building*> allRewardBuings;
  bool isAwaked = false;

  void Awake() override;
  /// Loads every template of the folder "Building" once; a bad file is logged as an error naming it.
  void Load();
  /// The category label from the function kind, written into the template's description.
  static void GetSoryTypeBuilding(const Building* b, BuildingDef& description);
  /// Writes the derived costs into one template's description (the one time a description changes).
  void InitBuilding(Building* building, BuildingDef& description);
  /// The current civilisation's own buildings of the current age or earlier, in template order.
  std::vector<std::string> GetKyBuildingByCurrentAge();
  /// The template object of an id, or null.
  engine::SceneObject* Template(const std::string& id) const;

  static float AdjoinRate();
  static const std::string& IndustrySignName() { return kIndustrySign; }

 private:
  std::deque<BuildingDef> defs_;  // the records the templates point to (a deque keeps them in place)
  engine::SceneObject* templateRoot_ = nullptr;
};

/// The only way a building is placed. Charges nothing: callers pay after it returns a building.
class BuildControl : public MonoSingleton<BuildControl> {
 public:
  /// The placed building; null on an occupied cell, for the lord hall and the market (which are not
  /// producing buildings), and for a template that is no building on an ordinary cell.
  static Building* Build(Cell* cell, engine::SceneObject* building, bool findadjtion);
};

/// The old building enumeration's ids, from the streaming file "/builidngKEy.txt".
class BuildingTypeToString : public engine::Component {
 public:
  static inline engine::OrderedMap<BuildingType, std::string> typeToString;

  void Awake() override { Load(); }
  /// Reads the file now (before any restore needs it); a missing file leaves the map, a bad one is an
  /// error in the log and leaves the map. True when the map was replaced.
  static bool Load();
  /// The building id of an old type; "" when the map has none.
  static std::string GetString(BuildingType cellBuildingType);
};
