// The conquest: the detail's figures at a progress, the war button's food test, a map's prerequisite, and a
// conquest battle through the battle engine with scripted draws.
#include <gtest/gtest.h>

#include "engine/ui_build.h"
#include "military/battle_window.h"
#include "military/conquer_mgr.h"
#include "military/conquer_window.h"
#include "military/conquest_sail_check.h"
#include "military_fixture.h"

namespace {

// Checks the conquest figures on plain values first, then the same rules through a detail panel
// wired up by hand. Show reads the record and fills the panel, WarButton sets up a battle against
// the force shown, and a win raises the map's progress in the record, from which the panel and the
// next enemy follow. A change made straight to the record reaches the panel in these tests through
// another Show. Battles are set up on scripted draws and, where they are fought out, go on with
// the game's own.
struct Conquest : MilitaryFixture {
  ConquerMgr* mgr = nullptr;
  ConquerDetial* detail = nullptr;
  void SetUp() override {
    MilitaryFixture::SetUp();
    mgr = engine::CreateObject("conquer")->AddComponent<ConquerMgr>();
    engine::SceneObject* o = engine::CreateObject("detail");
    detail = o->AddComponent<ConquerDetial>();
    detail->dataMask = engine::CreateObject("data", o);
    detail->enemyMask = engine::CreateObject("enemy", o);
    detail->progressText = engine::ui::MakeText(o, "Progress", {0, 0, 10, 10}, "");
    detail->targetEnemyBattleforce = engine::ui::MakeText(o, "Enemy", {0, 0, 10, 10}, "");
    detail->warBtn = engine::ui::MakeButton(o, "War", {0, 0, 10, 10}, "出征");
    detail->root = engine::CreateObject("slots", o);
    detail->lockCell = engine::CreateObject("lock", o);
    detail->lockCell->AddComponent<LockCell>()->content = engine::ui::MakeText(detail->lockCell, "C", {0, 0, 1, 1}, "");
    detail->lockCell->SetActive(false);
    detail->emptyCell = engine::CreateObject("empty", o);
    detail->emptyCell->SetActive(false);
  }
  // Inactive children and cells without a LockCell are passed over, so only the locked slots on
  // view count. The lock cell made in SetUp hangs beside the slots object, not under it, and is
  // not counted.
  std::vector<std::string> LockTexts() const {
    std::vector<std::string> out;
    for (engine::SceneObject* c : detail->root->children())
      if (c->activeSelf())
        if (auto* l = c->GetComponent<LockCell>()) out.push_back(l->content->text);
    return out;
  }
};

ConquerMapAsset Map(int64_t start, int64_t end, int32_t slots) {
  ConquerMapAsset m;
  m.id = "m";
  m.startBf = start;
  m.endBf = end;
  m.buildingSlot = slots;
  return m;
}

}  // namespace

TEST(ConquestDetail, FiguresAtAProgress) {
  struct Case {
    int32_t slots;
    float progress;  // < 0: no saved record
    size_t built;
    const char* text;
    int64_t force;
    int32_t unlocked, empty, locked;
    std::vector<std::string> labels;
  };
  const Case cases[] = {
      {8, -1, 0, "0%", 1000, 0, 0, 0, {}},
      {8, 25, 0, "25%", 3500, 2, 2, 6, {"29%", "43%", "57%", "71%", "86%", "100%"}},
      {8, 25, 3, "25%", 3500, 2, -1, 6, {"29%", "43%", "57%", "71%", "86%", "100%"}},
      {8, 101, 0, "101%", 11100, 9, 9, -1, {}},  // past 100 wins: more slots than the map has, no locked one
      {1, 0, 0, "0%", 1000, 0, 0, 1, {"100%"}},  // one slot: nothing to spread, no division by zero
      {0, 5, 0, "5%", 1500, 0, 0, 0, {}},
  };
  // The force runs linearly over 100 wins: 1000 + 25 % of 10000 is 3500. The unlocked counts fit
  // progress × slots / 100 rounded up, so 8.08 gives 9 at 101. The number built is taken from the
  // unlocked for empty, and the unlocked from the slots for locked; neither is held at 0, hence
  // the -1. Labels spread over slots - 1 steps: the third of eight slots shows 2 / 7, or 29%.
  for (const Case& c : cases) {
    ConquerData data{"m", c.progress, {}};
    const conquest::Detail d = conquest::DetailOf(Map(1000, 11000, c.slots), c.progress < 0 ? nullptr : &data, c.built);
    SCOPED_TRACE(std::to_string(c.slots) + " slots at " + std::to_string(c.progress));
    EXPECT_EQ(d.progressText, c.text);
    EXPECT_EQ(d.targetBattleforce, c.force);
    EXPECT_EQ(d.unlocked, c.unlocked);
    EXPECT_EQ(d.empty, c.empty);
    EXPECT_EQ(d.locked, c.locked);
    EXPECT_EQ(d.lockLabels, c.labels);
  }
  // Progress is a fraction here, 2.0 standing for 200 %, while the record and DetailOf count in
  // percent. The product would be twice the largest int64_t.
  EXPECT_EQ(conquest::CalculateBattleforce(Map(0, INT64_MAX, 1), 2.0f), INT64_MAX) << "held in range";
}

