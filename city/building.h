// A producing building on one map cell: its fields, the production pass, adjacency, industrialisation,
// opening, closing, selling, the registries of live buildings and the all-of-an-id routines.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "city/buildable.h"
#include "city/city_types.h"
#include "city/ky_bonus.h"
#include "city/res_ledger.h"
#include "core/game_records.h"
#include "engine/big_integer.h"
#include "engine/color.h"
#include "engine/routine.h"
#include "engine/ui.h"

class PlayerInfo;
struct ResInfo;

/// The level number over a building.
class BuildingLevelText : public engine::Component {
 public:
  engine::Text* level = nullptr;
  int64_t shown = 0;
  void SetLevel(int64_t l) {
    shown = l;
    if (level != nullptr) level->text = std::to_string(l);
  }
};

/// The resources of a building's entries, their amounts per pass at full rate and what each yielded or
/// consumed in the last pass, kept inside the building for the first few (the pass reads and writes them
/// every time, and a separate block of memory per building costs a cache miss each). The amounts mirror
/// the building's own lists, which stay what windows and saves read.
template <size_t kInline>
class ResInfoList {
 public:
  void clear() {
    n_ = 0;
    more_.clear();
  }
  void push_back(ResInfo* r, int64_t amount = 0) {
    if (n_ < kInline) first_[n_] = Entry{r, amount};
    else more_.push_back(Entry{r, amount});
    ++n_;
  }
  ResInfo* operator[](size_t i) const { return At(i).res; }
  int64_t Amount(size_t i) const { return At(i).amount; }
  void SetAmount(size_t i, int64_t amount) { At(i).amount = amount; }
  /// The entry's record of the last pass: what it yielded or consumed, and the part that came from stability.
  int64_t Current(size_t i) const { return At(i).current; }
  int64_t FromStability(size_t i) const { return At(i).fromStability; }
  void SetRecord(size_t i, int64_t current, int64_t fromStability) {
    Entry& e = At(i);
    e.current = current;
    e.fromStability = fromStability;
  }
  void SetCurrent(size_t i, int64_t current) { At(i).current = current; }
  size_t size() const { return n_; }

 private:
  struct Entry {
    ResInfo* res = nullptr;
    int64_t amount = 0;
    int64_t current = 0;
    int64_t fromStability = 0;
  };
  const Entry& At(size_t i) const { return i < kInline ? first_[i] : more_[i - kInline]; }
  Entry& At(size_t i) { return i < kInline ? first_[i] : more_[i - kInline]; }
  Entry first_[kInline] = {};
  uint32_t n_ = 0;
  std::vector<Entry> more_;
};

class Building;

/// A building's per-entry records of its last pass as a list of resources and amounts, for the windows and
/// tests that read them: the pass writes the figures inside the building, and the list is brought up to
/// date with them when it is read.
class PassRecords {
 public:
  enum class Of : uint8_t { Cost, Profit, FromStability };
  PassRecords(const Building* owner, Of of) : owner_(owner), of_(of) {}
  PassRecords(const PassRecords&) = delete;
  PassRecords& operator=(const PassRecords&) = delete;

  const std::vector<Res>& List() const;
  operator const std::vector<Res>&() const { return List(); }
  size_t size() const;
  bool empty() const { return size() == 0; }
  const Res& operator[](size_t i) const { return List()[i]; }
  std::vector<Res>::const_iterator begin() const { return List().begin(); }
  std::vector<Res>::const_iterator end() const { return List().end(); }

 private:
  const Building* owner_;
  Of of_;
  mutable std::vector<Res> list_;
};

class Building : public Buildable {
 public:
  static constexpr engine::Vec2 IndustrySignPos{-0.374f, 0.359f};  ///< local position of the industry marker

  // ---- registries of the placed buildings (emptied when the map wakes) ----
  static inline std::vector<Building*> allbuildings;
  static inline std::unordered_map<std::string, std::vector<Building*>> allBuildingByType;
  static inline std::vector<Building*> LastSelectedBuildings;
  static inline float updateOffset = 0;  ///< set by the pass speed; read by nothing else
  /// The civilisation's multiplier of a bonus kind for a building id (1 without one).
  static float KyFixRate(FixType type, const std::string& buildingID) {
    return KyBonus::Current().Rate(type, buildingID);
  }

  struct KindFixes;

 public:
  // ---- the rest is read outside the pass ----
  std::vector<Res> maintainCosts;  ///< consumed per pass at full rate now
  std::vector<Res> incomes;        ///< produced per pass at full rate now
  /// Per maintenance entry: what it consumed in the last pass.
  PassRecords currentCost{this, PassRecords::Of::Cost};
  /// Per income entry: what it yielded in the last pass.
  PassRecords currentProfit{this, PassRecords::Of::Profit};
  /// Per income entry: the part that came from stability.
  PassRecords profiFromStability{this, PassRecords::Of::FromStability};

