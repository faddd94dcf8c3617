// Stand-in for the army until it is built: what the control-force buildings hand it is kept here, and its
// figures answer neutrally. The troops' issue replaces this file with TroopManager itself.
#pragma once

#include <cstdint>

#include "core/game_types.h"
#include "engine/ordered_map.h"
#include "engine/process_state.h"
#include "engine/scene.h"

class Building;

class TroopManager {
 public:
  /// Troops trained by type since the start (the army will add them to the player's troops).
  static inline engine::OrderedMap<TroopType, int64_t> trained;
  /// The battle force of the player's army (no army yet: 0, unless a test sets it).
  static inline int64_t battleForce = 0;

  static void AddTroops(TroopType type, int64_t amount) { trained[type] += amount; }
  /// The troop limits follow the open control-force buildings: no limits to refresh yet.
  static void RefreshLimits() {}
  static int64_t TotalBattleForce() { return battleForce; }

  /// The troop-training block of a control-force building's window: there is none until the army's windows
  /// are built, so the building window keeps the block hidden.
  static bool HasTrainingBlock() { return false; }
  static void ShowTraining(Building* /*building*/, engine::SceneObject* /*block*/) {}
};

inline const bool kTroopStandInReset = engine::RegisterReset(engine::ResetStage::State, "the army stand-in", [] {
  TroopManager::trained.clear();
  TroopManager::battleForce = 0;
});
