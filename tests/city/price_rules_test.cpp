// Tests of the market price rules: base prices, set-up, re-rolls and spikes, fix rate, sales damping, countdown.
#include <cmath>
#include <limits>
#include <regex>

#include "city/resources_price.h"
#include "engine/log.h"
#include "shell/massage_window.h"
#include "tests/city/city_fixture.h"

namespace {

// Fixture for the tests that need a saved record and a ResourcesPrice component. SetUp creates the
// component but leaves Init to the test, because Init prices the record and runs the first
// countdown step at once. Whatever should act on that step, such as saved prices, the remaining
// time or the delay, must be set before the test calls Init.
struct PriceTest : CityFixture {
  ResourcesPrice* rp = nullptr;

  void SetUp() override {
    // Set before the base SetUp so that the value is in force while that runs.
    startMap = false;
    CityFixture::SetUp();
    rp = engine::CreateObject("ResourcesPrice")->AddComponent<ResourcesPrice>();
  }
  void TearDown() override {
    // The list is static and outlives the component, so entries left here could upset the size
    // check of another test.
    ResourcesPrice::allExsittype.clear();
    CityFixture::TearDown();
  }
  // Returns a reference into the record, which lets a test write a rate or price straight into the
  // saved data.
  Price& P(const std::string& id) { return record.resPrice.at(id); }
};

// Only the price and the age matter to the base price; the id is a filler.
ResourceSO Def(int64_t pirce, AgeType age) {
  ResourceSO r;
  r.resID = "x";
  r.pirce = pirce;
  r.showAge = age;
  return r;
}

TEST(BasePrice, FallsWithTheAgeTheResourceIsShownFrom) {
  EXPECT_EQ(BasePriceOf(Def(1000, AgeType::IronAge)), 812);  // 1000 ÷ 4^0.15
  EXPECT_EQ(BasePriceOf(Def(100, AgeType::StoneAge)), 90);   // 100 ÷ 2^0.15 = 90.1
  // The first age divides by 1, so the price comes back unchanged.
  EXPECT_EQ(BasePriceOf(Def(10, AgeType::PrimitiveAge)), 10);
  EXPECT_EQ(BasePriceOf(Def(0, AgeType::SteamAge)), 0);
  // Too large for the saved 32-bit field: pinned at its limit, not wrapped.
  EXPECT_EQ(BasePriceOf(Def(int64_t{1} << 40, AgeType::PrimitiveAge)), std::numeric_limits<int32_t>::max());
}

TEST_F(PriceTest, FirstSetUpPricesEveryCatalogueResourceAtItsBasePrice) {
  record.matketRefreshTime = 100;  // no re-roll on the countdown's first step
  rp->Init();
  const auto& catalogue = ResMgr::Instance()->allResSo;
  ASSERT_EQ(record.resPrice.size(), catalogue.size());
  for (const ResourceSO& r : catalogue) {
    const Price& p = P(r.resID);
    EXPECT_EQ(p.basePrice, BasePriceOf(r)) << r.resID;
    EXPECT_EQ(p.marketPrice, p.basePrice) << r.resID;
    // Set-up draws from 0.3 to 2.5, a different range from the 0.5 to 3.5 of a later re-roll.
    EXPECT_GE(p.buyForce, 0.3f);
    EXPECT_LE(p.buyForce, 2.5f);
    // One recovery step has run: 1 + 0.0018, and the demand figure of a population of 0 in the first age.
    EXPECT_FLOAT_EQ(p.fixRate, 1.0018f);
    // With a buyForce of 1 this is 0.0018 ÷ 0.0015 ÷ 0.5 = 2.4.
    EXPECT_FLOAT_EQ(p.marketNeed, 0.0018f * p.buyForce / 0.0015f / 0.5f);
  }
  EXPECT_EQ(ResourcesPrice::allExsittype.size(), catalogue.size());
  EXPECT_EQ(ResourcesPrice::GetBasePrice("工具"), 90);
  // An id without a price answers 0 instead of failing.
  EXPECT_EQ(ResourcesPrice::GetBasePrice("没有的"), 0);
}

TEST_F(PriceTest, ARecordMadeBeforeAResourceExistedGetsItsPriceAtInit) {
  Price wood;
  wood.resID = "木材";
  wood.basePrice = 7;
  // Differs from the base price on purpose: set-up makes the two equal, so a second set-up of this
  // entry would show.
  wood.marketPrice = 15;
  wood.fixRate = 0.5f;
  record.resPrice.insert("木材", wood);
  // Keeps the first step from re-rolling, which would overwrite the saved 15 as well.
  record.matketRefreshTime = 100;
  rp->Init();
  EXPECT_EQ(P("木材").marketPrice, 15);  // the saved price is kept, not set up again
  EXPECT_EQ(P("木材").basePrice, 7);
  for (const ResourceSO& r : ResMgr::Instance()->allResSo) {
    ASSERT_TRUE(record.resPrice.contains(r.resID)) << r.resID;
    if (r.resID != "木材") {
      EXPECT_EQ(P(r.resID).marketPrice, BasePriceOf(r)) << r.resID;
    }
  }
}

TEST(MarketPriceRoll, NormalRollsStayInBandAndAboutOneInElevenSpikes) {
  const std::vector<std::string> reasons = {"商路中断"};
  int spikes = 0;
  const int runs = 2200;
  // One fresh generator per seed makes the 2200 rolls independent of each other and the same on
  // each run.
  for (int seed = 0; seed < runs; ++seed) {
    engine::Rng rng(static_cast<uint64_t>(seed));
    Price p;
    p.resID = "";  // no id: a spike posts no notice
    p.basePrice = 1000;
    const std::string notice = RefreshMarketPrice(p, 0.0015f, reasons, rng);
    EXPECT_EQ(notice, "");
    EXPECT_GE(p.buyForce, 0.5f);
    EXPECT_LE(p.buyForce, 3.5f);
    // With a base of 1000 no roll may land between 2500 and 3500, so this limit separates normal
    // prices from spikes.
    if (p.marketPrice > 2500) {
      ++spikes;
      EXPECT_GE(p.marketPrice, 3500);
      EXPECT_LE(p.marketPrice, 8000);
    } else {
      EXPECT_GE(p.marketPrice, 1200);
    }
  }
  // One in eleven of 2200 rolls is 200 spikes; half and double that, 100 and 400, are the accepted
  // limits.
  EXPECT_GT(spikes, runs / 11 / 2);
  EXPECT_LT(spikes, runs / 11 * 2);
}

TEST_F(PriceTest, ASpikeIsAnnouncedWithItsReasonNameAndFactorAndNeverWraps) {
  const std::vector<std::string> reasons = {"商路中断"};
  // The first seed whose roll is a spike.
  uint64_t seed = 0;
  for (;; ++seed) {
    engine::Rng probe(seed);
    // The probe must repeat the draws of RefreshMarketPrice in the same order: first the buying
    // force, then the number from 0 to 10 where 10 means a spike. If that order changes there, the
    // seed found here no longer gives a spike.
    probe.Range(0.5f, 3.5f);
    if (probe.Range(0, 11) == 10) break;
  }
  engine::Rng rng(seed);
  Price tool;
  tool.resID = "工具";
  tool.basePrice = 90;
  const std::string notice = RefreshMarketPrice(tool, 0.0015f, reasons, rng);
  std::smatch m;
  ASSERT_TRUE(std::regex_match(notice, m, std::regex("价格通知：商路中断工具名的价格激增([0-9]+)倍"))) << notice;
  const int factor = std::stoi(m[1]);
  // The price may be as low as 3.5 times the base, yet the notice shows at least 4. For a base of
  // 90 the limits are 90 × 3.5 = 315 and 90 × 8 = 720.
  EXPECT_GE(factor, 4);
  EXPECT_LE(factor, 8);
  EXPECT_GE(tool.marketPrice, 315);
  EXPECT_LE(tool.marketPrice, 720);

  engine::Rng again(seed);
  Price big;
  big.resID = "工具";
  // About 1.07 billion; even the smallest spike factor of 3.5 takes it to about 3.76 billion, past
  // the 32-bit limit.
  big.basePrice = std::numeric_limits<int32_t>::max() / 2;
  RefreshMarketPrice(big, 0.0015f, reasons, again);
  EXPECT_EQ(big.marketPrice, std::numeric_limits<int32_t>::max());
}

TEST_F(PriceTest, RefreshQueuesTheSpikeNoticesInTheToastList) {
  rp->Init();
  MassageWindow* toasts = MassageWindow::Instance();
  // Cleared after Init, so that notices queued up to this point are not counted.
  toasts->msgs.clear();
  int spikes = 0;
  for (int i = 0; i < 40; ++i) {
    rp->RefreshPrice();
    // Counted after each refresh, since the next one overwrites the prices. The extra 1 leaves
    // room for rounding on small base prices.
    for (const auto& [id, p] : record.resPrice)
      if (p.marketPrice > p.basePrice * 2.5f + 1) ++spikes;
  }
  EXPECT_GT(spikes, 0);
  EXPECT_EQ(static_cast<int>(toasts->msgs.size()), spikes);
}

TEST_F(PriceTest, FixRateRecoversBelowOneAndDecaysAboveIt) {
  struct Row {
    float f;
    int32_t pop;
    float expected;
  };
  // A rate of exactly 1 still takes the recovery branch. In the fifth row the population's share
  // is worked out from the rate already raised: 0.5018 + 0.0029 is about 0.5047.
  const Row rows[] = {
      {0.3f, 0, 0.3018f},
      {1.0f, 0, 1.0018f},
      {1.2f, 0, 1.196f},
      {1.2f, 10000, 1.2088f},                                  // -0.004 + 10000 × 1.28e-6
      {0.5f, 10000, 0.5018f + 10000 * 0.75f * 7.8e-7f * 0.5018f},
      {1.2f, 4000, 1.2f - 0.004f + 4000 * 1.28e-6f},           // above 3125 heads it keeps rising
  };
  rp->Init();
  for (const Row& r : rows) {
    P("木材").fixRate = r.f;
    // Written after Init, which fills the field from the player's population.
    rp->currentPop = r.pop;
    rp->RefreshFixRate();
    EXPECT_NEAR(P("木材").fixRate, r.expected, 1e-6f) << r.f << " " << r.pop;
  }
  // From the floor to full price in about 390 seconds without population.
  rp->currentPop = 0;
  P("木材").fixRate = 0.3f;
  int seconds = 0;
  // The gap of 0.7 at 0.0018 a step needs 389 steps; the limits below allow for float rounding.
  // The cap of 1000 ends the loop if the rate stops rising.
  while (P("木材").fixRate < 1.0f && seconds < 1000) {
    rp->RefreshFixRate();
    ++seconds;
  }
  EXPECT_GE(seconds, 388);
  EXPECT_LE(seconds, 391);
}

TEST_F(PriceTest, SalesLowerTheFixRateDownToItsFloor) {
  struct Row {
    float before;
    int32_t amount;
    float after;
  };
  // Each unit sold takes off 0.0015: 100 units lower 1.0 to 0.85. From 0.4 the same sale would
  // reach 0.25, so the floor of 0.3 holds.
  const Row rows[] = {
      {1.0f, 100, 0.85f}, {1.0f, 1, 0.9985f}, {0.4f, 100, 0.3f}, {0.3f, 1000000, 0.3f}, {0.8f, 0, 0.8f},
  };
  rp->Init();
  for (const Row& r : rows) {
    P("木材").fixRate = r.before;
    rp->OnSale("木材", r.amount);
    EXPECT_NEAR(P("木材").fixRate, r.after, 1e-6f) << r.before << " " << r.amount;
  }
  std::vector<std::string> lines;
  const auto token = engine::LogStream().Subscribe(
      [&](const std::string& m, const std::string&, engine::LogType) { lines.push_back(m); });
  rp->OnSale("没有的", 10);
  // The callback holds a reference to the local list, so it must be gone before the test returns.
  engine::LogStream().Unsubscribe(token);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "不存在此物品的报价 = 没有的"), lines.end());
}

