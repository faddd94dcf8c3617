// The building model: placement, the production pass, adjacency, industrialisation, open, close, sell, registries.
#include "city/building.h"

#include <algorithm>
#include <unordered_map>

#include "city/all_buildings.h"
#include "city/building_kinds.h"
#include "city/city_math.h"
#include "city/level_text.h"
#include "city/map.h"
#include "city/res_ledger.h"
#include "city/res_mgr.h"
#include "core/game_data.h"
#include "core/game_time.h"
#include "core/helpers.h"
#include "core/notice.h"
#include "core/player_info.h"
#include "engine/log.h"
#include "engine/process_state.h"

using citymath::SatAdd;
using citymath::SatI32;
using citymath::SatI64;
using citymath::SatMul;
using citymath::SatSub;

namespace {

// Runs a placed building from registration to sale and computes what it consumes and produces at
// each pass step. Init fills the lists and registers the building, OnBuild hands PassStep to
// GameTime, and OnPass then measures stock, draws manpower, workers and energy, takes the inputs
// and calls the kind's production. Buildings share static registries and two running sums of
// control force; SyncSums keeps those sums right and must follow a change of level, cost or open
// state. Neighbours affect each other through the cell's recorded type, so that record is updated
// before adjacency is counted again.
const Color kClosedGrey(0.5f, 0.5f, 0.5f, 1.0f);

// A building without a cell falls back to a default key instead of dereferencing null.
Int2 KeyOf(const Cell* c) { return c != nullptr ? Int2(c->location) : Int2(); }

/// What the stability of the last pass step was computed from, and its value.
struct StabilityKey {
  const PlayerInfo* player;
  // What ControlForceIncome, ControlForceCost and Unlimited are made of (read here without their calls).
  int64_t incomeSum, costSum;
  int baseIncome;
  bool startProtect, fixOldVersion;
  bool operator==(const StabilityKey&) const = default;
};
StabilityKey g_stabilityKey{nullptr, 0, 0, 0, false, false};
float g_stability = 1;

/// A lookup kept for the rest of the bucket it was made in: no step of a bucket makes another player or
/// binds another record.
template <class T>
struct BucketCache {
  uint64_t bucket = 0;
  T* value = nullptr;
  template <class Find>
  T* Get(Find find) {
    const uint64_t now = GameTime::BucketSerial();
    if (now == 0 || now != bucket) {
      value = find();
      bucket = now;
    }
    return value;
  }
};
BucketCache<PlayerInfo> g_stepPlayer;
BucketCache<Ledger::Tally> g_stepStock;

}  // namespace

/// The civilisation's profit and manpower bonuses of a kind, as read in the pass's bucket numbered `bucket`
/// (every building of the kind asks for them each pass; they change only between frames).
struct Building::KindFixes {
  float profit = 1;
  float manpower = 1;
  uint64_t bucket = 0;
};

Building::Building() = default;

void Building::Awake() {
  Buildable::Awake();
  incomes.clear();
  maintainCosts.clear();
  incomeRes_.clear();
  costRes_.clear();
  allRenderers.clear();
  if (spriteRenderer != nullptr) allRenderers.push_back(spriteRenderer);
}

void Building::OnDestroy() {
  Buildable::OnDestroy();
  // An object destroyed without a sale (a scene unloading) must not stay in the registries.
  if (registered_) {
    RemoveBuilding(this);
    std::erase(allbuildings, this);
    // Cleared before SyncSums, which then counts this building's share as zero and takes the old
    // share out of the sums.
    registered_ = false;
    SyncSums();
  }
  std::erase(LastSelectedBuildings, this);
  // Zero means no pass entry. The entry holds this object's raw address, so it has to be
  // withdrawn; GameTime may already be gone while a scene unloads.
  if (actionId_ != 0) {
    if (GameTime* t = GameTime::InstanceIfAny()) t->MinusBuildingPassById(actionId_);
    actionId_ = 0;
  }
}

// ---- template fields ----

// ---- life ----

void Building::Init() {
  if (LevelTextMgr* texts = LevelTextMgr::InstanceIfAny())
    levelText = texts->SetLevelText(gameObject()->transform.position, level);
  if (!registered_) allbuildings.push_back(this);
  isActive = true;
  level = 1;
  controlForceCost = baseControlForceCost();
  workPowerCost = baseworkPowerCost();
  incomes.clear();
  maintainCosts.clear();
  incomes.reserve(baseIncomes().size());
  maintainCosts.reserve(baseMaintainCosts().size());
  incomeRes_.clear();
  for (const Res& r : baseIncomes()) {
    incomes.push_back(r);
    incomeRes_.push_back(&InfoOf(ResIds::Intern(r.resID)), r.amount);
  }
  profitShown_ = static_cast<uint32_t>(incomeRes_.size());
  costRes_.clear();
  for (const Res& r : baseMaintainCosts()) {
    maintainCosts.emplace_back(r.resID, citymath::RoundI64(static_cast<float>(r.amount)));
    costRes_.push_back(&InfoOf(ResIds::Intern(r.resID)), maintainCosts.back().amount);
  }
  AddBuilding(this);
  registered_ = true;
  sold_ = false;
  SyncSums();
}

