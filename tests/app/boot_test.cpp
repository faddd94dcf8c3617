// The boot from the first scene to the end of the boot routine, with its gates, preferences and lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "app/game/game_scenes.h"
#include "core/boot_hooks.h"
#include "core/game_saver.h"
#include "core/game_time.h"
#include "core/load_scence.h"
#include "core/loading_text.h"
#include "core/player_info.h"
#include "engine/frame_loop.h"
#include "engine/scene.h"
#include "engine/storage/paths.h"
#include "engine/storage/prefs.h"
#include "engine/time.h"

namespace {

struct BootFixture : ::testing::Test {
  std::filesystem::path dir;
  std::vector<std::string> lines;

  void SetUp() override {
    dir = civtest::TempDir("boot");
    std::filesystem::remove_all(dir);
    engine::Paths::SetPersistentDataPath(dir);
    PlayerPrefs::ReloadForTest();
    engine::FrameLoop::Reset();
    ResetBoot();
    LoadScence::inited = false;
    game::RegisterGameScenes(game::SceneOptions{true});
  }
  void TearDown() override {
    engine::FrameLoop::Reset();
    engine::SceneManager::ClearRegistry();
    ResetBoot();
    std::filesystem::remove_all(dir);
  }
  /// The game scene with only the boot's own managers, so a test's hooks are the only ones installed.
  static void UseMinimalGameScene() {
    engine::SceneManager::RegisterScene(game::kGameScene, [](engine::Scene& s) {
      auto* saver = s.CreateObject("GameSaver")->AddComponent<GameSaver>();
      auto* time = s.CreateObject("GameTime")->AddComponent<GameTime>();
      time->playerInfo = s.CreateObject("PlayerInfo")->AddComponent<PlayerInfo>();
      saver->loadingMask = s.CreateObject("LoadingMask");
      saver->loadingMask->AddComponent<LoadingDeltialText>();
    });
  }
  /// Steps frames until the boot routine has ended; false when it never does.
  bool RunBoot(int maxFrames = 5000) {
    for (int i = 0; i < maxFrames; ++i) {
      engine::FrameLoop::Step(1.0f / 60);
      GameSaver* saver = GameSaver::InstanceIfAny();
      if (LoadingDeltialText* t = LoadingDeltialText::InstanceIfAny()) {
        if (lines.empty() || lines.back() != t->LastLine()) lines.push_back(t->LastLine());
      }
      if (saver != nullptr && saver->bootDone) return true;
    }
    return false;
  }
};

}  // namespace

TEST_F(BootFixture, FirstAndSecondLaunch) {
  engine::SceneManager::LoadSceneNow(game::kFirstScene);
  ASSERT_TRUE(RunBoot());
  EXPECT_EQ(PlayerPrefs::GetInt("fangchenmi"), 1);
  EXPECT_EQ(PlayerPrefs::GetInt("yinsi"), 1);
  EXPECT_EQ(PlayerPrefs::GetInt("lllllcount"), 1);
  EXPECT_EQ(engine::SceneManager::ActiveSceneName(), game::kGameScene);
  EXPECT_EQ(Time::timeScale(), 1.0f);

  // The gates run once per process: loading the first scene again does nothing.
  engine::SceneManager::LoadSceneNow(game::kFirstScene);
  engine::FrameLoop::Step(1.0f / 60);
  EXPECT_EQ(engine::SceneManager::ActiveSceneName(), game::kFirstScene);
  EXPECT_EQ(PlayerPrefs::GetInt("lllllcount"), 1);

  // A new process with both preferences set goes straight to the game scene.
  LoadScence::inited = false;
  engine::SceneManager::LoadSceneNow(game::kFirstScene);
  ASSERT_TRUE(RunBoot());
  EXPECT_EQ(PlayerPrefs::GetInt("lllllcount"), 2);
}

