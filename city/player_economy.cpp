// The player's economy as the city runs it: the per-pass accounting of production, cost and net profit,
// the shortage line, the control-force sums, the troop and research income and the GDP from the market's
// prices. These are PlayerInfo's members, defined here because they are the city's pass logic: the
// player's record in the core keeps the figures, the city makes them.
#include <limits>

#include "city/building.h"
#include "city/building_kinds.h"
#include "city/market.h"
#include "city/res_ledger.h"
#include "city/res_mgr.h"
#include "city/resources_price.h"
#include "core/format_ex.h"
#include "core/game_data.h"
#include "core/game_time.h"
#include "core/player_info.h"

void PlayerInfo::OnDestroy() {
  // The pass open for this player closes into its maps, and none stays bound to it.
  if (Ledger::passFigures::figures.player == this) Ledger::ClosePass();
  if (GameTime* t = GameTime::InstanceIfAny()) t->OnBuildingProfitRefreshDone.UnsubscribeOwner(this);
}

void PlayerInfo::OnBuildingRefreshBegin() {
  // The three per-pass maps keep the last pass's figures until this one closes and writes them.
  Ledger::OpenPass(*this);
  resLoss.clear();
  const int64_t saleAmount = Market::Instance != nullptr ? Market::Instance->saleAmount : 0;
  for (const auto& [resID, sale] : GameData::I().saleCacah) {
    if (sale.canSale) AddResCost(resID, saleAmount);
  }
}

void PlayerInfo::OnBuildingRefreshOver() {
  if (Ledger::passFigures::figures.player == this) Ledger::ClosePass();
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

namespace {

/// One figure (production or cost) of a resource by its id, with its share of the net profit: into the open
/// pass's arrays when the pass is this player's and holds the resource, else into the maps. Plain adds, as
/// these callers always added.
void AddFigure(PlayerInfo& p, const std::string& resID, int64_t amount, uint8_t figure) {
  using namespace Ledger::passFigures;
  const bool production = figure == kProduction;
  if (figures.player == &p) {
    if (const ResHandle h = ResIds::Intern(resID); Holds(p, h)) {
      Touch(h, figure);
      (production ? figures.production : figures.cost)[h] += amount;
      if (production) figures.profit[h] += amount;
      else figures.profit[h] -= amount;
      return;
    }
  }
  (production ? p.resProduction : p.resCost)[resID] += amount;
  if (production) p.allResporfit[resID] += amount;
  else p.allResporfit[resID] -= amount;
}

}  // namespace

void PlayerInfo::AddResProduction(const std::string& resID, int64_t amount) {
  AddFigure(*this, resID, amount, Ledger::passFigures::kProduction);
}

void PlayerInfo::AddResCost(const std::string& resID, int64_t amount) {
  AddFigure(*this, resID, amount, Ledger::passFigures::kCost);
}

int64_t PlayerInfo::GetProduce(const std::string& resID) const {
  if (int64_t held = 0; Ledger::PassFigure(*this, resID, Ledger::passFigures::kProduction, held)) return held;
  const int64_t* v = resProduction.find(resID);
  return v ? *v : 0;
}

int64_t PlayerInfo::GetKeep(const std::string& resID) const {
  if (int64_t held = 0; Ledger::PassFigure(*this, resID, Ledger::passFigures::kCost, held)) return held;
  const int64_t* v = resCost.find(resID);
  return v ? *v : 0;
}

int64_t PlayerInfo::ControlForceIncome() const { return Building::ControlForceIncomeSum() + baseControlForceIncome; }

int64_t PlayerInfo::ControlForceCost() { return Building::ControlForceCostSum(); }

void PlayerInfo::RefreshAllmanPowerCost() {
  allManPowerCost = Building::WorkPowerCostSum();
}

void PlayerInfo::PublishPassFigures() {
  if (Ledger::passFigures::figures.player == this) Ledger::WritePassMaps();
}

void PlayerInfo::DoRefreshGDP() {
  PublishPassFigures();
  BigInteger g;
  for (const auto& [resID, amount] : resProduction)
    g += BigInteger(amount) * BigInteger(ResourcesPrice::GetBasePrice(resID));
  for (const auto& [resID, net] : allResporfit)
    if (net < 0) g += BigInteger(net) * BigInteger(ResourcesPrice::GetBasePrice(resID));
  if (g.Sign() < 0) g = 0;
  SetGDP(g);
  GameData::I().AddGDPRecord(g);
}