void Building::ApplyDef(const BuildingDef& d) {
  Buildable::ApplyDef(d);
  kindFixes_ = nullptr;  // the kind's bonuses are found again for the new description
}

void Building::OnBuild(bool findadjtion) {
  pass_ = passRules;
  isActive = true;
  controlForceCost = SatAdd(SatMul(baseControlForceCost(), level), 1);
  SyncSums();
  BuildingAction action;
  action.run = &Building::PassStep;
  action.target = this;
  if (pass_ == nullptr) {
    action.warm = &Building::PassWarm;
  } else {
    // The fields of the pass at the end of the building's, and where the kind's rules read its own fields
    // (which follow them) the object's first lines too (its level).
    if (pass_->ownFields) action.warmSpans[0] = {this, 128};
    const char* hot = reinterpret_cast<const char*>(&isActive);
    const char* end = reinterpret_cast<const char*>(this) + sizeof(Building) + (pass_->ownFields ? 128 : 0);
    action.warmSpans[1] = {hot, static_cast<uint32_t>(end - hot)};
  }
  action.loc = cell != nullptr ? cell->location : Location();
  actionId_ = GameTime::Instance()->AddBuildingPass(std::move(action));
  Open(findadjtion);
}

// ---- the pass ----

const std::vector<Res>& PassRecords::List() const {
  const size_t n = size();
  const bool cost = of_ == Of::Cost;
  list_.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const ResInfo& r = cost ? *owner_->costRes_[i] : *owner_->incomeRes_[i];
    Res& out = list_[i];
    if (out.resID != *r.name) out.resID = *r.name;
    out.amount = cost                ? owner_->costRes_.Current(i)
                 : of_ == Of::Profit ? owner_->incomeRes_.Current(i)
                                     : owner_->incomeRes_.FromStability(i);
  }
  return list_;
}

size_t PassRecords::size() const {
  return of_ == Of::Cost ? owner_->costRes_.size() : std::min<size_t>(owner_->profitShown_, owner_->incomeRes_.size());
}

void Building::OnPass(PlayerInfo* info) {
  if (!isActive) return;
  SyncSums();
  passPlayer_ = info;
  passStock_ = g_stepStock.Get([] { return &Ledger::Stock(); });
  CalculateProduction(GetProduceRate());
  passPlayer_ = nullptr;
  passStock_ = nullptr;
}

void Building::PassWarm(const void* self, int stage) {
  const auto* b = static_cast<const Building*>(self);
  if (stage == 0) {
    // The object's first line (its description and kind) and the block of fields the step reads and writes.
    __builtin_prefetch(b);
    const char* first = reinterpret_cast<const char*>(&b->isActive);
    const char* last = reinterpret_cast<const char*>(&b->incomeRes_ + 1);
    for (const char* line = first; line < last; line += 64) __builtin_prefetch(line, 1);
    __builtin_prefetch(last - 1, 1);
    return;
  }
  // The description (some kinds read their figures from it), the kind's own fields after the building's,
  // and, without pass rules, the entries' lists.
  __builtin_prefetch(b->def);
  if (b->pass_ == nullptr || b->pass_->ownFields) {
    const char* own = reinterpret_cast<const char*>(b) + sizeof(Building);
    __builtin_prefetch(own, 1);
    __builtin_prefetch(own + 64, 1);
    __builtin_prefetch(&b->level);  // the training and research rules read it
  }
  if (b->pass_ == nullptr) {
    // Without rules the step reads the entries' lists; with them, the amounts kept inside the building.
    __builtin_prefetch(b->maintainCosts.data());
    __builtin_prefetch(b->incomes.data());
  }
}

void Building::PassStep(void* self) {
  auto* b = static_cast<Building*>(self);
  PlayerInfo* player = g_stepPlayer.Get([] { return PlayerInfo::Instance(); });
  // The kinds with pass rules keep the building's own step: no virtual call, and the whole step in one go.
  if (b->pass_ != nullptr) {
    if (!b->isActive) return;
    b->SyncSums();
    passPlayer_ = player;
    passStock_ = g_stepStock.Get([] { return &Ledger::Stock(); });
    b->RunPass(*player, *passStock_);
    passPlayer_ = nullptr;
    passStock_ = nullptr;
    return;
  }
  b->OnPass(player);
}

