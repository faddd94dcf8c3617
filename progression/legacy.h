// Stand-in for the legacy subsystem until it is built: the calls the economy and the windows make of it,
// each answering neutrally in this one place. The legacy issue replaces this file with the real class.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "engine/process_state.h"

class Legacy {
 public:
  /// The legacy bonus of a resource's production (a fraction, 0.05 = +5 %). Nothing grants one yet: the
  /// table stays empty in the game (tests fill it to drive the bonus through the economy).
  static inline std::unordered_map<std::string, float> resourceFix;
  /// Builds and upgrades counted so far (the legacy statistics will keep them in the record).
  static inline int64_t buildAndUpgradeCount = 0;

  static float GetFix(const std::string& resID) {
    if (resourceFix.empty()) return 0.0f;
    const auto it = resourceFix.find(resID);
    return it == resourceFix.end() ? 0.0f : it->second;
  }
  static void AddBuildingAndUpgradeCount(int amount) { buildAndUpgradeCount += amount; }
  /// The legacy record translates its stored resource types: nothing to translate yet.
  static void ResoutcesTypeToString() {}
};

inline const bool kLegacyStandInReset = engine::RegisterReset(engine::ResetStage::State, "the legacy stand-in", [] {
  Legacy::resourceFix.clear();
  Legacy::buildAndUpgradeCount = 0;
});
