// Stock and per-pass accounting by resource handle, over the very maps of the game record and PlayerInfo.
#include "city/res_ledger.h"

#include "city/resources_price.h"
#include "core/game_data.h"

namespace Ledger {

// Backs the inline fast path of the ledger: when a cached slot no longer fits, FindSlow or Append
// goes through the map by string and stores the new position. The handle versions only resolve the
// ResInfo and pass it on.
Tally& Stock() { return GameData::I().playerRes; }

int64_t* FindSlow(Tally& m, const std::string& id, uint32_t& slot) {
  int64_t* v = m.find(id);
  if (v == nullptr) return nullptr;
  uint32_t i = 0;
  // Finds the position by comparing entry addresses, which spares comparing strings. On a miss
  // above, slot keeps its old value.
  for (auto it = m.begin(); it != m.end(); ++it, ++i) {
    if (&it->second == v) {
      slot = i;
      break;
    }
  }
  return v;
}

int64_t& Append(Tally& m, const std::string& id, uint32_t& slot) {
  const size_t before = m.size();
  int64_t& v = m[id];
  if (m.size() != before) {
    // A new entry goes to the end, so the old size is its position: with 5 entries before, slot
    // becomes 5.
    slot = static_cast<uint32_t>(before);  // appended
    return v;
  }
  FindSlow(m, id, slot);  // present elsewhere: remember where
  return v;
}

int64_t GetRes(ResHandle h) { return GetRes(InfoOf(h)); }
void MinusRes(ResHandle h, int64_t amount) { MinusRes(InfoOf(h), amount); }
void AddRes(ResHandle h, int64_t amount) { AddRes(InfoOf(h), amount); }
void AddResProduction(PlayerInfo& p, ResHandle h, int64_t amount) { AddResProduction(p, InfoOf(h), amount); }
void AddResCost(PlayerInfo& p, ResHandle h, int64_t amount) { AddResCost(p, InfoOf(h), amount); }

int64_t BasePrice(ResHandle h) { return InfoOf(h).basePrice; }

void RefreshBasePrices() {
  for (size_t i = 0; i < ResIds::Count(); ++i) {
    ResInfo& info = InfoOf(static_cast<ResHandle>(i));
    info.basePrice = ResourcesPrice::GetBasePrice(*info.name);
  }
}

}  // namespace Ledger
