// The legacy: selling the civilisation for legacy points, the permanent production and troop bonuses they
// buy, and the lifetime counters with their achievements. Everything it keeps lives in the game record's
// legacy record, which a sale leaves alone; the scene object holds only the sale in progress.
#pragma once

#include <cstdint>
#include <string>

#include "core/game_records.h"
#include "core/game_types.h"
#include "engine/big_integer.h"
#include "engine/event.h"
#include "engine/mono_singleton.h"

class Legacy : public MonoSingleton<Legacy> {
 public:
  static constexpr float kUpgradeStep = 0.05f;
  static constexpr int32_t kMaxResourceLevel = 100;  ///< the bonus rows stop here
  static constexpr const char* kStartScene = "StartScene";

  float troopUpgradeIncrease = kUpgradeStep;  ///< a troop upgrade adds this share of the attribute's value
  float resourcesAddtional = kUpgradeStep;    ///< a resource upgrade adds this to the production rate
  int32_t lagecyResult = 0;                   ///< the points of the sale the sell panel shows

  void Start() override;
  void OnDestroy() override;

  /// The legacy record of the bound game record.
  static LegacyData& data();

  // ---- legacy points ----
  /// The points held, ready to spend.
  static int64_t legacyPoint();
  /// Adds points (saturating); a negative amount is ignored.
  static void AddLegacyPoint(int64_t amount);
  /// Spends the points when enough are held: false, and nothing spent, otherwise. Points never go negative.
  static bool SpendLegacyPoint(int64_t amount);

  // ---- the sale ----
  /// The points the last pass's GDP is worth: GDP ÷ 1000 (saturated to the 32-bit range), to the power
  /// 0.89 in single precision, truncated. 0 for a GDP below 1000.
  static int32_t PointsOfGdp(const BigInteger& gdp);
  /// Computes the points of the coming sale from the last pass's GDP, keeps and returns them.
  int32_t SellThisKy();
  int32_t SalePrice() { return SellThisKy(); }
  /// Sells the civilisation: credits lagecyResult, starts a new world from the first age (saved once), and
  /// loads the start scene. A second confirm before the scene changes does nothing; false then.
  bool OnSell();

  // ---- resource bonuses ----
  /// The resource's bonus; level 0 and amount 0 when it has none.
  static ResourceFix GetFix(const std::string& resID);
  /// One level more on the resource's bonus, adding fix to its amount.
  static void SetFix(float fix, const std::string& type);
  /// The price of the resource's next level: (age + 2) × trunc((L + 1) ^ (2.5 + 0.2 × floor(L / 10))).
  static int64_t GetLegacyCost(const std::string& type);

  // ---- troop bonuses ----
  static TroopFix GetFix(TroopType type);
  static int32_t GetTroopLevel(TroopType type, TroopAttributeType attribute);
  /// One level more on the attribute, adding troopUpgradeIncrease × original (the attribute's current value).
  void SetFix(float original, TroopType type, TroopAttributeType attributeType);
  static int64_t GetLegacyCost(TroopType type, TroopAttributeType attribute);

  // ---- support rewards ----
  /// Keeps the reward's id once; true when the list holds it.
  static bool AddRewaredID(const std::string& id);
  static bool HasReward(const std::string& id);
  /// At load: every bought reward applied again.
  static void CheckRewardBuilding();

  // ---- lifetime counters ----
  static void AddBuildingAndUpgradeCount(int amount);
  static void AddWarWinCount();
  static void AddWarLoseCount();
  static void AddTradeMissionCount();
  /// A rewarded ad watched: one support point.
  static void AddAdsCount();
  /// Spends support points when enough are held: false, and nothing spent, otherwise.
  static bool UseAdsCount(int amount);
  static void AddRecrewTime(int amount);
  static void AddCharacterUpgradeTime(int amount);
  static void AddMissionComplet(int amount);
  /// Support points ever earned (held plus spent), kept in the record's totalSupportAmount.
  static int32_t adsCount();

  /// An achievement was earned (its title), once per record: the chat box announces it.
  static engine::Event<const std::string&>& OnAchievement();
  /// The player agreed to the request for a review: the store account opens the game's review page.
  static engine::Event<>& OnReviewAccepted();

  /// The record's resource names need no translation in this build.
  static void ResoutcesTypeToString() {}

 private:
  bool sold_ = false;  ///< the sale ran in this scene
};
