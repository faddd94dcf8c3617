// Stock and per-pass accounting by resource handle, over the very maps of the game record and PlayerInfo.
#include "city/res_ledger.h"

#include <cstring>
#include <string>

#include "city/city_math.h"
#include "city/res_mgr.h"
#include "core/core_links.h"
#include "core/game_data.h"
#include "core/player_info.h"

namespace {

using Map = engine::OrderedMap<std::string, int64_t>;

/// Byte equality of two ids, without a library call for the short ones every id is.
inline bool SameId(const std::string& a, const std::string& b) {
  const size_t n = a.size();
  if (n != b.size()) return false;
  const char* x = a.data();
  const char* y = b.data();
  if (n >= 8 && n <= 16) {
    uint64_t a0, b0, a1, b1;
    std::memcpy(&a0, x, 8);
    std::memcpy(&b0, y, 8);
    std::memcpy(&a1, x + n - 8, 8);
    std::memcpy(&b1, y + n - 8, 8);
    return a0 == b0 && a1 == b1;
  }
  if (n >= 4 && n < 8) {
    uint32_t a0, b0, a1, b1;
    std::memcpy(&a0, x, 4);
    std::memcpy(&b0, y, 4);
    std::memcpy(&a1, x + n - 4, 4);
    std::memcpy(&b1, y + n - 4, 4);
    return a0 == b0 && a1 == b1;
  }
  return std::memcmp(x, y, n) == 0;
}

/// The entry of the resource, found through its cached position; null when the map has none.
int64_t* Find(Map& m, const std::string& id, uint32_t& slot) {
  if (slot < m.size()) {
    auto it = m.begin() + slot;
    if (SameId(it->first, id)) return &it->second;
  }
  int64_t* v = m.find(id);
  if (v == nullptr) return nullptr;
  uint32_t i = 0;
  for (auto it = m.begin(); it != m.end(); ++it, ++i) {
    if (&it->second == v) {
      slot = i;
      break;
    }
  }
  return v;
}

/// The entry, appended at 0 when absent (as operator[] does).
int64_t& Get(Map& m, const std::string& id, uint32_t& slot) {
  if (int64_t* v = Find(m, id, slot)) return *v;
  int64_t& v = m[id];
  slot = static_cast<uint32_t>(m.size() - 1);
  return v;
}

}  // namespace

namespace Ledger {

int64_t GetRes(ResInfo& r) {
  const int64_t* v = Find(GameData::I().playerRes, *r.name, r.stockSlot);
  return v != nullptr ? *v : 0;
}

void MinusRes(ResInfo& r, int64_t amount) {
  int64_t* held = Find(GameData::I().playerRes, *r.name, r.stockSlot);
  if (held == nullptr) return;
  const int64_t size = amount == INT64_MIN ? INT64_MAX : (amount < 0 ? -amount : amount);
  *held -= size;  // both non-negative: no overflow
  if (*held < 0) *held = 0;
}

void AddRes(ResInfo& r, int64_t amount) {
  Map& stock = GameData::I().playerRes;
  if (int64_t* held = Find(stock, *r.name, r.stockSlot)) {
    // An add that would leave the entry negative is ignored as a whole.
    if (citymath::SatAdd(*held, amount) >= 0) *held = citymath::SatAdd(*held, amount);
    if (*held < 0) *held = 0;
    return;
  }
  Get(stock, *r.name, r.stockSlot) = amount < 0 ? 0 : amount;
}

void AddResProduction(PlayerInfo& p, ResInfo& r, int64_t amount) {
  int64_t& prod = Get(p.resProduction, *r.name, r.productionSlot);
  prod = citymath::SatAdd(prod, amount);
  int64_t& net = Get(p.allResporfit, *r.name, r.profitSlot);
  net = citymath::SatAdd(net, amount);
}

void AddResCost(PlayerInfo& p, ResInfo& r, int64_t amount) {
  int64_t& cost = Get(p.resCost, *r.name, r.costSlot);
  cost = citymath::SatAdd(cost, amount);
  int64_t& net = Get(p.allResporfit, *r.name, r.profitSlot);
  net = citymath::SatSub(net, amount);
}

int64_t GetRes(ResHandle h) { return GetRes(InfoOf(h)); }
void MinusRes(ResHandle h, int64_t amount) { MinusRes(InfoOf(h), amount); }
void AddRes(ResHandle h, int64_t amount) { AddRes(InfoOf(h), amount); }
void AddResProduction(PlayerInfo& p, ResHandle h, int64_t amount) { AddResProduction(p, InfoOf(h), amount); }
void AddResCost(PlayerInfo& p, ResHandle h, int64_t amount) { AddResCost(p, InfoOf(h), amount); }

int64_t BasePrice(ResHandle h) { return InfoOf(h).basePrice; }

void RefreshBasePrices() {
  const auto& price = Links().basePrice;
  for (size_t i = 0; i < ResIds::Count(); ++i) {
    ResInfo& info = InfoOf(static_cast<ResHandle>(i));
    info.basePrice = price ? price(*info.name) : 0;
  }
}

}  // namespace Ledger