float Building::PassStability() {
  PlayerInfo& p = Player();
  // Stability is a power of the control-force sums: the same sums give the same value (and side effect).
  const StabilityKey now{&p,           controlIncomeSum,        controlCostSum, p.baseControlForceIncome,
                         GameTime::startProtect, p.fixOldVersion};
  if (!(now == g_stabilityKey)) {
    g_stability = p.Stability();
    g_stabilityKey = now;
  }
  return g_stability;
}

float Building::GetProduceRate() {
  float rate = 1.0f;
  const float a = adjoinAddtional;
  Ledger::Tally& held = PassStock();
  const Res* costs = maintainCosts.data();
  const size_t n = maintainCosts.size();
  for (size_t i = 0; i < n; ++i) {
    const int64_t* entry = Ledger::Find(held, *costRes_[i]);
    const int64_t stock = entry != nullptr ? *entry : 0;
    const float full = (1.0f + a) * static_cast<float>(costs[i].amount);
    const int64_t need = SatI64(full);
    if (stock < need) rate = std::min(rate, static_cast<float>(stock) / full);
  }
  if (rate < 0) return 0;
  ControlAnim(rate != 0);
  return rate;
}

void Building::SetGdp(int64_t value) {
  if (gdpSet_ && value == gdpValue_) return;  // unchanged: no new big integer
  NewGdp(value);
}

void Building::NewGdp(int64_t value) {
  gdpSet_ = true;
  gdpValue_ = value;
  gdp = BigInteger(value);
  lastgdp = gdp;
}

int64_t Building::ConsumeCosts(PlayerInfo& player, Ledger::Tally& stock, float pe, float unfed,
                               int64_t* const* found, size_t foundCount) {
  using namespace Ledger::passFigures;
  Book book = BookOf(player);
  const size_t n = costRes_.size();
  int64_t sum = 0;
  for (size_t i = 0; i < n; ++i) {
    ResInfo& h = *costRes_[i];
    const int64_t amount = costRes_.Amount(i);
    const int32_t c = SatI32(pe * static_cast<float>(amount));
    costRes_.SetCurrent(i, c);
    Ledger::MinusAt(i < foundCount ? found[i] : Ledger::Find(stock, h), c);
    const int64_t booked = c != 0 ? c : SatI64(unfed * static_cast<float>(amount));
    if (!AddTo<kCost>(book, h.id, booked)) {
      Ledger::AddResCost(player, h, booked);
      book = BookOf(player);
    }
    sum = SatAdd(sum, SatMul(h.basePrice, c));
  }
  return sum;
}

void Building::CalculateProduction(float produceRate) {
  // The exact kind's rules called directly where it has them, else through the virtuals.
  const PassRules* rules = pass_;
  float ind = rules == nullptr ? GetBaseIndustryRate() : rules->baseIndustry;
  if (isIndustary) ind += CalculateIndustryRate();
  industary = ind;
  const float wp = rules == nullptr      ? GetWorkPower()
                   : rules->drawsManpower ? CalculateWorkFroce(Player()._workPowerLeft)
                                          : 1.0f;
  ControlAnim(wp > 0);
  profitCount_ = 0;
  const float f = kyProductFixRate();
  const float a = adjoinAddtional;
  const float pe = industary * (f * (wp * ((1.0f + a) * produceRate)));
  // A pass that consumed nothing books what it would have needed at this rate, so the shortage shows.
  const float unfed = f * (wp * (1.0f + a));

  const int64_t sum = ConsumeCosts(Player(), PassStock(), pe, unfed, nullptr, 0);
  if (rules == nullptr) {
    Production(pe, StabilityFix());
  } else {
    rules->production(*this, pe);
  }
  profitShown_ = profitCount_;
  SetGdp(sum);
}

namespace {
/// The player's bonus on a resource, read once per bucket of the pass (its sources change only between frames).
float PassResourcesRate(ResInfo& r) {
  const uint64_t bucket = GameTime::BucketSerial();
  if (bucket == 0) return PlayerInfo::GetResourcesRate(*r.name);
  if (r.rateBucket != bucket) {
    r.rateFix = PlayerInfo::GetResourcesRate(*r.name);
    r.rateBucket = bucket;
  }
  return r.rateFix;
}
}  // namespace

