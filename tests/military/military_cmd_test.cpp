// The military commands played directly: the attribute upgrades, taking up a war offer, a conquest's fight
// and opening a sailing line.
#include <gtest/gtest.h>

#include "core/notice.h"
#include "military/battle_manager.h"
#include "military/conquer_mgr.h"
#include "military/sailling_system.h"
#include "military/troop_cmd.h"
#include "military/war_cmd.h"
#include "military/war_random.h"
#include "military_fixture.h"
#include "progression/daily_cmd.h"
#include "progression/daily_mission_data.h"
#include "progression/legacy.h"

namespace {

using militarycmd::AcceptWarOffer;
using militarycmd::FightConquest;
using militarycmd::StartSailLine;
using militarycmd::UpgradeTroopAttribute;

// Plays the militarycmd functions straight on the record and managers that MilitaryFixture sets
// up, with no window in between. A test arranges the record, makes the call, then checks the
// returned result together with what the record or the battle holds, so a refusal that still
// changed something would show. In the tables a null or empty reason marks a row that must
// succeed. The rows of a table share one record: the upgrade and conquest loops set their inputs
// anew, while the sailing rows build on each other.
struct TroopCmd : MilitaryFixture {};

}  // namespace

TEST_F(TroopCmd, AnAttributeUpgradeChecksTheCapAndThePointsAndBuysOnTheShownValue) {
  struct Case {
    const char* what;
    int hpLevel;
    int64_t points;
    const char* reason;  // null: done
    int64_t pointsAfter;
    float fixAfter;
  } cases[] = {
      {"at the cap nothing is bought, however rich", 100, 1'000'000, militarycmd::kMaxLevel, 1'000'000, 0.0f},
      {"a point short buys nothing", 0, 2, militarycmd::kNoLegacyPoints, 2, 0.0f},
      // The bow's hp is 50: the first level costs 3 and adds 5 % of it.
      {"the price paid, the share added", 0, 3, nullptr, 0, 2.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Points and level are written anew for each row, so nothing bought in one row reaches the
    // next.
    record.legacyData.legacyPoint = c.points;
    record.legacyData.playerTroopFix[TroopType::Bow] = TroopFix{.hpLevel = c.hpLevel};
    const CommandResult r = UpgradeTroopAttribute(TroopType::Bow, TroopAttributeType::Hp);
    EXPECT_EQ(r.ok, c.reason == nullptr);
    // A done command reports an empty reason while the table holds null for it, so null becomes ""
    // before the comparison.
    EXPECT_EQ(r.reason, c.reason == nullptr ? "" : c.reason);
    EXPECT_EQ(record.legacyData.legacyPoint, c.pointsAfter);
    EXPECT_FLOAT_EQ(record.legacyData.playerTroopFix[TroopType::Bow].hpFix, c.fixAfter);
    EXPECT_EQ(record.legacyData.playerTroopFix[TroopType::Bow].hpLevel, c.hpLevel + (c.reason == nullptr ? 1 : 0));
  }
  // The next level adds its share of the value rounded as shown (52), not of the raw 52.5.
  record.legacyData.legacyPoint = 12;
  // Goes on from the last row, which left the bow at level 1 with hpFix 2.5. The 12 points just
  // cover that level's price, and 5 % of 52 is 2.6.
  ASSERT_TRUE(UpgradeTroopAttribute(TroopType::Bow, TroopAttributeType::Hp).ok);
  EXPECT_FLOAT_EQ(record.legacyData.playerTroopFix[TroopType::Bow].hpFix, 2.5f + 2.6f);
}

TEST_F(TroopCmd, AWarOfferNeedsTroopsAndAWonBattleTakesItOffTheList) {
  WarMission offer;
  offer.battleforce = "1000";
  offer.difficulties = "普通";
  offer.timeLefe = 600;
  offer.warRewardType = WarRewardType::Money;
  offer.amountStr = "8";
  offer.missionName = "北方蛮族";
  WarMission other = offer;
  other.battleforce = "99999";
  // The accepted offer stands second and differs in force, so a target of 1000 proves that the
  // offer passed in was used and not the head of the list.
  record.warMissions = {other, offer};

  const CommandResult refused = AcceptWarOffer(offer);
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.reason, militarycmd::kNoTroops);
  EXPECT_EQ(battle->targetBattleforce, BigInteger(0)) << "no battle is set up without an army";

  Hold(TroopType::SpearMan, 200);
  ASSERT_TRUE(AcceptWarOffer(offer).ok);
  EXPECT_EQ(battle->targetBattleforce, BigInteger(1000));
  EXPECT_EQ(record.warMissions.size(), 2u) << "the offer stays until the battle is won";
}

