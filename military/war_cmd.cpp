// The player's actions of the war window's rooms.
#include "military/war_cmd.h"

#include <utility>

#include "core/game_data.h"
#include "core/player_info.h"
#include "military/battle_manager.h"
#include "military/conquer_mgr.h"
#include "military/sailling_system.h"
#include "military/troop_manager.h"

namespace militarycmd {

CommandResult FightConquest(const std::string& mapId, std::function<void(bool won)> after) {
  const ConquerMapAsset* map = ConquerMgr::Instance()->GetMapAsset(mapId);
  if (map == nullptr) return CommandResult::Refused(kNoMap);
  const int64_t army = TroopManager::ArmyBattleForce();
  if (army <= 0) return CommandResult::Refused(kNoArmy);
  if (!conquest::CanFight(army, PlayerInfo::GetRes(conquest::kFood))) return CommandResult::Refused(kNoFood);
  // Set before the preparation sizes the enemy on them.
  const int64_t force = conquest::FightForce(*map, GameData::I().GetMapData(mapId));
  // The win counts for the map fought, whatever map the detail shows when the battle ends.
  BattleManager::Instance()->ConfigBattle(force, conquest::FightReward(force),
                                          [mapId, after = std::move(after)](bool won) {
                                            if (won) conquest::AddWin(mapId);
                                            if (after) after(won);
                                          });
  return CommandResult::Done();
}

CommandResult StartSailLine(const std::string& sailResId) {
  SaillingSystem* s = SaillingSystem::InstanceIfAny();
  std::string why = kNoLine;
  if (s == nullptr || !s->StartLine(sailResId, why)) return CommandResult::Refused(why);
  return CommandResult::Done();
}

}  // namespace militarycmd
