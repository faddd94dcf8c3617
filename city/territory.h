// Areas and territories: the saved count of unlocked areas, and territories with a production of their own
// (prepared; nothing in the game places a territory yet).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/game_records.h"
#include "core/game_types.h"
#include "engine/mono_singleton.h"
#include "engine/ordered_map.h"
#include "engine/scene.h"

#define CIV_TERRITORY_TYPES(X) X(None, 0) X(Military, 1) X(Product, 2) X(Business, 3)
CIV_DEFINE_ENUM(TerritoryType, CIV_TERRITORY_TYPES)

/// The number of areas the army unlocked, kept in the save library's default file.
class PlayerAreaManager : public MonoSingleton<PlayerAreaManager> {
 public:
  static constexpr const char* kKey = "AreaUnLockAmount";
  int32_t unlockAmount = 0;
  void Awake() override;
  void OnDestroy() override;
  /// The saved count, when the default file holds it.
  void Load();
  void Save() const;
};

class TerritorySystem;

/// What a territory makes; the base makes nothing.
class TerritoryProduce {
 public:
  virtual ~TerritoryProduce() = default;
  virtual void GameTimePass() {}
  virtual void TerritoryFix(TerritorySystem&) {}
};

class MilitaryTerritory : public TerritoryProduce {
 public:
  std::vector<Troop> territoryTroops;
  int64_t battleForce = 0;
};

class ProductTerritory : public TerritoryProduce {
 public:
  std::vector<Res> allProductResources;
};

class BusinessTerritory : public TerritoryProduce {};

class TerritoryCell : public engine::Component {
 public:
  std::vector<TerritoryCell*> roundCell;
  Location loc;
  std::shared_ptr<TerritoryProduce> produce;
};

class TerritorySystem : public MonoSingleton<TerritorySystem> {
 public:
  engine::OrderedMap<std::string, int64_t> allTerritoryResourceProfit;
  std::vector<TerritoryCell*> allTerritory, allPlayerTerritory;
  std::map<std::pair<int32_t, int32_t>, TerritoryCell*> territoryByName;  ///< by location
  engine::SceneObject* cellRoot = nullptr;

  /// Gathers the territory cells under cellRoot, a later cell of a location replacing an earlier one.
  void Awake() override;
  void RefreshTerritory();
};