TEST(TimeLeft, ShowsWholeMinutesAndSeconds) {
  EXPECT_EQ(ResourcesPrice::TimeLeft(59.9f), "0分59秒");
  EXPECT_EQ(ResourcesPrice::TimeLeft(125.7f), "2分5秒");
  // Minutes are not carried over into hours.
  EXPECT_EQ(ResourcesPrice::TimeLeft(3600), "60分0秒");
  EXPECT_EQ(ResourcesPrice::TimeLeft(0), "0分0秒");
  EXPECT_EQ(ResourcesPrice::TimeLeft(-0.5f), "0分0秒");  // a countdown past 0 never reads "-1分59秒"
}

TEST_F(PriceTest, CountdownKeepsTheSavedTimeOnceThenRestartsFromTheDelay) {
  rp->refreshDelay = 30;
  record.matketRefreshTime = 40;
  player->population = 1000;
  rp->Init();
  EXPECT_FLOAT_EQ(record.matketRefreshTime, 39);  // the first step runs at once
  // Init takes 70% of the player's 1000 people as the market's population.
  EXPECT_EQ(rp->currentPop, 700);
  const std::vector<int32_t> start = [&] {
    std::vector<int32_t> v;
    for (const auto& [id, p] : record.resPrice) v.push_back(p.marketPrice);
    return v;
  }();
  // Twenty half-second frames are ten seconds, and the countdown drops by one for each: 39 to 29.
  for (int i = 0; i < 20; ++i) engine::FrameLoop::Step(0.5f);
  EXPECT_FLOAT_EQ(record.matketRefreshTime, 29);

  // At 0 the prices are re-rolled and the countdown starts again from the delay.
  record.matketRefreshTime = 1;
  for (int i = 0; i < 2; ++i) engine::FrameLoop::Step(0.5f);
  EXPECT_FLOAT_EQ(record.matketRefreshTime, 30);
  std::vector<int32_t> now;
  for (const auto& [id, p] : record.resPrice) now.push_back(p.marketPrice);
  EXPECT_NE(now, start);

  // A restart (after the first one) begins a whole countdown.
  record.matketRefreshTime = 12;
  // The remaining 12 is dropped: the countdown starts at 30 and its first step runs at once,
  // leaving 29.
  rp->PlayLocal();
  EXPECT_FLOAT_EQ(record.matketRefreshTime, 29);
}

TEST_F(PriceTest, ANewGameRerollsOnTheFirstStep) {
  rp->refreshDelay = 30;
  record.matketRefreshTime = 0;  // as NewStart leaves it
  rp->Init();
  // It reads 30 and not 29, because the re-roll resets the countdown after the step has been taken
  // off.
  EXPECT_FLOAT_EQ(record.matketRefreshTime, 30);
}

}  // namespace
