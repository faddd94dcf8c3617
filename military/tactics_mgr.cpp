// The tactics.
#include "military/tactics_mgr.h"

#include "engine/log.h"

// Fills the tactic tables from the data folder on Awake and answers lookups by id. The two fix
// getters add the field of the given attack type to the one shared by all types, and return 0 for
// an unknown id or another type.
void TacticsMgr::Awake() {
  MonoSingleton<TacticsMgr>::Awake();
  Load();
}

void TacticsMgr::Load() {
  allDic.clear();
  rariryById.clear();
  alltactic.clear();
  // Declared outside the try: after a failed read it is empty and the tables stay empty.
  std::vector<TacticsAsset> assets;
  try {
    assets = militarydata::LoadTactics();
  } catch (const std::exception& e) {
    Debug::LogError(std::string("战术资源无法读取: ") + e.what());
  }
  for (TacticsAsset& a : assets) {
    rariryById[a.rarity].push_back(a.id);
    // A negative rarity keeps a tactic out of this list, though it can still be found by id.
    if (a.rarity >= 0) alltactic.push_back(a.id);
    const std::string id = a.id;
    if (!allDic.contains(id)) allDic.insert(id, std::move(a));
  }
}

const TacticsAsset* TacticsMgr::GetAsset(const std::string& id) const { return allDic.find(id); }

float TacticsMgr::GetAttFix(const std::string& id, AttackType type) const {
  const TacticsAsset* a = GetAsset(id);
  if (a == nullptr) return 0.0f;
  switch (type) {
    case AttackType::Cavaty:
      return a->cavatyDefence + a->allDefence;
    case AttackType::Archer:
      return a->farDefence + a->allDefence;
    case AttackType::Near:
      return a->nearDefence + a->allDefence;
    default:
      return 0.0f;
  }
}

float TacticsMgr::GetDefFix(const std::string& id, AttackType type) const {
  const TacticsAsset* a = GetAsset(id);
  if (a == nullptr) return 0.0f;
  switch (type) {
    case AttackType::Cavaty:
      return a->cavatyAttack + a->allAttack;
    case AttackType::Archer:
      return a->farAttack + a->allAttack;
    case AttackType::Near:
      return a->nearAttack + a->allAttack;
    default:
      return 0.0f;
  }
}
