// The legacy: the points of a sale, the prices of the bonuses, buying them, the troop upgrades, the lifetime
// counters with their achievements and the one review request, and the support-reward shop.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/game_data.h"
#include "core/player_info.h"
#include "engine/frame_loop.h"
#include "engine/process_state.h"
#include "engine/scene.h"
#include "engine/storage/paths.h"
#include "engine/ui_build.h"
#include "engine/ui_query.h"
#include "progression/age_manager.h"
#include "progression/legacy_cmd.h"
#include "progression/legacy.h"
#include "progression/legacy_window.h"
#include "progression/support_reward.h"
#include "services/content_box.h"
#include "shell/warning_window.h"

namespace {

// Builds a small scene around one bound GameData record, with two hand-written ages, and checks
// how legacy points are earned, priced and spent. Tests write a starting state straight into the
// record, call the static Legacy functions or the purchase commands, and read the result back from
// the same record. Achievement lines are caught from the content box, so their number tells how
// often a title was announced. Window tests add a canvas, step a few frames, then press buttons
// and read texts by object path. The process state is reset after each test, so nothing carries
// over.
struct LegacyTest : ::testing::Test {
  // Belongs to the fixture object, which gtest builds anew for each test and destroys after
  // TearDown, so the bound pointer stays valid until the process state has been reset.
  GameData record;
  Legacy* legacy = nullptr;
  std::vector<std::string> chat;

  // The data path and the record are set before the first component exists, as components may read
  // both when they start. The closing frame lets them start before a test touches them.
  void SetUp() override {
    engine::Paths::SetDataPath(CIV_TEST_DATA_DIR "/progression");
    GameData::Bind(&record);
    legacy = engine::CreateObject("Legacy")->AddComponent<Legacy>();
    AgeManager* ages = engine::CreateObject("AgeManager")->AddComponent<AgeManager>();
    // The two maps mirror each other and have to be edited together: one gives a resource its age,
    // the other lists the resources of an age.
    ages->resourceAgeTypes["木材"] = AgeType::PrimitiveAge;
    ages->resourceAgeTypes["铜"] = AgeType::CopperAge;
    ages->ageResource[AgeType::PrimitiveAge] = {"木材", "石头"};
    ages->ageResource[AgeType::CopperAge] = {"铜"};
    ContentBox* box = engine::CreateObject("ContentBox")->AddComponent<ContentBox>();
    box->OnMsgSend.Subscribe([this](const std::string& line) { chat.push_back(line); });
    engine::CreateObject("WarningUI")->AddComponent<WarningUI>();
    Frames(1);
  }
  void TearDown() override { engine::ResetProcessState(); }
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) engine::FrameLoop::Step(1.0f / 60);
  }
  static LegacyData& L() { return GameData::I().legacyData; }
};

// The expected points fit (GDP ÷ 1000)^0.89 cut to a whole number: 1000000 gives 1000^0.89 =
// 467.7, so 467. The division is cut too, which is why 999 pays 0 and 1000 pays 1.
TEST_F(LegacyTest, PointsOfASaleFollowTheGdpAndSaturateAboveTheIntRange) {
  const struct {
    const char* gdp;
    int32_t points;
  } cases[] = {
      {"-5000", 0},
      {"999", 0},
      {"1000", 1},
      {"1000000", 467},
      {"123456789", 33997},
      // GDP ÷ 1000 past the 32-bit range stays at its largest value instead of wrapping to a negative base.
      {"2147483647000", 202030736},
      {"2147483648000", 202030736},
      {"99999999999999999999999999", 202030736},
  };
  for (const auto& c : cases) EXPECT_EQ(Legacy::PointsOfGdp(BigInteger::Parse(c.gdp)), c.points) << c.gdp;
}

