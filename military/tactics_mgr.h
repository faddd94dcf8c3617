// The tactics: assets by id and by rarity, and the modifiers a side's tactic gives a group.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/game_types.h"
#include "engine/mono_singleton.h"
#include "engine/ordered_map.h"
#include "military/military_data.h"

class TacticsMgr : public MonoSingleton<TacticsMgr> {
 public:
  static constexpr const char* PATH = militarydata::kTacticFolder;
  engine::OrderedMap<std::string, TacticsAsset> allDic;            ///< the first asset of an id wins
  engine::OrderedMap<int32_t, std::vector<std::string>> rariryById;  ///< every asset, by rarity
  std::vector<std::string> alltactic;                              ///< ids of rarity 0 or more, in load order

  void Awake() override;
  /// Reads the tactics of the data folder; a bad asset file is logged and leaves none.
  void Load();

  const TacticsAsset* GetAsset(const std::string& id) const;
  /// The lift of an attacking group: the defence columns of the tactic for the group's attack kind plus
  /// the all-round one; 0 for attack kind None or an unknown id.
  float GetAttFix(const std::string& id, AttackType type) const;
  /// The shield of a defending group: the attack columns, likewise.
  float GetDefFix(const std::string& id, AttackType type) const;
  /// The ids of a rarity, or null.
  const std::vector<std::string>* IdsOfRarity(int32_t rarity) const { return rariryById.find(rarity); }
};
