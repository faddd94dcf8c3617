// The reward for the time away, measured on a fake network clock: the timers, the troops up to their
// limits, the technology points, the resources, the money offered plain or threefold, and the cases that
// grant nothing.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "core/game_data.h"
#include "core/game_saver.h"
#include "core/get_time.h"
#include "core/offline_cmd.h"
#include "core/player_info.h"
#include "engine/process_state.h"
#include "engine/scene.h"
#include "engine/storage/paths.h"
#include "military/troop_manager.h"
#include "services/offline_reward_window.h"

namespace {

// Serves as the published network time, from which Away counts back, so results don't depend on
// the real clock.
const DateTime kNow = DateTime::FromCivil(2026, 5, 1, 12, 0, 0);

// Binds one record, publishes a fixed time and creates the saver, troop manager and reward window
// that OffLineReward works with. A test sets incomes, calls Away and then runs the reward.
struct OfflineReward : ::testing::Test {
  // Bound by address in SetUp; tests reset it by assignment, which keeps the address and therefore
  // the binding.
  GameData record;
  GameSaver* saver = nullptr;
  TroopManager* troops = nullptr;
  OfflineRewardWindow* window = nullptr;

  void SetUp() override {
    engine::Paths::SetDataPath(CIV_TEST_DATA_DIR "/military");
    GetTime::SetEndpoint("");
    engine::SceneObject* o = engine::CreateObject("saver");
    saver = o->AddComponent<GameSaver>();
    GameData::Bind(&record);
    GetTime::StopForTest();
    GetTime::PublishForTest(true, kNow);
    troops = o->AddComponent<TroopManager>();
    window = OfflineRewardWindow::Make(engine::CreateObject("canvas"));
  }
  // Runs before the fixture's members are destroyed, so the process state is reset while the bound
  // record still exists.
  void TearDown() override { engine::ResetProcessState(); }

