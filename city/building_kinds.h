// The building kinds: camps (manpower, workers, energy), work places, industry buildings, money, technology,
// control-force and centre-government buildings, and the lord hall.
#pragma once

#include <cstdint>
#include <vector>

#include "city/building.h"
#include "core/game_types.h"
#include "core/player_info.h"

/// Feeds one of the per-pass pools (manpower, workers or energy).
class Camp : public Building {
 public:
  /// The rules the pass applies to the camp kinds.
  static const PassRules kPassRules;
  int64_t basePoint() const { return def->basePoint; }  ///< points per pass at level 1
  CosumableType cosumableType() const { return static_cast<CosumableType>(def->cosumableType); }
  int64_t point = 0;        ///< points per pass at full rate now
  int64_t pointProfit = 0;  ///< points given in the last pass

  /// The points a pass gives at the full rate now, with the civilisation's and the adjacency's bonus (what
  /// the building window shows against the points given).
  int64_t ExpectedPoint() const;

  Camp() { generateManpower = true; }
  /// The building as a camp, or null. The camp kinds alone take the camps' pass rules, so a reader of the
  /// whole city pays no cast per building; only a kind made without pass rules is cast.
  static const Camp* Of(const Building& b) {
    if (b.passRules == &kPassRules) return static_cast<const Camp*>(&b);
    return b.passRules == nullptr ? dynamic_cast<const Camp*>(&b) : nullptr;
  }
  void OnBuild(bool findadjtion) override;
  void Upgrade() override;
  void Upgradex5() override;
  void UpgradeToCeil() override;
  void Open(bool finadjtion) override;
  void Close() override;
  void Production(float productEffective, float stability) override;
  void Sell() override;
  const std::vector<Res>& BaseMaintainCosts() override { return baseMaintainCosts(); }
  const std::vector<Res>& BaseIncome() override { return baseIncomes(); }

 private:
  void RefreshPoint();
};

class WorkerCamp : public Camp {};
class PowerGenerate : public Camp {};

/// Turns its maintenance into its incomes, scaled by stability and the resources' bonuses.
class WorkPlace : public Building {
 public:
  /// The rules the pass applies to an exact work place.
  static const PassRules kPassRules;
  float ProductIncomeFix(const std::string& resID) override;
  float StabilityFix() override;
  void Production(float productEffective, float stability) override;
  const std::vector<Res>& BaseMaintainCosts() override { return baseMaintainCosts(); }
  const std::vector<Res>& BaseIncome() override { return baseIncomes(); }
};

/// A work place without manpower that produces only once industrialised, at its worker and energy share.
class InBuilding : public WorkPlace {
 public:
  /// The rules the pass applies to an exact industry building.
  static const PassRules kPassRules;
  void OnBuild(bool findadjtion) override;
  float GetBaseIndustryRate() override { return 0.0f; }
  float GetWorkPower() override { return 1.0f; }
};

class MoneyBuilding : public Building {
 public:
  /// The rules the pass applies to an exact money building.
  static const PassRules kPassRules;
  static inline std::vector<MoneyBuilding*> allMoneyBuilding;
  static inline BigInteger allProfit;      ///< paid by all money buildings in the current pass
  static inline BigInteger lastAllProfit;  ///< the same for the previous pass

  int64_t baseMoneyIncome() const { return def->baseMoneyIncome; }  ///< per pass at level 1, before the level factor
  BigInteger moneyIncome;       ///< money per pass at full rate now
  BigInteger currentMoneyIncome;
  BigInteger lastMoneyIncome;  ///< 0 after closing

  void OnBuild(bool findadjtion) override;
  void RefreshUpgradeCost() override;
  void Close() override;
  void Production(float productEffective, float stability) override;
  void Sell() override;
  void MidUpgrade() override;
  void OnDestroy() override;
  const std::vector<Res>& BaseMaintainCosts() override { return baseMaintainCosts(); }
  const std::vector<Res>& BaseIncome() override { return baseIncomes(); }

 private:
  void RefreshIncome();
  int64_t moneyIncome64_ = 0;
  int64_t paid64_ = -1;  ///< the last payment while it fit 64 bits (so an unchanged one makes no new number)
};

class TechBuilding : public Building {
 public:
  /// The rules the pass applies to an exact research building.
  static const PassRules kPassRules;
  static inline std::vector<TechBuilding*> allTechBuilding;
  static constexpr float progressIncome = 0.1f;  ///< progress per unit of the production factor

