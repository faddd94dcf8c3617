// Figures of a troop group.
#include "military/troop.h"

#include <cmath>

#include "city/city_math.h"

namespace troop {

using citymath::RoundI32;
using citymath::RoundI64;
using citymath::SatAdd;
using citymath::SatMul;

// Computes force, damage and hit points for troop groups, stopping at the integer bounds instead
// of wrapping. Init sets the group's totalHp from its amount; once that pool has changed, LoseHp
// turns it back into an amount.
int32_t UnitBattleForce(const Troop& t) {
  const float v = (t.hp * 0.55f + t.combat + t.speed * 1.75f) / 10.0f;
  return RoundI32(v);
}

int64_t TotalBattleForce(const Troop& t) { return SatMul(t.amount, UnitBattleForce(t)); }

int64_t GetGroupDamage(const Troop& t) { return RoundI64(t.combat * static_cast<float>(t.amount)); }

void Init(Troop& t) { t.totalHp = RoundI64(t.hp * static_cast<float>(t.amount)); }

// A partly hurt unit still counts: totalHp 61 at hp 30 gives 2.03, raised to 3. The negated test
// also catches a NaN hp.
void LoseHp(Troop& t) {
  if (!(t.hp > 0.0f)) {
    t.amount = 0;
    return;
  }
  const float units = std::ceil(static_cast<float>(t.totalHp) / t.hp);
  t.amount = units > 0.0f ? citymath::SatI64(units) : 0;
}

TroopAmounts GetPlayerTroopLeft(const std::vector<Troop>& troops) {
  TroopAmounts out;
  for (const Troop& t : troops) out[t.troopType] = SatAdd(out[t.troopType], t.amount);
  return out;
}

int64_t CalculateAmount(const std::vector<Troop>& troops) {
  int64_t sum = 0;
  for (const Troop& t : troops) sum = SatAdd(sum, t.amount);
  return sum;
}

int64_t CalculateBattleForce(const std::vector<Troop>& troops) {
  int64_t sum = 0;
  for (const Troop& t : troops) sum = SatAdd(sum, TotalBattleForce(t));
  return sum;
}

}  // namespace troop
