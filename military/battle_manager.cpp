// The battle of a war offer or a conquest.
#include "military/battle_manager.h"

#include "core/format_ex.h"
#include "core/game_data.h"
#include "core/notice.h"
#include "engine/log.h"
#include "engine/time.h"
#include "military/battle_result.h"
#include "military/tactics_mgr.h"
#include "military/troop_manager.h"
#include "military/war_mission.h"
#include "progression/generals.h"
#include "progression/guide_manager.h"
#include "progression/legacy.h"

// Runs one battle at a time, from its terms to its outcome. ConfigBattle stores the target force,
// reward and win callback; BeforeWar loads them into the battle object and raises isBattle;
// BeginWar leads through a delay and OnWar to War, which loops over attacks until the rules report
// an outcome. PlayerWin and PlayerLose both call BattleEnd first, so the army has its survivors
// before the counts and the result panel follow. The battle object holds the state these steps
// share, and without a view the same steps run undrawn.
void BattleManager::Awake() {
  MonoSingleton<BattleManager>::Awake();
  battle.listener = view;
}

// Refused during a fight because PlayerWin reads the reward and callback only at the end:
// replacing them midway would pay the running battle on the new terms.
void BattleManager::ConfigBattle(int64_t target, BattleReward reward, std::function<void(bool)> onBattleDone) {
  if (isBattle) {
    Debug::LogWarning("战斗进行中, 无法配置新的战斗");
    return;
  }
  battleReward = std::move(reward);
  onBattleWin = std::move(onBattleDone);
  targetBattleforce = BigInteger(target);
}

void BattleManager::BeforeWar() {
  if (isBattle) {
    Debug::LogWarning("战斗进行中, 无法准备新的战斗");
    return;
  }
  TroopManager* troops = TroopManager::Instance();
  battle.troops = troops;
  battle.assets = TroopAssetMgr::Instance();
  battle.tactics = TacticsMgr::Instance();
  // Set again because view is a public field that may have changed since Awake copied it.
  battle.listener = view;
  if (view != nullptr) view->ClearCards();
  isBattle = true;
  isWin = false;
  // Arms ReturnToTroop for this battle. The flag starts out true, so a call before the first
  // battle changes nothing.
  returned_ = false;
  starting_ = false;
  troops->RefreshPlayerAttribure();
  battle.Prepare(TroopManager::playerTroops(), targetBattleforce.ToInt64Saturated(), LeadingGeneralTactics());
  if (view != nullptr) {
    view->ShowForce(false, battle.troopRoots.BattleForce());
    view->ShowAmount(false, battle.troopRoots.TroopAmounts());
    // The player's figures are worked out from the troop list here; playerTroopRoots is read for
    // them only after OnWar has called ShowPlayer.
    view->ShowForce(true, FormatEx::Format(troop::CalculateBattleForce(battle.playerTroop)));
    view->ShowAmount(true, FormatEx::Format(troop::CalculateAmount(battle.playerTroop)));
    view->ShowTurn("准备战斗");
  }
}

// The starting_ flag stays up until the next BeforeWar, so a second press during the delay or the
// fight cannot start a second War routine on the same battle.
void BattleManager::BeginWar() {
  if (!isBattle || starting_) return;
  starting_ = true;
  StartCoroutine(DelayedStart());
}

engine::Routine BattleManager::DelayedStart() {
  co_await engine::WaitForSeconds(warDelayTime);
  OnWar();
}

void BattleManager::OnWar() {
  Debug::Log("展示玩家根" + std::to_string(battle.playerTroop.size()));
  battle.ShowPlayer();
  if (view != nullptr) view->ShowForce(true, battle.playerTroopRoots.BattleForce());
  Time::SetTimeScale(1);
  StartCoroutine(War());
}

void BattleManager::ShowTactics() {
  if (view == nullptr) return;
  view->ShowTactic(true, battle.currentPlayerTactic);
  view->ShowTactic(false, battle.currentEnemyTactic);
}

void BattleManager::ShowDice() {
  if (view == nullptr) return;
  view->ShowDie(true, battle.playerDice);
  view->ShowDie(false, battle.enemyDice);
}