// The resource prices fit 2 × (level + 1)^e with the power cut to a whole number before the
// multiplication, and e climbing with the level: level 1 is 2^2.5 = 5.65, cut to 5, so 10 and not
// 11; level 10 is 11^2.7 = 648.3, so 1296.
TEST_F(LegacyTest, PricesOfTheResourceAndTroopUpgrades) {
  const struct {
    int32_t level;
    int64_t primitive;  ///< a resource of the first age
  } resource[] = {{0, 2}, {1, 10}, {9, 632}, {10, 1296}, {20, 13660}};
  for (const auto& c : resource) {
    L().allresourceFixNew["木材"] = ResourceFix{c.level, 0.05f * c.level};
    EXPECT_EQ(Legacy::GetLegacyCost("木材"), c.primitive) << c.level;
  }
  // The copper age's resource costs (2 + 2) / 2 times as much; an unknown one is priced as the first age's.
  EXPECT_EQ(Legacy::GetLegacyCost("铜"), 4);
  EXPECT_EQ(Legacy::GetLegacyCost("没有"), 2);

  // Troop prices start at 3 and are cut the same way: level 10 is 11^2.3 = 248.4, so 3 × 248 =
  // 744. The initialisers are positional, with the HP level first, the combat amount and level
  // third and fourth and the speed level last, so reordering TroopFix breaks these rows.
  const struct {
    TroopFix fix;
    TroopAttributeType attribute;
    int64_t cost;
  } troop[] = {
      {{}, TroopAttributeType::Hp, 3},
      {{1, 0, 0, 0, 0, 0}, TroopAttributeType::Hp, 12},
      {{9, 0, 0, 0, 0, 0}, TroopAttributeType::Hp, 300},
      {{10, 0, 0, 0, 0, 0}, TroopAttributeType::Hp, 744},
      {{0, 0, 0, 0, 0, 10}, TroopAttributeType::Speed, 744},
      // The combat price's exponent climbs with the bonus amount: level 2 with an amount of 10 is 3 × 3^2.3.
      {{0, 0, 10.0f, 2, 0, 0}, TroopAttributeType::Combat, 36},
      // A huge amount saturates instead of overflowing.
      {{0, 0, 1e30f, 1000, 0, 0}, TroopAttributeType::Combat, std::numeric_limits<int64_t>::max()},
  };
  for (const auto& c : troop) {
    L().playerTroopFix[TroopType::SpearMan] = c.fix;
    EXPECT_EQ(Legacy::GetLegacyCost(TroopType::SpearMan, c.attribute), c.cost) << ToString(c.attribute);
  }
}

TEST_F(LegacyTest, BuyingABonusSpendsThePointsOnceAndNeverBelowZero) {
  // Exactly the first two prices, 2 + 10, so the second purchase must be allowed to empty the
  // balance.
  L().legacyPoint = 12;
  EXPECT_TRUE(progcmd::BuyResourceFix("木材").ok);  // 2 points
  EXPECT_TRUE(progcmd::BuyResourceFix("木材").ok);  // 10 points
  EXPECT_EQ(L().legacyPoint, 0);
  EXPECT_EQ(Legacy::GetFix("木材").level, 2);
  EXPECT_FLOAT_EQ(Legacy::GetFix("木材").fixAmount, 0.10f);
  EXPECT_FALSE(progcmd::BuyResourceFix("木材").ok) << "the third level costs 31";
  EXPECT_EQ(L().legacyPoint, 0);
  EXPECT_EQ(Legacy::GetFix("木材").level, 2);
  // The bonus goes into the production rate.
  EXPECT_NEAR(PlayerInfo::GetResourcesRate("木材") - PlayerInfo::GetResourcesRate("石头"), 0.10f, 1e-6f);
  // The cap, whatever the points.
  L().legacyPoint = std::numeric_limits<int64_t>::max();
  // Points are plentiful here, so the refusal can come from the level cap alone.
  L().allresourceFixNew["石头"] = ResourceFix{Legacy::kMaxResourceLevel, 5.0f};
  EXPECT_FALSE(progcmd::BuyResourceFix("石头").ok);
  // Subtracting a negative amount would raise the balance, so it is refused. Spending the exact
  // balance is allowed and leaves 0.
  EXPECT_FALSE(Legacy::SpendLegacyPoint(-1));
  EXPECT_TRUE(Legacy::SpendLegacyPoint(L().legacyPoint));
  EXPECT_EQ(Legacy::legacyPoint(), 0);
}

