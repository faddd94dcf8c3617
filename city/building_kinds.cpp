// The kinds' production rules and level-dependent outputs.
#include "city/building_kinds.h"

#include <cmath>

#include "city/city_math.h"
#include "city/map.h"
#include "city/res_ledger.h"
#include "city/res_mgr.h"
#include "core/game_time.h"
#include "core/notice.h"
#include "engine/log.h"
#include "engine/process_state.h"

using citymath::FinitePow;
using citymath::RoundI32;
using citymath::RoundI64;
using citymath::SatI32;
using citymath::SatI64;

namespace {
// The hook stays null until an army fills ControlForceBuilding::army, so every call goes through
// this check and does nothing without one.
void RefreshLimits() {
  if (ControlForceBuilding::army.refreshLimits != nullptr) ControlForceBuilding::army.refreshLimits();
}
void InfoPanelRefresh() { notice::Current().Refresh(notice::Status::All); }
/// floor(L / 10) + 1 as a float: the tier factor of the formulas.
float Tier(int64_t L) { return static_cast<float>(L / 10 + 1); }
}  // namespace

// ---- camps ----

void Camp::RefreshPoint() {
  // The integer division in Tier makes output jump at each tenth level. With a base of 5, level 9
  // gives 1 × 45 = 45 and level 10 gives 2 × 50 = 100.
  point = SatI64(Tier(level) * (static_cast<float>(level) * static_cast<float>(basePoint())));
}

// Reads the cached point, so RefreshPoint must have run since the last level change. With point
// 100, a rate of 1 and an adjacency bonus of 0.5 the result is 150.
int64_t Camp::ExpectedPoint() const {
  return SatI64(kyProductFixRate() * ((adjoinAddtional + 1.0f) * static_cast<float>(point)));
}

void Camp::OnBuild(bool findadjtion) {
  Building::OnBuild(findadjtion);
  RefreshPoint();
}

// point is derived from the level, so it is recomputed after the base class has done the upgrade
// and before the panel redraws. The other two upgrade methods keep the same order.
void Camp::Upgrade() {
  Building::Upgrade();
  RefreshPoint();
  InfoPanelRefresh();
}

void Camp::Upgradex5() {
  Building::Upgradex5();
  RefreshPoint();
  InfoPanelRefresh();
}

void Camp::UpgradeToCeil() {
  Building::UpgradeToCeil();
  RefreshPoint();
  InfoPanelRefresh();
}

void Camp::Open(bool finadjtion) {
  isActive = true;
  Building::Open(finadjtion);
}

void Camp::Close() {
  Building::Close();
  // Cleared so that a closed camp does not go on reporting the points of its last pass.
  pointProfit = 0;
}

// Scales point by productEffective alone; stability is ignored. The amount is kept in pointProfit
// and the same number is credited to the player's pool chosen by cosumableType.
void Camp::Production(float productEffective, float /*stability*/) {
  pointProfit = SatI64(static_cast<float>(point) * productEffective);
  Player().AddConsumablePoint(pointProfit, cosumableType());
}

void Camp::Sell() {
  // A repeated sale stops here, before the base class can run its sale a second time.
  if (IsSold()) return;
  Building::Sell();
  InfoPanelRefresh();
}

// The qualified call skips virtual dispatch, so a subclass registered with this table runs
// Camp::Production even if it overrides Production. The cast is unchecked: only camps may use the
// table.
const PassRules Camp::kPassRules{
    .production = [](Building& b, float pe) { static_cast<Camp&>(b).Camp::Production(pe, 1.0f); }};

namespace {
// All three kinds share one table because Camp::Of recognises a camp by that pointer. The && chain
// stops at the first registration that returns false, leaving the later ones undone.
const bool kCampKinds = DefineBuildableKind<Camp>("Camp", &Camp::kPassRules) &&
                        DefineBuildableKind<WorkerCamp>("WorkerCamp", &Camp::kPassRules) &&
                        DefineBuildableKind<PowerGenerate>("PowerGenerate", &Camp::kPassRules);
}  // namespace

