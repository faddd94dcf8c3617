// Stand-in for the legacy subsystem until it is built: the calls the economy, the windows, the trade orders
// and the battles make of it, in this one place. Its counters do what the game needs of them now (the daily
// missions' counts, the record's battle and order counters, the troop upgrades over the record's legacy
// points and troop bonuses); its resource bonuses answer neutrally. The legacy issue
// replaces this file with the real class.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "core/game_records.h"
#include "core/game_types.h"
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
  /// The legacy upgrade of a troop kind: the record's entry, or nothing added.
  static TroopFix GetFix(TroopType type);

  // ---- troop upgrades, over the record's legacy fields ----
  static constexpr float troopUpgradeIncrease = 0.05f;  ///< each level adds this share of the current value
  /// Legacy points held, and taking n of them: false (and nothing taken) when fewer are held.
  static int64_t LegacyPoint();
  static bool SpendLegacyPoint(int64_t n);
  static int GetTroopLevel(TroopType type, TroopAttributeType attribute);
  /// Price of the next upgrade of the attribute.
  static int64_t GetLegacyCost(TroopType type, TroopAttributeType attribute);
  /// One level more of the attribute, adding troopUpgradeIncrease × original to its bonus.
  static void SetFix(float original, TroopType type, TroopAttributeType attribute);
  /// A rewarded ad was watched: the record's ad count and the day's.
  static void AddAdsCount();

  /// Builds and upgrades: counted, and the day's build counter.
  static void AddBuildingAndUpgradeCount(int amount);
  /// A won battle: the record's counter and the day's won battles (the legacy's own rewards come with it).
  static void AddWarWinCount();
  static void AddWarLoseCount();
  /// A delivered trade order: a point of prestige, 15 power, the day's and the lifetime trade counters, with
  /// their toasts.
  static void AddTradeMissionCount();
  /// The legacy record translates its stored resource types: nothing to translate yet.
  static void ResoutcesTypeToString() {}
};

inline const bool kLegacyStandInReset = engine::RegisterReset(engine::ResetStage::State, "the legacy stand-in", [] {
  Legacy::resourceFix.clear();
  Legacy::buildAndUpgradeCount = 0;
});
