// The economy pass's view of the player's stock and per-pass accounting, by resource handle.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "city/city_math.h"
#include "city/city_types.h"
#include "city/res_mgr.h"
#include "core/game_time.h"
#include "core/player_info.h"
#include "engine/ordered_map.h"

/// The same rules as PlayerInfo's stock and accounting operations (GetRes, MinusRes, AddRes,
/// AddResProduction, AddResCost): the stock reached through each resource's cached position in the map
/// instead of a string hash (looked up again once the map's layout changed), the
/// accounting of an open pass in flat arrays by handle.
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

/// The same for a map of any value: looks the id up and remembers its position; null when absent.
template <class V>
V* FindSlowIn(engine::OrderedMap<std::string, V>& m, const std::string& id, uint32_t& slot) {
  V* v = m.find(id);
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

/// The entry of the resource in a map of any value, found through its cached position; null when absent.
template <class V>
V* FindIn(engine::OrderedMap<std::string, V>& m, const std::string& id, uint32_t& slot) {
  if (slot < m.size()) {
    auto it = m.begin() + slot;
    if (SameId(it->first, id)) return &it->second;
  }
  return FindSlowIn(m, id, slot);
}

/// Looks the resource up by its id and remembers the entry under the map's layout; null when absent.
int64_t* FindSlow(Tally& m, ResInfo& r);
/// The entry as operator[] finds or appends it (at 0), remembered.
int64_t& Append(Tally& m, ResInfo& r);

/// The resource's entry, as remembered while the map's layout stands; null when the map has none.
inline int64_t* Find(Tally& m, ResInfo& r) {
  if (r.stockLayout == m.Layout() && r.stockMap == &m) return r.stockAt;
  return FindSlow(m, r);
}

inline int64_t GetRes(Tally& stock, ResInfo& r) {
  const int64_t* v = Find(stock, r);
  return v != nullptr ? *v : 0;
}

/// MinusRes on an entry already found (null: the stock has none).
inline void MinusAt(int64_t* held, int64_t amount) {
  if (held == nullptr) return;
  const int64_t size = amount == INT64_MIN ? INT64_MAX : (amount < 0 ? -amount : amount);
  *held -= size;  // both non-negative: no overflow
  if (*held < 0) *held = 0;
}

inline void MinusRes(Tally& stock, ResInfo& r, int64_t amount) { MinusAt(Find(stock, r), amount); }

inline void AddRes(Tally& stock, ResInfo& r, int64_t amount) {
  if (int64_t* held = Find(stock, r)) {
    // An add that would leave the entry negative is ignored as a whole.
    if (citymath::SatAdd(*held, amount) >= 0) *held = citymath::SatAdd(*held, amount);
    if (*held < 0) *held = 0;
    return;
  }
  Append(stock, r) = amount < 0 ? 0 : amount;
}

// ---- the per-pass accounting (production, cost and net profit per resource) ----
//
// While a player's pass is open (from OnBuildingRefreshBegin to OnBuildingRefreshOver) its three figures
// per resource are added up in flat arrays by handle, and the player's maps are written once, when the pass
// closes: the same keys in the order in which the pass first touched each figure of each resource, with the
// same values as adding to the maps directly would have left. The maps keep the last closed pass's figures
// until then; GetProduce and GetKeep read the open pass's arrays, and PublishPassFigures writes them into
// the maps for a reader that wants the maps themselves. One pass is open at a time; any other player's
// figures go straight into its maps.

namespace passFigures {
inline constexpr uint8_t kProduction = 1;
inline constexpr uint8_t kCost = 2;
inline constexpr uint8_t kProfit = 4;

struct Figures {
  PlayerInfo* player = nullptr;  ///< whose pass is open (null: none)
  // By handle, valid only for the handles marked in seen (the rest are 0).
  std::vector<int64_t> production;
  std::vector<int64_t> cost;
  std::vector<int64_t> profit;
  std::vector<uint8_t> seen;  ///< the figures the pass has touched, as the bits above
  // The handles in the order of their first touch, one list per map.
  std::vector<ResHandle> productionOrder;
  std::vector<ResHandle> costOrder;
  std::vector<ResHandle> profitOrder;
};
inline Figures figures;

/// Makes room for a handle interned after the pass opened.
void Grow(ResHandle h);
/// Lists the handle under the figure and under the net profit where the pass has not touched them yet.
void FirstTouch(ResHandle h, uint8_t figure);

/// Whether p's figures of h are added up in the arrays (then h has its place in them).
inline bool Holds(const PlayerInfo& p, ResHandle h) {
  if (figures.player != &p || h == kNoRes) return false;
  if (h >= figures.seen.size()) Grow(h);
  return true;
}
/// The figure's entry, listed at its first touch.
inline void Touch(ResHandle h, uint8_t figure) {
  if ((figures.seen[h] & (figure | kProfit)) != (figure | kProfit)) FirstTouch(h, figure);
}
}  // namespace passFigures

/// Opens p's pass: the figures start from nothing (another open pass is closed first).
void OpenPass(PlayerInfo& p);
/// Writes the open pass's figures into its player's maps and closes it (nothing without an open pass).
void ClosePass();
/// Writes the open pass's figures into its player's maps; the pass stays open.
void WritePassMaps();
/// The open pass's figure of the id for p; false when p has no open pass (the maps hold its figures).
bool PassFigure(const PlayerInfo& p, const std::string& id, uint8_t figure, int64_t& out);

/// The same adds straight into p's maps (no open pass of p).
void AddResProductionToMaps(PlayerInfo& p, ResInfo& r, int64_t amount);
void AddResCostToMaps(PlayerInfo& p, ResInfo& r, int64_t amount);

namespace passFigures {
/// The open pass's arrays as one building's step sees them: taken once for the step, taken again after
/// anything that may have grown them (a handle interned meanwhile).
struct Book {
  int64_t* production = nullptr;
  int64_t* cost = nullptr;
  int64_t* profit = nullptr;
  const uint8_t* seen = nullptr;
  size_t size = 0;  ///< 0: p has no open pass
};
inline Book BookOf(const PlayerInfo& p) {
  if (figures.player != &p) return {};
  return {figures.production.data(), figures.cost.data(), figures.profit.data(), figures.seen.data(),
          figures.seen.size()};
}
/// AddHeld on the step's arrays; false when they do not hold h (then nothing was added).
template <uint8_t figure>
inline bool AddTo(const Book& b, ResHandle h, int64_t amount) {
  if (h >= b.size) return false;
  if ((b.seen[h] & (figure | kProfit)) != (figure | kProfit)) FirstTouch(h, figure);
  int64_t* own = figure == kProduction ? b.production : b.cost;
  own[h] = citymath::SatAdd(own[h], amount);
  b.profit[h] = figure == kProduction ? citymath::SatAdd(b.profit[h], amount) : citymath::SatSub(b.profit[h], amount);
  return true;
}
/// Adds the amount to the figure (production or cost) and its effect to the net profit, in the open pass's
/// arrays; false when p has no open pass.
template <uint8_t figure>
inline bool AddHeld(PlayerInfo& p, ResInfo& r, int64_t amount) {
  return Holds(p, r.id) && AddTo<figure>(BookOf(p), r.id, amount);
}
}  // namespace passFigures

inline void AddResProduction(PlayerInfo& p, ResInfo& r, int64_t amount) {
  if (!passFigures::AddHeld<passFigures::kProduction>(p, r, amount)) AddResProductionToMaps(p, r, amount);
}

inline void AddResCost(PlayerInfo& p, ResInfo& r, int64_t amount) {
  if (!passFigures::AddHeld<passFigures::kCost>(p, r, amount)) AddResCostToMaps(p, r, amount);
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