// ---- work places ----

float WorkPlace::ProductIncomeFix(const std::string& resID) { return PlayerInfo::GetResourcesRate(resID); }

float WorkPlace::StabilityFix() { return PassStability(); }

void WorkPlace::Production(float productEffective, float stability) {
  ProduceResources(Player(), PassStock(), productEffective, stability);
}

void InBuilding::OnBuild(bool findadjtion) {
  WorkPlace::OnBuild(findadjtion);
  // Set after the base OnBuild, so this value stands whatever the base call left there.
  industary = 1;
}

const PassRules WorkPlace::kPassRules{
    .ownFields = false,
    .resourceRateFix = true,
    .production = [](Building& b, float pe) { static_cast<WorkPlace&>(b).WorkPlace::Production(pe, PassStability()); }};

// baseIndustry 0 matches what GetBaseIndustryRate returns in the class, so a change to one needs
// the other. InBuilding does not override Production, which is why the lambda can call WorkPlace's
// directly.
const PassRules InBuilding::kPassRules{
    .baseIndustry = 0,
    .drawsManpower = false,
    .ownFields = false,
    .resourceRateFix = true,
    .production = [](Building& b, float pe) { static_cast<WorkPlace&>(b).WorkPlace::Production(pe, PassStability()); }};

namespace {
const bool kWorkPlaceKinds = DefineBuildableKind<WorkPlace>("WorkPlace", &WorkPlace::kPassRules) &&
                             DefineBuildableKind<InBuilding>("InBuilding", &InBuilding::kPassRules);
}  // namespace

// ---- money ----

void MoneyBuilding::RefreshIncome() {
  const float L = static_cast<float>(level);
  // The factor grows by 0.05 per level plus a whole step every ten levels. At level 10 it is 0.5 +
  // 1 + 1 = 2.5, so a base of 100 yields 2.5 × 1000 = 2500.
  const float factor = L * 0.05f + static_cast<float>(level / 10) + 1.0f;
  moneyIncome64_ = SatI64(factor * (L * static_cast<float>(baseMoneyIncome())));
  moneyIncome = BigInteger(moneyIncome64_);
}

void MoneyBuilding::OnBuild(bool findadjtion) {
  Building::OnBuild(findadjtion);
  // The list holds raw pointers. The search keeps a building from being entered twice if OnBuild
  // runs again; Sell and OnDestroy take it out, and erasing an absent entry does nothing.
  if (std::find(allMoneyBuilding.begin(), allMoneyBuilding.end(), this) == allMoneyBuilding.end())
    allMoneyBuilding.push_back(this);
}

void MoneyBuilding::RefreshUpgradeCost() {
  Building::RefreshUpgradeCost();
  RefreshIncome();
}

void MoneyBuilding::MidUpgrade() { RefreshIncome(); }

void MoneyBuilding::Close() {
  Building::Close();
  lastMoneyIncome = 0;
  // Forgetting the cached payment forces the next Production to set lastMoneyIncome again.
  // Otherwise an equal payment after reopening would leave it at the zero set above.
  paid64_ = -1;
}

void MoneyBuilding::Production(float productEffective, float stability) {
  const float v = static_cast<float>(moneyIncome64_) * productEffective * stability;
  // The bound keeps the tripled amount inside 64 bits: 3 × 3.0e18 = 9.0e18, below the limit of
  // about 9.22e18. Negative, larger and NaN values fail the test and take the BigInteger branch.
  if (v >= 0.0f && v < 3.0e18f) {
    const int64_t paid = SatI64(v) * 3;
    if (paid != paid64_) {  // an unchanged payment reuses the numbers of the last pass
      paid64_ = paid;
      currentMoneyIncome = BigInteger(paid);
      lastMoneyIncome = currentMoneyIncome;
    }
  } else {
    paid64_ = -1;
    currentMoneyIncome = citymath::BigTrunc(static_cast<double>(v)) * BigInteger(3);
    lastMoneyIncome = currentMoneyIncome;
  }
  allProfit += currentMoneyIncome;
  if (!currentMoneyIncome.IsZero()) PlayerInfo::AddMoney(currentMoneyIncome);
}

