// Trade orders: the draw of an order, the clock with its countdown, expiry and batches, the market rows and
// delivery.
#include <gtest/gtest.h>

#include <limits>

#include "core/game_object_pool.h"
#include "engine/time.h"
#include "engine/ui_build.h"
#include "mission_fixture.h"
#include "progression/age_manager.h"
#include "progression/daily_cmd.h"
#include "progression/mission_data_ui.h"
#include "services/reward_cmd.h"

namespace {

// Draws, ages and delivers trade orders against the fixture's record, with chance and time both
// under the test's control. Scripted draws are used up front to back, so each list has to follow
// the order in which the code asks for them. The clock moves either through engine frames or by
// direct calls of its step. The row tests lay a market panel over the same record and check that a
// row, its button and its order stay in agreement until the row returns to the pool.
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

struct MissionTest : MissionFixture {
  // Returns a copy of a shared list that keeps growing, so a test that counts messages clears the
  // list first.
  std::vector<std::string> Toasts() const { return MassageWindow::msg; }
};

}  // namespace

// The total is GDP times the multiplier, raised to at least 100000; the unit price is the base
// price times the factor; the amount is their quotient, cut. In the second case 2000 × 100 =
// 200000, 10 × 3.5 = 35, and 200000 / 35 gives 5714. With a GDP of 0 the least total applies:
// 100000 / 40 = 2500. Minutes become seconds, so 7 is 420.
TEST_F(MissionTest, ANewOrderFromScriptedDraws) {
  struct Case {
    const char* name;
    AgeType age;
    BigInteger gdp;
    std::vector<float> draws;  // resource, large test, multiplier, minutes, price factor
    bool serverOrder;
    std::string resID;
    int64_t profit, amount;
    float seconds;
    std::string text;
    // Compared with the recorded ranges in full, so a changed order of draws fails even where the
    // resulting order happens to match.
    std::vector<std::pair<float, float>> ranges;
  };
  const std::vector<Case> cases = {
      {"small, least total", AgeType::PrimitiveAge, BigInteger(0), {0, 2, 50, 7, 4.0f}, false, "木材", 100000, 2500, 420,
       "市场通知：需求木材，单价：40总价：100.00K", {{0, 1}, {0, 5}, {10, 100}, {5, 20}, {3, 6}}},
      {"large by the draw", AgeType::PrimitiveAge, BigInteger(2000), {0, 1, 100, 19, 3.5f}, false, "木材", 200000, 5714,
       1140, "市场通知：大额订单需求木材，单价：35总价：200.00K", {{0, 1}, {0, 5}, {80, 500}, {5, 20}, {3, 6}}},
      {"the server's, always large", AgeType::PrimitiveAge, BigInteger(1000), {0, 4, 150, 5, 5.0f}, true, "木材", 150000,
       3000, 300, "市场通知：大额订单需求木材，单价：50总价：150.00K", {{0, 1}, {0, 5}, {150, 700}, {5, 20}, {5, 8}}},
      {"a later age adds its resources", AgeType::StoneAge, BigInteger(0), {1, 3, 10, 5, 3.0f}, false, "陶土", 100000, 1666,
       300, "市场通知：需求陶土名，单价：60总价：100.00K", {{0, 2}, {0, 5}, {10, 100}, {5, 20}, {3, 6}}},
      {"a GDP past 64 bits saturates", AgeType::PrimitiveAge, BigInteger::Pow(BigInteger(10), 30), {0, 3, 99, 5, 6.0f},
       false, "木材", kMax, kMax / 60, 300, "", {}},  // the text's huge figure is the formatter's
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    record.orderMission.clear();
    record.currentAge = c.age;
    player->lastGdp = c.gdp;
    draws.asked.clear();
    draws.next.assign(c.draws.begin(), c.draws.end());
    // The arguments are three ranges, for the small multiplier, the large multiplier and the price
    // factor, followed by the flag for a server order. That flag makes the order large whatever
    // the large test draws, though the draw is still taken.
    const std::string text = c.serverOrder ? orders->GetNewMission(30, 150, 150, 700, 5, 8, true)
                                           : orders->GetNewMission(10, 100, 80, 500, 3, 6, false);
    ASSERT_EQ(record.orderMission.size(), 1u);
    const MissionData& m = record.orderMission[0];
    EXPECT_EQ(m.resID, c.resID);
    EXPECT_EQ(m.profit, c.profit);
    EXPECT_EQ(m.amount, c.amount);
    EXPECT_FLOAT_EQ(m.timeLeft, c.seconds);
    EXPECT_FALSE(m.isComPlet);
    // An empty text marks the case that checks the saturated numbers and skips both the notice and
    // the ranges.
    if (!c.text.empty()) {
      EXPECT_EQ(text, c.text);
      EXPECT_EQ(draws.asked, c.ranges);
    }
  }
}