 private:
  friend class PassRecords;
  const KindFixes& PassFixes() const;
  uint64_t actionId_ = 0;  ///< the queued step of the economy pass
  bool sold_ = false;

 public:
  // ---- the description ----
  const std::string& buildingSortType() const { return def->buildingSortType; }  ///< build-list category
  bool isReward() const { return def->isReward; }
  CellType needCell() const { return def->needCell; }
  FunctionType functionType() const { return def->functionType; }
  const std::vector<Res>& baseMaintainCosts() const { return def->baseMaintainCosts; }  ///< per pass at level 1
  const std::vector<Res>& baseIncomes() const { return def->baseIncomes; }              ///< per pass at level 1
  int64_t baseworkPowerCost() const { return def->baseworkPowerCost; }  ///< manpower at level 1 (derived)
  bool isKySpecial() const { return def->isKySpecial; }
  CiviliztionType ky() const { return def->ky; }
  int64_t baseControlForceCost() const { return def->baseControlForceCost; }
  AgeType buildingAge() const { return def->buildingAge; }
  bool canIndustry() const { return def->canIndustry; }

  // ---- its own ----
  engine::SceneObject* industrySign = nullptr;  ///< the industry marker once industrialised
  BuildingLevelText* levelText = nullptr;
  bool generateManpower = false;
  bool isOnMap = true;    ///< false for the catalogue's templates
  std::vector<engine::Image*> allRenderers;
  Color buildingColor = Color::white();
  BigInteger gdp;      ///< base-price value of what the last pass consumed
  BigInteger lastgdp;

  Building();
  void Awake() override;
  void OnDestroy() override;

  /// A fresh building at level 1, right after it was placed on its cell.
  void Init();
  void ApplyDef(const BuildingDef& d) override;
  void OnBuild(bool findadjtion) override;
  /// The building's step of the economy pass.
  virtual void OnPass(PlayerInfo* info);
  virtual void Open(bool finadjtion);
  virtual void Close();
  virtual float ProductIncomeFix(const std::string& resID);
  virtual float StabilityFix();
  virtual float CalculateIndustryRate();
  virtual float GetBaseIndustryRate();
  virtual void Production(float productEffective, float stability) = 0;
  virtual float GetWorkPower();
  /// Sells the building (once, whatever happens in between); a kind adds what its sale undoes.
  virtual void Sell();
  /// The sale under the name the rest of the game calls it by (not the lifecycle's OnDestroy).
  void OnDestory() { Sell(); }
  virtual void OnActiveChange();
  virtual void MidUpgrade();
  virtual const std::vector<Res>& BaseMaintainCosts() = 0;
  virtual const std::vector<Res>& BaseIncome() = 0;

  void Upgrade() override;
  void Upgradex5() override;
  void UpgradeToCeil() override;
  void RefreshUpgradeCost() override;

  /// The share of the maintenance the stock can pay, 0 to 1.
  float GetProduceRate();
  void CalculateProduction(float produceRate);
  /// Takes the building's manpower from the pool (which may go negative); 0 to 1.
  float CalculateWorkFroce(int64_t& workForce);

  void FindAdjoin();
  void FindAdjoinRound();
  void OnIndustryed();
  void SetIndustry();
  void OpenAllTheType();
  void CloseAllTheType();
  void SellAll();
  void ControlAnim(bool bol);
  void OnSelected();
  void OnDisSelected();

  BigInteger Gdp() const;  ///< lastgdp × 60
  int64_t EnergyUsage() const;
  int64_t WorkerUsage() const;
  int64_t MechPartNeed() const;
  std::vector<Res> ProfitLimit();
  std::vector<Res> CostLimit();
  float kyProductFixRate() const;
  float manpowerFixRate() const;
  float costFixRate() const;
  float controlForceFixRate() const;
  float buildingPriceFixRate() const;

  bool IsSold() const { return sold_; }
  /// The income and maintenance entries' resources, in entry order.
  const ResInfoList<2>& IncomeInfo() const { return incomeRes_; }
  const ResInfoList<4>& CostInfo() const { return costRes_; }
  /// This pass's GDP as a 64-bit number (the GDP of a pass is a 64-bit sum).
  int64_t GdpValue() const { return gdpValue_; }

  static void InitStatic();
  static void AddBuilding(Building* building);
  static void RemoveBuilding(Building* building);
  static void OnBuildingSelected(const std::string& buildingID);
  static void OnCancelSelected();
  static void RefreshAdjoin();

