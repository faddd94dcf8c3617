// The rules of a fight: cards, enemy shares, damage and death, turn order and the order of the draws, and
// fights that must end whatever their groups.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "military/battle.h"
#include "military/battle_window.h"
#include "military_fixture.h"

namespace {

struct Fight : MilitaryFixture {
  Battle& b() { return battle->battle; }
  std::vector<int64_t> Amounts(const TroopRoots& side) const {
    std::vector<int64_t> out;
    for (const Troop& t : side.currentTroops) out.push_back(t.amount);
    return out;
  }
  /// The two sides made straight from groups, and the fight begun on scripted draws.
  void Start(const std::vector<Troop>& enemy, const std::vector<Troop>& player, int playerDie = 3, int enemyDie = 3) {
    b().troopRoots.Init();
    b().playerTroopRoots.Init();
    b().troopRoots.Show(enemy);
    b().playerTroop = player;
    b().ShowPlayer();
    if (!b().enemy_tactics.empty()) draws.Script({0});
    if (!b().player_tactics.empty()) draws.Script({0});
    draws.Script({playerDie, enemyDie});
    b().BeginFight();
  }
};

}  // namespace

TEST_F(Fight, GroupsAreSplitIntoAtMost56Cards) {
  struct Case {
    std::vector<int64_t> groups;
    size_t cards;
    int64_t smallest, largest;
  } cases[] = {
      {{1000}, 56, 15, 31},
      {{300}, 32, 9, 10},  // no group above 10 is left to halve
      {{25, 3}, 5, 3, 7},
  };
  for (const Case& c : cases) {
    std::vector<Troop> groups;
    for (int64_t n : c.groups) groups.push_back(Group(TroopType::SpearMan, n));
    TroopRoots& side = b().troopRoots;
    side.Init();
    side.Show(groups);
    const std::vector<int64_t> a = Amounts(side);
    EXPECT_EQ(a.size(), c.cards);
    EXPECT_EQ(side.allCardsInBattle.size(), c.cards);
    EXPECT_EQ(*std::min_element(a.begin(), a.end()), c.smallest);
    EXPECT_EQ(*std::max_element(a.begin(), a.end()), c.largest);
    EXPECT_EQ(std::accumulate(a.begin(), a.end(), int64_t{0}),
              std::accumulate(c.groups.begin(), c.groups.end(), int64_t{0}));
  }
  EXPECT_EQ(Amounts(b().troopRoots), (std::vector<int64_t>{7, 3, 6, 6, 6})) << "the largest halved first, the copy last";

  // 56 groups or more are not split; groups of 0 get no card.
  std::vector<Troop> many(57, Group(TroopType::Bow, 500));
  many.push_back(Group(TroopType::Bow, 0));
  b().troopRoots.Init();
  b().troopRoots.Show(many);
  EXPECT_EQ(b().troopRoots.allCardsInBattle.size(), 57u);
  // Cards stand fastest first; equal speeds keep the order they were made in.
  b().troopRoots.Init();
  b().troopRoots.Show({Group(TroopType::SpearMan, 20), Group(TroopType::LightCavalry, 5), Group(TroopType::Bow, 5)});
  std::vector<TroopType> order;
  for (const BattleCard* c : b().troopRoots.allCardsInBattle) order.push_back(c->thisTroop->troopType);
  EXPECT_EQ(order, (std::vector<TroopType>{TroopType::LightCavalry, TroopType::Bow, TroopType::SpearMan, TroopType::SpearMan}));
  EXPECT_EQ(b().troopRoots.allCardsInBattle[2]->index, 0);
}

