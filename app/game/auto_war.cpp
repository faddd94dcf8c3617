// The headless player of the war offers.
#include "app/game/auto_war.h"

#include "core/game_saver.h"
#include "military/battle_manager.h"
#include "military/battle_result.h"
#include "military/battle_window.h"
#include "military/enemytroop_manager.h"
#include "military/troop_manager.h"
#include "military/war_window.h"

namespace game {

// Each call presses at most one button and returns, so a war is played over many frames. The
// checks run from the latest stage back to the earliest: a shown result, a running battle, then
// the offers. Nothing is kept between calls; the stage is read afresh from the managers and
// windows every time.
void AutoWarStep() {
  const GameSaver* saver = GameSaver::InstanceIfAny();
  BattleManager* battle = BattleManager::InstanceIfAny();
  BattleWindowMgr* windows = BattleWindowMgr::InstanceIfAny();
  EnemytroopManager* offers = EnemytroopManager::InstanceIfAny();
  if (saver == nullptr || !saver->bootDone || battle == nullptr || windows == nullptr || offers == nullptr) return;
  BattleResult* result = battle->battleResultUI;
  if (result != nullptr && result->shown()) {
    // An active win selection is the sign of victory; a missing or inactive one leads to the
    // recover button.
    const bool won = result->winSelection != nullptr && result->winSelection->activeSelf();
    engine::Button* choice = won ? result->normalButton : result->recoverButton;
    if (choice != nullptr) choice->Click();
    return;
  }
  const BattleWindow* window = windows->battleWindow;
  if (battle->isBattle) {
    if (window != nullptr && window->startBtn != nullptr && window->startBtn->gameObject()->activeInHierarchy())
      window->startBtn->Click();
    return;
  }
  if (window != nullptr && window->window != nullptr && window->window->activeInHierarchy()) return;  // the result comes
  if (EnemytroopManager::missions().empty() || TroopManager::TotalTroopAmount() <= 0) return;
  AtWarWindow* war = offers->warWindow.get();
  if (war == nullptr) return;
  if (!war->OpenSelf()) {
    // With calls still pending the step just waits instead of clicking again.
    if (war->PendingCalls() == 0 && war->warButton != nullptr) war->warButton->Click();
    return;
  }
  // The first usable offer is taken, and returning at once avoids walking on through a list the
  // click may have changed.
  for (WarMissionUI* row : war->allMission) {
    if (row != nullptr && row->btn != nullptr && row->gameObject()->activeInHierarchy()) {
      row->btn->Click();
      return;
    }
  }
}

}  // namespace game
