// The real game against a loopback game server across its boot and its scenes: a ban that comes while the
// boot runs, a sale that keeps the one connection, a first connection that was refused.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "app/game/game_scenes.h"
#include "core/game_data.h"
#include "core/game_saver.h"
#include "engine/time.h"
#include "play_fixture.h"
#include "progression/legacy.h"
#include "services/content_box.h"
#include "services/net/net_client_mgr.h"
#include "services/net/wire_game_types.h"
#include "services/net_work_plyaer_mgr.h"
#include "shell/warning_window.h"
#include "support/loopback_game_server.h"

namespace {

using namespace std::chrono_literals;

struct ServerSessionPlay : PlayFixture {
  LoopbackGameServer server;

  ServerSessionPlay() { prefix = "server_session_play"; }
  void SetUp() override {
    PlayFixture::SetUp();
    game::SceneOptions options;
    options.services.server = ServerAddress{"127.0.0.1", server.Port()};
    game::RegisterGameScenes(options);
    server.On("Login", [](const net::WireCall&, LoopbackGameServer& s) {
      s.SendCall("LoginCallback", {net::Param(true), net::Param(std::string("欢迎"))});
    });
  }
  int Logins() const {
    int n = 0;
    for (const std::string& m : server.Methods()) n += m == "Login" ? 1 : 0;
    return n;
  }
  static bool LoggedIn() {
    const NetWork::NetWorkPlyaerMgr* net = NetWork::NetWorkPlyaerMgr::I();
    return net != nullptr && net->loggedIn;
  }
  static bool BootDone() { return GameSaver::InstanceIfAny() != nullptr && GameSaver::Instance()->bootDone; }
  /// Frames until the old saver's scene is gone and the new world has booted.
  static bool WaitNewScene(const GameSaver* old) {
    WaitFor([old] { return GameSaver::InstanceIfAny() != old; }, 600);
    return GameSaver::InstanceIfAny() != old && WaitBoot();
  }
};

}  // namespace

TEST_F(ServerSessionPlay, ABanThatComesDuringTheBootTakesEffectAtTheNextLoad) {
  // The ban is on its way before the record has loaded: it reaches the game while the boot still runs.
  engine::SceneManager::LoadSceneNow(game::kFirstScene);
  WaitFor([] { return NetClientMgr::InstanceIfAny() != nullptr && NetClientMgr::Instance()->IsConnected(); }, 2000);
  ASSERT_TRUE(NetClientMgr::Instance()->IsConnected());
  ASSERT_FALSE(GameSaver::Instance()->bootDone);
  server.SendCall("BanGame", {net::Param(true)});
  std::this_thread::sleep_for(300ms);  // in the client's hands, waiting for the main thread

  // The boot ends with the game running, and only then does the ban arrive (not WaitBoot, nor in the next
  // load: it closes the teaching, which would set the game running whatever the boot did).
  WaitFor(BootDone, 20000);
  ASSERT_TRUE(BootDone());
  EXPECT_EQ(Time::timeScale(), 1.0f);
  WaitFor([] { return GameData::I().banGame; }, 600);
  ASSERT_TRUE(GameData::I().banGame);
  // This world plays on: the clock runs.
  const float before = Time::time();
  Frames(120);
  EXPECT_GT(Time::time(), before + 1.0f);

  // The next load stops, halted, with the notice on screen.
  GameSaver::Instance()->Save();
  engine::SceneManager::LoadSceneNow(game::kGameScene);
  WaitFor(BootDone, 20000);
  ASSERT_TRUE(BootDone());
  EXPECT_EQ(Time::timeScale(), 0.0f);
  const WarningUI* box = WarningUI::InstanceIfAny();
  ASSERT_NE(box, nullptr);
  ASSERT_NE(box->title, nullptr);
  EXPECT_EQ(box->title->text, "由于您近期的不良行为，您已被封禁");
}

TEST_F(ServerSessionPlay, ASaleKeepsTheOneConnectionAndItsLogin) {
  ASSERT_TRUE(BootGame());
  WaitFor(LoggedIn, 600);
  ASSERT_TRUE(LoggedIn());
  ASSERT_EQ(server.Connections(), 1);
  ASSERT_EQ(Logins(), 1);

  const GameSaver* old = GameSaver::InstanceIfAny();
  Legacy::Instance()->SellThisKy();
  ASSERT_TRUE(Legacy::Instance()->OnSell());
  ASSERT_TRUE(WaitNewScene(old));
  EXPECT_EQ(GameData::I().legacyData.remakeTime, 1);

  // The new scene speaks over the same connection, logged in: the server saw neither a disconnect nor a
  // second login, and the calls reach the new scene's objects.
  EXPECT_TRUE(LoggedIn());
  server.SendCall("Chat", {net::Param(std::string("卖出后仍在线"))});
  ContentBox* chat = ContentBox::InstanceIfAny();
  ASSERT_NE(chat, nullptr);
  WaitFor([chat] { return !chat->allText.empty() && chat->allText.back()->text == "卖出后仍在线"; }, 600);
  ASSERT_FALSE(chat->allText.empty());
  EXPECT_EQ(chat->allText.back()->text, "卖出后仍在线");
  NetWork::NetWorkPlyaerMgr::I()->SendChat("新世界");
  EXPECT_TRUE(server.WaitFor(
      [this] {
        for (const auto& r : server.records())  // under the lock WaitFor holds
          if (r.call.method == "Chat" && !r.call.params.empty() && r.call.params[0].value.text == "新世界") return true;
        return false;
      },
      10000));
  EXPECT_EQ(server.Connections(), 1);
  EXPECT_EQ(Logins(), 1);
}

TEST_F(ServerSessionPlay, ARefusedFirstConnectionIsTriedAgain) {
  server.StopListening();
  ASSERT_TRUE(BootGame());
  WaitFor([] { return NetClientMgr::Instance()->client()->ConnectRefused(); }, 600);
  ASSERT_TRUE(NetClientMgr::Instance()->client()->ConnectRefused());
  EXPECT_EQ(server.Connections(), 0);

  server.StartListening();
  const float seconds = static_cast<float>(NetClientMgr::kFirstRetrySeconds * 2 + NetClientMgr::kMaxRetrySeconds);
  RunUntil(LoggedIn, seconds);
  // The retry waits on the frames' clock; the connection and the login then take real time on the network
  // thread, which a busy machine stretches.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!LoggedIn() && std::chrono::steady_clock::now() < deadline) {
    engine::FrameLoop::Step(0.1f);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(LoggedIn());
  EXPECT_EQ(server.Connections(), 1);
  EXPECT_EQ(Logins(), 1);
}
