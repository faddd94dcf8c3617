// The battle window: a panel per side (force, amount, tactic, die), the cards with their bars, the damage
// numbers and the attack and defence effects.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "core/game_types.h"
#include "engine/event.h"
#include "engine/mono_singleton.h"
#include "engine/routine.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "military/battle.h"
#include "military/battle_manager.h"
#include "shell/window_ui.h"

/// Only a picture choice of the player's panel.
#define CIV_FORMATIONS(X) X(None, 0) X(Stander, 1) X(Loose, 2) X(Concentrate, 3)
CIV_DEFINE_ENUM(Formation, CIV_FORMATIONS)

/// A side's panel: its force and amount, its tactic, its die.
class BattleInfoPanel : public engine::Component {
 public:
  engine::Text* battleForeceAmoun = nullptr;
  engine::Text* troopAmount = nullptr;
  engine::Text* formationText = nullptr;  ///< the tactic's name
  engine::Text* currentLuck = nullptr;    ///< the die
  engine::Image* formationImage = nullptr;
  engine::SceneObject* diceGo = nullptr;

  void ShowDice();
  void HideDice();
  void Init() { HideDice(); }
  /// Green above 3, red otherwise.
  void ChangdeDiceText(int amount);
  /// The tactic's localised name and picture.
  void ShowTactic(const std::string& id);
};

class PlayerBattleInfo : public BattleInfoPanel {
 public:
  std::string stander_Formation = "formation/stander", loose_Formation = "formation/loose",
              concentrate_Formation = "formation/concentrate";
  void ChangeFormation(Formation f);
};

class EnemyBattleInfo : public BattleInfoPanel {};

/// A card: the kind's picture and name, the amount and the hit-point bar of one group.
class TroopCrad : public engine::Component {
 public:
  engine::Image* troopImage = nullptr;
  engine::Text* troopName = nullptr;
  engine::Text* troopAmount = nullptr;
  engine::Image* hp = nullptr;  ///< the bar (fill amount)
  const BattleCard* card = nullptr;
  bool isDead = false;
  bool isPlayer = false;
  int64_t orginalAmount = 0;
  engine::Event<> OnCardDead, Defence;
  static constexpr float kBarSpeed = 2.5f;  ///< bar units per second

  void Init(const BattleCard& battleCard);
  void OnAttack();
  void OnDefence();
  /// The bar moves down towards the group's share of its starting hit points (it never rises).
  void DataUpdate();
  void OnDead();
  void CollectCard();
  void Update() override;
  /// Where the bar is heading.
  float BarTarget() const;

 private:
  bool moving_ = false;
};

/// A floating damage number: the loss and, when the dice changed it, the extra or reduced share.
class DamageText : public engine::Component {
 public:
  engine::Text* text = nullptr;
  engine::Text* fixText = nullptr;
  engine::Event<> Enable;
  static constexpr double kShowSeconds = 0.8;  ///< real time on screen

  void Init(int64_t amount, int dice);
  void Collect();
  /// "额外25%", "减少25%" or "".
  static std::string FixText(int dice);

 private:
  engine::Routine Fade();
};

/// An attack or defence effect at a card.
class UnitAttackFx : public engine::Component {
 public:
  engine::Event<> OnPlayFx;
  static constexpr double kShowSeconds = 0.3;
  void OnEnable() override;
  void OnPlay();
  void OnCollect();

 private:
  engine::Routine Hide();
};

/// Places the attack and defence effects.
class BattleSysManager : public MonoSingleton<BattleSysManager> {
 public:
  engine::SceneObject* cradAttackFx = nullptr;       ///< over a player card
  engine::SceneObject* cradAttackFxEnemy = nullptr;  ///< over an enemy card
  engine::SceneObject* cradDefenceFx = nullptr;
  engine::SceneObject* battleWindow = nullptr;  ///< the parent of the effects

  void OnTroopCardAttack(TroopCrad* card);
  void OnTroopDefence(TroopCrad* card);

 private:
  void Place(engine::SceneObject* templ, TroopCrad* card);
};

/// A side's cards on screen, laid out in the order they were made, and its damage numbers.
class TroopRootsUI : public engine::Component {
 public:
  static constexpr int kColumns = 8;
  engine::SceneObject* root = nullptr;  ///< parent of the cards
  engine::SceneObject* crad = nullptr;  ///< card template
  engine::SceneObject* damageText = nullptr;  ///< damage number template
  engine::SceneObject* damagePos = nullptr;   ///< where the numbers show
  bool isPlayer = false;

  /// Every card back to the pool.
  void Init();
  void MakeCards(const TroopRoots& side);
  TroopCrad* CardOf(const BattleCard& card) const;
  void ShowDamageText(int64_t v, int dice);
  int CardCount() const { return static_cast<int>(cards_.size()); }

 private:
  std::unordered_map<const BattleCard*, engine::Ref<TroopCrad>> cards_;
};

/// The battle's window: what the battle manager shows goes to its panels, its round and its cards.
class BattleWindow : public WindowUI, public BattleView {
 public:
  PlayerBattleInfo* playerBattleInfo = nullptr;
  EnemyBattleInfo* enemyBattleInfo = nullptr;
  TroopRootsUI* troopRootsUI = nullptr;        ///< the enemy side's cards on screen
  TroopRootsUI* playerTroopRootsUI = nullptr;  ///< the player side's
  engine::Text* turnText = nullptr;            ///< the round and who attacks
  engine::Event<> OnInit;
  engine::Button* startBtn = nullptr;
  engine::SceneObject* window = nullptr;  ///< the battle view

  void Init();
  /// Hides the battle view.
  void CloseBattle();

  void ClearCards() override;
  void ShowForce(bool isPlayer, const std::string& force) override;
  void ShowAmount(bool isPlayer, const std::string& amount) override;
  void ShowTurn(const std::string& text) override;
  void ShowTactic(bool isPlayer, const std::string& tacticId) override;
  void RevealDice() override;
  void ShowDie(bool isPlayer, int value) override;
  void ShowDamage(bool isPlayer, int64_t lost, int luckPercent) override;
  void OnCardsMade(const TroopRoots& side) override;
  void OnCardAttack(const BattleCard& card) override;
  void OnCardDefence(const BattleCard& card) override;
  void OnCardHit(const BattleCard& card) override;
  void OnCardDead(const BattleCard& card) override;

 private:
  BattleInfoPanel* Side(bool isPlayer) const;
  TroopRootsUI* Cards(bool isPlayer) const { return isPlayer ? playerTroopRootsUI : troopRootsUI; }
  TroopCrad* CardView(const BattleCard& card) const;
};

class BattleWindowMgr : public MonoSingleton<BattleWindowMgr> {
 public:
  BattleWindow* battleWindow = nullptr;
  /// Ambience, the battle's preparation, then the window.
  void Preparation();
};
