// The army's operations: templates, limits from the buildings, adding, taking out and returning troops.
#include "military/troop_manager.h"

#include <algorithm>

#include "city/building_kinds.h"
#include "city/city_math.h"
#include "core/game_data.h"
#include "core/game_saver.h"
#include "engine/log.h"
#include "progression/age_manager.h"
#include "progression/legacy.h"

using citymath::SatAdd;

namespace {

// The control-force buildings reach the army through these.
const bool kBuildingArmy = [] {
  // The hooks look the manager up on each call, so a building that acts while there is no army
  // manager simply has no effect.
  ControlForceBuilding::army.refreshLimits = [] {
    if (TroopManager* army = TroopManager::InstanceIfAny()) army->RefreshLimits();
  };
  ControlForceBuilding::army.addTroops = [](TroopType type, int64_t amount) {
    if (TroopManager* army = TroopManager::InstanceIfAny()) army->AddTroops(type, amount);
  };
  return true;
}();

// The pointer leads into the vector and is void once the vector grows or is cleared. Null means
// the kind has no entry.
Troop* FirstOfKind(std::vector<Troop>& troops, TroopType type) {
  for (Troop& t : troops)
    if (t.troopType == type) return &t;
  return nullptr;
}

// Serves both managers below. A read failure is logged and yields an empty list, so they start
// with no templates instead of failing.
std::vector<TroopSO> ReadTroopAssets() {
  try {
    return militarydata::LoadTroops();
  } catch (const std::exception& e) {
    Debug::LogError(std::string("兵种资源无法读取: ") + e.what());
    return {};
  }
}

}  // namespace

// ---- TroopManager ----

std::vector<Troop>& TroopManager::playerTroops() { return GameData::I().playerTroops; }

std::vector<TroopType>& TroopManager::allknownTroops() { return GameData::I().playerKnownType; }

void TroopManager::Awake() {
  MonoSingleton<TroopManager>::Awake();
  Load();
}

void TroopManager::Load() {
  troopList.clear();
  AgeManager* ages = AgeManager::Instance();
  for (const TroopSO& so : ReadTroopAssets()) {
    const TroopType kind = so.troop.troopType;
    troopList[kind] = so.troop;
    troopSprite[kind] = so.troopSprite;
    // Loading also tells the age manager which kinds belong to which age, so that manager has to
    // be available here.
    ages->AddTroopInAge(so.ageType, kind);
    troopAge[kind] = so.ageType;
  }
}

// An unknown kind gets the shared placeholder, so callers need no null check. The reference points
// into the catalogue and should not be kept across a Load.
const Troop& TroopManager::GetTroop(TroopType type) const {
  const Troop* t = troopList.find(type);
  return t != nullptr ? *t : none;
}

std::string TroopManager::GetTroopName(TroopType type) const { return GetTroop(type).troopName; }

std::string TroopManager::GetSprite(TroopType type) const {
  const std::string* s = troopSprite.find(type);
  return s != nullptr ? *s : std::string();
}

// A kind without a limit entry reports 0 here, whereas AddTroops and CapAtLimit leave such a kind
// uncapped.
int64_t TroopManager::GetTroopLimit(TroopType type) const {
  const int64_t* l = troopsLimit.find(type);
  return l != nullptr ? *l : 0;
}

int64_t TroopManager::GetTroopAmount(TroopType key) {
  const Troop* t = FirstOfKind(playerTroops(), key);
  return t != nullptr ? t->amount : 0;
}

void TroopManager::SetAttribute(Troop& target) const {
  const Troop& t = GetTroop(target.troopType);
  target.hp = t.hp;
  target.speed = t.speed;
  target.combat = t.combat;
  target.troopName = t.troopName;
}

void TroopManager::SetPlayerAttribute(Troop& target) const {
  // Going back to the template first keeps the legacy's bonus from piling up: 100 hp with a fix of
  // 15 is 115 after any number of refreshes.
  SetAttribute(target);
  const TroopFix fix = Legacy::GetFix(target.troopType);
  target.hp += fix.hpFix;
  target.combat += fix.combatFix;
  target.speed += fix.speedFix;
}