// An ad's trade orders: three, and none once the day's ads have reached their cap.
TEST_F(MissionTest, AnAdBringsThreeOrdersBelowTheDaysCapOfAdsOnly) {
  record.currentAge = AgeType::PrimitiveAge;
  record.dailyMissionData.dailyAdsAmount = dailydata::kAdsLimit;
  EXPECT_EQ(servicescmd::TradeOrdersFromAd().reason, progcmd::kAdsUsedUp);
  EXPECT_TRUE(record.orderMission.empty());
  // One ad below the cap the same call succeeds, so the refusal above came from the day's count.
  record.dailyMissionData.dailyAdsAmount = dailydata::kAdsLimit - 1;
  ASSERT_TRUE(servicescmd::TradeOrdersFromAd().ok);
  ASSERT_EQ(record.orderMission.size(), static_cast<size_t>(servicescmd::kOrdersPerAd));
}

// The fixture's 石头 already sells below 2. Lowering the market price of 木材 and zeroing the base
// price of 陶土 rules out the rest, each for a different reason.
TEST_F(MissionTest, NoOrderWithoutAResourceThatSellsAndOrdersAreNeverFree) {
  // Nothing of the reached ages sells at 2 or more, or it has no base price: no order, and no endless draw.
  record.resPrice["木材"].marketPrice = 1;
  record.resPrice["陶土"].basePrice = 0;
  record.currentAge = AgeType::StoneAge;
  EXPECT_EQ(orders->GetNewMission(10, 100, 80, 500, 3, 6, false), "");
  EXPECT_TRUE(record.orderMission.empty());
  // The refusal comes before the first draw, so no scripted value is used up.
  EXPECT_TRUE(draws.asked.empty());
  AgeManager::Instance()->ageResource.clear();
  EXPECT_EQ(orders->GetNewMission(10, 100, 80, 500, 3, 6, false), "") << "no resource at all";

  // A price factor that truncates the unit price to 0 still asks for goods: one unit per money.
  record.currentAge = AgeType::PrimitiveAge;
  AgeManager::Instance()->ageResource[AgeType::PrimitiveAge] = {"木材"};
  // Base price 1 times the factor 0.5 is cut to 0. Raised to 1, it gives 100000 / 1 units; left at
  // 0, it would be a divisor.
  record.resPrice["木材"] = Price{"木材", 1, 5, 1.0f, 1.0f, 1.0f};
  draws.next = {0, 3, 10, 5, 0.5f};
  const std::string text = orders->GetNewMission(10, 100, 80, 500, 0.1f, 0.9f, false);
  ASSERT_EQ(record.orderMission.size(), 1u);
  EXPECT_EQ(record.orderMission[0].amount, 100000);
  EXPECT_EQ(text, "市场通知：需求木材，单价：1总价：100.00K");
}

