// The offline reward in the real game scene, on a network clock served from a loopback server: a save left
// two hours before the clock's time opens the window the scene built, whose buttons pay once (threefold
// through the ad entry, plain when the day's ads refuse or run out); and a return from the background, the
// game having run all along, grants nothing and moves no countdown.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/game/game_scenes.h"
#include "core/game_data.h"
#include "core/game_saver.h"
#include "core/get_time.h"
#include "core/player_info.h"
#include "engine/frame_loop.h"
#include "engine/scene.h"
#include "military/enemytroop_manager.h"
#include "play_fixture.h"
#include "progression/daily_mission_mgr.h"
#include "services/ads_button.h"
#include "services/offline_reward_window.h"
#include "support/loopback_http_server.h"

namespace stdfs = std::filesystem;

namespace {

constexpr const char* kEight = "Fri, 01 May 2026 08:00:00 GMT";
constexpr const char* kTen = "Fri, 01 May 2026 10:00:00 GMT";

/// A save folder copied whole with its files' write times: the game loads the save written last, and a
/// plain copy would stamp two saves of one second in the order they happened to be copied.
void CopyKeepingTimes(const stdfs::path& from, const stdfs::path& to) {
  stdfs::copy(from, to, stdfs::copy_options::recursive);
  for (const auto& e : stdfs::recursive_directory_iterator(from))
    if (e.is_regular_file()) stdfs::last_write_time(to / stdfs::relative(e.path(), from), e.last_write_time());
}

struct OfflinePlay : PlayFixture {
  LoopbackHttpServer clock;
  OfflinePlay() { prefix = "offline_play"; }
  void TearDown() override {
    PlayFixture::TearDown();
    stdfs::remove_all(dir.string() + "_left");
  }

  /// The network clock reads date: its thread has published it. (The text it read is set a moment before
  /// the time is published, so the text alone is not waited on.)
  void ClockAt(const char* date) {
    DateTime want;
    ASSERT_TRUE(GetTime::ParseHttpDate(date, want));
    clock.Route("/", {200, {{"Date", date}}, ""});
    GetTime::SetEndpoint(clock.Url("/"));
    GetTime::Start();
    auto published = [&] {
      const auto [can, now] = GetTime::Snapshot();
      return can && now.Ticks() == want.Ticks();
    };
    for (int i = 0; i < 500 && !published(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(published()) << GetTime::TakeFailure();
  }
  /// A world left at eight with an income of 10 a pass, its save folder kept aside.
  stdfs::path LeaveAtEight() {
    ClockAt(kEight);
    EXPECT_TRUE(BootGame());
    GameData::I().moneyIncome = 10;
    GameSaver::Instance()->Save();
    const stdfs::path kept = dir.string() + "_left";
    stdfs::remove_all(kept);
    CopyKeepingTimes(dir, kept);
    return kept;
  }
  /// The game loaded again from that folder at ten; the offline reward window it opened.
  OfflineRewardWindow* ComeBackAtTen(const stdfs::path& kept) {
    engine::SceneManager::Unload();
    stdfs::remove_all(dir);
    CopyKeepingTimes(kept, dir);
    ClockAt(kTen);
    engine::SceneManager::LoadSceneNow(game::kGameScene);
    EXPECT_TRUE(WaitBoot());
    return OfflineRewardWindow::InstanceIfAny();
  }
};

}  // namespace

TEST_F(OfflinePlay, TheBuiltWindowOffersTwoHoursAndItsButtonsPayOnce) {
  const stdfs::path kept = LeaveAtEight();
  const BigInteger plain(7200 * 10);
  struct Case {
    const char* what;
    int adsUsedToday;
    BigInteger paid;      ///< by the threefold choice
    bool closes;          ///< the threefold choice closes the window
  } cases[] = {
      {"threefold for an ad", 0, plain * BigInteger(3), true},
      {"the day's 150th ad pays no threefold, the plain amount still", 149, plain, true},
      {"at the day's cap the threefold choice is refused and the plain one stays", 150, BigInteger(0), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OfflineRewardWindow* w = ComeBackAtTen(kept);
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->window, nullptr) << "the window the scene built, not a bare one";
    ASSERT_TRUE(w->window->activeInHierarchy());
    EXPECT_EQ(w->profitAmount, plain);
    EXPECT_EQ(w->threeTimeAmount, plain * BigInteger(3));
    EXPECT_EQ(w->offLineTime->text, "您已离开 2.0小时");
    ASSERT_TRUE(w->profitx3->activeInHierarchy());

    DailyMissionMgr::day().dailyAdsAmount = c.adsUsedToday;
    const BigInteger before = PlayerInfo::money();
    w->buttons[1]->Click();
    Frames(2);
    EXPECT_EQ(PlayerInfo::money().ToString(), (before + c.paid).ToString());
    EXPECT_EQ(DailyMissionMgr::day().dailyAdsAmount, std::min(c.adsUsedToday + 1, AdsButton::kDailyCap))
        << "one use of the ad entry";
    EXPECT_EQ(w->window->activeSelf(), !c.closes);
    if (!c.closes) {
      EXPECT_FALSE(w->profitx3->activeSelf());
      EXPECT_TRUE(NotEnoughAds::Instance()->mask->activeSelf()) << "the cap's notice";
      w->buttons[0]->Click();
      EXPECT_EQ(PlayerInfo::money().ToString(), (before + plain).ToString());
      EXPECT_FALSE(w->window->activeSelf());
    }
    // Chosen once: the offer is taken.
    const BigInteger taken = PlayerInfo::money();
    w->OnClickNormal();
    w->OnClick();
    Frames(2);
    EXPECT_EQ(PlayerInfo::money().ToString(), taken.ToString());
  }
}

TEST_F(OfflinePlay, AReturnFromTheBackgroundGrantsNothingAndMovesNoCountdown) {
  ClockAt(kEight);
  ASSERT_TRUE(BootGame());
  WaitFor([] { return !EnemytroopManager::missions().empty(); }, 600);
  ASSERT_FALSE(EnemytroopManager::missions().empty());
  GameData::I().moneyIncome = 10;
  // Minimised: the game saves and stamps the leave time, and plays on; two hours later it is restored.
  engine::FrameLoop::SendApplicationPause(true);
  Frames(60);
  ClockAt(kTen);
  GameData& data = GameData::I();
  const std::vector<WarMission> offers = data.warMissions;
  const std::vector<MissionData> orders = data.orderMission;
  const BigInteger money = PlayerInfo::money();
  const float market = data.matketRefreshTime;
  engine::FrameLoop::SendApplicationPause(false);
  engine::FrameLoop::SendApplicationFocus(true);
  ASSERT_EQ(data.warMissions.size(), offers.size());
  for (size_t i = 0; i < offers.size(); ++i) EXPECT_EQ(data.warMissions[i].timeLefe, offers[i].timeLefe);
  ASSERT_EQ(data.orderMission.size(), orders.size());
  for (size_t i = 0; i < orders.size(); ++i) EXPECT_EQ(data.orderMission[i].timeLeft, orders[i].timeLeft);
  EXPECT_EQ(data.matketRefreshTime, market);
  OfflineRewardWindow* w = OfflineRewardWindow::InstanceIfAny();
  EXPECT_TRUE(w == nullptr || w->window == nullptr || !w->window->activeSelf()) << "no offline reward offered";
  Frames(5 * 60);
  EXPECT_EQ(GameSaver::Instance()->rewardTime, 0) << "no countdown correction follows";
  EXPECT_EQ(PlayerInfo::money().ToString(), money.ToString());
}
