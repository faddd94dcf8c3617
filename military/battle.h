// The rules of a fight between the player's army and an enemy: cards, turns by speed, dice, tactics, damage.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "core/game_records.h"
#include "core/game_types.h"
#include "engine/ordered_map.h"
#include "military/troop.h"

class Battle;
class TroopAssetMgr;
class TroopManager;
class TacticsMgr;
class TroopRoots;

/// One card of a side: a group of at most one kind and its state in the fight.
struct BattleCard {
  Troop* thisTroop = nullptr;  ///< its group, in its side's currentTroops
  TroopRoots* parentRoot = nullptr;
  bool isDead = false;
  int64_t orginalAmount = 0;  ///< the group's total hit points when the card was made
  bool isPlayer = false;
  int index = 0;  ///< place among its side's cards, in the order made
  Troop deadTroop;  ///< a dead card's group as it fell (its place in the side's list is gone)
};

/// What the display hears of a fight. Every call comes after the rule it reports has been applied.
class BattleListener {
 public:
  virtual ~BattleListener() = default;
  /// A side's cards were made (in the order made: BattleCard::index).
  virtual void OnCardsMade(const TroopRoots&) {}
  virtual void OnCardAttack(const BattleCard&) {}
  /// A card is about to be hit (after its tactic was looked up, before the hit is worked out).
  virtual void OnCardDefence(const BattleCard&) {}
  /// A card was hit; its group's hit points and amount are the new ones.
  virtual void OnCardHit(const BattleCard&) {}
  virtual void OnCardDead(const BattleCard&) {}
};

/// One side of a fight: its groups, split into at most 56 cards, and the rules of attacking and defending.
class TroopRoots {
 public:
  static constexpr int maxCount = 56;
  static constexpr int64_t kNoSplitAmount = 10;  ///< groups of this many or fewer are never split

  bool isPlayer = false;
  Battle* battle = nullptr;
  /// The live cards, fastest first.
  std::vector<BattleCard*> allCardsInBattle;
  /// The groups after splitting; each card's group is an element (a list: the elements never move).
  std::list<Troop> currentTroops;
  engine::OrderedMap<TroopType, std::vector<BattleCard*>> cardByType;
  /// The side's groups before splitting.
  std::vector<Troop> allTroop;

  /// Every card back, every list emptied.
  void Init();
  /// The groups of more than 0 units, split and made into cards.
  void Show(const std::vector<Troop>& troops);
  /// Halves the largest group until there are 56 cards or the largest has 10 units or fewer.
  void StanderFormation();
  void GenerateCrad();
  /// Every live card of the kind attacks: one damage value each, appended.
  void OnTroopAttack(TroopType type, std::vector<int64_t>& damages);
  /// Spreads the damages over the live cards from the slowest up, again from the slowest when more
  /// damages than cards come; the units lost by each hit go to the battle's personLost.
  void Defence(const std::vector<int64_t>& damages);
  void OnTroopDead(BattleCard* card);

  int64_t BattleForceValue() const;
  int64_t TroopAmountsValue() const;
  std::string BattleForce() const;
  std::string TroopAmounts() const;
  bool IsAllDead() const { return allCardsInBattle.empty(); }
  const std::list<Troop>& GetTroopLeft() const { return currentTroops; }
  /// Every card made since Init, dead ones too, in the order made.
  const std::vector<std::unique_ptr<BattleCard>>& Cards() const { return cards_; }

  /// The damage one attacking card deals.
  int64_t AttackDamage(const BattleCard& card) const;
  /// The hit points a card of this side loses from one damage value.
  int64_t DamageTaken(const BattleCard& card, int64_t damage) const;

 private:
  void OnDefence(BattleCard& card, int64_t damage);
  const std::string& Tactic() const;
  std::vector<std::unique_ptr<BattleCard>> cards_;
};

/// How an attack ended.
enum class BattleOutcome { Going, PlayerWin, PlayerLose };