TEST_F(BootFixture, FailedAntiAddictionCheckRunsAgain) {
  PlayerPrefs::SetInt("fangchenmi", -1000);
  PlayerPrefs::SetInt("yinsi", 1);
  engine::SceneManager::LoadSceneNow(game::kFirstScene);
  ASSERT_TRUE(RunBoot());
  EXPECT_EQ(PlayerPrefs::GetInt("fangchenmi"), 1) << "the check ran and passed";
}

TEST_F(BootFixture, CellPassWritesALineEveryFiftyCells) {
  int visited = 0;
  UseMinimalGameScene();
  Boot().mapSize = [] { return 50; };
  Boot().cellGetRound = [&](int, int) { ++visited; };
  engine::SceneManager::LoadSceneNow(game::kFirstScene);
  ASSERT_TRUE(RunBoot());
  EXPECT_EQ(visited, 2500);
  int cellLines = 0;
  for (const auto& l : lines) cellLines += l.rfind("视察领地", 0) == 0 ? 1 : 0;
  EXPECT_EQ(cellLines, 50);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "视察领地2500/2500"), lines.end());
  EXPECT_EQ(lines.back(), "准备迎接文明");
  EXPECT_EQ(LoadingDeltialText::Instance()->interval, 10);
}

TEST_F(BootFixture, BootStepsRunInOrderAndTheClockStartsAfterTheLoad) {
  UseMinimalGameScene();
  std::vector<std::string> order;
  bool mapDone = false;
  Boot().mapStart = [&] {
    order.push_back("map");
    Time::SetTimeScale(0);
  };
  Boot().mapInited = [&] { return mapDone; };
  Boot().startDecision = [&] { order.push_back("decide"); };
  Boot().marketPricesInit = [&] {
    order.push_back("prices");
    EXPECT_EQ(GameTime::Instance()->passesCompleted, 0) << "prices come before the clock starts";
  };
  Boot().loadSaleData = [&] { order.push_back("sales"); };
  Boot().uiRefresh = [&] { order.push_back("ui"); };
  engine::SceneManager::LoadSceneNow(game::kFirstScene);
  for (int i = 0; i < 10; ++i) engine::FrameLoop::Step(1.0f / 60);
  EXPECT_EQ(order, std::vector<std::string>{"map"}) << "the boot waits for the map";
  mapDone = true;
  ASSERT_TRUE(RunBoot());
  EXPECT_EQ(order, (std::vector<std::string>{"map", "decide", "prices", "sales", "ui"}));
  EXPECT_EQ(Time::timeScale(), 1.0f);
  EXPECT_FALSE(GameSaver::Instance()->loadingMask->activeSelf());
}

TEST_F(BootFixture, ABannedRecordStaysHalted) {
  Boot().startDecision = [] { GameData::I().banGame = true; };
  Boot().mapStart = [] { Time::SetTimeScale(0); };
  int hidden = 0;
  Boot().hideConfirmBox = [&] { ++hidden; };
  engine::SceneManager::LoadSceneNow(game::kFirstScene);
  ASSERT_TRUE(RunBoot());
  EXPECT_EQ(Time::timeScale(), 0.0f);
  EXPECT_EQ(hidden, 0) << "the ban notice stays on screen";
}

TEST(LoadingText, ProgressCapsAtOneHundredAndTipsNeedEntries) {
  engine::FrameLoop::Reset();
  auto* t = engine::CreateObject("loading")->AddComponent<LoadingDeltialText>();
  t->tips = engine::CreateObject("tip")->AddComponent<engine::Text>();
  t->progressText = engine::CreateObject("pct")->AddComponent<engine::Text>();
  for (int i = 0; i < 25; ++i) t->SetDetial("line");  // no tips: no draw from an empty list
  EXPECT_EQ(t->progressText->text, "100%");
  EXPECT_EQ(t->CurrentProgress(), 25);
  t->tipStrs = {"only"};
  t->SetCurrentProgress(0);
  t->SetCurrentProgress(1);
  EXPECT_EQ(t->tips->text, "only");
  t->ChangeToFirst();
  t->SetCurrentProgress(149);
  EXPECT_EQ(t->progressText->text, "50%");
  engine::FrameLoop::Reset();
}