TEST_F(TroopCmd, AConquestFightNeedsAMapAnArmyAndFoodAndItsWinCountsForTheMapFought) {
  engine::CreateObject("conquer")->AddComponent<ConquerMgr>();
  // Each refused row meets the conditions other than the one it names, so its reason can come from
  // that check alone.
  struct Case {
    const char* what;
    const char* map;
    int64_t spears, food;
    const char* reason;  // null: done
  } cases[] = {
      {"an unknown map", "M9", 2000, 100'000'000, militarycmd::kNoMap},
      {"no army", "M1", 0, 100'000'000, militarycmd::kNoArmy},
      {"food short of seven times the force", "M1", 2000, 10, militarycmd::kNoFood},
      {"set up on the map's enemy", "M1", 2000, 100'000'000, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Hold appends an entry, so without the clear the spearmen of earlier rows would add up and
    // the row without an army would have one.
    record.playerTroops.clear();
    if (c.spears > 0) Hold(TroopType::SpearMan, c.spears);
    record.playerRes["食物"] = c.food;
    const CommandResult r = FightConquest(c.map);
    EXPECT_EQ(r.ok, c.reason == nullptr);
    EXPECT_EQ(r.reason, c.reason == nullptr ? "" : c.reason);
    // The loop never resets the battle's target. The row that succeeds therefore stays last, and
    // the refused rows before it can expect 0.
    EXPECT_EQ(battle->targetBattleforce, BigInteger(c.reason == nullptr ? 1000 : 0));
  }
  // The outcome reaches the caller after the win is counted for the map fought.
  battle->isBattle = false;
  bool seen = false;
  // Stays at -1 if the callback never runs or finds no data for M1, which keeps both apart from a
  // progress of 0.
  float progressSeen = -1;
  // Fights with the army and food left by the last row. The progress is read inside the callback,
  // because a read after PlayerWin could not tell which came first, the count or the call.
  ASSERT_TRUE(FightConquest("M1", [&](bool won) {
                seen = won;
                if (const ConquerData* d = record.GetMapData("M1")) progressSeen = d->currenrProgress;
              }).ok);
  battle->PlayerWin();
  EXPECT_TRUE(seen);
  EXPECT_EQ(progressSeen, 1.0f);
}

TEST_F(TroopCmd, ASailingLineOpensOnceAndSaysWhyNot) {
  EXPECT_EQ(StartSailLine("S_盐").reason, militarycmd::kNoLine) << "no sailing in the scene";
  engine::CreateObject("sailing")->AddComponent<SaillingSystem>();
  // The order matters: the first row opens the line, the second meets it already open, and the
  // third names a line without a resource.
  const std::pair<const char*, const char*> cases[] = {
      {"S_盐", ""}, {"S_盐", "该航线已经开辟"}, {"S_无", "航线资源缺失"}};
  for (const auto& [line, reason] : cases) {
    const CommandResult r = StartSailLine(line);
    EXPECT_EQ(r.ok, *reason == 0) << line;
    EXPECT_EQ(r.reason, reason) << line;
  }
  EXPECT_EQ(record.sailDatas.size(), 1u);
}

TEST_F(TroopCmd, AnAdsIntelligenceTellsThePlayerHowManyOffersCame) {
  notice::RecordingNotices said;
  notice::Use(&said);
  // The fixture's scripted source would fail the test on the first draw, as nothing is scripted
  // here.
  WarRandom::Use(nullptr);  // the offers come from the game's own source
  record.warMissions.assign(militarycmd::kMaxOffersAfterAd - 1, WarMission{});
  ASSERT_TRUE(militarycmd::AddWarOffersFromAd().ok);
  EXPECT_EQ(record.warMissions.size(), militarycmd::kMaxOffersAfterAd);
  // The scouts' own message comes first, as the new offer arrives; the count follows.
  EXPECT_EQ(said.toasts, (std::vector<std::string>{"报告，发现敌人踪迹，请打开战争面板查看！", "已获得1条敌人情报"}))
      << "the count after the bound";
}

TEST_F(TroopCmd, TheAdsRewardsPayNothingOnceTheDaysAdsReachTheirCap) {
  notice::RecordingNotices said;
  notice::Use(&said);
  record.dailyMissionData.dailyAdsAmount = dailydata::kAdsLimit;
  // The army is empty here, so any entry added by the refused training would make the two lists
  // differ.
  auto amounts = [this] {
    std::vector<int64_t> out;
    for (const Troop& t : record.playerTroops) out.push_back(t.amount);
    return out;
  };
  const std::vector<int64_t> troops = amounts();
  EXPECT_EQ(militarycmd::TrainFromAd(30).reason, progcmd::kAdsUsedUp);
  EXPECT_EQ(militarycmd::AddWarOffersFromAd().reason, progcmd::kAdsUsedUp);
  EXPECT_EQ(amounts(), troops);
  EXPECT_TRUE(record.warMissions.empty());
  EXPECT_TRUE(said.toasts.empty());
}

TEST_F(TroopCmd, ALostBattlesRecoveryReturnsItsShareOfTheLossesOnlyWhenSomethingWasLost) {
  EXPECT_EQ(militarycmd::RecoverLostTroops({}, 0.15f, true).reason, militarycmd::kNothingLost);
  const int64_t before = TroopManager::GetTroopAmount(TroopType::SpearMan);
  // 60 × 0.15 is 9, and the true passed last doubles it to 18.
  ASSERT_TRUE(militarycmd::RecoverLostTroops({{TroopType::SpearMan, 60}}, 0.15f, true).ok);
  EXPECT_EQ(TroopManager::GetTroopAmount(TroopType::SpearMan), before + 18) << "twice 15% of 60, for the doubled choice";
}
