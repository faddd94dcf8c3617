// The store platform's gate, login and anti-addiction check against the recording platform, on the frame
// loop's clock; the region check against a loopback HTTP server.
#include "services/fang_chen_mi.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/frame_loop.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/storage/paths.h"
#include "engine/storage/prefs.h"
#include "engine/system_info.h"
#include "support/frames_until.h"
#include "support/loopback_http_server.h"
#include "support/temp_dir.h"

namespace {

using Book = RecordingStorePlatform::Book;

// Tests talk to the platform through the book: it lists the calls the game made, holds the
// scripted users and logins, and delivers check results through Answer.
struct PlatformTest : ::testing::Test {
  std::shared_ptr<Book> book = std::make_shared<Book>();
  std::vector<std::pair<engine::LogType, std::string>> logs;

  void SetUp() override {
    const auto dir = civtest::TempDir("platform");
    std::filesystem::remove_all(dir);
    engine::Paths::SetPersistentDataPath(dir);
    StorePlatform::Use(std::make_unique<RecordingStorePlatform>(book));
    engine::LogStream().Subscribe(
        [this](const std::string& m, const std::string&, engine::LogType t) { logs.emplace_back(t, m); }, this);
  }
  // Compares whole lines, so a message with anything added does not match.
  bool Logged(const std::string& line) const {
    for (const auto& [t, m] : logs)
      if (m == line) return true;
    return false;
  }
  // Advances the frame clock in quarter seconds, which a double holds exactly; the tiny margin
  // guards against an extra step. Seconds(0.75) is three frames.
  static void Seconds(double s) {
    for (double t = 0; t < s - 1e-9; t += 0.25) engine::FrameLoop::Step(0.25f);
  }
  /// A scene with the account manager, its login panel and button.
  FangChenMiMain* OpenAccountScene() {
    // Builds and loads the scene anew on each call, then steps one frame. A test sets isCN and the
    // book's user beforehand, since the manager acts on them from its start.
    engine::SceneManager::RegisterScene("PlatformTest", [](engine::Scene& s) {
      auto* m = s.CreateObject("FangChenMiMain")->AddComponent<FangChenMiMain>();
      m->loginPanel = s.CreateObject("LoginPanel");
      m->loginPanel->SetActive(false);
      m->loginWithStoreBtn = s.CreateObject("LoginWithStore", m->loginPanel)->AddComponent<engine::Button>();
      m->forumButton = s.CreateObject("Forum");
    });
    engine::SceneManager::LoadSceneNow("PlatformTest");
    engine::FrameLoop::Step(1.0f / 60);
    return FangChenMiMain::Instance();
  }
};

TEST_F(PlatformTest, FirstGateDecidesByResultCode) {
  struct Case {
    std::vector<int32_t> codes;
    // 1 means passed and -1000 refused.
    int pref;  // "fangchenmi" afterwards, 0: not written
    int successes, fails;
  };
  const Case cases[] = {
      {{500}, 1, 1, 0},
      {{1030}, -1000, 0, 1},
      {{1000}, -1000, 0, 1},
      {{9002}, -1000, 0, 1},
      {{777}, -1000, 0, 1},
      {{1095}, 0, 0, 0},        // a warning: the check goes on
      {{1095, 500}, 1, 1, 0},   // and its verdict after the warning counts
      {{500, 1030}, 1, 1, 0},   // the first verdict counts
  };
  for (const Case& c : cases) {
    // Each case starts from nothing. The book is overwritten in place, not replaced, because the
    // installed platform shares the same object.
    PlayerPrefs::DeleteAll();
    *book = Book{};
    engine::SceneManager::RegisterScene("Gate", [](engine::Scene& s) {
      s.CreateObject("Gate")->AddComponent<FangChenMiFirstOnly>();
    });
    engine::SceneManager::LoadSceneNow("Gate");
    engine::FrameLoop::Step(1.0f / 60);
    auto* gate = engine::SceneManager::ActiveScene()->FindObjectOfType<FangChenMiFirstOnly>();
    ASSERT_NE(gate, nullptr);
    int successes = 0, fails = 0;
    // Early enough, since results arrive only when the test calls Answer.
    gate->OnSuccess.Subscribe([&] { ++successes; });
    gate->OnFail.Subscribe([&] { ++fails; });
    // The first gate adds "abc" to the device id, unlike the checks in the two tests with the game
    // scene and the tool.
    ASSERT_EQ(book->Calls("AntiStart"), (std::vector<std::string>{"AntiStart " + SystemInfo::deviceUniqueIdentifier() + "abc"}));
    EXPECT_FALSE(book->antiConfig.showSwitchAccount);
    for (const int32_t code : c.codes) book->Answer(code, "msg");
    const std::string codes = ::testing::PrintToString(c.codes);
    EXPECT_EQ(PlayerPrefs::HasKey("fangchenmi") ? PlayerPrefs::GetInt("fangchenmi") : 0, c.pref) << codes;
    EXPECT_EQ(successes, c.successes) << codes;
    EXPECT_EQ(fails, c.fails) << codes;
    // Even a code that comes after the verdict is logged, as the {500, 1030} case shows.
    EXPECT_TRUE(Logged("code: " + std::to_string(c.codes.back()) + " error Message: msg")) << codes;
  }
}

TEST_F(PlatformTest, GameSceneCheckRetriesSpacedAndBoundedAndStopsAtTheNightLockout) {
  FangChenMiMain* m = OpenAccountScene();
  m->Antiaddtion();
  EXPECT_TRUE(book->Calls("AntiStart").empty()) << "outside mainland China the scene makes no check";

  FangChenMiMain::isCN = true;
  m->Antiaddtion();
  const std::string start = "AntiStart " + SystemInfo::deviceUniqueIdentifier();
  ASSERT_EQ(book->Calls("AntiStart"), std::vector<std::string>{start});

  // Each failure starts the check again after 2, 4 and 8 real seconds; the fourth is the last.
  const double waits[] = {2, 4, 8};
  // Counts the expected starts. Each round looks half a second before the wait is over and a
  // quarter second after it: for 2 s, at 1.5 s there is no new start and at 2.25 s there is one.
  // After three rounds the total is 4.
  size_t starts = 1;
  for (const double wait : waits) {
    book->Answer(StoreAntiCode::CALLBACK_CODE_LOGOUT);
    EXPECT_EQ(PlayerPrefs::GetInt("防沉迷"), 0);
    Seconds(wait - 0.5);
    EXPECT_EQ(book->Calls("AntiStart").size(), starts) << "not before " << wait << " s";
    Seconds(0.75);
    EXPECT_EQ(book->Calls("AntiStart").size(), ++starts) << "after " << wait << " s";
  }
  book->Answer(StoreAntiCode::CALLBACK_CODE_REAL_NAME_STOP);
  // Far longer than any of the waits, so a fifth start would have shown.
  Seconds(60);
  EXPECT_EQ(book->Calls("AntiStart").size(), starts) << "the attempts are used up";

  // A pass resets the attempts; the night lockout is final; a warning changes nothing.
  m->Antiaddtion();
  book->Answer(StoreAntiCode::CALLBACK_CODE_LOGIN_SUCCESS);
  EXPECT_EQ(PlayerPrefs::GetInt("防沉迷"), 1);
  book->Answer(StoreAntiCode::CALLBACK_CODE_OPEN_ALERT_TIP);
  EXPECT_EQ(PlayerPrefs::GetInt("防沉迷"), 1);
  // Compared again after 30 seconds, well past the longest wait of 8: the lockout clears the pass
  // but, unlike the failures above, leads to no retry.
  const size_t before = book->Calls("AntiStart").size();
  book->Answer(StoreAntiCode::CALLBACK_CODE_NIGHT_STRICT);
  Seconds(30);
  EXPECT_EQ(PlayerPrefs::GetInt("防沉迷"), 0);
  EXPECT_EQ(book->Calls("AntiStart").size(), before);
}

TEST_F(PlatformTest, LoginIsRestoredOrOfferedAndAFailingLoginIsRetriedSpacedAFewTimes) {
  // Outside mainland China nothing is asked of the platform.
  OpenAccountScene();
  Seconds(2);
  EXPECT_TRUE(book->Calls("Init").empty());
  EXPECT_TRUE(book->Calls("GetCurrentUser").empty());

  // Inside, a signed-in user is kept a second after the start.
  FangChenMiMain::isCN = true;
  book->currentUser = StoreUser{"u1", {{"nickname", "老王"}}};
  FangChenMiMain* m = OpenAccountScene();
  // Only one frame has run, so the delay of a second has not passed yet.
  EXPECT_TRUE(book->Calls("GetCurrentUser").empty());
  Seconds(1.25);
  ASSERT_EQ(book->Calls("Init"), std::vector<std::string>{"Init  "}) << "client id and server URL are empty settings";
  EXPECT_EQ(m->Nickname(), "老王");
  EXPECT_FALSE(m->loginPanel->activeSelf());

  // Nobody signed in: the panel is offered; a login that fails with a platform error is offered again after
  // 2, 4 and 8 seconds, then given up with the panel still there.
  book->currentUser.reset();
  book->calls.clear();
  m = OpenAccountScene();
  Seconds(1.25);
  ASSERT_TRUE(m->loginPanel->activeSelf());
  // One failure for the press itself and one for each of the three retries.
  for (int i = 0; i < 4; ++i) book->logins.push_back({std::nullopt, StoreError{-1, "取消"}});
  m->loginWithStoreBtn->Click();
  EXPECT_EQ(book->Calls("Login").size(), 1u);
  m->loginWithStoreBtn->Click();
  EXPECT_EQ(book->Calls("Login").size(), 1u) << "one login at a time";
  // Just short of the first wait of 2 seconds. The 14.5 seconds after it bring the total to 16.25,
  // past 2 + 4 + 8 = 14, when all four tries have been made.
  Seconds(1.75);
  EXPECT_EQ(book->Calls("Login").size(), 1u);
  Seconds(14.5);
  EXPECT_EQ(book->Calls("Login").size(), 4u);
  Seconds(60);
  EXPECT_EQ(book->Calls("Login").size(), 4u);
  EXPECT_TRUE(Logged("encounter exception:-1 message:取消"));
  EXPECT_TRUE(m->loginPanel->activeSelf());
  EXPECT_FALSE(m->currentUser);

  // A new press starts over; this time the login succeeds and the profile fills the user record.
  book->profile = StoreProfile{"小李", "https://a/b.png", "open-7"};
  book->logins.push_back({StoreUser{"u2", {}}, std::nullopt});
  m->loginWithStoreBtn->Click();
  // No frame is stepped in between: login and profile are both complete when Click returns.
  ASSERT_TRUE(m->currentUser);
  EXPECT_EQ(m->Nickname(), "小李");
  EXPECT_FALSE(m->loginPanel->activeSelf());
  // With a user signed in the button is switched off, so no second login can be pressed.
  EXPECT_FALSE(m->loginWithStoreBtn->interactable);
  ASSERT_EQ(book->saved.size(), 1u);
  EXPECT_EQ(book->saved[0].Field("avatar"), "https://a/b.png");
  EXPECT_EQ(PlayerPrefs::GetString("OpenID"), "open-7");
  EXPECT_TRUE(Logged("login success:u2"));
}

// Each route other than /cn fails for one reason: another country, no country, a number instead of
// text, JSON without its closing brace, and the right body under status 500.
TEST_F(PlatformTest, RegionCheckPassesOnlyOnTheAnswerChina) {
  LoopbackHttpServer http;
  http.Route("/cn", {200, {{"Content-Type", "application/json"}}, R"({"ip":"1.2.3.4","country":"China"})"});
  http.Route("/other", {200, {}, R"({"country":"Chinese Taipei"})"});
  http.Route("/nokey", {200, {}, R"({"ip":"1.2.3.4"})"});
  http.Route("/number", {200, {}, R"({"country":1})"});
  http.Route("/broken", {200, {}, R"({"country":"China")"});
  http.Route("/error", {500, {}, R"({"country":"China"})"});
  struct Case {
    std::string path;
    bool cn;
  };
  const Case cases[] = {{"/cn", true}, {"/other", false}, {"/nokey", false}, {"/number", false},
                        {"/broken", false}, {"/error", false}, {"/cn", true}};
  FangChenMiMain* m = OpenAccountScene();
  EXPECT_FALSE(FangChenMiMain::isCN) << "no address set: no check and not in mainland China";
  // The order matters: the first case sets the flag, so the next must clear it again, and the last
  // shows that a pass is still possible after five refusals.
  for (const Case& c : cases) {
    m->settings.regionUrl = http.Url(c.path);
    m->OnCheck();
    // OnCheck only starts the request; the flag and the button are read once the frames have
    // carried it to its end.
    ASSERT_TRUE(FramesUntil([&] { return !m->RegionCheckRunning(); })) << c.path;
    EXPECT_EQ(FangChenMiMain::isCN, c.cn) << c.path;
    EXPECT_EQ(m->forumButton->activeSelf(), c.cn) << c.path;
  }
  // A service that cannot be reached after a pass is no pass.
  m->settings.regionUrl = "http://127.0.0.1:1/json";
  m->OnCheck();
  ASSERT_TRUE(FramesUntil([&] { return !m->RegionCheckRunning(); }));
  EXPECT_FALSE(FangChenMiMain::isCN);
}

// The callbacks are counted to show which results reach them; the book shows what the platform was
// told.
TEST_F(PlatformTest, CheckToolStartsOnceAndHandlesEachResult) {
  engine::SceneManager::RegisterScene("Tool", [](engine::Scene& s) { s.CreateObject("Tool")->AddComponent<AntiaddtionTool>(); });
  engine::SceneManager::LoadSceneNow("Tool");
  auto* tool = engine::SceneManager::ActiveScene()->FindObjectOfType<AntiaddtionTool>();
  int ok = 0, failed = 0;
  tool->StartAntiaddtion([&] { ++ok; }, [&] { ++failed; });
  tool->StartAntiaddtion([&] { ++ok; }, [&] { ++failed; });
  const std::string start = "AntiStart " + SystemInfo::deviceUniqueIdentifier();
  EXPECT_EQ(book->Calls("AntiStart"), std::vector<std::string>{start}) << "a running check is not started again";

  // For this tool the alert counts as a failure, whereas the first gate and the game scene carry
  // on after it.
  book->Answer(StoreAntiCode::CALLBACK_CODE_OPEN_ALERT_TIP);
  EXPECT_EQ(failed, 1);
  book->Answer(StoreAntiCode::CALLBACK_CODE_LOGOUT);
  // Just over the 2 seconds of the first wait.
  Seconds(2.25);
  EXPECT_EQ(book->Calls("AntiStart").size(), 2u) << "a logout starts the check again, after a wait";
  book->Answer(StoreAntiCode::CALLBACK_CODE_LOGIN_SUCCESS);
  EXPECT_EQ(ok, 1);
  // A pass also tells the platform that play has begun; the night lockout below must match it with
  // a leave and reset hasOpen.
  EXPECT_EQ(book->Calls("AntiEnterGame").size(), 1u);
  book->Answer(StoreAntiCode::CALLBACK_CODE_NIGHT_STRICT);
  EXPECT_EQ(book->Calls("AntiLeaveGame").size(), 1u);
  EXPECT_FALSE(tool->hasOpen);
}

}  // namespace