void BattleManager::ShowTurn() {
  if (view == nullptr) return;
  std::string text = "第" + std::to_string(battle.currentRound) + "回合";
  // With no attacker the text is the round alone, such as 第3回合.
  if (battle.attackerType != TroopType::None) {
    const TroopManager* troops = battle.troops;
    const std::string name = troops != nullptr ? troops->GetTroopName(battle.attackerType) : ToString(battle.attackerType);
    text += std::string(" ") + (battle.attackerIsPlayer ? "我方" : "敌方") + name + "进攻";
  }
  view->ShowTurn(text);
}

void BattleManager::RefreshSide(bool isPlayer) {
  const TroopRoots& side = isPlayer ? battle.playerTroopRoots : battle.troopRoots;
  if (view != nullptr) {
    view->ShowForce(isPlayer, side.BattleForce());
    view->ShowAmount(isPlayer, side.TroopAmounts());
  }
  // The events fire even without a view, so their listeners do not depend on the window.
  if (isPlayer) {
    OnPlyerBattleForceChange.Invoke();
  } else {
    OnEnemyBattleForceChange.Invoke();
  }
}

engine::Routine BattleManager::War() {
  battle.BeginFight();
  ShowTactics();
  if (view != nullptr) view->RevealDice();
  ShowDice();
  ShowTurn();
  co_await engine::WaitForSecondsRealtime(roundTime);
  for (;;) {
    battle.AttackBegin();
    if (battle.diceRolled) {
      ShowDice();
      OnDiceChange.Invoke();
    }
    if (battle.tacticsPicked) ShowTactics();
    ShowTurn();
    notice::Current().Play(notice::Sound::SwordSwing);
    // With roundTime at 1.5 the blow lands 0.25 seconds after the attack begins, and the next
    // attack follows 1.5 seconds later.
    co_await engine::WaitForSecondsRealtime(roundTime / 6);
    const BattleOutcome outcome = battle.AttackEnd();
    const bool defenderIsPlayer = !battle.attackerIsPlayer;
    if (view != nullptr && battle.attackerType != TroopType::None)
      view->ShowDamage(defenderIsPlayer, battle.CalculateLost(), battle.LuckPercent());
    // Only the side hit is redrawn, and before the outcome is checked, so the last blow's figures
    // show too.
    RefreshSide(defenderIsPlayer);
    if (outcome != BattleOutcome::Going) {
      if (outcome == BattleOutcome::PlayerWin) {
        PlayerWin();
      } else {
        PlayerLose();
      }
      // The outcome is already applied by now; this wait only delays the end of the routine.
      co_await engine::WaitForSecondsRealtime(battleEndDelay);
      co_return;
    }
    co_await engine::WaitForSecondsRealtime(roundTime);
  }
}

void BattleManager::BattleEnd() {
  notice::Current().Play(notice::Sound::BattleOut);
  // Must be filled before ReturnToTroop, which hands this count to the army.
  battle.playerTroopLeft = battle.CalculateCurrentPlayerTroops();
  isBattle = false;
  // The outcome reaches the army in the same step as the end, so no save can fall in between.
  ReturnToTroop();
}

void BattleManager::PlayerWin() {
  BattleEnd();
  Debug::Log("玩家赢了");
  isWin = true;
  // The offer goes with the win; its reward stays in the record until the result's choice pays it.
  warmission::KeepWon(battleReward);
  // Counted with the outcome, not when the result panel shows a moment later.
  Legacy::AddWarWinCount();
  // Runs only on a win, after the survivors are returned and the reward is kept; a defeat never
  // calls it.
  if (onBattleWin) onBattleWin(true);
  GuideManager::isWarWin = true;
  if (battleResultUI != nullptr) battleResultUI->Show(true);
}

void BattleManager::PlayerLose() {
  BattleEnd();
  Debug::Log("玩家输了");
  isWin = false;
  Legacy::AddWarLoseCount();
  if (battleResultUI != nullptr) battleResultUI->Show(false);
}

void BattleManager::ReturnToTroop() {
  if (returned_) return;
  returned_ = true;
  TroopManager::Instance()->ReturnFromBattle(battle.originalPlayer, battle.playerTroopLeft);
}

std::vector<Troop> BattleManager::GetPlayerTroopLeft() const {
  return {battle.playerTroopRoots.currentTroops.begin(), battle.playerTroopRoots.currentTroops.end()};
}

void BattleManager::DeBugTest() const {
  BigInteger sum;
  for (const Troop& t : battle.playerTroop) sum += BigInteger(troop::TotalBattleForce(t));
  Debug::Log(sum.ToString());
}
