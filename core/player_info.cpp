// The player's live economy.
#include "core/player_info.h"

#include <cmath>

#include "city/building.h"
#include "city/building_kinds.h"
#include "city/market.h"
#include "city/res_ledger.h"
#include "city/res_mgr.h"
#include "city/resources_price.h"
#include "core/format_ex.h"
#include "core/game_data.h"
#include "core/game_time.h"
#include "core/localization.h"
#include "core/sat_math.h"
#include "engine/log.h"
#include "progression/legacy.h"
#include "progression/official_manager.h"
#include "progression/technology_system.h"

const char* ToString(ResidenceLevel level) {
  switch (level) {
    case ResidenceLevel::None: return "None";
    case ResidenceLevel::R_Settlement: return "R_Settlement";
    case ResidenceLevel::R_Village: return "R_Village";
    case ResidenceLevel::R_Tribe: return "R_Tribe";
    case ResidenceLevel::R_City: return "R_City";
    case ResidenceLevel::R_Capital: return "R_Capital";
    case ResidenceLevel::R_LittleCountry: return "R_LittleCountry";
    case ResidenceLevel::R_MidCountry: return "R_MidCountry";
    case ResidenceLevel::R_Country: return "R_Country";
    case ResidenceLevel::R_Empire: return "R_Empire";
  }
  return "None";
}

void PlayerInfo::Start() {
  if (GameTime* t = GameTime::Instance()) {
    passDoneToken_ = t->OnBuildingProfitRefreshDone.Subscribe([this] { RefreshGDP(); }, this);
  }
}

void PlayerInfo::OnDestroy() {
  // Figures the pass holds for this player go into its maps, and none stays bound to it.
  if (Ledger::passTally::player == this) {
    Ledger::ReleaseTally();
    Ledger::passTally::player = nullptr;
  }
  if (GameTime* t = GameTime::InstanceIfAny()) t->OnBuildingProfitRefreshDone.UnsubscribeOwner(this);
}

bool PlayerInfo::Unlimited() const { return GameTime::startProtect || fixOldVersion; }

// ---- stock ----

void PlayerInfo::AddRes(const std::string& resID, int64_t amount) {
  auto& stock = GameData::I().playerRes;
  if (int64_t* held = stock.find(resID)) {
    // An add that would leave the entry negative is ignored as a whole; one past the 64-bit range stops there.
    int64_t sum;
    if (__builtin_add_overflow(*held, amount, &sum)) sum = amount > 0 ? std::numeric_limits<int64_t>::max() : -1;
    if (sum >= 0) *held = sum;
    if (*held < 0) *held = 0;
  } else {
    stock[resID] = amount < 0 ? 0 : amount;
  }
}

void PlayerInfo::MinusRes(const std::string& resID, int64_t amount) {
  if (resID.empty()) {
    Debug::Log("资源类型为空");
    return;
  }
  auto& stock = GameData::I().playerRes;
  int64_t* held = stock.find(resID);
  if (held == nullptr) return;
  const int64_t size = amount == std::numeric_limits<int64_t>::min() ? std::numeric_limits<int64_t>::max()
                                                                      : (amount < 0 ? -amount : amount);
  *held -= size;
  if (*held < 0) *held = 0;
}

int64_t PlayerInfo::GetRes(const std::string& type) {
  const int64_t* held = GameData::I().playerRes.find(type);
  return held ? *held : 0;
}

void PlayerInfo::SetRes(const std::string& type, int64_t amount) {
  if (int64_t* held = GameData::I().playerRes.find(type)) *held = amount;
}

bool PlayerInfo::HasRes(const std::string& type) {
  PlayerInfo* p = InstanceIfAny();
  if (GameTime::startProtect || (p != nullptr && p->fixOldVersion)) return true;
  return GameData::I().playerRes.contains(type);
}

// ---- money and points ----

BigInteger PlayerInfo::money() { return GameData::I().Money(); }

void PlayerInfo::SetMoney(const BigInteger& value) {
  if (value.Sign() < 0) GameData::I().SetMoney(BigInteger(0));
  else GameData::I().SetMoney(value);
}

void PlayerInfo::AddMoney(const BigInteger& amount) { GameData::I().AddMoney(amount); }

int64_t PlayerInfo::currentTech() { return GameData::I().techPoint; }
void PlayerInfo::SetCurrentTech(int64_t v) { GameData::I().techPoint = v; }
void PlayerInfo::AddTechPoint(int64_t amount) {
  int64_t& points = GameData::I().techPoint;
  points = citymath::SatAdd(points, amount);
}
AgeType PlayerInfo::currentAge() { return GameData::I().currentAge; }
void PlayerInfo::SetCurrentAge(AgeType age) { GameData::I().currentAge = age; }
CiviliztionType PlayerInfo::kyType() { return GameData::I().kyType; }
void PlayerInfo::SetKyType(CiviliztionType t) { GameData::I().kyType = t; }

// ---- per-pass accounting ----