TEST(ConquestDetail, TheWarButtonNeedsForceAndMoreFoodThanSevenTimesIt) {
  EXPECT_FALSE(conquest::CanFight(1000, 7000));
  // The limit itself is not enough: 7 × 1000 is refused above and one more unit of food passes.
  EXPECT_TRUE(conquest::CanFight(1000, 7001));
  EXPECT_FALSE(conquest::CanFight(0, 1'000'000));
  // Seven times this force does not fit 64 bits; a product that wrapped round would come out
  // negative, and any stock of food would seem to be enough.
  EXPECT_FALSE(conquest::CanFight(INT64_MAX / 2, INT64_MAX)) << "no overflow of the food need";
}

TEST_F(Conquest, AssetsLoadFirstOfAnIdAndAMissingMapShowsNothing) {
  ASSERT_NE(mgr->GetMapAsset("M1"), nullptr);
  EXPECT_EQ(mgr->GetMapAsset("M1")->startBf, 1000) << "the first asset of an id wins";
  EXPECT_EQ(mgr->allBuildingID, (std::vector<std::string>{"B1", "B2"}));
  EXPECT_EQ(mgr->GetbuildingName("B2"), "集市");
  EXPECT_EQ(mgr->GetbuildingName("nope"), "");

  detail->Show("nope");
  EXPECT_TRUE(detail->current.empty());
  EXPECT_FALSE(detail->dataMask->activeSelf());
  EXPECT_TRUE(detail->enemyMask->activeSelf());
}

TEST_F(Conquest, AMapWithAPrerequisiteOpensWhenThatMapIsConquered) {
  engine::SceneObject* o = engine::CreateObject("marker");
  auto* marker = o->AddComponent<ConquerMapUI>();
  marker->id = "M2";
  marker->neededId = "M1";
  marker->btn = engine::ui::MakeButton(o, "Btn", {0, 0, 10, 10}, "");
  marker->lockedMask = engine::CreateObject("mask", o);
  marker->Init();
  EXPECT_FALSE(marker->btn->interactable);
  EXPECT_TRUE(marker->lockedMask->activeSelf());
  for (int i = 0; i < 99; ++i) conquest::AddWin("M1");
  EXPECT_FALSE(marker->UnLock()) << "99 %";
  // The first of these two reaches 100 and enters the map in the list; the second, at 101, must
  // not enter it again.
  conquest::AddWin("M1");
  conquest::AddWin("M1");
  EXPECT_EQ(record.allConqueredID, (std::vector<std::string>{"M1"})) << "entered once";
  // Button and mask are set by Init, so it has to run again after the record has changed.
  marker->Init();
  EXPECT_TRUE(marker->btn->interactable);
  EXPECT_FALSE(marker->lockedMask->activeSelf());
}

