// Figures of a troop group: the battle force of a unit and of a group, and sums over a list of groups.
#pragma once

#include <cstdint>
#include <vector>

#include "core/game_records.h"
#include "core/game_types.h"
#include "engine/ordered_map.h"

/// Amounts by troop kind, in the order the kinds were first met.
using TroopAmounts = engine::OrderedMap<TroopType, int64_t>;

namespace troop {

/// Battle force of one unit: (hp × 0.55 + combat + speed × 1.75) / 10 in single precision, rounded to the
/// nearest integer with halves to even (saturating at the 32-bit bounds).
int32_t UnitBattleForce(const Troop& t);
/// Battle force of the group: amount × the unit's force, saturating at the 64-bit bounds.
int64_t TotalBattleForce(const Troop& t);
/// combat × amount, rounded half to even.
int64_t GetGroupDamage(const Troop& t);
/// totalHp = hp × amount, rounded half to even.
void Init(Troop& t);
/// amount = max(0, ceiling of totalHp / hp); 0 for a unit without hit points.
void LoseHp(Troop& t);

/// Amount by kind, summed over the list (saturating).
TroopAmounts GetPlayerTroopLeft(const std::vector<Troop>& troops);
/// The amounts summed (saturating).
int64_t CalculateAmount(const std::vector<Troop>& troops);
/// The group forces summed, with the attributes as they stand (saturating).
int64_t CalculateBattleForce(const std::vector<Troop>& troops);

}  // namespace troop

/// One entry of a battle's turn list: a group and its side.
struct TroopByTag {
  Troop troop;
  bool isPlayer = false;
};