void PlayerInfo::OnBuildingRefreshBegin() {
  Ledger::ReleaseTally();
  resProduction.clear();
  resCost.clear();
  allResporfit.clear();
  resLoss.clear();
  const int64_t saleAmount = Market::Instance != nullptr ? Market::Instance->saleAmount : 0;
  for (const auto& [resID, sale] : GameData::I().saleCacah) {
    if (sale.canSale) AddResCost(resID, saleAmount);
  }
}

void PlayerInfo::OnBuildingRefreshOver() {
  Ledger::ReleaseTally();
  for (const auto& [resID, net] : allResporfit)
    if (net < 0) resLoss[resID] = net;
  const bool shown = OnShortageLine.Count() > 0;
  std::string line;
  if (!resLoss.empty()) line = "资源不足:";
  for (const auto& [resID, net] : resLoss) {
    if (fixOldVersion) {
      const int64_t size = net == std::numeric_limits<int64_t>::min() ? std::numeric_limits<int64_t>::max() : -net;
      const int64_t refill = size > std::numeric_limits<int64_t>::max() / 120 ? std::numeric_limits<int64_t>::max()
                                                                               : size * 120;
      AddRes(resID, refill);
    }
    if (shown) line += " " + ResMgr::GetResName(resID) + " " + FormatEx::Format(net) + " ";
  }
  // The protected pass's shortages are not the city's: its line waits for the first real pass.
  if (shown && !GameTime::startProtect) OnShortageLine.Invoke(line);

  if (Unlimited()) {
    // A protected pass draws on unlimited manpower and closes nothing; its counters are dropped, so that the
    // first real pass counts the city once (carried over, they doubled the population after a load).
    _workPowerLeft = std::numeric_limits<int64_t>::max();
    manPowerCurrent = 0;
    workerCurrent = 0;
    energyCurrent = 0;
    energyNeed = 0;
    return;
  }
  ++closedPasses;
  RefreshTroopIncome();
  _workPowerLeft = manPowerCurrent;
  population = manPowerCurrent / 10;
  manPowerCurrent = 0;
  // The pass's net profit, entry for entry in the same order (a copy reuses the record's storage).
  GameData::I().resIncome = allResporfit;
  lastResProduction = resProduction;
  workerLeft = workerCurrent;
  workerCurrent = 0;
  energy = energyCurrent;
  energyCurrent = 0;
  energyNeed = 0;
  OnPassClosed.Invoke();
  lastRoundEnergy = 0;
}

void PlayerInfo::RefreshTroopIncome() {
  if (refreshTroopIncome <= 2) {
    ++refreshTroopIncome;
    return;
  }
  refreshTroopIncome = 0;
  GameData& data = GameData::I();
  data.troopsMis.clear();
  for (const ControlForceBuilding* b : ControlForceBuilding::allControllforcebuilding)
    if (b->isActive && b->isOnMap && !b->IsSold()) data.troopsMis[b->troopType()] += b->GetTroopProucePerMin(1);
  int64_t tech = 0;
  for (const TechBuilding* b : TechBuilding::allTechBuilding) tech += b->TechIncomePreMin(1);
  data.techIncome = tech;
}

void PlayerInfo::AddResProduction(const std::string& resID, int64_t amount) {
  Ledger::ReleaseTally();
  resProduction[resID] += amount;
  allResporfit[resID] += amount;
}

void PlayerInfo::AddResCost(const std::string& resID, int64_t amount) {
  Ledger::ReleaseTally();
  resCost[resID] += amount;
  allResporfit[resID] -= amount;
}

void PlayerInfo::AddConsumablePoint(int64_t amount, CosumableType type) {
  switch (type) {
    case CosumableType::Manpower: manPowerCurrent += amount; break;
    case CosumableType::Worker: workerCurrent += amount; break;
    case CosumableType::Energy:
      energyCurrent += amount;
      lastRoundEnergy += amount;
      break;
    case CosumableType::None: break;
  }
}

int64_t PlayerInfo::GetProfit(const std::string& resID) {
  const int64_t* v = GameData::I().resIncome.find(resID);
  return v ? *v : 0;
}

int64_t PlayerInfo::GetProduce(const std::string& resID) const {
  Ledger::PublishTallyIfDirty();
  const int64_t* v = resProduction.find(resID);
  return v ? *v : 0;
}

int64_t PlayerInfo::GetLastProduce(const std::string& resID) const {
  const int64_t* v = lastResProduction.find(resID);
  return v ? *v : 0;
}

int64_t PlayerInfo::GetKeep(const std::string& resID) const {
  Ledger::PublishTallyIfDirty();
  const int64_t* v = resCost.find(resID);
  return v ? *v : 0;
}

// ---- bonuses, control force, stability ----

