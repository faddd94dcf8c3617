// Stock by resource handle over the game record's own map, and the open pass's accounting in flat arrays.
#include "city/res_ledger.h"

#include <algorithm>

#include "city/resources_price.h"
#include "core/game_data.h"
#include "engine/process_state.h"

namespace Ledger {

// Keeps stock lookups and one pass's production, cost and net profit indexed by resource handle,
// so that string-keyed maps are searched less often. OpenPass binds the arrays to a player,
// amounts gather there, and WritePassMaps or ClosePass copies them into that player's maps.
// FirstTouch records which handles took part and in what order, which drives both the copy and the
// next clearing. The arrays are shared by the whole program, so one player's pass at most is open
// at a time.
Tally& Stock() { return GameData::I().playerRes; }

// A miss is remembered too, as a null position with the map and layout it was found under.
int64_t* FindSlow(Tally& m, ResInfo& r) {
  r.stockAt = m.find(*r.name);
  r.stockMap = &m;
  r.stockLayout = m.Layout();
  return r.stockAt;
}

int64_t& Append(Tally& m, ResInfo& r) {
  int64_t& v = m[*r.name];
  r.stockAt = &v;
  r.stockMap = &m;
  // Read after the insertion above, so the remembered layout is the one that already includes the
  // new entry.
  r.stockLayout = m.Layout();
  return v;
}

namespace passFigures {

void Grow(ResHandle h) {
  const size_t n = std::max<size_t>(ResIds::Count(), size_t{h} + 1);
  figures.production.resize(n, 0);
  figures.cost.resize(n, 0);
  figures.profit.resize(n, 0);
  figures.seen.resize(n, 0);
}

void FirstTouch(ResHandle h, uint8_t figure) {
  uint8_t& seen = figures.seen[h];
  // Production followed by cost on one resource lists it once in each of those orders and once in
  // profitOrder.
  if ((seen & figure) == 0) (figure == kProduction ? figures.productionOrder : figures.costOrder).push_back(h);
  if ((seen & kProfit) == 0) figures.profitOrder.push_back(h);
  seen |= figure | kProfit;
}

namespace {
/// The map as the figures stand: in place when it already lists the same ids in the same order (the
/// usual case from one pass to the next), else rebuilt.
void WriteMap(Tally& m, const std::vector<ResHandle>& order, const std::vector<int64_t>& values) {
  if (m.size() == order.size()) {
    auto it = m.begin();
    size_t i = 0;
    // Stops at the first differing id: against a map of a, b, c, the order a, c, b updates a, then
    // falls through to the full rebuild.
    for (; i < order.size() && SameId(it->first, *InfoOf(order[i]).name); ++i, ++it) it->second = values[order[i]];
    if (i == order.size()) return;
  }
  m.clear();
  for (ResHandle h : order) m[*InfoOf(h).name] = values[h];
}
}  // namespace

}  // namespace passFigures

void OpenPass(PlayerInfo& p) {
  using namespace passFigures;
  // Must come before the clearing, or an open pass's figures would be zeroed unwritten.
  ClosePass();
  // profitOrder holds every handle touched, whichever figure it was, so untouched slots need no
  // clearing.
  for (ResHandle h : figures.profitOrder) {
    figures.production[h] = 0;
    figures.cost[h] = 0;
    figures.profit[h] = 0;
    figures.seen[h] = 0;
  }
  figures.productionOrder.clear();
  figures.costOrder.clear();
  figures.profitOrder.clear();
  if (figures.seen.size() < ResIds::Count()) Grow(static_cast<ResHandle>(ResIds::Count() - 1));
  figures.player = &p;
}

// Leaves the pass open, so the maps can be brought up to date midway.
void WritePassMaps() {
  using namespace passFigures;
  PlayerInfo* p = figures.player;
  if (p == nullptr) return;
  WriteMap(p->resProduction, figures.productionOrder, figures.production);
  WriteMap(p->resCost, figures.costOrder, figures.cost);
  WriteMap(p->allResporfit, figures.profitOrder, figures.profit);
}

void ClosePass() {
  WritePassMaps();
  passFigures::figures.player = nullptr;
}

// False sends the caller to the maps; true with 0 means this pass has no such figure yet, so the
// last pass's value isn't reported instead.
bool PassFigure(const PlayerInfo& p, const std::string& id, uint8_t figure, int64_t& out) {
  using namespace passFigures;
  if (figures.player != &p) return false;
  const ResHandle h = ResIds::Find(id);
  out = 0;
  if (h == kNoRes || h >= figures.seen.size() || (figures.seen[h] & figure) == 0) return true;
  out = figure == kProduction ? figures.production[h] : figure == kCost ? figures.cost[h] : figures.profit[h];
  return true;
}

void AddResProductionToMaps(PlayerInfo& p, ResInfo& r, int64_t amount) {
  int64_t& prod = p.resProduction[*r.name];
  prod = citymath::SatAdd(prod, amount);
  int64_t& net = p.allResporfit[*r.name];
  net = citymath::SatAdd(net, amount);
}

void AddResCostToMaps(PlayerInfo& p, ResInfo& r, int64_t amount) {
  int64_t& cost = p.resCost[*r.name];
  cost = citymath::SatAdd(cost, amount);
  int64_t& net = p.allResporfit[*r.name];
  net = citymath::SatSub(net, amount);
}

int64_t GetRes(ResHandle h) { return GetRes(InfoOf(h)); }
void MinusRes(ResHandle h, int64_t amount) { MinusRes(InfoOf(h), amount); }
void AddRes(ResHandle h, int64_t amount) { AddRes(InfoOf(h), amount); }
void AddResProduction(PlayerInfo& p, ResHandle h, int64_t amount) { AddResProduction(p, InfoOf(h), amount); }
void AddResCost(PlayerInfo& p, ResHandle h, int64_t amount) { AddResCost(p, InfoOf(h), amount); }

int64_t BasePrice(ResHandle h) { return InfoOf(h).basePrice; }

// BasePrice returns what was stored here, so a changed price shows only after the next refresh; a
// resource without a price gets 0.
void RefreshBasePrices() {
  auto& prices = GameData::I().resPrice;
  for (size_t i = 0; i < ResIds::Count(); ++i) {
    ResInfo& info = InfoOf(static_cast<ResHandle>(i));
    // What ResourcesPrice::GetBasePrice reads, through the entry's remembered position.
    const Price* p = FindIn(prices, *info.name, info.priceSlot);
    info.basePrice = p != nullptr ? p->basePrice : 0;
  }
}

}  // namespace Ledger

namespace {
void ResetState() {
  // The handles go with the handle table: no pass stays open, nothing stays listed.
  Ledger::passFigures::figures = {};
}
const bool kReset = engine::RegisterReset(engine::ResetStage::State, "the pass's held accounting", ResetState);
}  // namespace