TEST_F(Conquest, AWonBattleAddsOneToTheProgressAndShowsTheMapAgain) {
  Hold(TroopType::SpearMan, 2000);
  record.playerRes["食物"] = 10;
  detail->Show("M1");
  EXPECT_FALSE(detail->warBtn->interactable) << "too little food";
  EXPECT_EQ(detail->progressText->text, "0%");
  EXPECT_EQ(detail->targetEnemyBattleforce->text, "1.00K");
  record.playerRes["食物"] = 100'000'000;
  detail->Show("M1");
  ASSERT_TRUE(detail->warBtn->interactable);

  // The war button fights the enemy the detail shows (1.00K at no progress): one kind, weight 3, the spears
  // (first of the candidates); its three tactics. It pays what a war offer of that force pays.
  draws.Script({1, 3, 0, 0, 1, 2});
  detail->WarButton();
  ASSERT_TRUE(battle->isBattle);
  EXPECT_EQ(battle->targetBattleforce, BigInteger(1000)) << "configured before the preparation";
  EXPECT_EQ(battle->battleReward.rewardType, WarRewardType::Money);
  EXPECT_EQ(battle->battleReward.amount, BigInteger(89760)) << "(1000 ^ 1.35, truncated) × 8";
  ASSERT_EQ(battle->battle.enemytroops.size(), 1u);
  EXPECT_EQ(battle->battle.enemytroops[0].troopType, TroopType::SpearMan);
  // The six scripted draws are used up exactly, so a draw added to or dropped from the setup shows
  // here.
  EXPECT_TRUE(draws.ints.empty());

  WarRandom::Use(nullptr);
  battle->roundTime = 0.1f;
  battle->warDelayTime = 0.1f;
  battle->BeginWar();
  // The frame limit turns a fight that never ends into a failed assertion instead of a hang.
  for (int i = 0; i < 50000 && battle->isBattle; ++i) Frames(1, 0.1f);
  ASSERT_FALSE(battle->isBattle);
  ASSERT_TRUE(battle->isWin);
  const ConquerData* data = record.GetMapData("M1");
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->currenrProgress, 1.0f);
  // The test does not call Show after the fight; the win itself has to refresh the panel.
  EXPECT_EQ(detail->progressText->text, "1%");
  EXPECT_EQ(detail->targetEnemyBattleforce->text, "1.10K");
  EXPECT_EQ(LockTexts().size(), 7u) << "one of eight slots opened";

  // The next fight meets the grown enemy and pays for it.
  detail->WarButton();
  EXPECT_EQ(battle->targetBattleforce, BigInteger(1100));
  // 1100 ^ 1.35 truncates to 12760, times 8.
  EXPECT_EQ(battle->battleReward.amount, BigInteger(102080));
}

TEST_F(Conquest, AWinCountsForTheMapFoughtWhenTheDetailShowsAnotherMeanwhile) {
  Hold(TroopType::SpearMan, 2000);
  record.playerRes["食物"] = 100'000'000;
  detail->Show("M1");
  draws.Script({1, 3, 0, 0, 1, 2});
  detail->WarButton();
  ASSERT_TRUE(battle->isBattle);
  detail->Show("M2");
  // The win is declared without a fight. By now the detail shows M2, so the map to credit has to
  // be the one kept from the press of the war button.
  battle->PlayerWin();
  const ConquerData* fought = record.GetMapData("M1");
  ASSERT_NE(fought, nullptr);
  EXPECT_EQ(fought->currenrProgress, 1.0f);
  const ConquerData* shown = record.GetMapData("M2");
  // Showing a map may or may not leave a record for it; both pass as long as no progress was
  // added.
  EXPECT_TRUE(shown == nullptr || shown->currenrProgress == 0.0f) << "the map looked at meanwhile gains nothing";
}

TEST_F(Conquest, TheDataCheckerFindsRepeatsAndGoodsWithoutALine) {
  const std::vector<std::string> errors = conquestdata::CheckConquestAndSailing();
  // The size is asserted before the entries are indexed, and their order counts: the repeated map
  // comes first, then the goods.
  ASSERT_EQ(errors.size(), 2u) << ::testing::PrintToString(errors);
  EXPECT_NE(errors[0].find("map \"M1\" again"), std::string::npos) << errors[0];
  EXPECT_NE(errors[1].find("\"无货\""), std::string::npos) << errors[1];
}
