// The rewarded-ad entry under the day's cap, the hand-over of rewards reported from the platform's thread,
// the desktop stand-in and the coin reward.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/ad_entry.h"
#include "core/game_data.h"
#include "core/player_info.h"
#include "engine/frame_loop.h"
#include "engine/process_state.h"
#include "engine/scene.h"
#include "engine/ui_build.h"
#include "engine/ui_events.h"
#include "engine/ui_query.h"
#include "progression/charac_mgr.h"
#include "progression/daily_cmd.h"
#include "services/ad_reward_windows.h"
#include "services/ads_button.h"
#include "services/ads_manager.h"
#include "services/reward_cmd.h"
#include "shell/shell_scene.h"

namespace {

// Follows a rewarded ad from the button to the payment. The static entry OnAdsReady checks the
// day's count, then either shows the notice or passes the reward on to the ad platform; with no
// platform in the scene or none ready, the reward runs within the call. A platform's report only
// queues the reward, and RunWaiting later runs it on the main thread. The count rises just before
// the reward runs, so a reward that asks CanReward sees its own use included. The daily count
// lives in the bound record.
struct Ads : ::testing::Test {
  GameData record;
  AdsButton* entry = nullptr;
  engine::SceneObject* adButton = nullptr;
  NotEnoughAds* notice = nullptr;

