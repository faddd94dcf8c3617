// A small game scene with the shell, the game-server client against a loopback server, and the services'
// windows as the game builds them.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/game_data.h"
#include "core/game_object_pool.h"
#include "engine/frame_loop.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "engine/storage/paths.h"
#include "engine/storage/prefs.h"
#include "engine/ui_query.h"
#include "services/local_log.h"
#include "services/net/net_client_mgr.h"
#include "services/net/wire_game_types.h"
#include "services/net_work_plyaer_mgr.h"
#include "services/services_ui.h"
#include "shell/massage_window.h"
#include "shell/shell_scene.h"
#include "support/frames_until.h"
#include "support/loopback_game_server.h"

// Runs the services' windows in a small scene whose client talks to a loopback server in the same
// process. SetUp gives each test its own directory, game record and log; the test prepares that
// state and calls Open, which builds the scene and can wait for the login. After that nothing in
// the game moves unless frames are run, through Step or FramesUntil. Calls shows what the server
// received, while ServerCalls goes the other way and uses the collected log to know that a call
// has arrived.
struct ServicesFixture : ::testing::Test {
  LoopbackGameServer server;
  std::filesystem::path dir;
  // Owned here and only bound to GameData, so TearDown unbinds it before the fixture destroys it.
  std::unique_ptr<GameData> record = std::make_unique<GameData>();
  // The client's clock in milliseconds; it stands still unless a test changes it.
  std::atomic<int64_t> fakeMs{0};
  std::vector<std::string> logs;
  // Null until Open has run; the scene's object, not owned here.
  NetWork::NetWorkPlyaerMgr* net = nullptr;
  ServicesUi ui;

  void SetUp() override {
    engine::FrameLoop::Reset();
    // The server's port and the test's name keep tests that run side by side out of each other's
    // files.
    dir = std::filesystem::temp_directory_path() /
          ("civ_services_" + std::to_string(server.Port()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    engine::Paths::SetPersistentDataPath(dir);
    PlayerPrefs::ReloadForTest();
    GameData::Bind(record.get());
    MassageWindow::msg.clear();
    // A fixed seed makes random draws repeat from run to run.
    Random::InitState(7);
    // Registered with this as owner, which is how TearDown finds it to remove it.
    engine::LogStream().Subscribe([this](const std::string& m, const std::string&, engine::LogType) { logs.push_back(m); },
                                  this);
    server.On("Login", [](const net::WireCall&, LoopbackGameServer& s) {
      s.SendCall("LoginCallback", {net::Param(true), net::Param(std::string("欢迎"))});
    });
  }
  void TearDown() override {
    engine::FrameLoop::Reset();
    // The scene builder registered by Open captures this, so it must not outlive the fixture.
    engine::SceneManager::ClearRegistry();
    engine::LogStream().UnsubscribeOwner(this);
    GameData::Bind(nullptr);
    MassageWindow::msg.clear();
    std::filesystem::remove_all(dir);
  }

  /// The scene; connect says whether the client connects (and logs in) at start.
  void Open(bool connect) {
    engine::SceneManager::RegisterScene("ServicesTest", [this, connect](engine::Scene& s) {
      BuildShellObjects(s);
      auto* mgr = s.CreateObject("NetClientMgr")->AddComponent<NetClientMgr>();
      // Address, clock and connect flag are set while the scene is being built, before the first
      // frame runs.
      mgr->serverOverride = ServerAddress{"127.0.0.1", server.Port()};
      mgr->connectAtStart = connect;
      mgr->clockMs = [this] { return fakeMs.load(); };
      s.CreateObject("NetWorkPlyaerMgr")->AddComponent<NetWork::NetWorkPlyaerMgr>();
      s.CreateObject("LocalLog")->AddComponent<LocalLog>();
      ui = BuildServicesUi(s);
    });
    engine::SceneManager::LoadSceneNow("ServicesTest");
    Step();
    net = NetWork::NetWorkPlyaerMgr::I();
    ASSERT_NE(net, nullptr);
    if (connect) {
      ASSERT_TRUE(FramesUntil([&] { return net->loggedIn; }));
    }
  }
  // Runs whole frames of 1/60 second, rounding up: 0.02 seconds takes two frames, and zero takes
  // none.
  static void Step(float seconds = 1.0f / 60) {
    for (float t = 0; t < seconds; t += 1.0f / 60) engine::FrameLoop::Step(1.0f / 60);
  }
  /// The parameters of every call of a method the server received, in order.
  std::vector<std::vector<net::WireParam>> Calls(const std::string& method) const {
    std::vector<std::vector<net::WireParam>> out;
    for (const auto& r : server.Records())
      if (r.call.method == method) out.push_back(r.call.params);
    return out;
  }
  /// Rows under a container that the pool has not taken back.
  static size_t RowsInUse(const engine::SceneObject* container) {
    // Looks at direct children only; those without a pool mark and the template row are not
    // counted.
    size_t n = 0;
    for (const engine::SceneObject* c : container->children()) {
      const auto* mark = c->GetComponent<PooledObject>();
      n += mark != nullptr && !mark->inPool() && !mark->isTemplate() ? 1 : 0;
    }
    return n;
  }
  // Counts messages, not occurrences: one that holds the text twice counts once.
  size_t CountLogged(const std::string& text) const {
    size_t n = 0;
    for (const std::string& m : logs) n += m.find(text) != std::string::npos ? 1 : 0;
    return n;
  }
  /// The server calls a method, and the call has run in the game when this returns.
  void ServerCalls(const std::string& method, std::vector<net::WireParam> params) {
    // Counted before sending, so an earlier call of the same method is not taken for this one:
    // with two logged already, the wait ends at the third.
    const size_t before = CountLogged("收到调用:" + method);
    server.SendCall(method, std::move(params));
    ASSERT_TRUE(FramesUntil([&] { return CountLogged("收到调用:" + method) > before; })) << method;
  }
  bool Logged(const std::string& text) const {
    for (const std::string& m : logs)
      if (m.find(text) != std::string::npos) return true;
    return false;
  }
};
