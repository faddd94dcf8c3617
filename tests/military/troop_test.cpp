// The army: battle force figures, the troop catalogue, limits from the buildings and the three limit rules.
#include <gtest/gtest.h>

#include <limits>

#include "military/troop.h"
#include "military_fixture.h"
#include "progression/age_manager.h"

namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

Troop Unit(float hp, float combat, float speed, int64_t amount = 1) {
  Troop t;
  t.hp = hp;
  t.combat = combat;
  t.speed = speed;
  t.amount = amount;
  return t;
}

using Troops = MilitaryFixture;

}  // namespace

TEST(TroopForce, UnitForceRoundsHalvesToEvenAndSumsSaturate) {
  struct Case {
    float hp, combat, speed;
    int32_t force;
  } cases[] = {
      {100, 20, 10, 9},  // 9.25
      {50, 0, 10, 4},    // 4.5 goes to the even 4
      {0, 55, 0, 6},     // 5.5 goes to the even 6
      {0, 25, 0, 2},     // 2.5 goes to 2
      {1e11f, 0, 0, std::numeric_limits<int32_t>::max()},
  };
  for (const Case& c : cases) EXPECT_EQ(troop::UnitBattleForce(Unit(c.hp, c.combat, c.speed)), c.force) << c.hp;

  const Troop huge = Unit(100, 20, 10, kMax / 2);
  EXPECT_EQ(troop::TotalBattleForce(huge), kMax);
  EXPECT_EQ(troop::CalculateBattleForce({huge, huge}), kMax);
  EXPECT_EQ(troop::CalculateAmount({huge, huge, huge}), kMax);
  EXPECT_EQ(troop::CalculateBattleForce({Unit(100, 20, 10, 3), Unit(50, 0, 10, 5)}), 3 * 9 + 5 * 4);
}

TEST_F(Troops, TemplatesLaterWinTheAssetTableKeepsTheFirst) {
  const Troop& spear = troops->GetTroop(TroopType::SpearMan);
  EXPECT_EQ(spear.hp, 120.0f);
  EXPECT_EQ(spear.troopName, "新长矛兵");
  EXPECT_EQ(*troops->troopAge.find(TroopType::SpearMan), AgeType::IronAge);
  EXPECT_EQ(assets->GetAge(TroopType::SpearMan), 0);
  EXPECT_EQ(assets->GetAttackType(TroopType::SpearMan), AttackType::Near);
  EXPECT_EQ(assets->GetAge(TroopType::Tank), 9);
  const AgeManager* ages = AgeManager::Instance();
  EXPECT_EQ(*ages->GetAgeTroop(0), (std::vector<TroopType>{TroopType::SpearMan, TroopType::Bow}));
  EXPECT_EQ(*ages->GetAgeTroop(3), (std::vector<TroopType>{TroopType::SpearMan}));
  EXPECT_EQ(*ages->GetAgeTroop(5), *ages->GetAgeTroop(0)) << "an age without troops gives the first age's";
  EXPECT_EQ(ages->GetAgeTroop(-1), nullptr);

  // A kind without an asset answers empty everywhere.
  EXPECT_EQ(troops->GetTroop(TroopType::Camel).hp, 0.0f);
  EXPECT_EQ(troops->GetSprite(TroopType::Camel), "");
  EXPECT_EQ(troops->GetTroopLimit(TroopType::Camel), 0);
  EXPECT_EQ(TroopManager::GetTroopAmount(TroopType::Camel), 0);
  EXPECT_EQ(assets->GetAttackType(TroopType::Camel), AttackType::None);
  EXPECT_EQ(assets->GetAge(TroopType::Camel), 0);
}

TEST_F(Troops, TheForceOfTheArmyRefreshesFreshEntries) {
  Hold(TroopType::SpearMan, 10);  // as training leaves it: no attributes yet
  ASSERT_EQ(record.playerTroops[0].hp, 0.0f);
  EXPECT_EQ(troops->TotalBattleForce(), 10 * 10);  // (66 + 12 + 17.5) / 10 = 9.55 → 10
  EXPECT_EQ(record.playerTroops[0].hp, 120.0f);
  EXPECT_EQ(TroopManager::TotalTroopAmount(), 10);

  Barracks(TroopType::SpearMan, 30);
  Barracks(TroopType::Bow, 20);
  troops->RefreshLimits();
  EXPECT_EQ(troops->FixbattleForce(), 30 * 10 + 20 * 7);  // bow: (27.5 + 20 + 21) / 10 = 6.85 → 7
}