void MoneyBuilding::Sell() {
  if (IsSold()) return;
  Building::Sell();
  std::erase(allMoneyBuilding, this);
}

void MoneyBuilding::OnDestroy() {
  Building::OnDestroy();
  std::erase(allMoneyBuilding, this);
}

// Stability is passed as 1 here, so on this path the payment depends on productEffective only.
// Production itself does multiply by whatever stability it is given.
const PassRules MoneyBuilding::kPassRules{
    .production = [](Building& b, float pe) { static_cast<MoneyBuilding&>(b).MoneyBuilding::Production(pe, 1.0f); }};

namespace {
const bool kMoneyKind = DefineBuildableKind<MoneyBuilding>("MoneyBuilding", &MoneyBuilding::kPassRules,
                                                           [] { MoneyBuilding::allMoneyBuilding.clear(); });
}  // namespace

// ---- technology ----

void TechBuilding::RefreshTechIncome() {
  // Rounding comes before the tier factor. At level 10 with a base of 4, 31.62 × 4 = 126.49
  // becomes 126, and tier 2 makes it 252, where rounding last would give 253.
  const int32_t perLevel = RoundI32(FinitePow(static_cast<float>(level), 1.5f) * static_cast<float>(baseTechIncome()));
  techIncome = citymath::SatMul32(SatI32(level / 10 + 1), perLevel);
}

void TechBuilding::OnBuild(bool findadjtion) {
  Building::OnBuild(findadjtion);
  techIncome = RoundI32(FinitePow(static_cast<float>(level), 1.5f) * static_cast<float>(baseTechIncome()));
  if (std::find(allTechBuilding.begin(), allTechBuilding.end(), this) == allTechBuilding.end())
    allTechBuilding.push_back(this);
}

void TechBuilding::RefreshUpgradeCost() {
  Building::RefreshUpgradeCost();
  RefreshTechIncome();
}

void TechBuilding::MidUpgrade() { RefreshTechIncome(); }

void TechBuilding::Close() {
  Building::Close();
  lastTechProfress = 0;
}

// Production pays this amount for each whole progress point, so the civilisation and adjacency
// bonuses enter the payout here.
int32_t TechBuilding::TechImcomeLimit() const {
  return RoundI32(kyProductFixRate() * static_cast<float>(techIncome) * (adjoinAddtional + 1.0f));
}

// Projects the last pass's progress over the given minutes, counting sixty passes to a minute.
// Progress 0.1 with techIncome 63 gives 0.1 × 60 × 63 = 378 for one minute.
int32_t TechBuilding::TechIncomePreMin(int minus) const {
  return RoundI32(lastTechProfress * 60.0f * static_cast<float>(minus) * static_cast<float>(techIncome));
}

void TechBuilding::Production(float productEffective, float stability) {
  const float g = productEffective * progressIncome * stability;
  currentProgressIncome = g;
  lastTechProfress = g;
  progress += g;
  // Only whole points are paid and the fraction carries over: 0.95 + 0.2 = 1.15 pays one and keeps
  // 0.15. Progress of exactly 1 waits for a later pass.
  if (progress > 1.0f) {
    const float n = std::floor(progress);
    PlayerInfo::AddTechPoint(citymath::SatMul(SatI64(n), TechImcomeLimit()));
    progress -= n;
  }
}

void TechBuilding::Sell() {
  if (IsSold()) return;
  Building::Sell();
  std::erase(allTechBuilding, this);
}

void TechBuilding::OnDestroy() {
  Building::OnDestroy();
  std::erase(allTechBuilding, this);
}

const PassRules TechBuilding::kPassRules{
    .production = [](Building& b, float pe) { static_cast<TechBuilding&>(b).TechBuilding::Production(pe, 1.0f); }};

namespace {
const bool kTechKind = DefineBuildableKind<TechBuilding>("TechBuilding", &TechBuilding::kPassRules,
                                                         [] { TechBuilding::allTechBuilding.clear(); });
}  // namespace