TEST_F(Fight, TheEnemyIsSharedOutOverKindsOfTheAgesAround) {
  // Primitive age: its kinds, then the next age's. Weights 1, 1, 1 of 150: each share raised to 100.
  draws.Script({1, 1, 1, 0, 1, 0});
  b().GenerateEnemys(150, 3);
  ASSERT_EQ(b().enemytroops.size(), 3u);
  EXPECT_EQ(b().enemytroops[0].troopType, TroopType::SpearMan);
  EXPECT_EQ(b().enemytroops[1].troopType, TroopType::LightCavalry);
  EXPECT_EQ(b().enemytroops[2].troopType, TroopType::Bow);
  EXPECT_EQ(b().enemytroops[0].amount, 10);  // 100 / 10
  EXPECT_EQ(b().enemytroops[1].amount, 11);  // 100 / 9
  EXPECT_EQ(b().enemytroops[2].amount, 14);  // 100 / 7
  EXPECT_EQ(b().enemytroops[0].hp, 120.0f) << "the template's attributes";
  EXPECT_EQ(draws.asked, (std::vector<std::string>{"i1,11", "i1,11", "i1,11", "i0,3", "i0,2", "i0,1"}));

  // Weights 2 and 8 of 10000: 2000 and 8000, truncated single-precision shares.
  draws.Script({2, 8, 0, 0});
  b().GenerateEnemys(10000, 2);
  EXPECT_EQ(b().enemytroops[0].amount, 200);
  EXPECT_EQ(b().enemytroops[1].amount, 8000 / 7);

  // A kind whose unit is worth more than its share gets no unit, and so no card.
  troops->troopList[TroopType::SpearMan].hp = 100000;
  draws.Script({5, 0});
  b().GenerateEnemys(150, 1);
  EXPECT_EQ(b().enemytroops[0].amount, 0);
  b().troopRoots.Init();
  b().troopRoots.Show(b().enemytroops);
  EXPECT_TRUE(b().troopRoots.IsAllDead());
}

TEST_F(Fight, DamageDeathAndTheSpreadOverTheCards) {
  b().enemy_tactics = {};
  b().player_tactics = {"T_Charge"};
  Troop spear = Group(TroopType::SpearMan, 10);  // 10 units or fewer: one card
  spear.attackType = AttackType::Near;
  Start({Group(TroopType::SpearMan, 3), Group(TroopType::LightCavalry, 2), Group(TroopType::Tank, 1)}, {spear});
  ASSERT_EQ(b().currentPlayerTactic, "T_Charge");
  ASSERT_EQ(b().currentEnemyTactic, Battle::kNoTactic);

  // Attack: round(combat × amount) × (1 + the defence columns of its side's tactic) × 0.7, truncated.
  const BattleCard& attacker = *b().playerTroopRoots.allCardsInBattle[0];
  EXPECT_EQ(b().playerTroopRoots.AttackDamage(attacker), 105);  // 120 × 1.25 × 0.7
  spear.attackType = AttackType::None;
  b().playerTroopRoots.Init();
  b().playerTroop = {spear};
  b().ShowPlayer();
  EXPECT_EQ(b().playerTroopRoots.AttackDamage(*b().playerTroopRoots.allCardsInBattle[0]), 84) << "None gets no tactic";
  // The dice: (1 + 0.05 × difference) × damage, halves to even.
  EXPECT_EQ(Battle::LuckDamage(310, 6, 1), 388);  // 387.5
  EXPECT_EQ(Battle::LuckDamage(310, 1, 6), 232);  // 232.5

  // Taken: the age factor × (damage − the shield of the attack columns); a factor ≤ 0 counts as 0.5.
  TroopRoots& enemy = b().troopRoots;
  const BattleCard* tank = enemy.allCardsInBattle.back();
  const BattleCard* cavalry = enemy.allCardsInBattle[0];
  const BattleCard* spears = enemy.allCardsInBattle[1];
  ASSERT_EQ(tank->thisTroop->troopType, TroopType::Tank);
  EXPECT_EQ(enemy.DamageTaken(*spears, 100), 400);   // first age: × 4
  EXPECT_EQ(enemy.DamageTaken(*cavalry, 100), 350);  // second age: × 3.5
  EXPECT_EQ(enemy.DamageTaken(*tank, 100), 50);      // the tenth age would be × −0.5
  Troop shielded = Group(TroopType::SpearMan, 5);
  shielded.attackType = AttackType::Near;
  b().playerTroopRoots.Init();
  b().playerTroop = {shielded};
  b().ShowPlayer();
  EXPECT_EQ(b().playerTroopRoots.DamageTaken(*b().playerTroopRoots.allCardsInBattle[0], 100), 360);  // 10 blocked

  // From the slowest up, and round again from the slowest: the tank takes the 1st and the 4th damage.
  b().personLost.clear();
  enemy.Defence({60, 100, 50, 10});
  EXPECT_EQ(tank->thisTroop->totalHp, 1000 - 30 - 5);
  EXPECT_EQ(b().personLost, (std::vector<int64_t>{0, 3, 2, 0}));
  ASSERT_EQ(enemy.allCardsInBattle.size(), 1u) << "the spears (360 − 400) and the riders (160 − 175) fell";
  EXPECT_EQ(enemy.currentTroops.size(), 1u);
  EXPECT_EQ(enemy.currentTroops.front().troopType, TroopType::Tank);
  EXPECT_FALSE(enemy.cardByType.contains(TroopType::SpearMan));
  for (const TroopByTag& t : b().alltroopByTag) EXPECT_TRUE(t.isPlayer || t.troop.troopType == TroopType::Tank);

  // A partial hit: hit points down, units rounded up from what is left.
  b().playerTroopRoots.Init();
  b().playerTroop = {Group(TroopType::SpearMan, 3), Group(TroopType::SpearMan, 3)};  // 360 hp each, speed 10
  b().ShowPlayer();
  b().personLost.clear();
  b().playerTroopRoots.Defence({30, 10, 20});  // × 4: 120, 40, 80
  const auto& cards = b().playerTroopRoots.allCardsInBattle;
  EXPECT_EQ(cards[1]->thisTroop->totalHp, 360 - 120 - 80) << "the slowest takes the first and the third";
  EXPECT_EQ(cards[0]->thisTroop->totalHp, 360 - 40);
  EXPECT_EQ(cards[1]->thisTroop->amount, 2);  // ceiling of 160 / 120
  EXPECT_EQ(b().personLost, (std::vector<int64_t>{1, 0, 0}));
}

