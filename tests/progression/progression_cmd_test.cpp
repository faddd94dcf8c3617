// The progression's commands played without their windows: why each refuses (and that a refusal changes
// nothing), what a done one pays and counts. The windows' own buttons are pressed by their tests.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "core/notice.h"
#include "core/player_info.h"
#include "official_fixture.h"
#include "progression/age_cmd.h"
#include "progression/age_manager.h"
#include "progression/daily_cmd.h"
#include "progression/daily_mission_data.h"
#include "progression/legacy.h"
#include "progression/legacy_cmd.h"
#include "progression/official_cmd.h"
#include "progression/tech_cmd.h"

namespace {

// Adds a notice recorder to the official scene, for tests that call the commands directly instead
// of pressing buttons. The base SetUp runs first because it binds the record and builds the
// managers; the recorder is installed after that, so it does not hold what was announced while the
// scene was built.
struct OfficialCommands : OfficialFixture {
  notice::RecordingNotices notices;
  void SetUp() override {
    OfficialFixture::SetUp();
    notice::Use(&notices);
  }
};

TEST_F(OfficialCommands, AnUpgradeIsRefusedWithoutTheOfficialTheLevelOrThePrestige) {
  Hold("top", "木材", 0, CharacMgr::kMaxLevel);
  Hold("low", "木材", 0, 1);
  // Each row breaks one condition and meets the others, so the reason can come from one check
  // alone: "nobody" is not held but could be paid for, "top" has the prestige but no level left,
  // and "low" is a single point of prestige short.
  const struct {
    const char* id;
    int32_t prestige;
    const char* reason;
  } cases[] = {{"nobody", 100, progcmd::kNoOfficial},
               {"top", 100, progcmd::kMaxLevel},
               {"low", CharacMgr::kUpgradeCost - 1, progcmd::kNoPrestige}};
  for (const auto& c : cases) {
    record.officalData.prestige = c.prestige;
    // Starts as true so that the check below proves a refused command writes false, rather than
    // leaving the caller's value alone.
    bool raised = true;
    EXPECT_EQ(progcmd::UpgradeOfficial(c.id, &raised).reason, c.reason) << c.id;
    EXPECT_FALSE(raised) << c.id;
    EXPECT_EQ(record.officalData.prestige, c.prestige) << c.id;
  }
  EXPECT_EQ(record.legacyData.characterUpgradeTime, 0);
  EXPECT_EQ(CharacMgr::Find("low")->level, 1);
}

TEST_F(OfficialCommands, AnUpgradePaysAndCountsWhicheverWayItsDrawGoes) {
  Hold("a", "木材", 0, 1);
  // Exactly two upgrades' worth. The balance of 0 at the end therefore shows that the failed try
  // cost as much as the successful one.
  record.officalData.prestige = CharacMgr::kUpgradeCost * 2;
  // Rolls are taken from the front, so the failing one comes first. A roll must be strictly below
  // the threshold: with 450 at level 1, 450 fails and 449 succeeds. The failure leaves the level
  // at 1, which is why both rolls are built from the same threshold.
  NextUpgradeRolls({CharacMgr::UpgradeThreshold(1), CharacMgr::UpgradeThreshold(1) - 1});
  bool raised = true;
  ASSERT_TRUE(progcmd::UpgradeOfficial("a", &raised).ok);
  EXPECT_FALSE(raised) << "a roll at the threshold fails";
  EXPECT_EQ(CharacMgr::Find("a")->level, 1);
  ASSERT_TRUE(progcmd::UpgradeOfficial("a", &raised).ok);
  EXPECT_TRUE(raised);
  EXPECT_EQ(CharacMgr::Find("a")->level, 2);
  EXPECT_EQ(record.officalData.prestige, 0);
  EXPECT_EQ(record.legacyData.characterUpgradeTime, 2);
}

TEST_F(OfficialCommands, RecruitsAreRefusedWithoutPrestigeOrRoom) {
  offices->Load();
  record.generalChangces = {GeneralRarity{{"T_Rain", "T_Wall", "T_Blitz"}}};
  const struct {
    const char* what;
    // A plain function pointer, which a lambda converts to only if it captures nothing. The
    // commands therefore reach the record through GameData::Bind, not through the fixture. The
    // lambdas also let RecruitGeneral be called without its optional output argument.
    CommandResult (*command)();
    int32_t prestige;
    bool full;
    const char* reason;
  } cases[] = {
      {"official, prestige", [] { return progcmd::RecruitOfficial(); }, CharacMgr::kRecrewCost - 1, false,
       progcmd::kNoPrestige},
      {"official, seats", [] { return progcmd::RecruitOfficial(); }, 1000, true, progcmd::kOfficialsFull},
      {"general, prestige", [] { return progcmd::RecruitGeneral(); }, progcmd::kGeneralRecruitCost - 1, false,
       progcmd::kNoPrestige},
      {"general, limit", [] { return progcmd::RecruitGeneral(); }, 1000, true, progcmd::kGeneralsFull},
  };
  for (const auto& c : cases) {
    // Both lists are emptied for each row, since the full row before "general, prestige" would
    // otherwise leave no room and blur which check refused.
    record.officalData.allCharacter.clear();
    record.allGenerals.clear();
    if (c.full) {
      for (int i = 0; i < record.officalData.maxCharacterCount; ++i) Hold("O" + std::to_string(i), "木材");
      for (int i = 0; i < PlayerInfo::GENERAL_LIMIT; ++i) {
        General g;
        // allGenerals is looked up by this code, so each general needs its own for the list to
        // fill up to the limit.
        g.sncCode = "G" + std::to_string(i);
        record.AddGeneral(g);
      }
    }
    record.officalData.prestige = c.prestige;
    // No draws are scripted in this test, so a command that drew a name or portrait before
    // refusing would also fail through RecruitScript.
    EXPECT_EQ(c.command().reason, c.reason) << c.what;
    EXPECT_EQ(record.officalData.prestige, c.prestige) << c.what;
  }
  // A refused recruit must leave nobody waiting, which is also why the TakeRecruit below has
  // nothing to hand over.
  EXPECT_FALSE(officials->currentCharacter.has_value());
  EXPECT_EQ(record.legacyData.recrewTime, 0);
  EXPECT_EQ(progcmd::TakeRecruit().reason, progcmd::kNoRecruit);
}

TEST_F(OfficialCommands, AnAdsPrestigeIsSaturatedAndRefusedAtTheDaysCapOfAds) {
  const struct {
    int32_t prestige;
    int adsToday;
    const char* reason;
    int32_t after;
  } cases[] = {
      {0, 0, "", 50},
      {INT32_MAX - 10, 3, "", INT32_MAX},  // a record near the bound stays on it
      {70, dailydata::kAdsLimit, progcmd::kAdsUsedUp, 70},
  };
  for (const auto& c : cases) {
    record.officalData.prestige = c.prestige;
    record.dailyMissionData.dailyAdsAmount = c.adsToday;
    // An empty reason stands for success. In the second row INT32_MAX - 10 plus 50 would overflow
    // a 32-bit value, so the sum has to be capped before it is stored.
    EXPECT_EQ(progcmd::PrestigeFromAd(50).reason, c.reason) << c.prestige;
    EXPECT_EQ(record.officalData.prestige, c.after) << c.prestige;
  }
}

TEST_F(OfficialCommands, ARecruitWaitsUntilTakenOnce) {
  offices->Load();
  record.officalData.prestige = CharacMgr::kRecrewCost;
  NextRecruitRoll(10, "木材");
  draws.Recruit(0, 0, "CCCCCCCC");
  ASSERT_TRUE(progcmd::RecruitOfficial().ok);
  EXPECT_EQ(record.officalData.prestige, 0);
  EXPECT_EQ(record.legacyData.recrewTime, 1);
  // The paid recruit is not in the list yet; it waits in the officials manager until TakeRecruit
  // moves it over, and a second take finds nothing.
  EXPECT_TRUE(record.officalData.allCharacter.empty());
  ASSERT_TRUE(progcmd::TakeRecruit().ok);
  EXPECT_EQ(progcmd::TakeRecruit().reason, progcmd::kNoRecruit);
  ASSERT_EQ(record.officalData.allCharacter.size(), 1u);
  EXPECT_EQ(record.officalData.allCharacter[0].id, "CCCCCCCC");

  record.officalData.prestige = progcmd::kGeneralRecruitCost;
  record.generalChangces = {GeneralRarity{{"T_Rain", "T_Wall", "T_Blitz"}}};
  // A general uses the same order of draws as an official: name, portrait, then the code. Unlike
  // an official it enters the record at once, with no take step.
  draws.Recruit(1, 1, "DDDDDDDD");
  General shown;
  ASSERT_TRUE(progcmd::RecruitGeneral(&shown).ok);
  EXPECT_EQ(shown.sncCode, "DDDDDDDD");
  // The stored general is compared with the copy handed to the caller, so the test does not depend
  // on which of the three tactics was picked.
  EXPECT_EQ(record.allGenerals.at("DDDDDDDD").tacticID, shown.tacticID);
  EXPECT_EQ(record.officalData.prestige, 0);
}

TEST_F(OfficialCommands, SeatingMovesAnOfficialAndDismissalsLeaveNoSeatOrLead) {
  offices->Load();
  Hold("a", "木材");
  EXPECT_EQ(progcmd::SeatOfficial("nobody", "司农").reason, progcmd::kNoOfficial);
  EXPECT_EQ(progcmd::SeatOfficial("a", "").reason, progcmd::kNoOffice);
  EXPECT_TRUE(record.officalData.characterList.empty());
  ASSERT_TRUE(progcmd::SeatOfficial("a", "司农").ok);
  ASSERT_TRUE(progcmd::SeatOfficial("a", "税吏").ok);
  EXPECT_EQ(OfficialManager::GetCharacter("司农"), nullptr) << "one official holds one office";
  ASSERT_NE(OfficialManager::GetCharacter("税吏"), nullptr);
  // The resource bonus is kept as a total in the manager, so seating and dismissing both have to
  // refresh it; the check after the dismissal expects exactly 0.
  EXPECT_GT(offices->allResFix["木材"], 0.0f);
  ASSERT_TRUE(progcmd::DismissOfficial("a").ok);
  EXPECT_EQ(OfficialManager::GetCharacter("税吏"), nullptr);
  EXPECT_TRUE(record.officalData.allCharacter.empty());
  EXPECT_EQ(offices->allResFix["木材"], 0.0f);
  EXPECT_EQ(progcmd::DismissOfficial("a").reason, progcmd::kNoOfficial);

  General g;
  g.sncCode = "G1";
  record.AddGeneral(g);
  EXPECT_EQ(progcmd::LeadGeneral("G2").reason, progcmd::kNoGeneral);
  ASSERT_TRUE(progcmd::LeadGeneral("G1").ok);
  EXPECT_EQ(record.currentGeneral, "G1");
  ASSERT_TRUE(progcmd::DismissGeneral("G1").ok);
  // Dismissing the leading general must also clear currentGeneral, or the record would name a
  // general it no longer holds.
  EXPECT_EQ(record.currentGeneral, "");
  EXPECT_TRUE(record.allGenerals.empty());
  EXPECT_EQ(progcmd::DismissGeneral("G1").reason, progcmd::kNoGeneral);
}

// A smaller scene than the official one, with just the Legacy and AgeManager components. The
// recorder is installed before they are created, so toasts raised during SetUp are recorded too.
struct LegacyCommands : ::testing::Test {
  GameData record;
  notice::RecordingNotices notices;
  void SetUp() override {
    engine::Paths::SetDataPath(CIV_TEST_DATA_DIR "/progression");
    GameData::Bind(&record);
    notice::Use(&notices);
    engine::CreateObject("Legacy")->AddComponent<Legacy>();
    AgeManager* ages = engine::CreateObject("AgeManager")->AddComponent<AgeManager>();
    ages->resourceAgeTypes["木材"] = AgeType::PrimitiveAge;
    engine::FrameLoop::Step(1.0f / 60);
  }
  // The test framework calls this before the fixture's members are destroyed, so the scene is gone
  // before the record and recorder it points to.
  void TearDown() override { engine::ResetProcessState(); }
};

TEST_F(LegacyCommands, BonusesAreRefusedAtTheCapOrWithTooFewPointsAndPaidOnce) {
  // The first troop level costs 3 points, the first resource level 2.
  const struct {
    const char* what;
    CommandResult (*command)();
    int64_t points;
    int32_t level;
    const char* reason;
  } cases[] = {
      {"resource, points", [] { return progcmd::BuyResourceFix("木材"); }, 1, 0, progcmd::kNoLegacyPoints},
      {"resource, cap", [] { return progcmd::BuyResourceFix("木材"); }, 1000, Legacy::kMaxResourceLevel,
       progcmd::kTopLevel},
      {"troop, points", [] { return progcmd::BuyTroopFix(TroopType::SpearMan, TroopAttributeType::Hp, 100); }, 2,
       0, progcmd::kNoLegacyPoints},
      {"troop, cap", [] { return progcmd::BuyTroopFix(TroopType::SpearMan, TroopAttributeType::Hp, 100); }, 1000,
       progcmd::kMaxTroopLevel, progcmd::kTopLevel},
      {"troop, no such attribute",
       [] { return progcmd::BuyTroopFix(TroopType::SpearMan, static_cast<TroopAttributeType>(99), 100); }, 1000, 0,
       progcmd::kNoAttribute},
  };
  for (const auto& c : cases) {
    record.legacyData.allresourceFixNew["木材"] = ResourceFix{c.level, 0.0f};
    // The level goes into the first field, the one the Hp purchases read. Both tables get it, and
    // each command looks at its own.
    record.legacyData.playerTroopFix[TroopType::SpearMan] = TroopFix{c.level, 0, 0, 0, 0, 0};
    record.legacyData.legacyPoint = c.points;
    EXPECT_EQ(c.command().reason, c.reason) << c.what;
    EXPECT_EQ(record.legacyData.legacyPoint, c.points) << c.what;
  }

  record.legacyData.allresourceFixNew["木材"] = ResourceFix{};
  record.legacyData.playerTroopFix[TroopType::SpearMan] = TroopFix{};
  // 3 for the troop level plus 2 for the resource level, so both purchases succeed and nothing is
  // left over.
  record.legacyData.legacyPoint = 5;
  ASSERT_TRUE(progcmd::BuyTroopFix(TroopType::SpearMan, TroopAttributeType::Hp, 100).ok);
  ASSERT_TRUE(progcmd::BuyResourceFix("木材").ok);
  EXPECT_EQ(record.legacyData.legacyPoint, 0);
  EXPECT_EQ(Legacy::GetTroopLevel(TroopType::SpearMan, TroopAttributeType::Hp), 1);
  // The 100 passed to the purchase is the base value: one level adds 100 times the upgrade step.
  EXPECT_FLOAT_EQ(Legacy::GetFix(TroopType::SpearMan).hpFix, 100 * Legacy::kUpgradeStep);
  EXPECT_EQ(Legacy::GetFix("木材").level, 1);
}

// Without the manager a command needs, it refuses by name and changes nothing.
TEST_F(LegacyCommands, CommandsWithoutTheirManagerRefuse) {
  const struct {
    const char* what;
    CommandResult (*command)();
    const char* reason;
  } cases[] = {
      {"age mission", [] { return progcmd::DeliverAgeMission("no_such_mission"); }, progcmd::kNoMission},
      {"research", [] { return progcmd::Research("火"); }, progcmd::kNoTech},
      {"daily claim", [] { return progcmd::ClaimDaily("w1"); }, progcmd::kNoDailyMission},
      {"support reward", [] { return progcmd::BuySupportReward("r1"); }, progcmd::kNoReward},
  };
  for (const auto& c : cases) EXPECT_EQ(c.command().reason, c.reason) << c.what;
  // These refusals travel back in the result alone; the commands raise no toast themselves.
  EXPECT_TRUE(notices.toasts.empty());
}

}  // namespace
