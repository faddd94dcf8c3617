// The player's actions on the army.
#include "military/troop_cmd.h"

#include <cmath>

#include "military/battle_manager.h"
#include "military/enemytroop_manager.h"
#include "military/troop.h"
#include "military/troop_manager.h"
#include "military/war_mission.h"
#include "progression/legacy.h"

namespace militarycmd {

CommandResult UpgradeTroopAttribute(TroopType kind, TroopAttributeType attribute) {
  // The cap is checked here too: a press that reached the button before it was disabled buys nothing.
  if (Legacy::GetTroopLevel(kind, attribute) >= kMaxAttributeLevel) return CommandResult::Refused(kMaxLevel);
  if (!Legacy::SpendLegacyPoint(Legacy::GetLegacyCost(kind, attribute))) return CommandResult::Refused(kNoLegacyPoints);
  // The level adds a share of the value as shown, which is the one the next value on the window was made of.
  const Troop attr = TroopManager::Instance()->GetTroopAttrubute(kind);
  const float raw = attribute == TroopAttributeType::Hp      ? attr.hp
                    : attribute == TroopAttributeType::Speed ? attr.speed
                                                             : attr.combat;
  Legacy::Instance()->SetFix(std::nearbyint(raw), kind, attribute);
  return CommandResult::Done();
}

CommandResult AcceptWarOffer(const WarMission& offer) {
  if (TroopManager::TotalTroopAmount() <= 0) return CommandResult::Refused(kNoTroops);
  // The battle is configured on this offer before the preparation sizes the enemy on it.
  BattleManager::Instance()->ConfigBattle(warmission::BattleForce(offer).ToInt64Saturated(), warmission::ToReward(offer),
                                          [offer](bool won) {
                                            if (!won) return;
                                            auto& list = EnemytroopManager::missions();
                                            for (auto it = list.begin(); it != list.end(); ++it) {
                                              if (warmission::SameOffer(*it, offer)) {
                                                list.erase(it);
                                                EnemytroopManager::Instance()->ShowWindow();
                                                return;
                                              }
                                            }
                                          });
  return CommandResult::Done();
}

}  // namespace militarycmd