  // ---- control-force sums kept up to date as buildings change ----
  /// Σ controlForceCost over the open placed buildings, and Σ controFroceprofit over the open control-force
  /// buildings: running sums every building keeps up to date with its share (the player's stability reads
  /// them every step of the pass).
  static inline int64_t controlCostSum = 0;
  static inline int64_t controlIncomeSum = 0;
  static int64_t ControlForceCostSum() { return controlCostSum; }
  static int64_t ControlForceIncomeSum() { return controlIncomeSum; }
  /// Σ workPowerCostFix over the open placed buildings.
  static int64_t WorkPowerCostSum();
  /// Recounts the sums from the registries (the start of every pass does it).
  static void RecountSums();

 protected:
  /// Brings this building's share of the sums up to date with its fields.
  void SyncSums();
  /// The control force this building adds to the income sum while open (control-force kind).
  virtual int64_t ControlIncomeShare() const { return 0; }
  /// After the level changed: costs, incomes and manpower from the new level (steps shared by the upgrades).
  void AfterLevelChange();
  /// Yields the income entries at the production factor pe (each with the kind's bonus on its resource,
  /// ProductIncomeFix, and the stability), books them and adds them to the stock; an entry that yields
  /// nothing ends the building's output for this pass.
  void ProduceResources(PlayerInfo& player, Ledger::Tally& stock, float pe, float stability);
  void SetGdp(int64_t value);
  /// The changed GDP's numbers (apart: the pass inlines SetGdp's check, not the big numbers' code).
  [[gnu::noinline]] void NewGdp(int64_t value);
  /// The player of the pass now running (the step's argument), else the singleton.
  static PlayerInfo& Player() { return passPlayer_ != nullptr ? *passPlayer_ : *PlayerInfo::Instance(); }
  /// The stock of the step now running (looked up once per step), else the live record's.
  static Ledger::Tally& PassStock() { return passStock_ != nullptr ? *passStock_ : Ledger::Stock(); }
  /// PlayerInfo's stability, computed again only when what it depends on has changed.
  static float PassStability();


 private:
  engine::Routine OpenAll();
  engine::Routine CloseAll();
  engine::Routine StartSellAll();
  /// The queued step of the economy pass: OnPass with the player; and its memory asked for ahead.
  static void PassStep(void* self);
  static void PassWarm(const void* self, int stage);
  /// The whole step of a kind with pass rules: the produce rate, then the production at it.
  void RunPass(PlayerInfo& player, Ledger::Tally& stock);
  float WorkForce(int64_t& workForce, float manpowerFix);
  /// Consumes and books the maintenance at the production factor pe (found: the first foundCount stock
  /// entries, already looked up); returns the base-price value consumed.
  int64_t ConsumeCosts(PlayerInfo& player, Ledger::Tally& stock, float pe, float unfed, int64_t* const* found,
                       size_t foundCount);


  static inline PlayerInfo* passPlayer_ = nullptr;
  static inline Ledger::Tally* passStock_ = nullptr;

  // ---- what every pass reads and writes, kept together in memory at the end of the building's fields,
  // where a kind's own fields follow them (a few cache lines a building) ----
 public:
  bool isActive = false;  ///< open (producing)
  bool isIndustary = false;
  bool isWorking = false;

 private:
  bool registered_ = false;
  bool gdpSet_ = false;

 protected:
  uint32_t profitCount_ = 0;  ///< records written by the kind's Production in this pass

 private:
  uint32_t profitShown_ = 0;  ///< income records of the last pass (every income entry before one)
  /// The kind's bonuses of this pass, shared by every building of the kind: found once, then reached
  /// straight from here while the table stays the same (a new description finds them again).
  mutable KindFixes* kindFixes_ = nullptr;
  mutable uint64_t kindFixesTable_ = 0;

 protected:
  /// The rules of the building's exact kind, taken when it is built: the pass applies them without a
  /// virtual call each; null goes through the virtual functions.
  const PassRules* pass_ = nullptr;

 public:
  float adjoinAddtional = 0;  ///< adjacency bonus, a fraction (0.1 = +10 %)
  float industary = 1;        ///< industry rate of the last pass
  int64_t workPowerCost = 0;     ///< manpower at the current level
  int64_t workPowerCostFix = 0;  ///< manpower asked for in the last pass
  int64_t currentWorkPower = 0;  ///< manpower obtained in the last pass
  int64_t controlForceCost = 0;
  int64_t currentEnergyUsage = 0;
  int64_t currentWorker = 0;
  engine::SceneObject* progressImage = nullptr;  ///< the "working" indicator

 private:
  int64_t countedCost_ = 0;
  int64_t countedIncome_ = 0;
  int64_t gdpValue_ = 0;
  ResInfoList<4> costRes_;
  ResInfoList<2> incomeRes_;
};
