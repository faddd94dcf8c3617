// The tactics.
#include "military/tactics_mgr.h"

#include "core/game_data.h"
#include "core/record_mend.h"
#include "engine/log.h"

// Keeps the tactics catalogue, filled from the tactic assets on waking and indexed by id, by
// rarity and as a flat list of ids. The attribute lookups go through the id index. Two hooks
// registered during static initialisation serve the game record: one removes unknown tactics from
// generals, the other supplies ids by rarity. Both tolerate a missing instance.
void TacticsMgr::Awake() {
  MonoSingleton<TacticsMgr>::Awake();
  Load();
}

void TacticsMgr::Load() {
  allDic.clear();
  rariryById.clear();
  alltactic.clear();
  std::vector<TacticsAsset> assets;
  try {
    assets = militarydata::LoadTactics();
  } catch (const std::exception& e) {
    Debug::LogError(std::string("战术资源无法读取: ") + e.what());
  }
  for (TacticsAsset& a : assets) {
    rariryById[a.rarity].push_back(a.id);
    // A tactic of negative rarity stays out of this list but can still be found by id and by its
    // rarity.
    if (a.rarity >= 0) alltactic.push_back(a.id);
    const std::string id = a.id;
    if (!allDic.contains(id)) allDic.insert(id, std::move(a));
  }
}

const TacticsAsset* TacticsMgr::GetAsset(const std::string& id) const { return allDic.find(id); }

// Adds the type's own defence value to allDefence, so 0.25 and 0.5 give 0.75. An unknown tactic or
// another type gives 0, which changes nothing when added.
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

namespace {
// A general may hold one tactic twice (its three are drawn with replacement): only unknown ones go.
const bool kIdCheck = recordmend::RegisterIdCheck(recordmend::kTacticIds, "tactics", [](GameData& d) {
  const TacticsMgr* tactics = TacticsMgr::InstanceIfAny();
  // An empty catalogue would make every tactic look unknown and strip all generals.
  if (tactics == nullptr || tactics->allDic.empty()) return;
  size_t dropped = 0;
  for (auto& [code, general] : d.allGenerals)
    dropped += std::erase_if(general.tacticID, [&](const std::string& id) { return !tactics->allDic.contains(id); });
  recordmend::WarnDropped("allGenerals.tacticID", dropped);
});
}  // namespace

namespace {
// The record's pre-rolled generals draw their tactics from this catalogue, by rarity.
const bool kTacticsOfRarity = (GameData::tacticsOfRarity = [](int32_t rarity) -> const std::vector<std::string>* {
  const TacticsMgr* tactics = TacticsMgr::InstanceIfAny();
  return tactics != nullptr ? tactics->IdsOfRarity(rarity) : nullptr;
}, true);
}  // namespace