TEST_F(MissionTest, TheClockCountsDownExpiresAndDrawsBatches) {
  // The first step after a start replaces the saved time by 0.35 to 1.5 intervals, then counts one second.
  record.matketMissionRefreshTime = 9999;
  // The range asked, 105 to 450, is 0.35 and 1.5 times the 300-second interval. The drawn 200
  // reads 199 because starting the clock also runs its first step.
  draws.next = {200};
  orders->OnHost();
  EXPECT_EQ(draws.asked.front(), (std::pair<float, float>(105, 450)));
  EXPECT_FLOAT_EQ(record.matketMissionRefreshTime, 199);

  // One second of game time is one step; a paused game stands still.
  record.orderMission = {Order("木材", 10, 100000, 1), Order("木材", 10, 100000, 2), Order("木材", 10, 100000, 5)};
  // Sixty frames make one second; the extra frame absorbs rounding in the summed frame times
  // without reaching a second step.
  Frames(61);
  EXPECT_FLOAT_EQ(record.matketMissionRefreshTime, 198);
  ASSERT_EQ(record.orderMission.size(), 2u) << "the order at exactly 0 is gone in that second";
  // Removing an element during the pass shifts the next one into its place, where a careless loop
  // would skip its countdown.
  EXPECT_FLOAT_EQ(record.orderMission[0].timeLeft, 1) << "the order behind it still counted down";
  EXPECT_FLOAT_EQ(record.orderMission[1].timeLeft, 4);
  Time::SetTimeScale(0);
  Frames(180);
  EXPECT_FLOAT_EQ(record.matketMissionRefreshTime, 198);
  Time::SetTimeScale(1);
  // Stops the running clock, so from here on the direct ClockStep calls are what moves the time.
  orders->OnClient();

  // A due draw below 20 orders adds its whole batch (19 may become 22), each with its notice.
  int refreshes = 0;
  orders->OnMissionRefresh.Subscribe([&] { ++refreshes; });
  record.orderMission.assign(19, Order("木材", 10, 100000, 600));
  record.matketMissionRefreshTime = 1;
  MassageWindow::msg.clear();
  // The first value is the batch size; then come five values for each of the three orders, in the
  // sequence resource, large test, multiplier, minutes, price factor.
  draws.next = {3, 0, 3, 10, 5, 3.0f, 0, 3, 10, 5, 3.0f, 0, 3, 10, 5, 3.0f};
  orders->ClockStep();
  EXPECT_EQ(record.orderMission.size(), 22u);
  EXPECT_FLOAT_EQ(record.matketMissionRefreshTime, 300) << "exactly the interval after the first draw";
  EXPECT_EQ(Toasts().size(), 3u);
  // Listeners hear of the whole batch once, not once per order.
  EXPECT_EQ(refreshes, 1);

  // At 20 or more the timer restarts but nothing is drawn.
  record.orderMission.resize(20);
  record.matketMissionRefreshTime = 1;
  draws.asked.clear();
  orders->ClockStep();
  EXPECT_EQ(record.orderMission.size(), 20u);
  EXPECT_FLOAT_EQ(record.matketMissionRefreshTime, 300);
  EXPECT_TRUE(draws.asked.empty());
  // The event fires for a due draw even when the full list kept it from adding anything.
  EXPECT_EQ(refreshes, 2);
}

namespace {

struct OrderRowsTest : MissionTest {
  engine::SceneObject* root = nullptr;
  std::vector<engine::SceneObject*> rows;

  // The row template has to be in place before the first Fill, which builds its rows from it.
  void SetUp() override {
    MissionTest::SetUp();
    engine::Canvas* canvas = engine::ui::MakeCanvas("Market", 10);
    root = engine::ui::MakeObject(canvas->gameObject(), "Root", {0, 0, 660, 800});
    orders->rowTemplate = MakeMissionRowTemplate(canvas->gameObject());
  }
  void Fill() {
    // Rows of the previous fill go back to the pool first; otherwise they would stay on screen
    // beside the new ones.
    GameObjectPool::Instance()->Collect(rows);
    orders->FillMarketRows(root, rows);
  }
  MissionDataUI* Row(size_t i) const { return rows.at(i)->GetComponent<MissionDataUI>(); }
};

}  // namespace