Troop TroopManager::GetTroopAttrubute(TroopType type) const {
  Troop t;
  t.troopType = type;
  SetPlayerAttribute(t);
  return t;
}

void TroopManager::RefreshPlayerAttribure() { RefreshPlayerAttribure(playerTroops()); }

void TroopManager::RefreshPlayerAttribure(std::vector<Troop>& troops) const {
  for (Troop& t : troops) SetPlayerAttribute(t);
}

int64_t TroopManager::TotalBattleForce() {
  RefreshPlayerAttribure();
  totalBattleForce = Calculate(playerTroops());
  return totalBattleForce;
}

// Rewrites the attributes of the given groups, and stores the result in the same totalBattleForce
// that TotalBattleForce uses, so the field holds whichever was computed last.
int64_t TroopManager::GetBattleForce(std::vector<Troop>& troops) {
  RefreshPlayerAttribure(troops);
  totalBattleForce = Calculate(troops);
  return totalBattleForce;
}

int64_t TroopManager::TotalTroopAmount() { return troop::CalculateAmount(playerTroops()); }

// The force the army would have with each limited kind exactly at its limit. It works on temporary
// groups, so neither the army nor totalBattleForce changes.
int64_t TroopManager::FixbattleForce() const {
  std::vector<Troop> full;
  full.reserve(troopsLimit.size());
  for (const auto& [kind, limit] : troopsLimit) {
    Troop t;
    t.troopType = kind;
    t.amount = limit;
    SetPlayerAttribute(t);
    full.push_back(std::move(t));
  }
  return Calculate(full);
}

void TroopManager::RefreshLimits() {
  // Rebuilt from nothing, so a building that closed or was sold stops counting. The known kinds,
  // by contrast, only grow.
  troopsLimit.clear();
  std::vector<TroopType>& known = allknownTroops();
  for (const ControlForceBuilding* b : ControlForceBuilding::allControllforcebuilding) {
    // Templates of the catalogue, closed and sold buildings train nobody.
    if (!b->isActive || !b->isOnMap || b->IsSold()) continue;
    const TroopType k = b->troopType();
    if (k != TroopType::None && std::find(known.begin(), known.end(), k) == known.end()) known.push_back(k);
    // Buildings of one kind add up: limits of 50 and 30 give 80.
    troopsLimit[k] = SatAdd(troopsLimit[k], b->currentTroopLimit);
  }
}

void TroopManager::AddTroops(TroopType type, int64_t amount) {
  std::vector<Troop>& army = playerTroops();
  if (Troop* entry = FirstOfKind(army, type)) {
    const int64_t* limit = troopsLimit.find(type);
    // The limit only turns away a kind that has already reached it. An addition starting below
    // goes in whole: 90 of 100 plus 30 makes 120. Callers that need an exact cap must trim the
    // amount first.
    if (limit != nullptr && entry->amount >= *limit) return;
    entry->amount = SatAdd(entry->amount, amount);
    return;
  }
  Troop fresh;
  fresh.troopType = type;
  fresh.amount = amount;
  army.push_back(std::move(fresh));
}

void TroopManager::PlayerMinus(const TroopAmounts& amounts) {
  std::vector<Troop>& army = playerTroops();
  // Taking 50 from 40 leaves 0, and the emptied entry stays in the army. Kinds the army lacks are
  // skipped.
  for (const auto& [kind, n] : amounts)
    if (Troop* entry = FirstOfKind(army, kind)) entry->amount = std::max<int64_t>(0, citymath::SatSub(entry->amount, n));
}

void TroopManager::CapAtLimit(Troop& t) const {
  if (const int64_t* limit = troopsLimit.find(t.troopType); limit != nullptr && t.amount >= *limit) t.amount = *limit;
}

