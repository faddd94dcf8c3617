// The player's live economy: stock, money, points, the per-pass accounting, stability, GDP and residence tiers.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/game_types.h"
#include "engine/big_integer.h"
#include "engine/event.h"
#include "engine/mono_singleton.h"
#include "engine/ordered_map.h"
#include "engine/routine.h"
#include "engine/ui.h"

struct AddtionalType {
  float fixRate = 0;
  std::string fixType;
};

enum class ResidenceLevel : int {
  None = 0,
  R_Settlement = 1,
  R_Village = 2,
  R_Tribe = 3,
  R_City = 4,
  R_Capital = 5,
  R_LittleCountry = 6,
  R_MidCountry = 7,
  R_Country = 8,
  R_Empire = 9,
};
const char* ToString(ResidenceLevel level);

enum class CosumableType : int { None = 0, Manpower = 1, Worker = 2, Energy = 3 };

class PlayerInfo : public MonoSingleton<PlayerInfo> {
 public:
  static constexpr int energyPrice = 250;
  static constexpr int workerPrice = 632;
  static constexpr int64_t mechPartPrice = 51298;
  static constexpr int GENERAL_LIMIT = 25;

  int baseControlForceIncome = 20;   ///< control force the player has without buildings
  int64_t startFounds = 5000;        ///< money of a new world
  std::vector<std::string> allCanbuildID;
  std::vector<std::string> allRewardID;

  // Per-pass accounting, never saved: written when each pass closes, so that while a pass is open they hold
  // the last closed one (GetProduce and GetKeep read the open pass; PublishPassFigures writes it here).
  engine::OrderedMap<std::string, int64_t> resProduction;
  engine::OrderedMap<std::string, int64_t> resCost;
  engine::OrderedMap<std::string, int64_t> allResporfit;
  engine::OrderedMap<std::string, int64_t> resLoss;
  /// What the last closed pass produced: GetProduce reads the pass in progress, so a goal of "so much a
  /// pass" reads this one.
  engine::OrderedMap<std::string, int64_t> lastResProduction;
  int64_t manPowerCurrent = 0;   ///< manpower produced so far in this pass
  int64_t _workPowerLeft = 0;    ///< manpower the buildings may draw in this pass
  int64_t workerCurrent = 0;
  int64_t workerLeft = 0;
  int64_t energyCurrent = 0;
  int64_t lastRoundEnergy = 0;
  int64_t energy = 0;
  int64_t energyNeed = 0;
  int64_t population = 0;        ///< manpower of the last closed pass ÷ 10
  /// Passes closed without the start protection in this scene: until the first, the per-pass figures
  /// (population, pools, stability, GDP) are not the city's yet.
  int64_t closedPasses = 0;
  int64_t allManPowerCost = 0;
  float stabilityAmount = 0;     ///< 0 to 1
  BigInteger lastGdp;
  int currentDelay = 0;
  int refreshTroopIncome = 0;
  bool fixOldVersion = false;
  engine::Text* gdp = nullptr;
  /// The line of the pass's shortages ("资源不足: …", empty when none), raised at the close of every pass
  /// but a protected one; the status bar's label shows it.
  engine::Event<const std::string&> OnShortageLine;
  engine::SceneObject* repairMask = nullptr;

  void Start() override;
  void OnDestroy() override;

  // ---- stock ----
  static void AddRes(const std::string& resID, int64_t amount);
  static void MinusRes(const std::string& resID, int64_t amount);
  static int64_t GetRes(const std::string& type);
  static void SetRes(const std::string& type, int64_t amount);
  static bool HasRes(const std::string& type);

  // ---- money and points ----
  static BigInteger money();
  static void SetMoney(const BigInteger& value);
  static void AddMoney(const BigInteger& amount);
  static int64_t currentTech();
  static void SetCurrentTech(int64_t v);
  static void AddTechPoint(int64_t amount);
  static AgeType currentAge();
  static void SetCurrentAge(AgeType age);
  static CiviliztionType kyType();
  static void SetKyType(CiviliztionType t);

  // ---- per-pass accounting ----
  void OnBuildingRefreshBegin();
  void OnBuildingRefreshOver();
  void AddResProduction(const std::string& resID, int64_t amount);
  void AddResCost(const std::string& resID, int64_t amount);
  void AddConsumablePoint(int64_t amount, CosumableType type);
  static int64_t GetProfit(const std::string& resID);
  int64_t GetProduce(const std::string& resID) const;
  /// The production of the last closed pass (0 before the first).
  int64_t GetLastProduce(const std::string& resID) const;
  int64_t GetKeep(const std::string& resID) const;
  /// Writes the open pass's figures so far into resProduction, resCost and allResporfit (nothing when this
  /// player has no open pass), for a reader of the maps themselves while the pass runs.
  void PublishPassFigures();

  // ---- bonuses, control force, stability ----
  static float GetResourcesRate(const std::string& resID);
  static std::vector<AddtionalType> GetResourcesRateDetial(const std::string& resID);
  int64_t ControlForceIncome() const;
  static int64_t ControlForceCost();
  int64_t ControlForceProfit() const { return ControlForceIncome() - ControlForceCost(); }
  float Stability();
  void UpdateStability();
  void RefreshAllmanPowerCost();

  // ---- residence and GDP ----
  ResidenceLevel ResidenceTier() const;
  std::string ResidenceName() const;
  static std::string UpDataResidence(ResidenceLevel level);
  void RefreshGDP();
  void DoRefreshGDP();
  const BigInteger& GDP() const { return lastGdp; }
  void SetGDP(const BigInteger& value);

  void StartFixOld();
  void OnLoad() { DoRefreshGDP(); }

  /// Raised at the close of every unprotected pass, after the pools moved to the next pass (the sailing
  /// lines refresh here).
  engine::Event<> OnPassClosed;

  /// True during start protection or the repair mode.
  bool Unlimited() const;

 private:
  void RefreshTroopIncome();
  float StabilityPower();
  engine::Routine FixOldRoutine();
  uint64_t passDoneToken_ = 0;
};