TEST_F(Fight, TurnsBySpeedAndTheOrderOfTheDraws) {
  b().enemy_tactics = {"T_Charge", "T_Rain"};
  b().player_tactics = {};
  // Equal speeds: the enemy's kind attacks first. Tough groups: nobody falls in twelve attacks.
  Troop tough = Group(TroopType::Bow, 1000);
  tough.combat = 1;
  tough.hp = 1e6f;
  draws.asked.clear();
  Start({tough}, {tough}, 6, 1);
  EXPECT_EQ(draws.asked, (std::vector<std::string>{"i0,2", "i1,7", "i1,7"})) << "enemy tactic, then the dice";
  ASSERT_EQ(b().alltroopByTag.size(), 2u);
  EXPECT_FALSE(b().alltroopByTag[0].isPlayer);
  draws.asked.clear();
  for (int round = 1; round <= 12; ++round) {
    if (round % 4 == 0) draws.Script({round % 6 + 1, 1});
    if (round % 3 == 0) draws.Script({1});
    b().AttackBegin();
    EXPECT_EQ(b().attackerIsPlayer, round % 2 == 0) << round;
    ASSERT_EQ(b().AttackEnd(), BattleOutcome::Going);
  }
  // Tactics before the 3rd, 6th, 9th, 12th attack (the player's without a draw: none to pick from), dice
  // before the 4th, 8th and 12th; at the 12th the dice first.
  EXPECT_EQ(draws.asked, (std::vector<std::string>{"i0,2", "i1,7", "i1,7", "i0,2", "i1,7", "i1,7", "i0,2", "i1,7", "i1,7",
                                                   "i0,2"}));
  EXPECT_EQ(b().currentEnemyTactic, "T_Rain");
  EXPECT_EQ(b().currentPlayerTactic, Battle::kNoTactic);
  EXPECT_EQ(b().playerDice, 12 % 6 + 1);
}