// ---- control force ----

void ControlForceBuilding::Awake() {
  Building::Awake();
  // Registration happens on Awake, not on OnBuild as for money and research buildings, and without
  // a duplicate check.
  allControllforcebuilding.push_back(this);
}

void ControlForceBuilding::OnDestroy() {
  Building::OnDestroy();
  std::erase(allControllforcebuilding, this);
}

void ControlForceBuilding::MidUpgrade() {
  controlForceIncome = RoundI64(static_cast<float>(basecontrolForceIncome()) * static_cast<float>(level) *
                                static_cast<float>(fixRate));
}

void ControlForceBuilding::RefreshUpgradeCost() {
  Building::RefreshUpgradeCost();
  // Set before the army's hook runs, so the hook can read the new value. Level 1 gives 30, equal
  // to baseTroopLimit, and level 2 gives 3.48 × 30, about 104.
  currentTroopLimit = RoundI64(FinitePow(static_cast<float>(level), 1.8f) * 30.0f);
  RefreshLimits();
}

void ControlForceBuilding::OnBuild(bool findadjtion) {
  Building::OnBuild(findadjtion);
  currentTroopLimit = baseTroopLimit;
  RefreshLimits();
}

void ControlForceBuilding::Open(bool finadjtion) {
  Building::Open(finadjtion);
  // Derives controlForceIncome from the current level, since the field starts at zero and
  // Production multiplies it.
  MidUpgrade();
  RefreshLimits();
}

void ControlForceBuilding::Close() {
  Building::Close();
  RefreshLimits();
  lastProgressPerSecond = 0;
}

float ControlForceBuilding::StabilityFix() { return PassStability(); }

void ControlForceBuilding::Production(float productEffective, float /*stability*/) {
  controFroceprofit = RoundI64(static_cast<float>(controlForceIncome) * productEffective);
  // Called once controFroceprofit holds this pass's value, which ControlIncomeShare reports.
  SyncSums();
  // Without control force there is no training: trainingProgress keeps its value until a
  // productive pass.
  if (controFroceprofit <= 0) return;
  const float a = adjoinAddtional;
  float p = (productEffective * 0.5f) * (static_cast<float>(level) * baseProgressPerSecond);
  // Adjacency counts at a quarter of its value for training. At level 10 and a factor of 1, p is
  // 0.025, and a bonus of 1 raises it to 0.03125.
  p = p + a * p * 0.25f;
  currentProgress = p;
  lastProgressPerSecond = p;
  trainingProgress += p;
  if (trainingProgress > 1.0f) {
    const float n = std::floor(trainingProgress);
    // Whole units are deducted before the hook is checked, so without an army they are used up
    // instead of piling up.
    trainingProgress -= n;
    if (army.addTroops != nullptr) army.addTroops(troopType(), citymath::SatMul(SatI64(n), TroopIncome()));
  }
}

void ControlForceBuilding::Sell() {
  if (IsSold()) return;
  Building::Sell();
  RefreshLimits();
  std::erase(allControllforcebuilding, this);
}

// Integer division raises the batch by 2 every five levels: 3 at levels 1 to 4, 5 at level 5, 7 at
// level 10.
int32_t ControlForceBuilding::TroopIncome() const { return citymath::SatI32(level / 5 * 2 + 3); }

float ControlForceBuilding::ProgressPerSecond() const { return static_cast<float>(level) * baseProgressPerSecond; }

int64_t ControlForceBuilding::ControlForceIncomeLimit() const {
  // Repeats MidUpgrade's product from the live level instead of reading controlForceIncome, so the
  // bonuses apply before the single rounding. A change to one formula belongs in both.
  return RoundI64(controlForceFixRate() *
                  ((adjoinAddtional + 1.0f) * (static_cast<float>(basecontrolForceIncome()) *
                                               static_cast<float>(level) * static_cast<float>(fixRate))));
}

int32_t ControlForceBuilding::NextLevelTroopLimit() const {
  return RoundI32(FinitePow(static_cast<float>(level + 1), 1.8f) * 30.0f);
}

