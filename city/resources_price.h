// Market prices: the per-resource price rules and the scene singleton that rolls, damps and recovers them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "city/city_data.h"
#include "core/game_records.h"
#include "engine/mono_singleton.h"
#include "engine/random.h"
#include "engine/routine.h"
#include "engine/ui.h"

// The saved Price record keeps 32-bit prices; every price written here goes through a saturating
// conversion, so a spike on a large base price pins at the 32-bit limit instead of wrapping.

/// round(pirce ÷ (showAge + 1)^0.15) in single precision, halves to even, saturated to 32 bits.
int32_t BasePriceOf(const ResourceSO& res);

/// A fresh price of a resource: fixRate 1, marketPrice = basePrice, marketNeed 1, buyForce drawn from
/// 0.3 to 2.5.
Price MakePrice(const std::string& resID, int32_t basePrice, engine::Rng& rng = Random::Source());

/// Re-rolls one price. Draws, in order: buyForce (0.5 to 3.5), r (0 to 10), then either the new price
/// (1.2 to 2.5 times the base, truncated) or, for r = 10, the spike factor m (3.5 to 8, the price is
/// round(m × base)) and the reason phrase. Returns the spike notice for a price with a resource id, else "".
/// The inflation argument takes no part.
std::string RefreshMarketPrice(Price& price, float inflation, const std::vector<std::string>& reasons,
                               engine::Rng& rng = Random::Source());

class ResourcesPrice : public MonoSingleton<ResourcesPrice> {
 public:
  static inline std::vector<std::string> allExsittype;  ///< every resource id seen by the first set-up

  std::vector<ResourceSO> allresSo;  ///< the definitions read by the first set-up
  std::vector<Price> priceList;      ///< the prices made by the first set-up
  float inflation = 0.0015f;
  bool firstTimeLoad = true;           ///< true until the countdown has started once
  engine::Ref<engine::Text> timeLeft;  ///< the countdown label of the market window
  float unitTime = 1.0f;               ///< copy of GameTime.defaultUnitTime
  float refreshDelay = 300.0f;         ///< seconds of game time between two price refreshes
  std::vector<std::string> riserReasonCn = {"邻国爆发战争", "商路被盗匪切断", "贵族争相抢购", "天灾导致歉收",
                                            "远方商队高价求购", "王室举办盛大庆典"};
  int32_t currentAgeIndex = 1;  ///< current age + 1
  int32_t currentPop = 0;       ///< market population: the player's population × 0.7, truncated

  /// Seconds left until the next refresh (the saved GameData.matketRefreshTime).
  static float refreshTime();
  static void SetRefreshTime(float seconds);

  /// After loading: the first set-up when the record has no prices, a price for every catalogue
  /// resource still without one, then PlayLocal.
  void Init() override;
  /// Starts (or restarts) the countdown and the fix-rate routines.
  void PlayLocal();
  /// Builds every price from the resource catalogue into GameData.resPrice.
  void FirstInit();
  /// Adds a price for each catalogue resource the record has none for (data added after the save was
  /// made); returns how many were added.
  int AddMissingPrices();

  /// One second of recovery (or decay above 1) of every fix rate, and the demand figures.
  void RefreshFixRate();
  /// Re-rolls every market price and posts the spike notices.
  void RefreshPrice();
  /// One step of the countdown (what the routine does each second).
  void CountdownStep();
  /// Lowers the resource's fix rate after amount units were sold (never below 0.3).
  void OnSale(const std::string& type, int32_t amount);

  /// The base price; 0 for an id without a price.
  static int64_t GetBasePrice(const std::string& type);
  /// Whole minutes, "分", whole seconds, "秒"; a time below 0 reads as 0分0秒.
  static std::string TimeLeft(float time);
  /// The market population, also kept in currentPop.
  int32_t pop();

 private:
  engine::Routine Countdown();
  engine::Routine FixRateLoop();
  engine::RoutineHandle countdown_;
  engine::RoutineHandle fixRate_;
};
