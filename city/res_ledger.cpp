// Stock and per-pass accounting by resource handle, over the very maps of the game record and PlayerInfo.
#include "city/res_ledger.h"

#include "city/resources_price.h"
#include "core/game_data.h"
#include "engine/process_state.h"

namespace Ledger {

Tally& Stock() { return GameData::I().playerRes; }

int64_t* FindSlow(Tally& m, const std::string& id, uint32_t& slot) { return FindSlowIn(m, id, slot); }

int64_t& Append(Tally& m, const std::string& id, uint32_t& slot) {
  const size_t before = m.size();
  int64_t& v = m[id];
  if (m.size() != before) {
    slot = static_cast<uint32_t>(before);  // appended
    return v;
  }
  FindSlow(m, id, slot);  // present elsewhere: remember where
  return v;
}

namespace passTally {

bool TakePlayer(PlayerInfo& p) {
  ReleaseTally();
  player = &p;
  return true;
}

}  // namespace passTally

void PublishTally() {
  PlayerInfo* p = passTally::player;
  for (ResInfo* r : passTally::dirty) {
    r->tallyDirty = false;
    if (r->tallyEpoch != passTally::epoch || p == nullptr) continue;
    const uint8_t held = r->tallyHeld;
    if (held & passTally::kProduction) Get(p->resProduction, *r->name, r->productionSlot) = r->tallyProduction;
    if (held & passTally::kCost) Get(p->resCost, *r->name, r->costSlot) = r->tallyCost;
    if (held & passTally::kProfit) Get(p->allResporfit, *r->name, r->profitSlot) = r->tallyProfit;
  }
  passTally::dirty.clear();
}

int64_t GetRes(ResHandle h) { return GetRes(InfoOf(h)); }
void MinusRes(ResHandle h, int64_t amount) { MinusRes(InfoOf(h), amount); }
void AddRes(ResHandle h, int64_t amount) { AddRes(InfoOf(h), amount); }
void AddResProduction(PlayerInfo& p, ResHandle h, int64_t amount) { AddResProduction(p, InfoOf(h), amount); }
void AddResCost(PlayerInfo& p, ResHandle h, int64_t amount) { AddResCost(p, InfoOf(h), amount); }

int64_t BasePrice(ResHandle h) { return InfoOf(h).basePrice; }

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
  // The resource entries go with the handle table: nothing may stay listed or held.
  Ledger::passTally::dirty.clear();
  Ledger::passTally::player = nullptr;
  ++Ledger::passTally::epoch;
}
const bool kReset = engine::RegisterReset(engine::ResetStage::State, "the pass's held accounting", ResetState);
}  // namespace