  void SetUp() override {
    GameData::Bind(&record);
    engine::SceneObject* o = engine::CreateObject("ads");
    entry = o->AddComponent<AdsButton>();
    notice = o->AddComponent<NotEnoughAds>();
    notice->mask = engine::CreateObject("mask", o);
    // The mask's active flag is what the tests read as "the notice is shown", so it has to start
    // switched off.
    notice->mask->SetActive(false);
    notice->amount = engine::ui::MakeText(o, "Amount", {0, 0, 10, 10}, "");
    adButton = engine::CreateObject("adButton", o);
    // Registers the button with the entry, which hides it once the cap is reached.
    entry->AddEntity(adButton->AddComponent<AdsButtonChecker>());
  }
  void TearDown() override { engine::ResetProcessState(); }
  // A reference into the record, so tests can set the day's count as well as read it.
  int& today() { return record.dailyMissionData.dailyAdsAmount; }
};

TEST_F(Ads, TheEntryCountsAndPaysBelowTheCapAndTheUseReachingItPaysNothing) {
  struct Case {
    int usedToday;
    bool checkCount;
    bool ran;        ///< the reward action ran
    bool paid;       ///< and found CanReward still true
    int countAfter;
    bool notice;
  } cases[] = {
      {0, true, true, true, 1, false},
      {148, false, true, true, 149, false},
      {149, true, true, false, 150, false},   // counted, but the reward sees the cap
      {149, false, true, false, 150, false},  // either value of checkCount alike
      {150, true, false, false, 150, true},
      {151, false, false, false, 151, true},
  };
  for (const Case& c : cases) {
    today() = c.usedToday;
    record.legacyData.adsCount = 0;
    notice->mask->SetActive(false);
    adButton->SetActive(true);
    bool ran = false, paid = false;
    // Through the ad entry the game's rooms offer ads by.
    AdEntry::Current().Offer(
        [&] {
          ran = true;
          paid = AdEntry::Current().CanReward();
        },
        c.checkCount);
    const std::string at = std::to_string(c.usedToday) + " used";
    EXPECT_EQ(ran, c.ran) << at;
    EXPECT_EQ(paid, c.paid) << at;
    EXPECT_EQ(today(), c.countAfter) << at;
    EXPECT_EQ(record.legacyData.adsCount, c.ran ? 1 : 0) << at;
    EXPECT_EQ(notice->mask->activeSelf(), c.notice) << at;
    EXPECT_EQ(adButton->activeSelf(), !c.notice) << at << ": the ad buttons hide at the cap";
  }
  EXPECT_EQ(notice->amount->text, "今日已达上限\r\n150/150");
}

TEST_F(Ads, RewardsReportedFromThePlatformsThreadArriveOnTheMainThreadEachOnce) {
  // Shared, so the test can still read the calls and send reports after the platform itself has
  // been handed over.
  auto log = std::make_shared<RecordingAdsPlatform::Log>();
  // Must be set before the component is added, since adding it already initialises the platform.
  MediationAdsMgr::nextPlatform = std::make_unique<RecordingAdsPlatform>(log);
  MediationAdsMgr::an_appID = "app";
  MediationAdsMgr::an_appKey = "key";
  engine::CreateObject("adapter")->AddComponent<MediationAdsMgr>();
  ASSERT_EQ(log->calls.size(), 1u);
  EXPECT_EQ(log->calls[0], "Init app,key,rewarded");

  int paid = 0;
  for (int i = 0; i < 3; ++i) AdsButton::OnAdsReady([&] { ++paid; }, true);
  EXPECT_EQ(paid, 0) << "nothing is paid before the platform reports the video watched";
  // The Init call and one call for each of the three ads.
  EXPECT_EQ(log->calls.size(), 4u);
  EXPECT_EQ(AdsManager::Expected(), 3u);

  // Two reports from two threads at once, before the next frame: both arrive.
  std::thread a([&] { RecordingAdsPlatform::Reward(*log); });
  std::thread b([&] { RecordingAdsPlatform::Reward(*log); });
  a.join();
  b.join();
  // Both threads are joined before this read, so the counter is not touched from two threads at
  // once.
  EXPECT_EQ(paid, 0) << "the platform's thread runs no reward itself";
  AdsManager::RunWaiting();
  EXPECT_EQ(paid, 2);
  // Three ads were started but only two rewards have run: a use counts when it is paid out, not
  // when the ad starts.
  EXPECT_EQ(today(), 2);
  AdsManager::RunWaiting();
  EXPECT_EQ(paid, 2) << "each reward runs once";

  // A report with no ad waiting grants nothing; a reward that fails is not run again.
  RecordingAdsPlatform::Reward(*log);
  RecordingAdsPlatform::Reward(*log);
  AdsManager::RunWaiting();
  EXPECT_EQ(paid, 3);
  int failures = 0;
  AdsButton::OnAdsReady([&] {
    ++failures;
    throw std::runtime_error("broken reward");
  }, true);
  RecordingAdsPlatform::Reward(*log);
  AdsManager::RunWaiting();
  // The second run shows that the failed reward was taken off the queue before it threw, or at
  // least not put back.
  AdsManager::RunWaiting();
  EXPECT_EQ(failures, 1);

  // A platform that is not ready: the entry grants at once.
  log->ready = false;
  AdsButton::OnAdsReady([&] { ++paid; }, true);
  EXPECT_EQ(paid, 4);
}

TEST_F(Ads, TheDesktopStandInCountsDownInTheWindowAndGrantsAtOnceWithoutOne) {
  // Headless (no panel): the reward arrives in the same call.
  engine::CreateObject("adapter")->AddComponent<MediationAdsMgr>();
  int paid = 0;
  AdsButton::OnAdsReady([&] { ++paid; }, true);
  EXPECT_EQ(paid, 1);

  // A platform of its own, outside the manager, so the test drives its time by hand through Tick.
  DesktopAdsPlatform window;
  window.panel = engine::CreateObject("panel");
  window.panel->SetActive(false);
  window.countdown = engine::ui::MakeText(window.panel, "Countdown", {0, 0, 10, 10}, "");
  int reported = 0;
  window.Init("desktop", "", "rewarded", [&] { ++reported; });
  ASSERT_TRUE(window.IsReady("rewarded"));
  window.Show("rewarded");
  EXPECT_TRUE(window.panel->activeSelf());
  EXPECT_EQ(window.countdown->text, "广告播放中 3");
  EXPECT_FALSE(window.IsReady("rewarded")) << "one ad at a time";
  window.Tick(1.5f);
  // Half of the three seconds is gone; the 1.5 left are rounded up to 2.
  EXPECT_EQ(window.countdown->text, "广告播放中 2");
  EXPECT_EQ(reported, 0);
  window.Tick(1.5f);
  EXPECT_EQ(reported, 1);
  EXPECT_FALSE(window.panel->activeSelf());
  // The previous ad has ended, so the refusal below comes from this switch and not from an ad
  // still showing.
  DesktopAdsPlatform::adsOff = true;
  EXPECT_FALSE(window.IsReady("rewarded")) << "ads turned off";
}

TEST_F(Ads, TheCoinRewardIsThreeHundredTimesTheGdpAndAtLeastAHundredThousand) {
  auto* player = engine::CreateObject("player")->AddComponent<PlayerInfo>();
  struct Case {
    const char* gdp;
    const char* paid;
  } cases[] = {{"0", "100000"}, {"333", "100000"}, {"334", "100200"},
               {"100000000000000000000", "30000000000000000000000"}};
  for (const Case& c : cases) {
    player->lastGdp = BigInteger::Parse(c.gdp);
    EXPECT_EQ(CoinRewardAmount().ToString(), c.paid) << c.gdp;
  }

  // The window pays once per showing, and nothing for the use that reaches the cap.
  engine::SceneObject* o = engine::CreateObject("reward");
  auto* window = o->AddComponent<RewardWindow>();
  window->clickButton = engine::ui::MakeButton(o, "Collect", {0, 0, 10, 10}, "");
  player->lastGdp = BigInteger(1000);
  const BigInteger start = record.Money();
  NormalAdsButton plain;
  // There is no ad platform in this scene, so the reward runs within the click and readies the
  // window for one collection.
  plain.OnClick();
  window->OnClick();
  // A second click on the same showing must add nothing.
  window->OnClick();
  EXPECT_EQ(record.Money(), start + BigInteger(300000));
  // The next use makes it 150, where CanReward is already false, so the window is not readied and
  // the click on it pays nothing.
  today() = 149;
  plain.OnClick();
  window->OnClick();
  EXPECT_EQ(record.Money(), start + BigInteger(300000)) << "the 150th use shows no window and pays nothing";
}

// Both prestige ads, the ad panel's row and the officials' panel button, pay through one command: saturated at
// the record's bound, and nothing for the use that reaches the day's cap.
TEST_F(Ads, BothPrestigeAdsPayOncePerUseUpToTheBoundAndNothingAtTheCap) {
  auto* row = engine::CreateObject("row")->AddComponent<AdsContentUI>();
  row->type = "威望";
  auto* officials = engine::CreateObject("officials")->AddComponent<CharacMgr>();
  const struct {
    const char* what;
    std::function<void()> press;
  } buttons[] = {{"ad panel", [row] { row->PrestigeAds(); }}, {"officials", [officials] { officials->OnAdsButtonClcik(); }}};
  for (const auto& b : buttons) {
    today() = 0;
    record.officalData.prestige = 7;
    b.press();
    EXPECT_EQ(record.officalData.prestige, 57) << b.what;
    record.officalData.prestige = INT32_MAX - 20;
    b.press();
    EXPECT_EQ(record.officalData.prestige, INT32_MAX) << b.what << ": no overflow past the bound";
    today() = AdsButton::kDailyCap - 1;
    record.officalData.prestige = 7;
    b.press();
    EXPECT_EQ(record.officalData.prestige, 7) << b.what << ": the use reaching the cap pays nothing";
    EXPECT_EQ(today(), AdsButton::kDailyCap) << b.what;
  }
}

// The community reward is a command of its own: paid once per game, and kept open in an age that offers none.
TEST_F(Ads, TheCommunityRewardIsPaidOncePerGame) {
  const BigInteger start = record.Money();
  EXPECT_EQ(servicescmd::ClaimCommunityReward(BigInteger(0)).reason, servicescmd::kNothingOffered);
  EXPECT_FALSE(record.groupReword) << "an age without an offer keeps the reward open";
  ASSERT_TRUE(servicescmd::ClaimCommunityReward(BigInteger(5000)).ok);
  EXPECT_EQ(servicescmd::ClaimCommunityReward(BigInteger(5000)).reason, servicescmd::kRewardTaken);
  EXPECT_TRUE(record.groupReword);
  EXPECT_EQ(record.Money(), start + BigInteger(5000)) << "paid once per game";
}

// The desktop's ad notice, started from the ad panel of the status bar, is drawn above that panel (a press on its
// text lands on it), and the panel closes for the ad: after the reward no ad panel is left over the next window.
TEST(AdWindows, TheDesktopNoticeIsOnTopAndTheAdPanelClosesForIt) {
  GameData record;
  GameData::Bind(&record);
  engine::SceneManager::RegisterScene("AdsTest", [](engine::Scene& s) {
    BuildShellObjects(s);
    engine::ui::MakePanel(engine::ui::MakeCanvas("Canvas", 0)->gameObject(), "StatusBar", {0, 0, 720, 178}, Color::black());
    BuildAdsObjects(s, false);
  });
  engine::SceneManager::LoadSceneNow("AdsTest");
  engine::FrameLoop::Step(0.1f);
  for (const char* watch : {"AdsPanel/CoinAds/Watch", "AdsPanel/MarketAds", "AdsPanel/PrestigeAds/Watch"}) {
    ASSERT_TRUE(engine::UiQuery::Press("StatusBar/AdsPanel"));
    engine::FrameLoop::Step(0.1f);  // the panel's rows start
    engine::SceneObject* panel = engine::UiQuery::Find("AdsCanvas/AdsPanel");
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(engine::UiQuery::Press(watch)) << watch;
    engine::SceneObject* notice = engine::UiQuery::Find("AdsCanvas/AdPlaying");
    ASSERT_NE(notice, nullptr) << watch;
    EXPECT_FALSE(panel->activeInHierarchy()) << watch;
    const engine::Canvas* canvas = engine::Canvas::Find(notice);
    engine::SceneObject* caption = notice->FindChild("Caption");
    ASSERT_TRUE(canvas != nullptr && caption != nullptr);
    engine::SceneObject* hit = engine::UiRaycast::Hit(canvas->CanvasToScreen(engine::CanvasRectOf(caption).center()));
    EXPECT_EQ(hit, notice) << watch << ": the notice is under " << (hit != nullptr ? engine::UiQuery::PathOf(hit) : "nothing");
    for (int i = 0; i < 50 && notice->activeSelf(); ++i) engine::FrameLoop::Step(0.1f);
    EXPECT_FALSE(notice->activeSelf()) << watch;
    EXPECT_FALSE(panel->activeInHierarchy()) << watch << ": the ad panel is left open after the reward";
    if (engine::SceneObject* reward = engine::UiQuery::Find("AdsCanvas/RewardWindow")) reward->SetActive(false);
  }
  engine::ResetProcessState();
}

}  // namespace
