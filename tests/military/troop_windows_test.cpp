// The army windows: the bar of amount against limit, the army list's view of the saved army, the attribute
// upgrades bought with legacy points and the war-offer ad's bound.
#include <gtest/gtest.h>

#include "engine/ui_build.h"
#include "military/troop_windows.h"
#include "military_fixture.h"
#include "progression/legacy.h"

namespace {

// Drives the army windows and the legacy prices behind them without a player: a test wires a
// window to bare texts and buttons, calls its methods and reads back the texts, the button states
// and the saved record. The upgrade tests get their window from Detail, and its lines mean
// something only after Show has picked a kind. From then on an upgrade changes the record and
// redraws the lines, so the tests read them without a second Show. The ad test swaps the fixture's
// random source for one that fixes a single draw.
struct TroopWindows : MilitaryFixture {
  // Gives the hp, speed and combat lines their five widgets each. The texts start empty, so
  // whatever a test reads later was written by the window.
  TroopDetialUI* Detail() {
    engine::SceneObject* o = engine::CreateObject("detail");
    auto* d = o->AddComponent<TroopDetialUI>();
    TroopDetialUI::Line* lines[] = {&d->hpLine, &d->speedLine, &d->combatLine};
    for (TroopDetialUI::Line* l : lines) {
      l->now = engine::ui::MakeText(o, "Now", {0, 0, 10, 10}, "");
      l->after = engine::ui::MakeText(o, "After", {0, 0, 10, 10}, "");
      l->cost = engine::ui::MakeText(o, "Cost", {0, 0, 10, 10}, "");
      l->level = engine::ui::MakeText(o, "Level", {0, 0, 10, 10}, "");
      l->button = engine::ui::MakeButton(o, "Button", {0, 0, 10, 10}, "");
    }
    return d;
  }
};

TEST_F(TroopWindows, TheBarOfAmountAgainstLimit) {
  struct Case {
    int64_t amount, limit;
    float fill;
    const char* text;
  } cases[] = {
      {5, 0, 0.0f, "0%"},  // a kind without a limit: an empty bar, never NaN
      {0, 0, 0.0f, "0%"},
      {50, 100, 0.5f, "50%"},
      {150, 100, 1.5f, "150%"},
  };
  for (const Case& c : cases) {
    // The fill is not clamped: 150 of 100 gives 1.5 and "150%". A limit of 0 gives an empty bar
    // for any amount instead of a division by zero.
    EXPECT_FLOAT_EQ(TroopFill(c.amount, c.limit), c.fill) << c.amount << "/" << c.limit;
    EXPECT_EQ(TroopFillText(TroopFill(c.amount, c.limit)), c.text) << c.amount << "/" << c.limit;
  }
}

TEST_F(TroopWindows, TheArmyListDropsEmptyEntriesAndSortsTheArmyWeakestFirst) {
  engine::SceneObject* o = engine::CreateObject("list");
  auto* list = o->AddComponent<TroopViewWindow>();
  list->root = engine::CreateObject("root", o);
  engine::SceneObject* row = engine::CreateObject("row", o);
  auto* view = row->AddComponent<TroopViewUI>();
  view->amount = engine::ui::MakeText(row, "Amount", {0, 0, 10, 10}, "");
  view->progressText = engine::ui::MakeText(row, "Percent", {0, 0, 10, 10}, "");
  // The template hangs beside root, not under it, so the count of root's children below covers
  // only the rows made for the army.
  row->SetActive(false);
  list->rowTemplate = row;
  list->notEnoughTroop = engine::CreateObject("none", o);
  // The army is entered strongest kind first with empty entries in between, so both the dropping
  // and the sorting have work to do.
  Hold(TroopType::Bow, 0);
  Hold(TroopType::Tank, 3);
  Hold(TroopType::SpearMan, 0);
  Hold(TroopType::SpearMan, 5);
  list->Show();
  ASSERT_EQ(record.playerTroops.size(), 2u) << "the list's view leaves the empty entries out of the saved army";
  EXPECT_EQ(record.playerTroops[0].troopType, TroopType::SpearMan) << "the weaker kind first";
  EXPECT_EQ(record.playerTroops[1].troopType, TroopType::Tank);
  EXPECT_FALSE(list->notEnoughTroop->activeSelf());
  ASSERT_EQ(list->root->children().size(), 2u);
  // No barracks stand in this scene, so the limit is 0 and the percentage follows the rule for a
  // kind without a limit.
  EXPECT_EQ(list->root->children()[0]->GetComponent<TroopViewUI>()->amount->text, "5/0");
  EXPECT_EQ(list->root->children()[0]->GetComponent<TroopViewUI>()->progressText->text, "0%");
}

TEST_F(TroopWindows, UpgradePricesFollowTheLevelAndTheKindsAge) {
  // Up to level 9 the bow's prices fit 3 × (level + 1)²: 3, 12 and 300. At level 10 that would be
  // 363, yet hp and speed cost 744, because the exponent has stepped up. Combat at level 10 with
  // no bonus still costs 363.
  struct Case {
    TroopType kind;
    TroopAttributeType attribute;
    TroopFix fix;
    int64_t cost;
  } cases[] = {
      {TroopType::Bow, TroopAttributeType::Hp, {}, 3},
      {TroopType::Bow, TroopAttributeType::Hp, {.hpLevel = 1}, 12},
      {TroopType::Bow, TroopAttributeType::Hp, {.hpLevel = 9}, 300},
      {TroopType::Bow, TroopAttributeType::Hp, {.hpLevel = 10}, 744},
      {TroopType::Bow, TroopAttributeType::Speed, {.speedLevel = 10}, 744},
      // The combat exponent steps with the combat bonus, not its level.
      {TroopType::Bow, TroopAttributeType::Combat, {.combatFix = 0, .cambatLevel = 10}, 363},
      {TroopType::Bow, TroopAttributeType::Combat, {.combatFix = 10, .cambatLevel = 1}, 12},
      {TroopType::LightCavalry, TroopAttributeType::Hp, {.hpLevel = 1}, 16},  // one age later: 4 × 4
  };
  for (const Case& c : cases) {
    record.legacyData.playerTroopFix[c.kind] = c.fix;
    EXPECT_EQ(Legacy::GetLegacyCost(c.kind, c.attribute), c.cost) << ToString(c.kind) << " " << ToString(c.attribute);
  }
}

TEST_F(TroopWindows, AnUpgradeSpendsItsPointsAndCompoundsOnTheShownValue) {
  TroopDetialUI* d = Detail();
  // Enough for two hp levels of the bow, 3 and then 12, with 1 point left over.
  record.legacyData.legacyPoint = 16;
  // A step that the integer would not show keeps its decimal: the preview never reads "10 → 10".
  d->Show(TroopType::SpearMan);  // speed 10
  EXPECT_EQ(d->speedLine.now->text, "10");
  EXPECT_EQ(d->speedLine.after->text, "10.5");
  d->Show(TroopType::Bow);  // hp 50
  EXPECT_EQ(d->hpLine.now->text, "50");
  EXPECT_EQ(d->hpLine.after->text, "52") << "52.5 shown as an integer, halves to even";
  EXPECT_EQ(d->hpLine.cost->text, "3");
  d->UpgradeHp();
  EXPECT_EQ(record.legacyData.legacyPoint, 13);
  EXPECT_FLOAT_EQ(record.legacyData.playerTroopFix[TroopType::Bow].hpFix, 2.5f);
  EXPECT_EQ(d->hpLine.now->text, "52");
  EXPECT_EQ(d->hpLine.cost->text, "12");
  // The next level adds 5 % of the value as shown (52), not of the raw 52.5.
  d->UpgradeHp();
  EXPECT_EQ(record.legacyData.legacyPoint, 1);
  EXPECT_FLOAT_EQ(record.legacyData.playerTroopFix[TroopType::Bow].hpFix, 2.5f + 2.6f);
  // The attribute keeps its decimals: 50 + 2.5 + 2.6. Rounding enters only through the shown value
  // on which the next step is worked out.
  EXPECT_FLOAT_EQ(troops->GetTroopAttrubute(TroopType::Bow).hp, 55.1f);
  EXPECT_FALSE(d->hpLine.button->interactable) << "27 points needed, 1 held";
  // The direct call goes past the disabled button, so the purchase itself has to refuse when the
  // points fall short.
  d->UpgradeHp();
  EXPECT_EQ(record.legacyData.legacyPoint, 1);
  EXPECT_EQ(record.legacyData.playerTroopFix[TroopType::Bow].hpLevel, 2);
}

TEST_F(TroopWindows, TheLevelCapHoldsAtThePressAndForEachAttributeAlone) {
  TroopDetialUI* d = Detail();
  // So many points that price cannot be the reason for a refusal, which leaves the level cap.
  record.legacyData.legacyPoint = 1'000'000'000'000;
  // One attribute at the cap, one far below it and one a single level short, so a cap shared
  // between them would show.
  record.legacyData.playerTroopFix[TroopType::Bow] = TroopFix{.hpLevel = 100, .cambatLevel = 5, .speedLevel = 99};
  d->Show(TroopType::Bow);
  EXPECT_FALSE(d->hpLine.button->interactable);
  EXPECT_TRUE(d->speedLine.button->interactable);
  EXPECT_TRUE(d->combatLine.button->interactable);
  const int64_t before = record.legacyData.legacyPoint;
  EXPECT_FALSE(d->Upgrade(TroopAttributeType::Hp)) << "a press at level 100 buys nothing";
  EXPECT_EQ(record.legacyData.legacyPoint, before);
  EXPECT_EQ(record.legacyData.playerTroopFix[TroopType::Bow].hpLevel, 100);
  EXPECT_TRUE(d->Upgrade(TroopAttributeType::Speed)) << "level 99 takes one more";
  EXPECT_EQ(record.legacyData.playerTroopFix[TroopType::Bow].speedLevel, 100);
  // The button goes off as part of the upgrade that reached level 100.
  EXPECT_FALSE(d->speedLine.button->interactable);
  EXPECT_FALSE(d->Upgrade(TroopAttributeType::Speed));
}

TEST_F(TroopWindows, TheWarOfferAdTopsTheListUpToItsBound) {
  engine::SceneObject* o = engine::CreateObject("ads");
  auto* ads = o->AddComponent<TroopAdsReward>();
  /// The draw of how many offers is scripted; the offers themselves come from the game's own source.
  struct Count : WarRandom {
    int n = 0;
    int Range(int min, int maxExclusive) override {
      // Only the draw from 2 to 3, which decides how many offers come, is answered with n. Other
      // integer draws pass through, since a fixed answer could fall outside their range.
      return min == 2 && maxExclusive == 4 ? n : WarRandom::Range(min, maxExclusive);
    }
    // Declaring the integer Range alone would hide this overload in Count.
    float Range(float min, float max) override { return WarRandom::Range(min, max); }
  } count;
  WarRandom::Use(&count);
  struct Case {
    size_t held;
    int drawn;
    size_t after;
  } cases[] = {{13, 3, 16}, {13, 2, 15}, {19, 3, 20}, {20, 2, 20}};
  // 13 + 3 gives 16 and 13 + 2 gives 15, both under the bound; 19 + 3 would be 22 and stops at 20;
  // a list already at 20 gains nothing.
  for (const Case& c : cases) {
    record.warMissions.assign(c.held, WarMission{});
    count.n = c.drawn;
    ads->OnRewardWarMission();
    EXPECT_EQ(record.warMissions.size(), c.after) << c.held << " held, " << c.drawn << " drawn";
  }
}

}  // namespace