  // Sets the leave time the given number of seconds before kNow; a negative number puts it ahead
  // of the clock.
  void Away(int64_t seconds) { record.leaveTime = kNow.AddTicks(-seconds * DateTime::kTicksPerSecond); }
  bool Shown() const { return window->gameObject()->activeSelf(); }
  int64_t Troops(TroopType t) const { return TroopManager::GetTroopAmount(t); }
  // Appends a new entry without looking for one of the same type, so call it once per type after
  // each reset of the record.
  void Hold(TroopType type, int64_t amount) {
    Troop t;
    t.troopType = type;
    t.amount = amount;
    record.playerTroops.push_back(t);
  }
};

TEST_F(OfflineReward, WhatTheTimeAwayGrants) {
  // setUp runs on a fresh record before the call. Afterwards window tells whether an offer must be
  // showing, rewardTime is the time counted for the reward, and check looks at the details.
  struct Case {
    const char* name;
    int64_t away;
    std::function<void(GameData&, TroopManager&)> setUp;
    bool window;
    int rewardTime;
    std::function<void(const GameData&, const OfflineRewardWindow&)> check;
  } cases[] = {
      {"299 s: timers only", 299, [](GameData& d, TroopManager&) { d.moneyIncome = 10; }, false, 299,
       [](const GameData& d, const OfflineRewardWindow&) {
         // 299 s is one second short of the 300 s a reward needs, but the timers still move by the
         // full time away: 1000 - 299 = 701.
         EXPECT_EQ(d.warMissions[0].timeLefe, 1000 - 299);
         EXPECT_FLOAT_EQ(d.orderMission[0].timeLeft, 1000.0f - 299);
         EXPECT_EQ(d.leaveTime, kNow.AddTicks(-299 * DateTime::kTicksPerSecond)) << "not restamped";
         EXPECT_EQ(d.techPoint, 0);
       }},
      {"300 s with an income of 10", 300, [](GameData& d, TroopManager&) { d.moneyIncome = 10; }, true, 300,
       [](const GameData& d, const OfflineRewardWindow& w) {
         // 300 s is 0.083 hours, shown rounded to one decimal.
         EXPECT_EQ(w.offLineTime->text, "您已离开 0.1小时");
         // The income counts per second: 10 * 300 = 3000, and the threefold offer is 9000.
         EXPECT_EQ(w.profitAmount, BigInteger(3000));
         EXPECT_EQ(w.threeTimeAmount, BigInteger(9000));
         EXPECT_TRUE(w.profitx3->activeSelf());
         EXPECT_EQ(d.leaveTime, kNow) << "restamped";
         EXPECT_FLOAT_EQ(d.matketRefreshTime, 100.0f - 300);
       }},
      {"10 h counts as 8 h and forces the market", 36000, [](GameData& d, TroopManager&) { d.moneyIncome = 1; }, true,
       28800,
       [](const GameData& d, const OfflineRewardWindow& w) {
         EXPECT_EQ(w.profitAmount, BigInteger(28800));
         // Plain subtraction would give 100 - 28800 = -28700; the exact -28800 shows that the time
         // left before leaving is dropped in this case.
         EXPECT_FLOAT_EQ(d.matketRefreshTime, -28800.0f);
         EXPECT_EQ(d.warMissions[0].timeLefe, 1000 - 36000) << "the offers move on by the whole time";
       }},
      {"troops up to their limits", 3600,
       [](GameData& d, TroopManager& t) {
         d.troopsMis[TroopType::SpearMan] = 5;  // 120 an hour
         d.troopsMis[TroopType::Bow] = 5;
         d.troopsMis[TroopType::Tank] = 5;
         t.troopsLimit[TroopType::SpearMan] = 100;
         t.troopsLimit[TroopType::Bow] = 100;
         t.troopsLimit[TroopType::Tank] = 1000;
       },
       true, 3600,
       [this](const GameData&, const OfflineRewardWindow& w) {
         EXPECT_EQ(Troops(TroopType::SpearMan), 100) << "50 held: 50 more";
         EXPECT_EQ(Troops(TroopType::Bow), 100) << "at the limit: nothing";
         // None were held and the limit of 1000 is far off, so the hour's full 120 arrive.
         EXPECT_EQ(Troops(TroopType::Tank), 120);
         EXPECT_EQ(saver->offLineTroopReward[TroopType::Bow], 0);
         // Without a money income there is nothing to multiply: the text becomes a plain
         // confirmation and the threefold button is hidden.
         EXPECT_EQ(w.profitAmountText->text, "确认");
         EXPECT_FALSE(w.profitx3->activeSelf());
       }},
      {"technology points", 3600, [](GameData& d, TroopManager&) { d.techIncome = 7; }, true, 3600,
       [](const GameData& d, const OfflineRewardWindow& w) {
         // An income of 7 gives 84 points for 3600 s, twelve times the rate.
         EXPECT_EQ(d.techPoint, 84);
         ASSERT_FALSE(w.Rows().empty());
         EXPECT_EQ(w.Rows()[0], "科技点 84");
       }},
      {"technology points at the largest count stay there", 3600,
       [](GameData& d, TroopManager&) {
         d.techIncome = 7;
         // Starting from the largest 64-bit value, adding the 84 points must stop there; signed
         // overflow would be undefined behaviour.
         d.techPoint = std::numeric_limits<int64_t>::max();
       },
       true, 3600,
       [](const GameData& d, const OfflineRewardWindow&) {
         EXPECT_EQ(d.techPoint, std::numeric_limits<int64_t>::max());
       }},
      {"a loss the stock cannot bear", 300,
       [](GameData& d, TroopManager&) {
         // A loss of 4 over 300 s comes to far more than the 100 in stock. It is then skipped
         // altogether, not taken down to zero, so the stock stays at 100.
         d.resIncome["wood"] = -4;
         d.playerRes["wood"] = 100;
         d.resIncome["stone"] = 2;
       },
       true, 300,
       [](const GameData& d, const OfflineRewardWindow& w) {
         EXPECT_EQ(*d.playerRes.find("wood"), 100);
         // 2 * 300 would be 600; the stock receives 420, which is 70 % of that.
         EXPECT_EQ(*d.playerRes.find("stone"), 420);
         // The points row is listed even though this case sets no technology income.
         EXPECT_EQ(w.Rows().size(), 2u) << "the points and the stone; the loss not taken is not listed";
       }},
      {"nothing to grant", 3600, [](GameData&, TroopManager&) {}, false, 3600,
       [](const GameData& d, const OfflineRewardWindow&) { EXPECT_EQ(d.leaveTime, kNow); }},
      {"the day's ads used up", 300,
       [](GameData& d, TroopManager&) {
         d.moneyIncome = 10;
         // At 150 ads for the day the threefold button disappears, while the window still opens
         // with the plain amount.
         d.dailyMissionData.dailyAdsAmount = 150;
       },
       true, 300, [](const GameData&, const OfflineRewardWindow& w) { EXPECT_FALSE(w.profitx3->activeSelf()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one fixture, so the record is rebuilt for each; Away must come after this
    // because the leave time is part of the record.
    record = GameData();
    record.matketRefreshTime = 100;
    record.warMissions.resize(1);
    record.warMissions[0].timeLefe = 1000;
    record.orderMission.resize(1);
    record.orderMission[0].timeLeft = 1000;
    // The limits belong to the troop manager and not to the record, so the reset above doesn't
    // remove those of an earlier case.
    troops->troopsLimit.clear();
    Hold(TroopType::SpearMan, 50);
    Hold(TroopType::Bow, 100);
    // Hides the window left open by the previous case; otherwise Shown would be true without a new
    // offer.
    window->gameObject()->SetActive(false);
    c.setUp(record, *troops);
    Away(c.away);
    saver->OffLineReward(-1);
    EXPECT_EQ(Shown(), c.window);
    EXPECT_EQ(saver->rewardTime, c.rewardTime);
    c.check(record, *window);
  }
}

TEST_F(OfflineReward, NoNetworkTimeANewWorldOrALeaveTimeAheadGrantNothingAndMoveNoTimer) {
  struct Case {
    const char* name;
    bool net;
    int64_t away;  ///< 0: no leave time
  } cases[] = {{"no network time", false, 3600}, {"a world never left", true, 0}, {"a leave time ahead", true, -3600}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    record = GameData();
    record.moneyIncome = 10;
    record.warMissions.resize(1);
    record.warMissions[0].timeLefe = 1000;
    // For 0 the default leave time stays in place, which stands for a world that was never left.
    if (c.away != 0) Away(c.away);
    // Taken before the call, since a refused reward must not restamp the leave time either.
    const DateTime left = record.leaveTime;
    GetTime::PublishForTest(c.net, c.net ? kNow : DateTime::MinValue());
    saver->OffLineReward(-1);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(record.warMissions[0].timeLefe, 1000);
    EXPECT_EQ(record.leaveTime, left);
    EXPECT_EQ(saver->rewardTime, 0) << "the countdowns' correction moves nothing";
  }
}

TEST_F(OfflineReward, ThePlainChoicePaysOnceAndTheAdPaysThreefold) {
  record.moneyIncome = 10;
  const BigInteger start = record.Money();
  Away(300);
  saver->OffLineReward(-1);
  ASSERT_TRUE(Shown());
  window->OnClickNormal();
  EXPECT_EQ(record.Money(), start + BigInteger(3000));
  EXPECT_FALSE(Shown());
  EXPECT_FALSE(window->buttons[0]->interactable) << "the choice is made";

  Away(300);
  saver->OffLineReward(-1);
  ASSERT_TRUE(Shown());
  window->OnClick();
  // Both payments add up, 3000 plain and 9000 threefold; only the second raises the day's ad
  // count, which is therefore 1 below.
  EXPECT_EQ(record.Money(), start + BigInteger(3000 + 9000));
  EXPECT_EQ(record.dailyMissionData.dailyAdsAmount, 1);
}

TEST_F(OfflineReward, TheChoiceCommandPaysTheShownOfferOnce) {
  record.moneyIncome = 10;
  const BigInteger start = record.Money();
  // One second below the threshold, so no window opens and the command has nothing to pay out.
  Away(299);
  saver->OffLineReward(-1);
  EXPECT_EQ(corecmd::TakeOfflineReward(corecmd::OfflineTake::Plain).reason, corecmd::kNoOfflineReward)
      << "no offer was shown";
  Away(300);
  saver->OffLineReward(-1);
  EXPECT_TRUE(corecmd::TakeOfflineReward(corecmd::OfflineTake::Threefold).ok);
  const CommandResult again = corecmd::TakeOfflineReward(corecmd::OfflineTake::Plain);
  EXPECT_FALSE(again.ok);
  EXPECT_EQ(again.reason, corecmd::kNoOfflineReward);
  // 9000 and not 12000: the refused second command paid nothing.
  EXPECT_EQ(record.Money(), start + BigInteger(9000));
}

TEST_F(OfflineReward, TheCountdownsCorrectThemselvesAndStayWithinTheirDelays) {
  record.matketRefreshTime = 200;
  record.matketMissionRefreshTime = 250;
  record.warMissionRefreshTime = 100;
  // The argument is the number of seconds to take off each countdown: 200 becomes 140, 250 becomes
  // 190 and 100 becomes 40.
  GameSaver::RefreshTimeNow(60);
  EXPECT_FLOAT_EQ(record.matketRefreshTime, 140);
  EXPECT_FLOAT_EQ(record.matketMissionRefreshTime, 190);
  EXPECT_EQ(record.warMissionRefreshTime, 40);
  // The countdowns never wait longer than their delays.
  record.matketRefreshTime = 1000;
  record.matketMissionRefreshTime = 1000;
  record.warMissionRefreshTime = 1000;
  // With 0 seconds nothing is subtracted, so only the upper limits act: 1000 is cut to 300 for
  // both market timers and to 270 for the war missions.
  GameSaver::RefreshTimeNow(0);
  EXPECT_FLOAT_EQ(record.matketRefreshTime, 300);
  EXPECT_FLOAT_EQ(record.matketMissionRefreshTime, 300);
  EXPECT_EQ(record.warMissionRefreshTime, 270);
}

}  // namespace