  int32_t baseTechIncome() const { return def->baseTechIncome; }  ///< per whole progress point at level 1
  int32_t techIncome = 0;      ///< points per whole progress point now
  float progress = 0;          ///< research progress not yet turned into points
  float currentProgressIncome = 0;
  float lastTechProfress = 0;  ///< 0 after closing

  int32_t TechImcomeLimit() const;
  int32_t TechIncomePreMin(int minus) const;

  void OnBuild(bool findadjtion) override;
  void RefreshUpgradeCost() override;
  void Close() override;
  void Production(float productEffective, float stability) override;
  void Sell() override;
  void MidUpgrade() override;
  void OnDestroy() override;
  const std::vector<Res>& BaseMaintainCosts() override { return baseMaintainCosts(); }
  const std::vector<Res>& BaseIncome() override { return baseIncomes(); }

 private:
  void RefreshTechIncome();
};

/// What the control-force buildings ask of the army: its troop limits follow the buildings, and their
/// training adds troops. Empty without an army.
struct ControlForceArmy {
  void (*refreshLimits)() = nullptr;
  void (*addTroops)(TroopType type, int64_t amount) = nullptr;
};

class ControlForceBuilding : public Building {
 public:
  /// The rules the pass applies to an exact control-force building.
  static const PassRules kPassRules;
  /// Every placed control-force building; users count the open ones.
  static inline std::vector<ControlForceBuilding*> allControllforcebuilding;
  /// The army's side of the control-force buildings, set by the army when it exists in the program.
  static inline ControlForceArmy army;
  static constexpr float baseProgressPerSecond = 0.005f;
  static constexpr int baseTroopIncomeAmount = 3;
  static constexpr int baseTroopLimit = 30;

  int64_t basecontrolForceIncome() const { return def->basecontrolForceIncome; }
  TroopType troopType() const { return def->troopType; }
  int64_t controlForceIncome = 0;  ///< control force per pass at full rate
  int64_t controFroceprofit = 0;   ///< control force produced in the last pass
  float trainingProgress = 0;      ///< troop training not yet turned into troops
  float currentProgress = 0;
  float lastProgressPerSecond = 0;  ///< 0 after closing
  int64_t currentTroopLimit = 0;    ///< troop capacity this building adds

  int32_t TroopIncome() const;
  float ProgressPerSecond() const;
  int64_t ControlForceIncomeLimit() const;
  int32_t NextLevelTroopLimit() const;
  float GetTroopProucePerMin(int mins) const;

  void Awake() override;
  void OnDestroy() override;
  void OnBuild(bool findadjtion) override;
  void RefreshUpgradeCost() override;
  void Open(bool finadjtion) override;
  void Close() override;
  float StabilityFix() override;
  void Production(float productEffective, float stability) override;
  void Sell() override;
  void MidUpgrade() override;
  const std::vector<Res>& BaseMaintainCosts() override { return baseMaintainCosts(); }
  const std::vector<Res>& BaseIncome() override { return baseIncomes(); }

 protected:
  int64_t ControlIncomeShare() const override { return controFroceprofit; }
};

/// Collects, every collectDelay seconds of game time, the GDP of the buildings in its square as tax.
class CenterGoverment : public Building {
 public:
  int32_t range() const { return def->range; }             ///< radius of the taxed square
  float collectDelay() const { return def->collectDelay; }  ///< seconds of game time between collections
  Location testLocaltion;    ///< its own cell
  std::vector<Location> locations;  ///< offsets of the taxed square
  std::vector<Cell*> allTargetCells;
  float currentTime = 0;  ///< since the last collection
  BigInteger lastGdp;     ///< the last tax collected

  void OnBuild(bool findadjtion) override;
  void OnPass(PlayerInfo* info) override;
  void OnTaxCollect();
  void Production(float, float) override {}
  const std::vector<Res>& BaseMaintainCosts() override { return baseMaintainCosts(); }
  const std::vector<Res>& BaseIncome() override { return baseIncomes(); }
};

/// The lord hall at the centre of the map: placed, never ticked or priced.
class LongHouse : public Buildable {
 public:
  static inline LongHouse* Instance = nullptr;

  const std::vector<Res>& baseMaintians() const { return def->baseMaintians; }
  const std::vector<Res>& baseIncomes() const { return def->baseIncomes; }
  BuildingType type() const { return def->type; }
  Cell* currentCell = nullptr;

  void Awake() override;
  void OnDestroy() override;
  void OnBuild(bool) override {}
  BuildingType GetBuildingType() const { return type(); }
};