float ControlForceBuilding::GetTroopProucePerMin(int mins) const {
  return lastProgressPerSecond * 60.0f * static_cast<float>(mins) * static_cast<float>(TroopIncome());
}

const PassRules ControlForceBuilding::kPassRules{
    .production =
        [](Building& b, float pe) {
          static_cast<ControlForceBuilding&>(b).ControlForceBuilding::Production(pe, PassStability());
        },
    .controlIncome = [](const Building& b) { return static_cast<const ControlForceBuilding&>(b).controFroceprofit; }};

namespace {
const bool kControlForceKind =
    DefineBuildableKind<ControlForceBuilding>("ControlForceBuilding", &ControlForceBuilding::kPassRules,
                                              [] { ControlForceBuilding::allControllforcebuilding.clear(); });
}  // namespace

// ---- centre government ----

void CenterGoverment::OnBuild(bool /*findadjtion*/) {
  // Passes true whatever the caller asked for.
  Building::OnBuild(true);
  testLocaltion = cell != nullptr ? cell->location : Location();
  // Both lists are rebuilt from empty, so a second OnBuild does not tax a cell twice.
  locations.clear();
  allTargetCells.clear();
  Map* map = Map::InstanceIfAny();
  // Walks a square of 2 × range + 1 cells a side; range 2 gives 25 offsets.
  for (int32_t i = -range(); i <= range(); ++i) {
    for (int32_t j = -range(); j <= range(); ++j) {
      locations.emplace_back(j, i);
      Cell* c = map != nullptr ? map->GetCell(Location(testLocaltion.x + j, testLocaltion.y + i)) : nullptr;
      // An offset with no cell stays in locations but not in allTargetCells, so the two lists can
      // differ in length and must not be indexed together.
      if (c == nullptr) continue;
      allTargetCells.push_back(c);
      c->isUnLocke = true;
    }
  }
}

void CenterGoverment::OnPass(PlayerInfo* /*info*/) {
  // Collects on its own clock, open or closed.
  currentTime += GameTime::Instance()->unitTime;
  if (collectDelay() <= currentTime) {
    // Time beyond the delay is dropped: with a delay of 10 and steps of 3, collection comes at 12
    // and counting restarts from 0.
    currentTime = 0;
    OnTaxCollect();
  }
}

void CenterGoverment::OnTaxCollect() {
  Debug::Log("政府建筑");
  // Σ lastgdp × 60, in 64 bits while it fits.
  int64_t sum = 0;
  bool fits = true;
  for (const Cell* c : allTargetCells) {
    if (c->currentBuilding == nullptr) continue;
    int64_t g;
    // On overflow the builtins store a wrapped result, so sum is meaningless once fits is false.
    // The fallback below starts again from an empty BigInteger.
    if (__builtin_mul_overflow(c->currentBuilding->GdpValue(), int64_t{60}, &g) || __builtin_add_overflow(sum, g, &sum))
      fits = false;
  }
  BigInteger tax;
  if (fits) {
    tax = BigInteger(sum);
  } else {
    for (const Cell* c : allTargetCells)
      if (c->currentBuilding != nullptr) tax += c->currentBuilding->Gdp();
  }
  lastGdp = tax;
  Debug::Log(tax.ToString());
  PlayerInfo::AddMoney(tax);
}

namespace {
const bool kCentreKind = DefineBuildableKind<CenterGoverment>("CenterGoverment");
}  // namespace

// ---- lord hall ----

void LongHouse::Awake() {
  Buildable::Awake();
  // The hall that woke last becomes the shared instance.
  Instance = this;
}

void LongHouse::OnDestroy() {
  Buildable::OnDestroy();
  // An older hall being destroyed must not clear the pointer once a newer one has taken it.
  if (Instance == this) Instance = nullptr;
}

namespace {
const bool kLordHallKind = DefineBuildableKind<LongHouse>("LongHouse");
const bool kReset = engine::RegisterReset(engine::ResetStage::State, "the lord hall", [] {
  LongHouse::Instance = nullptr;
});
}  // namespace
