// War offers: the offer built from its draws, its texts, and the two routines on the frame clock.
#include <gtest/gtest.h>

#include <limits>

#include "military/war_mission.h"
#include "military/war_window.h"
#include "military_fixture.h"
#include "shell/massage_window.h"

namespace {

using Offers = MilitaryFixture;

const std::vector<std::string> kNames{"北方蛮族", "山地部落", "海上盗匪"};

WarMission Offer(int32_t timeLeft, const std::string& name) {
  WarMission m;
  m.timeLefe = timeLeft;
  m.missionName = name;
  return m;
}

}  // namespace

TEST_F(Offers, AnOfferFromItsDraws) {
  struct Case {
    const char* what;
    int64_t fixAmount;
    float range;
    std::vector<int> ints;  // time, name, reward kind, and the extra draw of a small legacy reward
    const char* difficulty;
    const char* force;
    WarRewardType reward;
    const char* amount;
  } cases[] = {
      {"the floor of 5000, money is 8 × the truncated power", 3000, 1.0f, {400, 1, 1}, "普通", "5000", WarRewardType::Money,
       "788312"},
      {"legacy of a million", 1'000'000, 1.0f, {350, 0, 0}, "普通", "1000000", WarRewardType::Legacy, "39"},
      {"a small legacy turned into money", 5000, 0.4f, {799, 2, 0, 0}, "简单", "2000", WarRewardType::Money, "228808"},
      {"a small legacy kept at 1", 5000, 0.4f, {799, 2, 0, 1}, "简单", "2000", WarRewardType::Legacy, "1"},
      {"exactly 0.7 is normal", 10000, 0.7f, {500, 0, 2}, "普通", "7000", WarRewardType::Money, nullptr},
      {"exactly 1.3 is normal", 10000, 1.3f, {500, 0, 2}, "普通", "13000", WarRewardType::Money, nullptr},
      {"above 1.3 is hard", 10000, 1.31f, {500, 0, 2}, "困难", "13100", WarRewardType::Money, nullptr},
      {"the force saturates at 32 bits", std::numeric_limits<int64_t>::max(), 1.98f, {500, 0, 0}, "困难", "2147483647",
       WarRewardType::Legacy, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    draws.asked.clear();
    draws.ints.assign(c.ints.begin(), c.ints.end());
    draws.reals = {c.range};
    const WarMission m = warmission::Make(c.fixAmount, 1.0f, kNames);
    EXPECT_EQ(m.timeLefe, c.ints[0]);
    EXPECT_EQ(m.missionName, kNames[static_cast<size_t>(c.ints[1])]);
    EXPECT_EQ(m.difficulties, c.difficulty);
    EXPECT_EQ(m.battleforce, c.force);
    EXPECT_EQ(m.warRewardType, c.reward);
    if (c.amount != nullptr) {
      EXPECT_EQ(m.amountStr, c.amount);
    }
    EXPECT_EQ(draws.asked[0], "i350,800");
    EXPECT_EQ(draws.asked[1], "f0.35,1.65");
    EXPECT_EQ(draws.asked[2], "i0,3") << "the name";
    EXPECT_EQ(draws.asked[3], "i0,3") << "the reward kind";
    EXPECT_TRUE(draws.ints.empty() && draws.reals.empty());
  }
  // A money reward is always a multiple of 8.
  draws.Script({400, 0, 2});
  draws.ScriptReals({0.987f});
  const WarMission money = warmission::Make(123456, 1.0f, kNames);
  EXPECT_EQ(warmission::Amount(money) % BigInteger(8), BigInteger(0));

  // Without names the offer still comes, under a plain name, and no draw is spent on the name.
  draws.asked.clear();
  draws.Script({400, 1});
  draws.ScriptReals({1.0f});
  const WarMission nameless = warmission::Make(5000, 1.0f, {});
  EXPECT_EQ(nameless.missionName, warmission::kNoName);
  EXPECT_EQ(draws.asked, (std::vector<std::string>{"i350,800", "f0.35,1.65", "i0,3"}));
}

TEST_F(Offers, TextsAndRewardOfAnOffer) {
  WarMission m = Offer(307, "x");
  EXPECT_EQ(warmission::TimeLeft(m), "5分7秒");
  m.timeLefe = 60;
  EXPECT_EQ(warmission::TimeLeft(m), "1分0秒");
  m.warRewardType = WarRewardType::Legacy;
  m.amountStr = "39";
  const BattleReward r = warmission::ToReward(m);
  EXPECT_EQ(r.rewardType, WarRewardType::Legacy);
  EXPECT_EQ(r.amount, BigInteger(39));
  warmission::OnReward(m);
  EXPECT_EQ(record.legacyData.legacyPoint, 39);
  EXPECT_EQ(record.legacyData.totalSource, 39);
  m.amountStr = "not a number";
  EXPECT_EQ(warmission::Amount(m), BigInteger(0));
  EXPECT_EQ(AtWarWindow::NextReportText(121), "下一次情报大概 3 分钟以后");
  EXPECT_EQ(AtWarWindow::NextReportText(180), "下一次情报大概 3 分钟以后");
  EXPECT_EQ(AtWarWindow::NextReportText(120), "下一次情报大概 2 分钟以后");
}

TEST_F(Offers, TheDrawRoutineEveryGameSecond) {
  MassageWindow::msg.clear();
  offers->StartGenerate();
  Frames(1, 0.5f);
  EXPECT_TRUE(record.warMissions.empty()) << "the first step comes one second after the start";
  // The timer is out: a new timer, then 2 offers sized on the army's full force (no limits: 5000).
  draws.Script({121, 2});
  for (int i = 0; i < 2; ++i) {
    draws.Script({1, 500, i, 1});  // kind of the size factor, time, name, reward kind
    draws.ScriptReals({0.2f, 0.1f});
  }
  Frames(2, 0.5f);
  ASSERT_EQ(record.warMissions.size(), 2u);
  EXPECT_EQ(record.warMissionRefreshTime, 121);
  EXPECT_EQ(record.warMissions[1].missionName, kNames[1]);
  EXPECT_EQ(record.warMissions[0].battleforce, "500");  // 0.1 × 5000
  EXPECT_EQ(MassageWindow::msg.size(), 2u);
  EXPECT_EQ(MassageWindow::msg[0], EnemytroopManager::kScoutMessage);
  EXPECT_EQ(std::count(draws.asked.begin(), draws.asked.end(), "f0.1,0.4"), 2) << "k = 1: a small offer";

  // Then one second less per second of game time; a time scale of 0 halts it.
  Frames(10, 0.5f);
  EXPECT_EQ(record.warMissionRefreshTime, 116);
  Time::SetTimeScale(0);
  Frames(20, 0.5f);
  EXPECT_EQ(record.warMissionRefreshTime, 116);
  Time::SetTimeScale(1);

  // A draw adds offers to a list of 9 or fewer only.
  record.warMissions.assign(10, Offer(600, "x"));
  record.warMissionRefreshTime = 0;
  draws.Script({200});
  offers->GenerateStep();
  EXPECT_EQ(record.warMissions.size(), 10u);
  EXPECT_EQ(record.warMissionRefreshTime, 200);
  record.warMissions.resize(9);
  record.warMissionRefreshTime = 0;
  draws.Script({200, 4});
  for (int i = 0; i < 4; ++i) {
    draws.Script({0, 500, 0, 1});
    draws.ScriptReals({0.6f, 0.5f});
  }
  offers->GenerateStep();
  EXPECT_EQ(record.warMissions.size(), 13u);
}

TEST_F(Offers, TheCountdownRemovesExpiredOffersAndCountsTheRest) {
  record.warMissions = {Offer(1, "a"), Offer(1, "b"), Offer(5, "c"), Offer(0, "d"), Offer(3, "e")};
  Frames(1, 0.5f);  // the scene starts: the countdown's first step comes at once
  ASSERT_EQ(record.warMissions.size(), 2u);
  EXPECT_EQ(record.warMissions[0].missionName, "c");
  EXPECT_EQ(record.warMissions[0].timeLefe, 4);
  EXPECT_EQ(record.warMissions[1].timeLefe, 2) << "an offer behind expiring ones still loses exactly one second";
  Frames(2, 0.5f);
  EXPECT_EQ(record.warMissions[0].timeLefe, 3);
  // The list is the record's own: a record loaded in its place is counted down.
  GameData other;
  other.warMissions = {Offer(9, "f")};
  GameData::Bind(&other);
  Frames(2, 0.5f);
  EXPECT_EQ(other.warMissions[0].timeLefe, 8);
  GameData::Bind(&record);
}