void Building::ProduceResources(PlayerInfo& player, Ledger::Tally& stock, float pe, float stability) {
  using namespace Ledger::passFigures;
  Book book = BookOf(player);
  // The exact kind's bonus without the virtual call where its rules say what it is.
  const bool rateFix = pass_ != nullptr && pass_->resourceRateFix;
  const size_t n = incomeRes_.size();
  for (size_t i = 0; i < n; ++i) {
    ResInfo& r = *incomeRes_[i];
    const float fix = rateFix ? PassResourcesRate(r) : ProductIncomeFix(*r.name);
    const int32_t c = SatI32((fix + 1.0f) * (static_cast<float>(incomeRes_.Amount(i)) * pe));
    const int32_t f = SatI32(static_cast<float>(c) * stability);
    incomeRes_.SetRecord(profitCount_++, f, static_cast<int64_t>(f) - c);
    if (f <= 0) break;
    if (!AddTo<kProduction>(book, r.id, f)) {
      Ledger::AddResProduction(player, r, f);
      book = BookOf(player);
    }
    Ledger::AddRes(stock, r, f);
  }
}

[[gnu::flatten]] void Building::RunPass(PlayerInfo& player, Ledger::Tally& stock) {
  const PassRules& rules = *pass_;
  const float a = adjoinAddtional;
  const size_t n = costRes_.size();

  // The share of the maintenance the stock can pay (as GetProduceRate), keeping the entries found for
  // while the stock's layout stands.
  constexpr size_t kKept = 4;
  int64_t* found[kKept];
  const uint64_t layout = stock.Layout();
  float rate = 1.0f;
  for (size_t i = 0; i < n; ++i) {
    int64_t* entry = Ledger::Find(stock, *costRes_[i]);
    if (i < kKept) found[i] = entry;
    const int64_t held = entry != nullptr ? *entry : 0;
    const float full = (1.0f + a) * static_cast<float>(costRes_.Amount(i));
    if (held < SatI64(full)) rate = std::min(rate, static_cast<float>(held) / full);
  }
  if (rate < 0) rate = 0;
  else ControlAnim(rate != 0);

  // The production at that rate (as CalculateProduction with the kind's rules).
  float ind = rules.baseIndustry;
  if (isIndustary) ind += Building::CalculateIndustryRate();  // no kind with pass rules has its own
  industary = ind;
  const bool inBucket = GameTime::BucketSerial() != 0;
  const KindFixes* fixes = inBucket ? &PassFixes() : nullptr;
  const float wp = !rules.drawsManpower ? 1.0f
                   : WorkForce(player._workPowerLeft,
                               fixes != nullptr ? fixes->manpower : KyFixRate(FixType::Manpower, bulidngID()));
  ControlAnim(wp > 0);
  profitCount_ = 0;
  const float f = fixes != nullptr ? fixes->profit : KyFixRate(FixType::Profit, bulidngID());
  const float pe = industary * (f * (wp * ((1.0f + a) * rate)));
  const float unfed = f * (wp * (1.0f + a));

  // The entries found above hold while the stock's layout stands.
  const size_t foundCount = stock.Layout() == layout ? std::min(n, kKept) : 0;
  const int64_t sum = ConsumeCosts(player, stock, pe, unfed, found, foundCount);

  if (rules.resourceRateFix) ProduceResources(player, stock, pe, PassStability());
  else rules.production(*this, pe);
  profitShown_ = profitCount_;
  SetGdp(sum);
}

float Building::ProductIncomeFix(const std::string& /*resID*/) { return 1.0f; }
float Building::StabilityFix() { return 1.0f; }
float Building::GetBaseIndustryRate() { return 1.0f; }
// Hook run by AfterLevelChange once amounts and costs are scaled and before the sums are
// synchronised, so changes a kind makes here are counted.
void Building::MidUpgrade() {}

float Building::GetWorkPower() { return CalculateWorkFroce(Player()._workPowerLeft); }

float Building::CalculateWorkFroce(int64_t& workForce) { return WorkForce(workForce, manpowerFixRate()); }

float Building::WorkForce(int64_t& workForce, float manpowerFix) {
  const int64_t need = SatI64(manpowerFix * static_cast<float>(workPowerCost));
  workPowerCostFix = need;
  if (need == 0) return 1.0f;
  if (workForce >= need) {
    currentWorkPower = need;
    workForce = SatSub(workForce, need);
    return 1.0f;
  }
  if (workForce < 1) {
    currentWorkPower = 0;
    workForce = SatSub(workForce, need);
    return 0.0f;
  }
  currentWorkPower = workForce;
  const float r = static_cast<float>(workForce) / static_cast<float>(need);
  workForce = SatSub(workForce, need);
  return r;
}

