// The player's actions on the army.
#include "military/troop_cmd.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/notice.h"
#include "core/sat_math.h"

#include "military/battle_manager.h"
#include "military/enemytroop_manager.h"
#include "military/troop.h"
#include "military/troop_manager.h"
#include "military/war_mission.h"
#include "military/war_random.h"
#include "progression/daily_cmd.h"
#include "progression/daily_mission_mgr.h"
#include "progression/legacy.h"

namespace militarycmd {

CommandResult UpgradeTroopAttribute(TroopType kind, TroopAttributeType attribute) {
  // The level adds a share of the value as shown, which is the one the next value on the window was made of;
  // the legacy's purchase checks the cap and spends the points.
  const Troop attr = TroopManager::Instance()->GetTroopAttrubute(kind);
  const float raw = attribute == TroopAttributeType::Hp      ? attr.hp
                    : attribute == TroopAttributeType::Speed ? attr.speed
                                                             : attr.combat;
  return progcmd::BuyTroopFix(kind, attribute, std::nearbyint(raw));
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

CommandResult RecoverLostTroops(const TroopAmounts& lost, float rate, bool doubled) {
  if (lost.empty()) return CommandResult::Refused(kNothingLost);
  TroopManager* troops = TroopManager::Instance();
  const float m = doubled ? 2.0f : 1.0f;
  for (const auto& [kind, amount] : lost) troops->AddTroops(kind, citymath::RoundI32(rate * static_cast<float>(amount) * m));
  return CommandResult::Done();
}

CommandResult TrainFromAd(int minutes) {
  if (DailyMissionMgr::IsAdsLimit()) return CommandResult::Refused(progcmd::kAdsUsedUp);
  TroopManager::Instance()->GetReword(minutes);
  return CommandResult::Done();
}

CommandResult AddWarOffersFromAd() {
  if (DailyMissionMgr::IsAdsLimit()) return CommandResult::Refused(progcmd::kAdsUsedUp);
  int n = WarRandom::Source().Range(2, 4);
  // The list is topped up, never grown past its bound.
  const size_t held = EnemytroopManager::missions().size();
  n = held >= kMaxOffersAfterAd ? 0 : std::min<int>(n, static_cast<int>(kMaxOffersAfterAd - held));
  EnemytroopManager* offers = EnemytroopManager::Instance();
  offers->AddMission(n);
  offers->MissionChange();
  notice::Current().Toast("已获得" + std::to_string(n) + "条敌人情报");
  return CommandResult::Done();
}

}  // namespace militarycmd