namespace {
/// The research bonus of a resource; none in a scene without the technologies.
float TechnologyFix(const std::string& resID) {
  const TechnologySystem* techs = TechnologySystem::InstanceIfAny();
  return techs != nullptr ? techs->GetFix(resID) : 0.0f;
}
/// The seated officials' bonus of a resource and the cabinet's on every resource; none without the offices.
float OfficeFix(const std::string& resID) {
  const OfficialManager* offices = OfficialManager::InstanceIfAny();
  return offices != nullptr ? offices->GetFix(resID) : 0.0f;
}
float CabinetFix() {
  const OfficialManager* offices = OfficialManager::InstanceIfAny();
  return offices != nullptr ? offices->globalEffviveAddition : 0.0f;
}
}  // namespace

float PlayerInfo::GetResourcesRate(const std::string& resID) {
  float rate = 0;
  rate += Legacy::GetFix(resID).fixAmount;
  rate += TechnologyFix(resID);
  rate += OfficeFix(resID);
  rate += CabinetFix();
  return rate;
}

std::vector<AddtionalType> PlayerInfo::GetResourcesRateDetial(const std::string& resID) {
  return {
      {Legacy::GetFix(resID).fixAmount, "传承"},
      {TechnologyFix(resID), "科技"},
      {OfficeFix(resID), "官位"},
      {CabinetFix(), "内阁"},
  };
}

int64_t PlayerInfo::ControlForceIncome() const { return Building::ControlForceIncomeSum() + baseControlForceIncome; }

int64_t PlayerInfo::ControlForceCost() { return Building::ControlForceCostSum(); }

float PlayerInfo::StabilityPower() {
  const float income = static_cast<float>(ControlForceIncome());
  const float cost = static_cast<float>(ControlForceCost());
  float x;
  if (income == 0.0f && cost == 0.0f) {
    x = 1.0f;  // nothing to control and nothing controlling it: neutral
  } else {
    x = std::pow(income / cost, 0.59f);
    if (std::isnan(x)) x = 0.0f;  // a negative income: no control at all
  }
  stabilityAmount = std::min(1.0f, 0.56f * x);
  return x;
}

float PlayerInfo::Stability() {
  if (Unlimited()) return 1.5f;
  const float x = StabilityPower();
  if (x > 1.5f) return 1.5f;
  if (x < 0.85f) return 0.85f;
  return x;
}

void PlayerInfo::UpdateStability() { StabilityPower(); }

void PlayerInfo::RefreshAllmanPowerCost() {
  allManPowerCost = Building::WorkPowerCostSum();
}

// ---- residence and GDP ----

ResidenceLevel PlayerInfo::ResidenceTier() const {
  // The single values between two ranges (100, 1200, ...) keep the lower tier; all above the last is an empire.
  const int64_t p = population;
  if (p <= 100) return ResidenceLevel::R_Settlement;
  if (p <= 1200) return ResidenceLevel::R_Village;
  if (p <= 5000) return ResidenceLevel::R_Tribe;
  if (p <= 30000) return ResidenceLevel::R_City;
  if (p <= 150000) return ResidenceLevel::R_Capital;
  if (p <= 450000) return ResidenceLevel::R_LittleCountry;
  if (p <= 1500000) return ResidenceLevel::R_MidCountry;
  if (p <= 6000000) return ResidenceLevel::R_Country;
  return ResidenceLevel::R_Empire;
}

std::string PlayerInfo::ResidenceName() const { return UpDataResidence(ResidenceTier()); }

std::string PlayerInfo::UpDataResidence(ResidenceLevel level) {
  const std::string key = ToString(level);
  return Localization::GetStr(key);
}

void PlayerInfo::RefreshGDP() {
  // A protected pass produced for nothing: the GDP waits for the first real pass, then every 30th.
  if (closedPasses == 0) {
    currentDelay = 0;
    UpdateStability();
    return;
  }
  if (currentDelay % 30 == 0 || lastGdp.IsZero()) {
    currentDelay = 0;
    DoRefreshGDP();
  }
  UpdateStability();
  currentDelay += 1;
}

void PlayerInfo::DoRefreshGDP() {
  Ledger::PublishTallyIfDirty();
  BigInteger g;
  for (const auto& [resID, amount] : resProduction)
    g += BigInteger(amount) * BigInteger(ResourcesPrice::GetBasePrice(resID));
  for (const auto& [resID, net] : allResporfit)
    if (net < 0) g += BigInteger(net) * BigInteger(ResourcesPrice::GetBasePrice(resID));
  if (g.Sign() < 0) g = 0;
  SetGDP(g);
  GameData::I().AddGDPRecord(g);
}

void PlayerInfo::SetGDP(const BigInteger& value) {
  lastGdp = value;
  FormatEx::CapAmount(lastGdp);
  if (gdp != nullptr) gdp->text = FormatEx::Format(value);
}

void PlayerInfo::StartFixOld() { StartCoroutine(FixOldRoutine()); }

engine::Routine PlayerInfo::FixOldRoutine() {
  if (repairMask != nullptr) repairMask->SetActive(true);
  fixOldVersion = true;
  GameData::I().playerRes.clear();
  co_await engine::WaitForSeconds(30);
  fixOldVersion = false;
  if (repairMask != nullptr) repairMask->SetActive(false);
}
