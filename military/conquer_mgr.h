// The conquest: its map and building assets, and the figures of a map's detail at a given progress.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/game_records.h"
#include "engine/mono_singleton.h"
#include "engine/ordered_map.h"
#include "military/conquest_data.h"
#include "military/war_mission.h"

class ConquerMgr : public MonoSingleton<ConquerMgr> {
 public:
  static constexpr const char* PATH = conquestdata::kBuildingFolder;
  static constexpr const char* MAP_PATH = conquestdata::kMapFolder;

  std::vector<std::string> allBuildingID;  ///< in load order
  engine::OrderedMap<std::string, ConquerBuilding> buildingDic;
  engine::OrderedMap<std::string, ConquerMapAsset> mapDic;

  void Awake() override;
  /// Reads both folders again; the first asset of an id wins.
  void Load();
  const ConquerBuilding* Getbuilding(const std::string& key) const { return buildingDic.find(key); }
  /// The building's name, or "" when there is no such building.
  std::string GetbuildingName(const std::string& id) const;
  const ConquerMapAsset* GetMapAsset(const std::string& id) const { return mapDic.find(id); }
};

namespace conquest {

/// The force that eats no food: the war button needs more food than this many times the army's force.
inline constexpr int64_t kFoodPerForce = 7;
/// The resource the army's food is counted in.
inline constexpr const char* kFood = "食物";
/// A map counts as conquered once its progress reaches this percentage.
inline constexpr float kConqueredAt = 100.0f;

/// What the detail panel shows of a map at its saved progress (or at none).
struct Detail {
  float progress = 0;          ///< 0 to 1 (and beyond, past 100 wins)
  std::string progressText;    ///< "25%"
  int64_t targetBattleforce = 0;
  int32_t unlocked = 0, empty = 0, locked = 0;  ///< slot counts; empty and locked may come out below 0
  std::vector<std::string> lockLabels;          ///< one per locked slot, the progress that opens it
};

/// The enemy's force at a progress (0 to 1): startBf + (endBf − startBf) × progress in single precision,
/// truncated and held within the 64-bit range.
int64_t CalculateBattleforce(const ConquerMapAsset& map, float progress);
/// The enemy a fight on the map meets at its saved progress (the force the detail shows), and its pay: the
/// money a war offer of that force would pay.
int64_t FightForce(const ConquerMapAsset& map, const ConquerData* data);
BattleReward FightReward(int64_t force);
/// The detail's figures; data null when the map has no saved progress.
Detail DetailOf(const ConquerMapAsset& map, const ConquerData* data, size_t savedBuildings);
/// The war button's test: some force, and more food than kFoodPerForce × force.
bool CanFight(int64_t force, int64_t food);
/// One won fight: progress + 1 (the record made on the first win); at kConqueredAt the map is entered
/// among the conquered, once, so the maps that need it open.
void AddWin(const std::string& id);

}  // namespace conquest
