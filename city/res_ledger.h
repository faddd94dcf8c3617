// The economy pass's view of the player's stock and per-pass accounting, by resource handle.
#pragma once

#include <cstdint>

#include "city/city_types.h"

class PlayerInfo;
struct ResInfo;

/// The same rules as PlayerInfo's stock and accounting operations (GetRes, MinusRes, AddRes,
/// AddResProduction, AddResCost) on the same maps, reached through each resource's cached position
/// in the map instead of a string hash; a position that no longer holds the resource is looked up again.
namespace Ledger {

int64_t GetRes(ResInfo& r);
void MinusRes(ResInfo& r, int64_t amount);
void AddRes(ResInfo& r, int64_t amount);
void AddResProduction(PlayerInfo& p, ResInfo& r, int64_t amount);
void AddResCost(PlayerInfo& p, ResInfo& r, int64_t amount);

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