TEST_F(LegacyTest, TroopUpgradesCompoundOnTheAttributeAndLeaveTheOthers) {
  // The first argument is the attribute's value including earlier bonuses, and 5% of it is added:
  // 5 from 100, then 5.25 from 105, together 10.25.
  legacy->SetFix(100.0f, TroopType::SpearMan, TroopAttributeType::Combat);
  TroopFix f = Legacy::GetFix(TroopType::SpearMan);
  EXPECT_EQ(f.cambatLevel, 1);
  EXPECT_FLOAT_EQ(f.combatFix, 5.0f);
  EXPECT_EQ(f.hpLevel, 0);
  EXPECT_EQ(f.speedLevel, 0);
  legacy->SetFix(105.0f, TroopType::SpearMan, TroopAttributeType::Combat);
  // None names no attribute, so this call must leave the combat level at 2 and the amount at
  // 10.25.
  legacy->SetFix(100.0f, TroopType::SpearMan, TroopAttributeType::None);
  f = Legacy::GetFix(TroopType::SpearMan);
  EXPECT_EQ(Legacy::GetTroopLevel(TroopType::SpearMan, TroopAttributeType::Combat), 2);
  EXPECT_FLOAT_EQ(f.combatFix, 10.25f);
  EXPECT_EQ(Legacy::GetTroopLevel(TroopType::SpearMan, TroopAttributeType::None), 0);
  EXPECT_EQ(Legacy::GetFix(TroopType::Bow).hpLevel, 0);
}

TEST_F(LegacyTest, CountersCrossTheirThresholdsOnceAndAskForOneReview) {
  L().playerName = "甲";
  L().buildAndUpgradeCount = 9999;
  Legacy::AddBuildingAndUpgradeCount(1);
  EXPECT_FALSE(L().buildLevel1) << "above 10,000, not at it";
  Legacy::AddBuildingAndUpgradeCount(1);
  Legacy::AddBuildingAndUpgradeCount(5);
  EXPECT_TRUE(L().buildLevel1);
  EXPECT_TRUE(L().askForReview);
  EXPECT_EQ(L().buildAndUpgradeCount, 10006);
  // Power grows with the amount counted, 1 + 1 + 5, whether or not a threshold was crossed.
  EXPECT_EQ(GameData::I().officalData.power, 7);
  ASSERT_EQ(chat.size(), 1u);
  EXPECT_EQ(chat[0], ContentBox::AchievementLine("甲", "初具规模"));

  // The review was asked once; a later counter past its own threshold asks no more.
  WarningUI::Instance()->Hide();
  // The dialog was hidden just before, so finding it active after these wins would mean a second
  // review request. The title comes at 1001, not at 1000.
  L().warWinCount = 999;
  Legacy::AddWarWinCount();
  Legacy::AddWarWinCount();
  EXPECT_TRUE(L().generalOfWar);
  EXPECT_EQ(GameData::I().officalData.prestige, 4) << "every win pays, also after the title";
  EXPECT_FALSE(WarningUI::Instance()->gameObject()->activeSelf());
  ASSERT_EQ(chat.size(), 2u);

  // Pointers to members let one loop drive different counters. Each starts one below its
  // threshold: trade goes from 1199 to 1200 without the flag, then to 1201 with it.
  const struct {
    void (*add)();
    int32_t LegacyData::*counter;
    int32_t before;
    bool LegacyData::*flag;
  } thresholds[] = {
      {Legacy::AddTradeMissionCount, &LegacyData::tradeMissionCount, 1200, &LegacyData::tradeMaster2},
      {[] { Legacy::AddRecrewTime(1); }, &LegacyData::recrewTime, 500, &LegacyData::characterAc},
  };
  for (const auto& t : thresholds) {
    L().*(t.counter) = t.before - 1;
    t.add();
    EXPECT_FALSE(L().*(t.flag));
    t.add();
    EXPECT_TRUE(L().*(t.flag));
  }
  L().missionCompletTime = 150;
  Legacy::AddMissionComplet(1);
  EXPECT_TRUE(L().longTrumPlayr);
  // Two lines were there already; the trade counter adds two because its jump to 1199 also passed
  // a lower threshold, and the other two counters add one each.
  EXPECT_EQ(chat.size(), 6u);  // 川流不息 and 络绎不绝 together with the trade counter
}

TEST_F(LegacyTest, SupportPointsAreHeldAndSpentNeverBelowZero) {
  for (int i = 0; i < 3; ++i) Legacy::AddAdsCount();
  EXPECT_FALSE(Legacy::UseAdsCount(4));
  EXPECT_FALSE(Legacy::UseAdsCount(-1));
  EXPECT_TRUE(Legacy::UseAdsCount(2));
  EXPECT_EQ(L().adsCount, 1);
  EXPECT_EQ(L().usedAdsCount, 2);
  // The function adds what is held and what was spent, 1 + 2, whereas the field of the same name
  // holds the unspent part.
  EXPECT_EQ(Legacy::adsCount(), 3) << "every ad ever watched";
  EXPECT_EQ(L().totalSupportAmount, 3);
}

