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

/// What a battle draws on its window: each side's force, amount, tactic and die, the round, the cards (the
/// rules' reports) and the damage numbers. The battle window implements it; a battle without one is fought
/// unseen.
class BattleView : public BattleListener {
 public:
  /// Both sides' cards go back before a new battle.
  virtual void ClearCards() = 0;
  virtual void ShowForce(bool isPlayer, const std::string& force) = 0;
  virtual void ShowAmount(bool isPlayer, const std::string& amount) = 0;
  /// The round and who attacks.
  virtual void ShowTurn(const std::string& text) = 0;
  virtual void ShowTactic(bool isPlayer, const std::string& tacticId) = 0;
  /// The dice come into view as the fight begins.
  virtual void RevealDice() = 0;
  virtual void ShowDie(bool isPlayer, int value) = 0;
  /// The loss of the side hit and the share the dice added or took.
  virtual void ShowDamage(bool isPlayer, int64_t lost, int luckPercent) = 0;
};

class BattleManager : public MonoSingleton<BattleManager> {
 public:
  BattleView* view = nullptr;  ///< the battle window, handed over by the scene builder; it hears the rules' reports
  engine::Event<> OnEnemyBattleForceChange, OnPlyerBattleForceChange, OnDiceChange;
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

 private:
  engine::Routine DelayedStart();
  engine::Routine War();
  void ShowTactics();
  void ShowDice();
  void ShowTurn();
  void RefreshSide(bool isPlayer);
  bool returned_ = true;
  bool starting_ = false;
};
