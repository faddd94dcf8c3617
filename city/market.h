// The market building: its sale pass, the sale entries, the unit price, the upgrades and their saved level.
#pragma once

#include <cstdint>
#include <string>

#include "city/buildable.h"
#include "core/game_records.h"

/// Money one unit of the entry's resource sells for now: 0 without a price; else round(fixRate ×
/// marketPrice) with the fix rate first clamped to at most 1 (the clamp is kept), and 1 when below 2.
int64_t UnitPrice(const SaleRes& res);

/// The one map's market, placed beside the lord hall. Sells, every pass, a fixed amount of each resource on
/// sale at its unit price.
class Market : public Buildable {
 public:
  static inline Market* Instance = nullptr;  ///< the awake market; null when none

  int64_t baseSaleAmount() const { return def->baseSaleAmount; }  ///< units sold per resource per pass at level 0
  int64_t saleAmount = 0;      ///< units sold per resource per pass
  int32_t baseLengthSale() const { return def->baseLengthSale; }  ///< slot count at level 0
  int32_t lengthSale = 3;      ///< resources that may be on sale at once
  int32_t producePop = 0;      ///< market population, shown as the consumer count; set by the price countdown

  /// The one rule of the level-dependent figures, used by every upgrade and by the restore at load:
  /// baseSaleAmount + L units, baseLengthSale + floor(L ÷ 6) slots.
  static int64_t SaleAmountAt(int64_t baseSaleAmount, int64_t level);
  static int32_t LengthSaleAt(int32_t baseLengthSale, int64_t level);

  void Awake() override;
  void OnDestroy() override;
  void ApplyDef(const BuildingDef& d) override;

  /// Money earned in the last economy pass (GameData.moneyIncome).
  static int64_t income();
  static void SetIncome(int64_t value);
  /// The money the entries on sale brought in their last sale.
  static int64_t AllProFit();
  /// Entries on sale.
  static int32_t CurrentSaleAmount();

  /// The market's step of the economy pass.
  void OnPass();
  /// Gives every resource of the stock a sale entry (not on sale).
  static void RefreshGolboRes();
  /// Brings a market rebuilt with the map to the saved level (one Upgrade from the level before it).
  void RestoreLevel(int64_t savedLevel);

  void Upgrade() override;
  void Upgradex5() override;
  void UpgradeToCeil() override;

 private:
  /// The figures of the current level and its record in GameData.MarketLevel.
  void ApplyLevel();
  /// Until the first upgrade or re-pricing: L² × moneyCost for the next level, and the same sum over the
  /// levels the five-level and to-the-tenth upgrades go up.
  void SetPreliminaryPrices();
  uint64_t passId_ = 0;
};
