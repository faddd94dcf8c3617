// The placeable base: prices of the upgrade curve, the upgrade operations, and the registry of data kinds.
#include "city/buildable.h"

#include <algorithm>
#include <map>

#include "city/city_math.h"
#include "city/ky_bonus.h"
#include "city/map.h"
#include "engine/process_state.h"

using citymath::BigTrunc;
using citymath::FinitePow;

void Buildable::Awake() {
  Zoom::Awake();
  // Every building re-prices itself when the civilisation is set.
  kySetToken_ = KyBonus::OnSet().Subscribe([this] { RefreshUpgradeCost(); }, this);
}

// The callback captures this, so it must be unsubscribed before the object goes; an override has
// to call this one, as Building's does.
void Buildable::OnDestroy() { KyBonus::OnSet().UnsubscribeOwner(this); }

int64_t Buildable::moneyCost() const {
  return citymath::SatI64(static_cast<float>(baseMoneyCost()) *
                          KyBonus::Current().Rate(FixType::BuildPrice, bulidngID()));
}

int64_t Buildable::NearCell() const { return level / 10 * 10 + 10 - level; }

const std::vector<Cell*>& Buildable::round() {
  // A shared empty list, so a reference can still be returned when no cell is found.
  static const std::vector<Cell*> none;
  if (cell == nullptr && gameObject() != nullptr && gameObject()->parent() != nullptr)
    cell = gameObject()->parent()->GetComponent<Cell>();
  return cell != nullptr ? cell->round : none;
}

void Buildable::OnBuild(bool /*findadjtion*/) {}

void Buildable::RaiseLevel(int64_t by) { level = citymath::SatAdd(level, by); }

// Level 14 goes to 20 and level 20 to 30, the same span NearCell counts, so upGradeCostx10 covers
// exactly this step.
void Buildable::RaiseLevelToCeil() { level = citymath::SatAdd(level / 10 * 10, 10); }

void Buildable::Upgrade() {
  RaiseLevel(1);
  RefreshUpgradeCost();
}

void Buildable::Upgradex5() {
  RaiseLevel(5);
  RefreshUpgradeCost();
}

void Buildable::UpgradeToCeil() {
  RaiseLevelToCeil();
  RefreshUpgradeCost();
}

void Buildable::RefreshUpgradeCost() {
  const int64_t L = level;
  // The exponent steps by 0.35 each time the next level reaches a multiple of ten.
  const float d = static_cast<float>(citymath::SatAdd(L, 1) / 10) * 0.35f;
  // One exponent serves every term of a refresh: at level 8 the step is 0, even for the terms past
  // 10, and at level 9 it becomes 0.35.
  const float e = powAmount() + d;
  const double cost = static_cast<double>(moneyCost());
  auto term = [&](int64_t n) { return BigTrunc(static_cast<double>(FinitePow(static_cast<float>(n), e)) * cost); };

  upGradeCost = term(citymath::SatAdd(L, 1));
  sellPrice = term(L) / BigInteger(2);
  // The floor uses the base cost without the civilisation's multiplier, in integer division: a
  // base of 25 gives 12.
  const BigInteger floor = BigInteger(baseMoneyCost() / 2);
  if (sellPrice <= floor) sellPrice = floor;
  BigInteger x5;
  for (int64_t i = 1; i <= 5; ++i) x5 += term(citymath::SatAdd(L, i));
  upGradeCostx5 = x5;
  BigInteger x10;
  const int64_t near = NearCell();
  for (int64_t i = 1; i <= near; ++i) x10 += term(citymath::SatAdd(L, i));
  upGradeCostx10 = x10;
  // Levels 1 to 9 give 1, level 10 gives 2 and level 25 gives 3.
  fixRate = std::max<int32_t>(1, citymath::SatI32(L / 10 + 1));
}

// Only the address is kept, so the record must outlive this object and stay in place.
void Buildable::ApplyDef(const BuildingDef& d) { def = &d; }

// ---- kinds ----

namespace {

/// The kinds as their definitions registered them, and the kinds in use (a test may replace one).
std::map<std::string, BuildableKind>& Defined() {
  // Function-local, so the map exists whenever a namespace-scope initialiser in another source
  // file registers a kind first.
  static std::map<std::string, BuildableKind> kinds;
  return kinds;
}
std::map<std::string, BuildableKind>& Active() {
  static std::map<std::string, BuildableKind> kinds;
  return kinds;
}

}  // namespace

bool DefineBuildableKind(BuildableKind kind) {
  // Copied out before the move below empties kind.
  const std::string name = kind.name;
  Active()[name] = kind;
  Defined()[name] = std::move(kind);
  return true;
}

// Defined() stays untouched, which lets the reset bring the original kind back.
void ReplaceBuildableKind(BuildableKind kind) {
  const std::string name = kind.name;
  Active()[name] = std::move(kind);
}

bool HasBuildableKind(const std::string& name) { return Active().count(name) != 0; }

const BuildableKind* FindBuildableKind(const std::string& name) {
  const auto it = Active().find(name);
  return it == Active().end() ? nullptr : &it->second;
}

Buildable* AddBuildableKind(const std::string& name, engine::SceneObject* o) {
  auto it = Active().find(name);
  if (it == Active().end() || it->second.make == nullptr) return nullptr;
  Buildable* made = it->second.make(o);
  // Building::OnBuild copies passRules into its own pass_, so they have to be set before the
  // object is built.
  if (made != nullptr) made->passRules = it->second.pass;
  return made;
}

void ForgetPlacedOfEveryKind() {
  // Walks the kinds in use, so a replaced kind contributes its replacement's function or none.
  for (const auto& [name, kind] : Active())
    if (kind.forgetPlaced != nullptr) kind.forgetPlaced();
}

namespace {
const bool kReset = engine::RegisterReset(engine::ResetStage::State, "the replaced building kinds", [] {
  // Assigns a copy, dropping names that were added only by replacement; pointers from
  // FindBuildableKind should not be kept across it.
  Active() = Defined();
});
}  // namespace