float Building::CalculateIndustryRate() {
  PlayerInfo& p = Player();
  const int64_t energyUse = EnergyUsage();
  // The full energy need is booked before workers are checked, so the total shows demand even when
  // the building can't run.
  p.energyNeed = SatAdd(p.energyNeed, energyUse);
  currentEnergyUsage = 0;
  const int64_t W = WorkerUsage();
  float r;
  // WorkerUsage returns at least 1, so W can serve as the divisor in the partial case.
  if (p.workerLeft >= W) {
    p.workerLeft = SatSub(p.workerLeft, W);
    currentWorker = W;
    r = 1.0f;
  } else if (p.workerLeft < 1) {
    p.workerLeft = SatSub(p.workerLeft, W);
    currentWorker = 0;
    return 0.0f;
  } else {
    currentWorker = p.workerLeft;
    r = static_cast<float>(p.workerLeft) / static_cast<float>(W);
    p.workerLeft = SatSub(p.workerLeft, W);
  }
  // Energy is asked for in proportion to the workers present: half the workers with a full usage
  // of 40 ask for 20.
  const int64_t E = SatI64(r * static_cast<float>(energyUse));
  // A request truncated to zero draws nothing, and the worker share alone is the result.
  if (E == 0) {
    currentEnergyUsage = 0;
    return r;
  }
  if (p.energy >= E) {
    currentEnergyUsage = E;
    p.energy = SatSub(p.energy, E);
    return r;
  }
  if (p.energy < 1) {
    // The unmet request is still subtracted, so the negative pool records the shortage.
    p.energy = SatSub(p.energy, E);
    currentEnergyUsage = 0;
    return 0.0f;
  }
  // A partial supply takes r × E again from the pool, unlike the other branches.
  currentEnergyUsage = p.energy;
  const int64_t e0 = p.energy;
  p.energy = SatSub(p.energy, SatI64(r * static_cast<float>(E)));
  // The two shortages multiply: half the workers and 10 of 20 energy give 0.5 × 0.5 = 0.25.
  r = r * (static_cast<float>(e0) / static_cast<float>(E));
  return r;
}

int64_t Building::EnergyUsage() const {
  int64_t sum = 0;
  for (size_t i = 0; i < incomeRes_.size(); ++i) sum = SatAdd(sum, ResMgr::EnergyUsage(*incomeRes_[i], incomeRes_.Amount(i)));
  return sum < 2 ? 1 : sum;
}

int64_t Building::WorkerUsage() const {
  int64_t sum = 0;
  for (size_t i = 0; i < incomeRes_.size(); ++i) sum = SatAdd(sum, ResMgr::WorkerUsage(*incomeRes_[i], incomeRes_.Amount(i)));
  return sum < 2 ? 1 : sum;
}

int64_t Building::MechPartNeed() const {
  // Multiplies before dividing, so the integer division truncates once. With a sell price of 100
  // and a part price of 1000 the result is 85; smaller results are raised to 1.
  const int64_t n = (sellPrice * BigInteger(850) / BigInteger(PlayerInfo::mechPartPrice)).ToInt64Saturated();
  return n < 2 ? 1 : n;
}

BigInteger Building::Gdp() const { return lastgdp * BigInteger(60); }

// Uses the industry rate left by the last step but neither manpower nor input stock, so a shortage
// of those does not lower the figures.
std::vector<Res> Building::ProfitLimit() {
  std::vector<Res> out;
  const float a = adjoinAddtional;
  for (const Res& r : incomes) {
    const float v = industary * (kyProductFixRate() * ((a + 1.0f) * static_cast<float>(r.amount))) *
                    (ProductIncomeFix(r.resID) + 1.0f);
    out.emplace_back(r.resID, SatI32(v));
  }
  return out;
}

// The cost counterpart, also independent of manpower and stock. Industry rate 2, cost rate 1,
// adjacency 0.5 and an amount of 10 give 30.
std::vector<Res> Building::CostLimit() {
  std::vector<Res> out;
  const float a = adjoinAddtional;
  for (const Res& r : maintainCosts)
    out.emplace_back(r.resID, SatI32(industary * (costFixRate() * ((a + 1.0f) * static_cast<float>(r.amount)))));
  return out;
}

namespace {
/// By the kind's description, which the catalogue keeps in place; emptied by the reset. The entries stay
/// where they are as the table grows, so a building keeps a pointer to its kind's.
std::unordered_map<const BuildingDef*, Building::KindFixes> g_kindPassFixes;
/// Numbers the table's lives: a building's pointer counts only in the life it was taken in.
uint64_t g_kindPassFixesTable = 1;
}  // namespace

const Building::KindFixes& Building::PassFixes() const {
  if (kindFixesTable_ != g_kindPassFixesTable || kindFixes_ == nullptr) {
    kindFixes_ = &g_kindPassFixes[def];
    kindFixesTable_ = g_kindPassFixesTable;
  }
  KindFixes& f = *kindFixes_;
  const uint64_t bucket = GameTime::BucketSerial();
  if (f.bucket != bucket) {
    f.profit = KyFixRate(FixType::Profit, def->bulidngID);
    f.manpower = KyFixRate(FixType::Manpower, def->bulidngID);
    f.bucket = bucket;
  }
  return f;
}

