// Local notifications: the channel and the clean slate at start, scheduling minutes ahead, and the desktop
// stand-in showing what is due through the desktop's tool without a shell.
#include "services/noti_manager.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/datetime.h"
#include "engine/frame_loop.h"
#include "engine/log.h"
#include "engine/process.h"
#include "engine/scene.h"

namespace {

using GM::Notification::RecordingNotification;

// Runs the manager on a virtual clock. The recording service is held by the test and handed to
// each start, so it plays the part of the device, whose notifications outlast a run of the game.
class NotiManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::SetWallClock(clock);
    logToken = engine::LogStream().Subscribe(
        [this](const std::string& m, const std::string&, engine::LogType) { logged.push_back(m); });
    engine::SceneManager::RegisterScene("NotiTest", [](engine::Scene& s) {
      s.CreateObject("NotiManager")->AddComponent<NotiManager>();
    });
  }
  // The callback holds this fixture's address while the log stream lives on, so it has to go
  // before the fixture does.
  void TearDown() override { engine::LogStream().Unsubscribe(logToken); }
  /// A start of the game whose manager uses the service.
  void StartWith(const std::shared_ptr<RecordingNotification::Service>& service) {
    // Must be set before the scene loads, because the manager created there takes it as its
    // notification service.
    NotiManager::nextEntity = std::make_unique<RecordingNotification>(service);
    engine::SceneManager::LoadSceneNow("NotiTest");
  }
  bool Logged(const std::string& line) const {
    return std::find(logged.begin(), logged.end(), line) != logged.end();
  }

  // Moves only when a test advances it, so DateTime::Now() gives the same instant twice and fire
  // times can be compared exactly.
  std::shared_ptr<engine::VirtualWallClock> clock =
      std::make_shared<engine::VirtualWallClock>(DateTime::FromCivil(2024, 5, 1, 12, 0, 0).Ticks());
  std::vector<std::string> logged;
  engine::Event<const std::string&, const std::string&, engine::LogType>::Token logToken = 0;
};

TEST_F(NotiManagerTest, EveryStartRegistersTheOneChannelAndClearsWhatWasLeft) {
  auto service = std::make_shared<RecordingNotification::Service>();
  // Stands for a notification an earlier run left waiting, due in an hour.
  service->pending.push_back({"earlier-run", "left over", DateTime::Now().AddSeconds(3600), "chanel1"});

  StartWith(service);
  EXPECT_TRUE(service->pending.empty());
  EXPECT_EQ(service->calls, (std::vector<std::string>{"Init", "ClearNotification"}));
  EXPECT_TRUE(Logged("清除所有通知"));
  // Gives the second start something to clear; otherwise its empty list would prove nothing.
  NotiManager::Instance()->Record(10, "a", "b", "c", "1");

  StartWith(service);  // the next start of the game
  EXPECT_TRUE(service->pending.empty());
  // Two starts have registered by now, and the same channel id must not yield a second channel.
  ASSERT_EQ(service->channels.size(), 1u);
  const GM::Notification::Channel& ch = service->channels[0];
  EXPECT_EQ(ch.id, "chanel1");
  EXPECT_EQ(ch.name, "消息通知");
  EXPECT_EQ(ch.description, "消息通知");
  EXPECT_EQ(ch.importance, 4);
}

TEST_F(NotiManagerTest, RecordSchedulesMinutesAheadOnTheChannel) {
  auto service = std::make_shared<RecordingNotification::Service>();
  StartWith(service);
  struct Case {
    int32_t min;
    double seconds;
  };
  // Minutes become seconds: a week is 60 * 24 * 7 = 10080 minutes, or 604800 seconds. Zero is
  // allowed and means due now.
  for (const Case c : {Case{0, 0}, Case{1, 60}, Case{90, 5400}, Case{60 * 24 * 7, 604800}}) {
    NotiManager::Instance()->Record(c.min, "城市", "建成", "去看看", "id-not-used");
    // The rounds pile up in the list, so the newest entry is the one to read.
    const GM::Notification::Scheduled& n = service->pending.back();
    EXPECT_EQ(n.fireTime, DateTime::Now().AddSeconds(c.seconds)) << c.min;
    EXPECT_EQ(n.title, "城市-建成");
    EXPECT_EQ(n.text, "去看看");
    EXPECT_EQ(n.channel, "chanel1");
  }
  NotiManager::Instance()->ClearNotification();
  EXPECT_TRUE(service->pending.empty());
}

/// Sets PATH for one test.
struct ScopedPath {
  // Remembers the current value before replacing it. The variable belongs to the whole process, so
  // the change is kept to the block that holds this object.
  explicit ScopedPath(const std::string& value) {
    if (const char* p = std::getenv("PATH")) old = p;
    ::setenv("PATH", value.c_str(), 1);
  }
  ~ScopedPath() { ::setenv("PATH", old.c_str(), 1); }
  std::string old;
};

// Two runs with the manager's own default service: one finds a notify-send in PATH, the other
// finds none and falls back to the log.
TEST_F(NotiManagerTest, TheDesktopStandInShowsDueNotificationsThroughTheToolWithoutAShell) {
  // The process id keeps test runs at the same time out of each other's directory.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("civ_noti_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "tool");
  std::filesystem::create_directories(dir / "empty");
  const std::filesystem::path tool = dir / "tool" / "notify-send";
  const std::filesystem::path args = dir / "args.txt";
  std::ofstream(tool) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << args.string() << "'\n";
  std::filesystem::permissions(tool, std::filesystem::perms::owner_all);

  {
    ScopedPath path((dir / "tool").string());
    engine::SceneManager::LoadSceneNow("NotiTest");
    // A shell would run this as a command and create the file; passed as a plain argument it
    // arrives unchanged and the file stays absent.
    const std::string title = "$(touch " + (dir / "pwned").string() + ")";
    NotiManager::Instance()->Record(1, title, "-x", "a;b | c `d` 'e'", "");
    // One minute is 60 seconds: at 59 nothing may be shown, and the one second added below makes
    // it due.
    clock->Advance(59);
    engine::FrameLoop::Step(1.0f);
    EXPECT_FALSE(std::filesystem::exists(args));  // not due yet

    clock->Advance(1);
    engine::FrameLoop::Step(1.0f);
    // The tool runs as a separate process, so its output is read only after the child has ended,
    // with a limit of 500 * 20 ms = 10 seconds.
    for (int i = 0; i < 500 && engine::process::ReapChildren() > 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ifstream in(args);
    std::vector<std::string> got;
    for (std::string line; std::getline(in, line);) got.push_back(line);
    // The title and "-x" are joined by a dash, hence "--x". The lone "--" ends the options, so
    // text that starts with a dash is not taken for one.
    EXPECT_EQ(got, (std::vector<std::string>{"-u", "normal", "-a", "文明", "--", title + "--x", "a;b | c `d` 'e'"}));
    EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));
  }
  {
    ScopedPath path((dir / "empty").string());
    engine::SceneManager::LoadSceneNow("NotiTest");
    // Zero minutes makes it due at once, so a single frame is enough to show it.
    NotiManager::Instance()->Record(0, "城市", "建成", "去看看", "");
    engine::FrameLoop::Step(1.0f);
    EXPECT_TRUE(Logged("通知：城市-建成 去看看"));
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
