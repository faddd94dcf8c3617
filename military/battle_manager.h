// The battle of a war offer or a conquest: preparation, the fight in real time, and its end.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/big_integer.h"
#include "engine/event.h"
#include "engine/mono_singleton.h"
#include "engine/routine.h"
#include "engine/ui.h"
#include "military/battle.h"
#include "military/war_mission.h"

class BattleResult;
class EnemyBattleInfo;
class PlayerBattleInfo;
class TroopRootsUI;

class BattleManager : public MonoSingleton<BattleManager>, public BattleListener {
 public:
  PlayerBattleInfo* playerBattleInfo = nullptr;
  EnemyBattleInfo* enemyBattleInfo = nullptr;
  engine::Event<> OnEnemyBattleForceChange, OnPlyerBattleForceChange, OnDiceChange;
  TroopRootsUI* troopRootsUI = nullptr;        ///< the enemy side's cards on screen
  TroopRootsUI* playerTroopRootsUI = nullptr;  ///< the player side's
  engine::Text* turnText = nullptr;            ///< the round and who attacks
  BattleResult* battleResultUI = nullptr;

  Battle battle;  ///< the rules and everything the fight holds
  BattleReward battleReward;
  std::function<void(bool)> onBattleWin;
  BigInteger targetBattleforce;
  float warDelayTime = 1.0f;   ///< scaled seconds between the start button and the fight
  float battleEndDelay = 1.0f;  ///< real seconds the routine waits after the end
  float roundTime = 1.5f;       ///< real seconds between two attacks
  bool isBattle = false;        ///< from the preparation to the end of the fight
  bool isWin = false;

  void Awake() override;

  /// The enemy's force, the reward and what to do after a win; refused while a battle is on.
  void ConfigBattle(int64_t targetBattleforce, BattleReward reward, std::function<void(bool)> onBattleDone);
  /// The enemy is made on the configured force and the army's copy is readied. The army stays in the
  /// record while it fights: a quit, a kill or a save in mid-battle keeps it whole, and the fight's outcome
  /// is applied to it at once when the fight ends.
  void BeforeWar();
  /// The start button: the fight begins after warDelayTime.
  void BeginWar();
  void OnWar();
  void PlayerWin();
  void PlayerLose();
  void BattleEnd();
  /// The survivors replace what was sent (once per battle; the result panel calls it again).
  void ReturnToTroop();

  const TroopAmounts& GetOrginalCount() const { return battle.originalPlayer; }
  TroopAmounts CalculateCurrentPlayerTroops() const { return battle.CalculateCurrentPlayerTroops(); }
  std::vector<Troop> GetPlayerTroopLeft() const;
  int DamageFix() const { return 1; }
  void DeBugTest() const;
  /// The attacks the fight has made so far.
  int32_t currentRound() const { return battle.currentRound; }

  // ---- what the rules report, drawn on screen ----
  void OnCardsMade(const TroopRoots& side) override;
  void OnCardAttack(const BattleCard& card) override;
  void OnCardDefence(const BattleCard& card) override;
  void OnCardHit(const BattleCard& card) override;
  void OnCardDead(const BattleCard& card) override;

 private:
  engine::Routine DelayedStart();
  engine::Routine War();
  TroopRootsUI* UiOf(bool isPlayer) const { return isPlayer ? playerTroopRootsUI : troopRootsUI; }
  void ShowTactics();
  void ShowDice();
  void ShowTurn();
  void RefreshSide(bool isPlayer);
  bool returned_ = true;
  bool starting_ = false;
};
