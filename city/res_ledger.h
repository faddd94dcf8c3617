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

/// MinusRes on an entry already found (null: the stock has none).
inline void MinusAt(int64_t* held, int64_t amount) {
  if (held == nullptr) return;
  const int64_t size = amount == INT64_MIN ? INT64_MAX : (amount < 0 ? -amount : amount);
  *held -= size;  // both non-negative: no overflow
  if (*held < 0) *held = 0;
}

inline void MinusRes(Tally& stock, ResInfo& r, int64_t amount) { MinusAt(Find(stock, *r.name, r.stockSlot), amount); }

inline void AddRes(Tally& stock, ResInfo& r, int64_t amount) {
  if (int64_t* held = Find(stock, *r.name, r.stockSlot)) {
    // An add that would leave the entry negative is ignored as a whole.
    if (citymath::SatAdd(*held, amount) >= 0) *held = citymath::SatAdd(*held, amount);
    if (*held < 0) *held = 0;
    return;
  }
  Append(stock, *r.name, r.stockSlot) = amount < 0 ? 0 : amount;
}

// ---- the per-pass accounting (production, cost and net profit per resource) ----
//
// Inside a bucket of the pass the figures are added up in the resources' own entries, and the player's
// maps are brought up to date when the bucket ends: nothing reads those maps while a bucket runs, and
// between buckets they hold exactly what adding to them directly would have left. An entry is still
// appended to its map at its first use, so the maps keep the order in which the pass first touched each
// resource. The figures stay held from bucket to bucket while only the pass writes the maps: the start
// and the close of a pass, PlayerInfo's own writes and another player let them go. Outside a bucket
// every operation goes to the maps at once.

namespace passTally {
inline constexpr uint8_t kProduction = 1;
inline constexpr uint8_t kCost = 2;
inline constexpr uint8_t kProfit = 4;
/// Numbers the stretches in which figures are held; a resource's figures count only under the current one.
inline uint64_t epoch = 1;
/// The player whose figures are held (one at a time: another player's first use lets them go).
inline PlayerInfo* player = nullptr;
/// The resources holding figures the maps do not show yet, in the order of their first change.
inline std::vector<ResInfo*> dirty;

/// The player's map entry of one figure, appended at 0 when absent.
inline int64_t& MapEntry(PlayerInfo& p, ResInfo& r, uint8_t figure) {
  switch (figure) {
    case kProduction: return Get(p.resProduction, *r.name, r.productionSlot);
    case kCost: return Get(p.resCost, *r.name, r.costSlot);
    default: return Get(p.allResporfit, *r.name, r.profitSlot);
  }
}

/// Where the resource holds one figure.
inline int64_t ResInfo::*HeldValue(uint8_t figure) {
  switch (figure) {
    case kProduction: return &ResInfo::tallyProduction;
    case kCost: return &ResInfo::tallyCost;
    default: return &ResInfo::tallyProfit;
  }
}

/// The held figure, taken from the player's map at its first use under this epoch, about to change.
inline int64_t& Held(PlayerInfo& p, ResInfo& r, uint8_t figure) {
  int64_t ResInfo::*value = HeldValue(figure);
  if (r.tallyEpoch != epoch) {
    r.tallyEpoch = epoch;
    r.tallyHeld = 0;
    r.tallyDirty = false;
  }
  if ((r.tallyHeld & figure) == 0) {
    r.tallyHeld |= figure;
    r.*value = MapEntry(p, r, figure);
  }
  if (!r.tallyDirty) {
    r.tallyDirty = true;
    dirty.push_back(&r);
  }
  return r.*value;
}

/// Whether this use is held: inside a bucket, for the player whose figures are held (taking p over).
bool TakePlayer(PlayerInfo& p);
inline bool Holds(PlayerInfo& p) {
  if (GameTime::BucketSerial() == 0) return false;
  return player == &p || TakePlayer(p);
}

/// The figure about to change: held, or straight in the player's map.
inline int64_t& Figure(PlayerInfo& p, ResInfo& r, uint8_t figure, bool held) {
  return held ? Held(p, r, figure) : MapEntry(p, r, figure);
}
}  // namespace passTally

/// Writes the changed figures into the player's maps (the end of every bucket, and before any other
/// reader of those maps). Cheap when nothing changed.
void PublishTally();
inline void PublishTallyIfDirty() {
  if (!passTally::dirty.empty()) PublishTally();
}
/// Publishes and lets every held figure go: the next use reads the maps again (before anything but the
/// pass writes them).
inline void ReleaseTally() {
  PublishTallyIfDirty();
  ++passTally::epoch;
}

inline void AddResProduction(PlayerInfo& p, ResInfo& r, int64_t amount) {
  const bool held = passTally::Holds(p);
  int64_t& prod = passTally::Figure(p, r, passTally::kProduction, held);
  prod = citymath::SatAdd(prod, amount);
  int64_t& net = passTally::Figure(p, r, passTally::kProfit, held);
  net = citymath::SatAdd(net, amount);
}

inline void AddResCost(PlayerInfo& p, ResInfo& r, int64_t amount) {
  const bool held = passTally::Holds(p);
  int64_t& cost = passTally::Figure(p, r, passTally::kCost, held);
  cost = citymath::SatAdd(cost, amount);
  int64_t& net = passTally::Figure(p, r, passTally::kProfit, held);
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