TEST_F(LegacyTest, AnOwnedSupportRewardIsNotBoughtAgainAndLoadsQuietly) {
  auto* shop = engine::CreateObject("SupportRewardManager")->AddComponent<SupportRewardManager>();
  engine::Canvas* canvas = engine::ui::MakeCanvas("ProgressionCanvas", 50);
  // The panel is attached before the frame in which the manager starts.
  shop->panel = MakeBuyRewardPanel(canvas->gameObject());
  Frames(1);
  ASSERT_FALSE(shop->allSupportReward.empty());
  for (size_t i = 1; i < shop->allSupportReward.size(); ++i)
    EXPECT_LE(shop->allSupportReward[i - 1].price, shop->allSupportReward[i].price);
  const BuildingSReward first = shop->allSupportReward.front();
  // Twice the price, so after the first purchase a refusal can only mean that the reward is owned,
  // not that points ran out.
  L().adsCount = first.price * 2;
  shop->Show();
  Frames(2);
  ASSERT_TRUE(engine::UiQuery::Press("Reward_" + first.rewardID + "/Buy"));
  EXPECT_EQ(L().adsCount, first.price);
  EXPECT_EQ(L().allRewardID, std::vector<std::string>{first.rewardID});
  EXPECT_FALSE(engine::UiQuery::Press("Reward_" + first.rewardID + "/Buy")) << "owned: the button is off";
  EXPECT_FALSE(progcmd::BuySupportReward(first.rewardID).ok);
  EXPECT_EQ(L().adsCount, first.price);
  std::vector<std::string>& buildable = PlayerInfo::Instance()->allCanbuildID;
  EXPECT_EQ(std::count(buildable.begin(), buildable.end(), first.buildingID), 1);

  // At a load: a missing asset is skipped, the others applied, nothing duplicated.
  L().allRewardID = {"gone", first.rewardID};
  // The unknown ID stands first in the list, so stopping at it would be noticed only by the reward
  // behind it; that one is already buildable and must not be added twice.
  Legacy::CheckRewardBuilding();
  EXPECT_EQ(std::count(buildable.begin(), buildable.end(), first.buildingID), 1);
}

TEST_F(LegacyTest, TheWindowBuysABonusAndTheAchievementsShowNoSaleYet) {
  engine::Canvas* canvas = engine::ui::MakeCanvas("ProgressionCanvas", 50);
  LegacyWindow* window = MakeLegacyWindow(canvas->gameObject());
  AchivementWindow* achievements = MakeAchivementWindow(canvas->gameObject());
  GameData::I().currentAge = AgeType::PrimitiveAge;
  // Exactly the price of one first level, so a single press leaves nothing for the other row.
  L().legacyPoint = 2;
  window->Open();
  Frames(2);
  // The copper age is not reached, so its resource gets no row.
  ASSERT_EQ(window->allFixUI.size(), 2u) << "the resources of the ages reached";
  ASSERT_TRUE(engine::UiQuery::Press("Fix_木材/Upgrade"));
  EXPECT_EQ(L().legacyPoint, 0);
  EXPECT_EQ(Legacy::GetFix("木材").level, 1);
  // The row already shows the following step: level 1 holds 5%, level 2 would hold 10%.
  EXPECT_EQ(engine::UiQuery::TextOf("Fix_木材/NextFix"), "10%");
  // With exactly enough spent, every other row with a price is off.
  EXPECT_FALSE(engine::UiQuery::Press("Fix_石头/Upgrade"));
  EXPECT_EQ(engine::UiQuery::TextOf("LegacyWindow/Panel/CurentLegacy"), "0");

  achievements->Open();
  Frames(2);
  EXPECT_EQ(engine::UiQuery::TextOf("AchivementWindow/Panel/BestKyName"), "暂无");
  EXPECT_EQ(engine::UiQuery::TextOf("AchivementWindow/Panel/BestKyAmount"), "0") << "a figure like the others";
}

}  // namespace