void TroopManager::PlayerAdd(const TroopAmounts& amounts) {
  std::vector<Troop>& army = playerTroops();
  // The given amounts replace the whole army; nothing held before is carried over.
  army.clear();
  for (const auto& [kind, n] : amounts) {
    Troop* entry = FirstOfKind(army, kind);
    if (entry == nullptr) {
      Troop fresh;
      fresh.troopType = kind;
      fresh.amount = n;
      army.push_back(std::move(fresh));
      // Taken only after the push, which may have moved the vector's storage.
      entry = &army.back();
    }
    CapAtLimit(*entry);
  }
}

// Subtracts the losses from the army as it stands now instead of writing the survivors back, so
// troops gained during the battle are kept. With 50 sent, 20 back and 80 now held, 30 are lost and
// 50 remain. A kind missing from the survivors counts as wholly lost.
void TroopManager::ReturnFromBattle(const TroopAmounts& sent, const TroopAmounts& survivors) {
  std::vector<Troop>& army = playerTroops();
  for (const auto& [kind, n] : sent) {
    const int64_t* back = survivors.find(kind);
    const int64_t lost = std::max<int64_t>(0, citymath::SatSub(n, back != nullptr ? *back : 0));
    Troop* entry = FirstOfKind(army, kind);
    if (entry == nullptr) continue;
    entry->amount = std::max<int64_t>(0, citymath::SatSub(entry->amount, lost));
    CapAtLimit(*entry);
  }
}

void TroopManager::GetReword(int min) {
  troopByAmountCacah.clear();
  for (const auto& [kind, rate] : GameData::I().troopsMis) {
    const int64_t n = citymath::SatI64(static_cast<float>(min) * rate);
    // Summed by kind before the army is touched; 30 minutes at a rate of 2.5 add 75. The sums stay
    // in this member until the next call.
    troopByAmountCacah[kind] = SatAdd(troopByAmountCacah[kind], n);
  }
  std::vector<Troop>& army = playerTroops();
  for (const auto& [kind, n] : troopByAmountCacah) {
    Troop* entry = FirstOfKind(army, kind);
    // Only kinds that already have an entry in the army are rewarded.
    if (entry == nullptr) continue;
    entry->amount = SatAdd(entry->amount, n);
    CapAtLimit(*entry);
  }
}

// ---- TroopAssetMgr ----

void TroopAssetMgr::Awake() {
  MonoSingleton<TroopAssetMgr>::Awake();
  Load();
}

void TroopAssetMgr::Load() {
  dictionary.clear();
  attd.clear();
  for (TroopSO& so : ReadTroopAssets()) {
    const TroopType kind = so.troop.troopType;
    // The first record of a kind wins, and skipping here keeps both maps in step.
    if (dictionary.contains(kind)) continue;
    // Read before the next line moves the record away.
    attd[kind] = so.attackType;
    dictionary.insert(kind, std::move(so));
  }
}

AttackType TroopAssetMgr::GetAttackType(TroopType t) const {
  const AttackType* a = attd.find(t);
  return a != nullptr ? *a : AttackType::None;
}

int64_t TroopAssetMgr::GetAge(TroopType t) const {
  const TroopSO* so = dictionary.find(t);
  return so != nullptr ? static_cast<int64_t>(so->ageType) : 0;
}

namespace {
// The offline reward's troops join the army, each kind up to its limit.
const bool kOfflineTroops = (GameSaver::grantOfflineTroops = [](TroopType type, int64_t gain) -> int64_t {
  TroopManager* troops = TroopManager::InstanceIfAny();
  if (troops == nullptr) return 0;
  const int64_t held = TroopManager::GetTroopAmount(type);
  const int64_t limit = troops->GetTroopLimit(type);
  // Trimmed here because AddTroops does not cut an addition to the limit: holding 90 of 100, a
  // gain of 30 becomes 10. At or above the limit, or without one, it becomes 0.
  if (citymath::SatAdd(held, gain) > limit) gain = std::max<int64_t>(limit - held, 0);
  troops->AddTroops(type, gain);
  // Reports the trimmed gain, so the caller learns what was granted and not what was asked for.
  return gain;
}, true);
}  // namespace