float Building::kyProductFixRate() const {
  if (GameTime::BucketSerial() == 0) return KyFixRate(FixType::Profit, bulidngID());
  return PassFixes().profit;
}
float Building::manpowerFixRate() const {
  if (GameTime::BucketSerial() == 0) return KyFixRate(FixType::Manpower, bulidngID());
  return PassFixes().manpower;
}
float Building::costFixRate() const { return KyFixRate(FixType::Cost, bulidngID()); }
float Building::controlForceFixRate() const { return KyFixRate(FixType::ControlForce, bulidngID()); }
float Building::buildingPriceFixRate() const { return KyFixRate(FixType::BuildPrice, bulidngID()); }

// ---- upgrades ----

void Building::RefreshUpgradeCost() {
  Buildable::RefreshUpgradeCost();
  // This refresh also runs when the civilisation is set, possibly before Init has given the
  // building its label.
  if (levelText != nullptr) levelText->SetLevel(level);
}

void Building::AfterLevelChange() {
  const int64_t L = level;
  controlForceCost =
      SatAdd(SatMul(L, citymath::RoundI64(controlForceFixRate() * static_cast<float>(baseControlForceCost()))), 1);
  fixRate = std::max<int32_t>(1, SatI32(L / 10 + 1));
  const int64_t factor = SatMul(fixRate, L);
  for (size_t i = 0; i < incomes.size() && i < baseIncomes().size(); ++i) {
    incomes[i].amount = SatMul(factor, baseIncomes()[i].amount);
    incomeRes_.SetAmount(i, incomes[i].amount);
  }
  for (size_t i = 0; i < maintainCosts.size() && i < baseMaintainCosts().size(); ++i) {
    maintainCosts[i].amount = SatMul(factor, baseMaintainCosts()[i].amount);
    costRes_.SetAmount(i, maintainCosts[i].amount);
  }
  workPowerCost = SatMul(SatMul(baseworkPowerCost(), L), fixRate);
  MidUpgrade();
  SyncSums();
  notice::Current().Refresh(notice::Status::ControlPower);
  GameData::SetBuilding(KeyOf(cell), bulidngID(), SatI32(L), isActive);
}

// The level changes first, because the prices and the scaled amounts are both computed from it.
void Building::Upgrade() {
  RaiseLevel(1);
  RefreshUpgradeCost();
  AfterLevelChange();
}

void Building::Upgradex5() {
  RaiseLevel(5);
  RefreshUpgradeCost();
  AfterLevelChange();
}

// Applies the final level in one go; levels passed on the way get no AfterLevelChange of their
// own.
void Building::UpgradeToCeil() {
  RaiseLevelToCeil();
  RefreshUpgradeCost();
  AfterLevelChange();
}

// ---- adjacency and industrialisation ----

void Building::FindAdjoin() {
  // Counts from zero, so repeated calls do not add up: three neighbours of the same id at a rate
  // of 0.1 give 0.3.
  float a = 0;
  for (Cell* c : round()) {
    if (CellHelper::CheckBuildingType(c, bulidngID())) a += AllBuildings::AdjoinRate();
    // Neighbours use the variant that updates only themselves. Calling FindAdjoin on them would
    // come back to this building and recurse without end.
    if (c->currentBuilding != nullptr && c->currentBuilding != this) c->currentBuilding->FindAdjoinRound();
  }
  adjoinAddtional = a;
  GameData::SetAdjoin(KeyOf(cell), a);
}

void Building::FindAdjoinRound() {
  float a = 0;
  for (Cell* c : round())
    if (CellHelper::CheckBuildingType(c, bulidngID())) a += AllBuildings::AdjoinRate();
  adjoinAddtional = a;
  GameData::SetAdjoin(KeyOf(cell), a);
}

// Also writes the state to the game data; SetIndustry alone changes just the object.
void Building::OnIndustryed() {
  SetIndustry();
  GameData::SetBuildingIndustry(KeyOf(cell), true);
}

void Building::SetIndustry() {
  // A second call would create another sign under the building.
  if (isIndustary) {
    Debug::Log("已经工业化，不要重复");
    return;
  }
  isIndustary = true;
  engine::SceneObject* sign = engine::CreateObject(AllBuildings::IndustrySignName(), gameObject());
  sign->transform.position = IndustrySignPos;
  industrySign = sign;
}

// ---- open, close, sell ----

