// The economy pass's view of the player's stock and per-pass accounting, by resource handle.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "city/city_math.h"
#include "city/city_types.h"
#include "city/res_mgr.h"
#include "core/player_info.h"
#include "engine/ordered_map.h"

/// The same rules as PlayerInfo's stock and accounting operations (GetRes, MinusRes, AddRes,
/// AddResProduction, AddResCost) on the same maps, reached through each resource's cached position
/// in the map instead of a string hash; a position that no longer holds the resource is looked up again.
namespace Ledger {

using Tally = engine::OrderedMap<std::string, int64_t>;

/// The live record's stock (look it up once per building step, not once per entry).
Tally& Stock();

/// Byte equality of two ids, without a library call for the short ones every id is.
inline bool SameId(const std::string& a, const std::string& b) {
  const size_t n = a.size();
  if (n != b.size()) return false;
  const char* x = a.data();
  const char* y = b.data();
  if (n >= 8 && n <= 32) {
    uint64_t a0, b0, a1, b1;
    std::memcpy(&a0, x, 8);
    std::memcpy(&b0, y, 8);
    std::memcpy(&a1, x + n - 8, 8);
    std::memcpy(&b1, y + n - 8, 8);
    if (a0 != b0 || a1 != b1) return false;
    if (n <= 16) return true;
    std::memcpy(&a0, x + 8, 8);
    std::memcpy(&b0, y + 8, 8);
    std::memcpy(&a1, x + n - 16, 8);
    std::memcpy(&b1, y + n - 16, 8);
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
  if (n < 4) return n == 0 || (x[0] == y[0] && x[n / 2] == y[n / 2] && x[n - 1] == y[n - 1]);
  return std::memcmp(x, y, n) == 0;
}

/// Looks the id up by its string and remembers its position; null when the map has none.
int64_t* FindSlow(Tally& m, const std::string& id, uint32_t& slot);
/// The entry as operator[] finds or appends it (at 0), and remembers its position.
int64_t& Append(Tally& m, const std::string& id, uint32_t& slot);

/// The entry of the resource, found through its cached position; null when the map has none.
inline int64_t* Find(Tally& m, const std::string& id, uint32_t& slot) {
  if (slot < m.size()) {
    auto it = m.begin() + slot;
    if (SameId(it->first, id)) return &it->second;
  }
  return FindSlow(m, id, slot);
}

/// The entry, appended at 0 when absent.
inline int64_t& Get(Tally& m, const std::string& id, uint32_t& slot) {
  if (slot < m.size()) {
    auto it = m.begin() + slot;
    if (SameId(it->first, id)) return it->second;
  }
  return Append(m, id, slot);
}

inline int64_t GetRes(Tally& stock, ResInfo& r) {
  const int64_t* v = Find(stock, *r.name, r.stockSlot);
  return v != nullptr ? *v : 0;
}

inline void MinusRes(Tally& stock, ResInfo& r, int64_t amount) {
  int64_t* held = Find(stock, *r.name, r.stockSlot);
  if (held == nullptr) return;
  const int64_t size = amount == INT64_MIN ? INT64_MAX : (amount < 0 ? -amount : amount);
  *held -= size;  // both non-negative: no overflow
  if (*held < 0) *held = 0;
}

inline void AddRes(Tally& stock, ResInfo& r, int64_t amount) {
  if (int64_t* held = Find(stock, *r.name, r.stockSlot)) {
    // An add that would leave the entry negative is ignored as a whole.
    if (citymath::SatAdd(*held, amount) >= 0) *held = citymath::SatAdd(*held, amount);
    if (*held < 0) *held = 0;
    return;
  }
  Append(stock, *r.name, r.stockSlot) = amount < 0 ? 0 : amount;
}

inline void AddResProduction(PlayerInfo& p, ResInfo& r, int64_t amount) {
  int64_t& prod = Get(p.resProduction, *r.name, r.productionSlot);
  prod = citymath::SatAdd(prod, amount);
  int64_t& net = Get(p.allResporfit, *r.name, r.profitSlot);
  net = citymath::SatAdd(net, amount);
}

inline void AddResCost(PlayerInfo& p, ResInfo& r, int64_t amount) {
  int64_t& cost = Get(p.resCost, *r.name, r.costSlot);
  cost = citymath::SatAdd(cost, amount);
  int64_t& net = Get(p.allResporfit, *r.name, r.profitSlot);
  net = citymath::SatSub(net, amount);
}

// The same on the live record's stock.
inline int64_t GetRes(ResInfo& r) { return GetRes(Stock(), r); }
inline void MinusRes(ResInfo& r, int64_t amount) { MinusRes(Stock(), r, amount); }
inline void AddRes(ResInfo& r, int64_t amount) { AddRes(Stock(), r, amount); }

// The same by handle.
int64_t GetRes(ResHandle h);
void MinusRes(ResHandle h, int64_t amount);
void AddRes(ResHandle h, int64_t amount);
void AddResProduction(PlayerInfo& p, ResHandle h, int64_t amount);
void AddResCost(PlayerInfo& p, ResHandle h, int64_t amount);

/// The market base price, as cached at the start of the pass (0 without a price).
int64_t BasePrice(ResHandle h);
/// Reads every interned resource's base price through the core's price link.
void RefreshBasePrices();

}  // namespace Ledger