/// A whole fight without its waits: the battle manager runs it step by step in real time; tests and the
/// benchmark step it straight through. Draws come from WarRandom in the order the rules make them.
class Battle {
 public:
  /// The tactic of a side without any.
  static constexpr const char* kNoTactic = "无";
  /// With this many attacks in a row that take no hit points from anyone (beyond two rounds of the turn
  /// list) the fight cannot end, and the enemy keeps the field.
  static constexpr int kStalemateSlack = 4;

  TroopManager* troops = nullptr;
  TroopAssetMgr* assets = nullptr;
  TacticsMgr* tactics = nullptr;
  BattleListener* listener = nullptr;

  TroopRoots troopRoots;        ///< the enemy side
  TroopRoots playerTroopRoots;  ///< the player's side
  std::vector<Troop> enemytroops;
  std::vector<Troop> playerTroop;  ///< the copy of the army that fights
  TroopAmounts originalPlayer;     ///< kind → units sent into the fight
  TroopAmounts playerTroopLeft;    ///< kind → survivors, at the end
  std::vector<std::string> player_tactics, enemy_tactics;
  std::string currentEnemyTactic, currentPlayerTactic;
  std::vector<int64_t> damages;
  std::vector<int64_t> personLost;
  std::vector<TroopByTag> alltroopByTag;
  int32_t currentRound = 0;
  size_t turnIndex = 0;
  int playerDice = 0, enemyDice = 0;
  bool diceRolled = false;    ///< the last attack step rolled the dice again
  bool tacticsPicked = false;  ///< the last attack step picked the tactics again
  int64_t hpTaken = 0;         ///< hit points the last attack step took

  /// The attacker of the current step and its die against the defender's.
  bool attackerIsPlayer = false;
  TroopType attackerType = TroopType::None;
  int attackerDie = 0, defenderDie = 0;

  Battle();
  Battle(const Battle&) = delete;
  Battle& operator=(const Battle&) = delete;

  /// Weights of 1 to 10 share the force out (at least 100 each) over up to n kinds of the ages around
  /// the current one; each group gets share ÷ unit force units.
  void GenerateEnemys(int64_t battleForce, int n);
  /// Both sides emptied; the army copy (attributes refreshed on it) and the enemy sized on the target
  /// force; the enemy's three tactics drawn; the enemy's cards made. The army itself is not touched.
  void Prepare(const std::vector<Troop>& army, int64_t targetForce, std::vector<std::string> playerTactics);
  /// The player's cards.
  void ShowPlayer();
  /// Tactics, the turn list by speed (the enemy first among equals) and the first dice.
  void BeginFight();
  /// Steps 1 to 4 of an attack: the round, the dice and tactics when due, the attacker's damages after
  /// the luck of the dice.
  void AttackBegin();
  /// The defence, the end test and the move to the next turn.
  BattleOutcome AttackEnd();
  /// A whole attack.
  BattleOutcome AttackStep() {
    AttackBegin();
    return AttackEnd();
  }
  /// The rest of the fight at once; the number of attacks it took.
  int64_t RunToEnd(BattleOutcome& outcome);

  int64_t CalculateLost() const;
  /// 5 × (attacker's die − defender's die): the percentage shown with the damage.
  int LuckPercent() const { return 5 * (attackerDie - defenderDie); }
  void OnTroopTypeDead(TroopType type, bool isPlayer);
  void UpdatePlayerFormation();
  void UpdateEnemyFormatiob();
  /// Kind → survivors of the player's groups.
  TroopAmounts CalculateCurrentPlayerTroops() const;
  const std::string& TacticOf(bool isPlayer) const { return isPlayer ? currentPlayerTactic : currentEnemyTactic; }
  /// (1 + 0.05 × (attacker − defender)) × d in single precision, rounded half to even to 32 bits.
  static int64_t LuckDamage(int64_t d, int attacker, int defender);

 private:
  void RollDice();
  int stalled_ = 0;
};