void Building::Open(bool finadjtion) {
  isActive = true;
  if (spriteRenderer != nullptr) spriteRenderer->color = Color::white();
  ControlAnim(true);
  // Recorded before adjacency is counted, because neighbours recognise this building by the cell's
  // recorded type.
  CellHelper::RecordBuildingType(cell, bulidngID());
  SyncSums();
  // Without the flag, neither the saved open state nor adjacency is touched; RefreshAdjoin can
  // then count the bonuses in one go after a batch of placements.
  if (finadjtion) OnActiveChange();
}

void Building::Close() {
  StopAllCoroutines();
  SetGdp(0);
  CellHelper::OnRemove(cell);
  for (size_t i = 0; i < profitShown_; ++i) incomeRes_.SetCurrent(i, 0);
  isActive = false;
  if (spriteRenderer != nullptr) spriteRenderer->color = kClosedGrey;
  ControlAnim(false);
  SyncSums();
  OnActiveChange();
}

void Building::OnActiveChange() {
  GameData::SetBuildingOpen(KeyOf(cell), isActive);
  FindAdjoin();
}

void Building::Sell() {
  if (sold_) return;  // a building is paid and removed once
  sold_ = true;
  if (actionId_ != 0) {
    if (GameTime* t = GameTime::InstanceIfAny()) t->MinusBuildingPassById(actionId_);
    actionId_ = 0;
  }
  isActive = false;
  if (cell != nullptr) cell->OnDestory();
  PlayerInfo::AddMoney(sellPrice);
  RemoveBuilding(this);
  std::erase(allbuildings, this);
  std::erase(LastSelectedBuildings, this);
  registered_ = false;
  SyncSums();
  CellHelper::OnRemove(cell);
  OnActiveChange();
  if (levelText != nullptr) {
    if (LevelTextMgr* texts = LevelTextMgr::InstanceIfAny()) texts->CollectLevelText(levelText);
  }
  levelText = nullptr;
  GameData::DestoryBuilding(KeyOf(cell));
  engine::Destroy(gameObject());
}

// ---- the all-of-an-id routines ----

void Building::OpenAllTheType() { StartCoroutine(OpenAll()); }
void Building::CloseAllTheType() { StartCoroutine(CloseAll()); }
void Building::SellAll() { StartCoroutine(StartSellAll()); }

namespace {
std::vector<Building*>* ListOf(const std::string& id) {
  // Uses find, because indexing would create an empty list for an unknown id.
  auto it = Building::allBuildingByType.find(id);
  return it == Building::allBuildingByType.end() ? nullptr : &it->second;
}
}  // namespace

engine::Routine Building::OpenAll() {
  // A copy held by the routine, so it stays usable across frames.
  const std::string id = bulidngID();
  if (ListOf(id) == nullptr) co_return;
  // The list is looked up again at every step: buildings come and go between the frames.
  for (size_t i = 0;; ++i) {
    std::vector<Building*>* list = ListOf(id);
    if (list == nullptr || i >= list->size()) break;
    Building* b = (*list)[i];
    // Skipped without waiting for a frame, so only real openings are spread out, one per frame.
    if (b->isActive) continue;
    b->Open(true);
    co_await engine::NextFrame();
  }
}

engine::Routine Building::CloseAll() {
  const std::string id = bulidngID();
  if (ListOf(id) != nullptr) {
    for (size_t i = 0;; ++i) {
      std::vector<Building*>* list = ListOf(id);
      if (list == nullptr || i >= list->size()) break;
      Building* b = (*list)[i];
      // This building is left for the end, since its own Close stops the routine.
      if (b == this || !b->isActive) continue;
      b->Close();
      co_await engine::NextFrame();
    }
  }
  Close();  // last: it also ends this routine
}

engine::Routine Building::StartSellAll() {
  const std::string id = bulidngID();
  if (std::vector<Building*>* list = ListOf(id)) {
    Debug::Log("当前建筑数量" + std::to_string(list->size()));
    size_t i = 0;
    for (;;) {
      list = ListOf(id);
      if (list == nullptr || i >= list->size()) break;
      Building* b = (*list)[i];
      // Passed over by index, because neither will leave the list through the sale below.
      if (b == this || b->IsSold()) {
        ++i;
        continue;
      }
      b->OnDestory();  // leaves the list: the walk stays on the same index
      co_await engine::NextFrame();
    }
  }
  // Sold last, because the sale destroys the object on which this routine runs.
  OnDestory();
}

// ---- selection ----

void Building::ControlAnim(bool bol) {
  // isWorking mirrors the indicator from the first opening on: an unchanged state touches nothing.
  if (bol != isWorking && progressImage != nullptr) progressImage->SetActive(bol);
  isWorking = bol;
}