TEST_F(Troops, LimitsComeFromTheOpenBuildings) {
  Barracks(TroopType::SpearMan, 30);
  Barracks(TroopType::SpearMan, 50);
  Barracks(TroopType::Bow, 40, /*open=*/false);
  ControlForceBuilding* tmpl = Barracks(TroopType::LightCavalry, 70);
  tmpl->isOnMap = false;  // a catalogue template
  troops->RefreshLimits();
  troops->RefreshLimits();
  EXPECT_EQ(troops->GetTroopLimit(TroopType::SpearMan), 80);
  EXPECT_FALSE(troops->troopsLimit.contains(TroopType::Bow));
  EXPECT_FALSE(troops->troopsLimit.contains(TroopType::LightCavalry));
  EXPECT_EQ(record.playerKnownType, (std::vector<TroopType>{TroopType::SpearMan}));
}

TEST_F(Troops, TheThreeLimitRules) {
  Barracks(TroopType::SpearMan, 30);
  troops->RefreshLimits();

  // Training: refused at the limit, never capped below it, always taken without a limit.
  Hold(TroopType::SpearMan, 30);
  troops->AddTroops(TroopType::SpearMan, 5);
  EXPECT_EQ(TroopManager::GetTroopAmount(TroopType::SpearMan), 30);
  record.playerTroops[0].amount = 29;
  troops->AddTroops(TroopType::SpearMan, 100);
  EXPECT_EQ(TroopManager::GetTroopAmount(TroopType::SpearMan), 129);
  troops->AddTroops(TroopType::Bow, 500);
  troops->AddTroops(TroopType::Bow, 500);
  EXPECT_EQ(TroopManager::GetTroopAmount(TroopType::Bow), 1000);

  // Minutes of production: truncated, capped at the limit, not capped without one, nothing for a kind
  // the army does not hold.
  record.playerTroops[0].amount = 10;
  record.troopsMis[TroopType::SpearMan] = 0.5f;
  record.troopsMis[TroopType::Bow] = 0.03f;
  record.troopsMis[TroopType::LightCavalry] = 3.0f;
  troops->GetReword(30);
  EXPECT_EQ(TroopManager::GetTroopAmount(TroopType::SpearMan), 25);
  EXPECT_EQ(TroopManager::GetTroopAmount(TroopType::Bow), 1000) << "0.03 × 30 truncates to 0; no limit, no cap";
  EXPECT_EQ(TroopManager::GetTroopAmount(TroopType::LightCavalry), 0);
  troops->GetReword(60);
  EXPECT_EQ(TroopManager::GetTroopAmount(TroopType::SpearMan), 30);

  // The army replaced: each kind capped at its limit, a kind without a limit whole, the rest gone.
  troops->PlayerAdd({{TroopType::SpearMan, 50}, {TroopType::Bow, 20}});
  ASSERT_EQ(record.playerTroops.size(), 2u);
  EXPECT_EQ(record.playerTroops[0].troopType, TroopType::SpearMan);
  EXPECT_EQ(record.playerTroops[0].amount, 30);
  EXPECT_EQ(record.playerTroops[1].amount, 20);

  // A battle's outcome: what did not come back is taken, troops trained meanwhile stay, then the cap.
  record.playerTroops[0].amount = 20;
  troops->ReturnFromBattle({{TroopType::SpearMan, 15}, {TroopType::Bow, 20}}, {{TroopType::SpearMan, 5}});
  EXPECT_EQ(TroopManager::GetTroopAmount(TroopType::SpearMan), 10);
  EXPECT_EQ(TroopManager::GetTroopAmount(TroopType::Bow), 0) << "wiped out";
  TroopManager::PlayerMinus({{TroopType::SpearMan, 100}});
  EXPECT_EQ(TroopManager::GetTroopAmount(TroopType::SpearMan), 0);
}