TEST_F(OrderRowsTest, RowsShowTheOrdersHighestPaymentFirst) {
  // The better-paid order is stored second, so finding it in the first row proves the sorting. The
  // stock of 1000 against 2500 needed fills the other row's bar to 0.4.
  record.orderMission = {Order("木材", 2500, 100000, 420), Order("陶土", 40, 300000, 61)};
  record.playerRes["木材"] = 1000;
  Fill();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(Row(0)->type->text, "陶土名");
  EXPECT_EQ(Row(0)->profit->text, "300.00K");
  EXPECT_EQ(Row(0)->timelect->text, "1分1秒");
  EXPECT_EQ(Row(0)->current->text, "0");
  EXPECT_FLOAT_EQ(Row(0)->progress->fillAmount, 0);
  EXPECT_FALSE(Row(0)->button->interactable);
  EXPECT_EQ(Row(1)->needed->text, "2.50K");
  EXPECT_EQ(Row(1)->current->text, "1.00K");
  EXPECT_FLOAT_EQ(Row(1)->progress->fillAmount, 0.4f);
  EXPECT_FALSE(Row(1)->button->interactable);
  EXPECT_EQ(orders->uilist.size(), 2u);

  // An order marked delivered elsewhere leaves the list and its row goes back to the pool.
  record.orderMission[1].isComPlet = true;
  Frames(1);
  EXPECT_EQ(record.orderMission.size(), 1u);
  EXPECT_FALSE(rows[0]->activeSelf());
  EXPECT_EQ(orders->uilist.size(), 1u);
}

TEST_F(OrderRowsTest, DeliveryPaysOnlyForAnOpenOrderTheStockHoldsNow) {
  enum class Then { Nothing, StockSold, Expired };
  struct Case {
    const char* name;
    int64_t stock;
    Then then;
    bool paid;
  };
  const Case cases[] = {
      {"enough", 3000, Then::Nothing, true},
      {"one short", 2499, Then::Nothing, false},
      {"sold after the row was shown", 3000, Then::StockSold, false},
      {"expired while the row was shown", 3000, Then::Expired, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The second order pays less and needs more than any stock here, so it stays in the second row
    // and must survive the delivery of the first.
    record.orderMission = {Order("木材", 2500, 100000, 2), Order("木材", 5000, 90000, 600)};
    record.officalData = OfficalData{};
    record.legacyData = LegacyData{};
    record.dailyMissionData = DailyMissionData{};
    PlayerInfo::SetMoney(BigInteger(7));
    record.playerRes["木材"] = c.stock;
    MassageWindow::msg.clear();
    Fill();
    MissionDataUI* row = Row(0);
    ASSERT_EQ(row->data->amount, 2500);
    if (c.then == Then::StockSold) record.playerRes["木材"] = 100;
    if (c.then == Then::Expired) {
      // Two steps of one second use up the 2 seconds left, so the order expires while its row is
      // still held by the test.
      orders->RefreshMission();
      orders->RefreshMission();
    }
    // Read after the stock was sold or the order expired, so a refused click is compared with the
    // state right before it.
    const int64_t stockBefore = PlayerInfo::GetRes("木材");
    // Calling the handler directly bypasses the button's state, so the delivery itself must check
    // the order and the stock again.
    row->OnClick();  // what the button runs, pressable or not
    if (c.paid) {
      // The payment is added to the 7 already held, and 3000 − 2500 leaves 500 in stock.
      EXPECT_EQ(PlayerInfo::money(), BigInteger(100007));
      EXPECT_EQ(PlayerInfo::GetRes("木材"), 500);
      ASSERT_EQ(record.orderMission.size(), 1u);
      EXPECT_EQ(record.orderMission[0].amount, 5000);
      EXPECT_FALSE(rows[0]->activeSelf()) << "the row went back to the pool";
      EXPECT_EQ(record.officalData.prestige, 1);
      EXPECT_EQ(record.officalData.power, 15);
      EXPECT_EQ(record.legacyData.tradeMissionCount, 1);
      EXPECT_EQ(record.dailyMissionData.tradeAmount, 1);
      EXPECT_EQ(Toasts(), (std::vector<std::string>{"完成订单获得‘1威望", "完成订单获得‘15’权力", "完成批发订单, 100.00K金钱"}));
      continue;
    }
    EXPECT_EQ(PlayerInfo::money(), BigInteger(7));
    EXPECT_EQ(PlayerInfo::GetRes("木材"), stockBefore);
    EXPECT_EQ(record.legacyData.tradeMissionCount, 0);
    EXPECT_EQ(record.dailyMissionData.tradeAmount, 0);
    // In the sold and expired cases the stock covered the order when the row was filled, so the
    // button has to be switched off afterwards.
    EXPECT_FALSE(row->button->interactable);
    if (c.then == Then::Expired) {
      EXPECT_EQ(row->timelect->text, "订单已失效");
    }
  }
}