TEST_F(Fight, TheDiceScaleTheDamageAndItsText) {
  troops->troopList[TroopType::Bow].hp = 1e6f;  // bows that nobody fells
  troops->troopList[TroopType::Bow].combat = 1;
  const Troop spear = Group(TroopType::SpearMan, 10);  // one card of 84 before the dice
  Start({Group(TroopType::Bow, 1000)}, {Group(TroopType::Bow, 1000), spear}, 6, 1);
  // The bows are faster than the spears: enemy bows, player bows, then the player's spears.
  for (int i = 0; i < 2; ++i) ASSERT_EQ(b().AttackStep(), BattleOutcome::Going);
  b().AttackBegin();
  ASSERT_TRUE(b().attackerIsPlayer);
  ASSERT_EQ(b().attackerType, TroopType::SpearMan);
  EXPECT_EQ(b().damages, (std::vector<int64_t>{105}));  // 125 %
  EXPECT_EQ(b().LuckPercent(), 25);
  ASSERT_EQ(b().AttackEnd(), BattleOutcome::Going);
  draws.Script({6, 1});  // the 4th attack rolls again
  b().AttackBegin();
  EXPECT_FALSE(b().attackerIsPlayer);
  EXPECT_EQ(b().LuckPercent(), -25);
  EXPECT_EQ(DamageText::FixText(25), "额外25%");
  EXPECT_EQ(DamageText::FixText(-25), "减少25%");
  EXPECT_EQ(DamageText::FixText(0), "");
}

TEST_F(Fight, EveryFightEnds) {
  struct Case {
    const char* what;
    std::function<void(Fight&)> setup;
    BattleOutcome outcome;
  } cases[] = {
      {"an enemy group without hit points",
       [](Fight& f) {
         f.troops->troopList[TroopType::Bow].hp = 0;
         f.Start({f.Group(TroopType::Bow, 50)}, {f.Group(TroopType::SpearMan, 50)});
       },
       BattleOutcome::PlayerWin},
      {"kinds whose age factor would be 0 or less",
       [](Fight& f) { f.Start({f.Group(TroopType::Tank, 20)}, {f.Group(TroopType::Tank, 200)}); }, BattleOutcome::PlayerWin},
      {"no attack can hurt anyone",
       [](Fight& f) {
         f.troops->troopList[TroopType::Bow].combat = 0;
         f.Start({f.Group(TroopType::Bow, 50)}, {f.Group(TroopType::Bow, 50)});
       },
       BattleOutcome::PlayerLose},
      {"no enemy at all", [](Fight& f) { f.Start({}, {f.Group(TroopType::SpearMan, 5)}); }, BattleOutcome::PlayerWin},
      {"two enemy groups of one kind: a turn without a card",
       [](Fight& f) {
         f.Start({f.Group(TroopType::Bow, 5), f.Group(TroopType::Bow, 5), f.Group(TroopType::Tank, 100)},
                 {f.Group(TroopType::SpearMan, 20000)});
       },
       BattleOutcome::PlayerWin},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WarRandom::Use(nullptr);  // the game's own draws
    troops->Load();
    b().enemy_tactics.clear();
    b().player_tactics.clear();
    c.setup(*this);
    BattleOutcome outcome = BattleOutcome::Going;
    int64_t steps = 0;
    int emptyAttacks = 0;
    while (outcome == BattleOutcome::Going && steps < 10000) {
      b().AttackBegin();
      if (b().attackerType != TroopType::None && b().damages.empty()) ++emptyAttacks;
      outcome = b().AttackEnd();
      ++steps;
    }
    EXPECT_EQ(outcome, c.outcome);
    EXPECT_LT(steps, 10000);
    if (std::string(c.what).find("without a card") != std::string::npos) {
      EXPECT_GT(emptyAttacks, 0);
    }
  }
}