void Building::OnSelected() {
  const Color c = ColorMgr::Instance()->selectColor;
  for (engine::Image* r : allRenderers)
    if (r != nullptr) r->color = c;
}

void Building::OnDisSelected() {
  // Restores the colour by state, so a closed building returns to grey rather than to the normal
  // colour.
  const Color c = isActive ? buildingColor : kClosedGrey;
  for (engine::Image* r : allRenderers)
    if (r != nullptr) r->color = c;
}

void Building::OnBuildingSelected(const std::string& buildingID) {
  // The former selection gets its colours back first, so one id at a time is highlighted.
  // Destroyed buildings are erased from this list elsewhere, which keeps its pointers valid.
  for (Building* b : LastSelectedBuildings) b->OnDisSelected();
  LastSelectedBuildings.clear();
  std::vector<Building*>* list = ListOf(buildingID);
  if (list == nullptr) return;
  for (Building* b : *list) {
    b->OnSelected();
    LastSelectedBuildings.push_back(b);
  }
}

void Building::OnCancelSelected() {
  // The list is kept; the next selection clears it, and restoring the colours twice has no further
  // effect.
  for (Building* b : LastSelectedBuildings) b->OnDisSelected();
}

// ---- registries ----

void Building::InitStatic() {
  // Objects may outlive the registries. Without this, a later OnDestroy or SyncSums would subtract
  // their old shares from sums that start again at zero.
  for (Building* b : allbuildings) {
    b->registered_ = false;
    b->countedCost_ = 0;
    b->countedIncome_ = 0;
  }
  allbuildings.clear();
  LastSelectedBuildings.clear();
  allBuildingByType.clear();
  ForgetPlacedOfEveryKind();
  controlCostSum = 0;
  controlIncomeSum = 0;
}

void Building::AddBuilding(Building* building) {
  if (building == nullptr) {
    Debug::LogError("增加的建筑为空 = static void AddBuilding(Building building)");
    return;
  }
  std::vector<Building*>& list = allBuildingByType[building->bulidngID()];
  // Adding a building twice is harmless, which matters because the walks over this list act on
  // each entry.
  if (std::find(list.begin(), list.end(), building) == list.end()) list.push_back(building);
}

void Building::RemoveBuilding(Building* building) {
  if (building == nullptr) {
    Debug::LogError("移除的建筑为空 = static void AddBuilding(Building building)");
    return;
  }
  if (std::vector<Building*>* list = ListOf(building->bulidngID())) std::erase(*list, building);
}

void Building::RefreshAdjoin() {
  Debug::Log("刷新相邻加成");
  // The result does not depend on the list order, since each bonus is counted afresh from the
  // recorded cell types.
  for (Building* b : allbuildings) b->FindAdjoin();
}

void Building::SyncSums() {
  const bool counted = registered_ && isActive;
  const int64_t cost = counted ? controlForceCost : 0;
  int64_t income = 0;
  if (counted) {
    // The exact kind's share without the virtual call where it has rules.
    if (pass_ == nullptr) income = ControlIncomeShare();
    else if (pass_->controlIncome != nullptr) income = pass_->controlIncome(*this);
  }
  if (cost == countedCost_ && income == countedIncome_) return;  // unchanged: the sums stay as they are
  controlCostSum = SatAdd(controlCostSum, SatSub(cost, countedCost_));
  controlIncomeSum = SatAdd(controlIncomeSum, SatSub(income, countedIncome_));
  countedCost_ = cost;
  countedIncome_ = income;
}

void Building::RecountSums() {
  controlCostSum = 0;
  controlIncomeSum = 0;
  for (Building* b : allbuildings) {
    // The remembered share is zeroed first, so SyncSums adds the full share to the fresh sums.
    b->countedCost_ = 0;
    b->countedIncome_ = 0;
    b->SyncSums();
  }
}

// Uses the need stored by CalculateWorkFroce, so an upgrade shows here after the building's next
// step.
int64_t Building::WorkPowerCostSum() {
  int64_t sum = 0;
  for (const Building* b : allbuildings)
    if (b->isActive) sum = SatAdd(sum, b->workPowerCostFix);
  return sum;
}

namespace {
void ResetState() {
  Building::InitStatic();
  Building::updateOffset = 0;
  MoneyBuilding::allProfit = 0;
  MoneyBuilding::lastAllProfit = 0;
  g_stabilityKey = StabilityKey{nullptr, 0, 0, 0, false, false};
  g_stability = 1;
  g_kindPassFixes.clear();
  ++g_kindPassFixesTable;
}
const bool kReset = engine::RegisterReset(engine::ResetStage::State,
                                          "the placed buildings' registries, sums and pass state", ResetState);
}  // namespace
