// The boot from the first scene to the end of the boot routine, with its gates, preferences and lines.
#include <gtest/gtest.h>

#include <climits>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "app/game/game_scenes.h"
#include "city/map.h"
#include "core/data_manager.h"
#include "core/game_saver.h"
#include "core/game_time.h"
#include "core/get_time.h"
#include "core/load_scence.h"
#include "core/loading_text.h"
#include "core/player_info.h"
#include "core/save_codec.h"
#include "engine/frame_loop.h"
#include "engine/scene.h"
#include "engine/storage/paths.h"
#include "engine/storage/prefs.h"
#include "engine/time.h"
#include "shell/warning_window.h"
#include "support/small_world.h"
#include "support/temp_dir.h"
#include "support/unknown_ids.h"

namespace {

// Each test gets its own data folder and collects the loading screen's lines in `lines`. The list
// is not cleared between launches within one test, so a test that boots several times sees the
// lines of all its boots in one sequence.
struct BootFixture : ::testing::Test {
  std::filesystem::path dir;
  std::vector<std::string> lines;

  void SetUp() override {
    dir = civtest::TempDir("boot");
    // Cleared before use as well as in TearDown, so that files left by a run that was cut short
    // cannot change what a first launch finds.
    std::filesystem::remove_all(dir);
    engine::Paths::SetPersistentDataPath(dir);
    GetTime::SetEndpoint("");
    // Registered before each test body runs. UseMinimalGameScene registers the same scene name
    // again, so it has to be called before the boot reaches the game scene.
    game::RegisterGameScenes(game::SceneOptions{});
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  /// The game scene with only the boot's own managers and the city's (no windows), on a map of the size.
  static void UseMinimalGameScene(int mapSize) {
    // The size is captured by value because the builder runs when the scene is loaded, after this
    // function has returned.
    engine::SceneManager::RegisterScene(game::kGameScene, [mapSize](engine::Scene& s) {
      civtest::BuildSmallWorld(s, mapSize);
      auto* saver = s.CreateObject("GameSaver")->AddComponent<GameSaver>();
      auto* time = s.CreateObject("GameTime")->AddComponent<GameTime>();
      time->playerInfo = s.CreateObject("PlayerInfo")->AddComponent<PlayerInfo>();
      saver->loadingMask = s.CreateObject("LoadingMask");
      // RunFrame reads its lines from this component; without it the boot would leave `lines`
      // empty.
      saver->loadingMask->AddComponent<LoadingDeltialText>();
    });
  }
  /// One frame, keeping the loading screen's line when it changed.
  void RunFrame() {
    engine::FrameLoop::Step(1.0f / 60);
    // No loading text exists until the game scene has been built, so the frames before that add
    // nothing. Sampling happens once a frame: of several lines written in one frame only the last
    // is kept, and a line that stays over many frames is kept once.
    if (LoadingDeltialText* t = LoadingDeltialText::InstanceIfAny()) {
      if (lines.empty() || lines.back() != t->LastLine()) lines.push_back(t->LastLine());
    }
  }
  /// Steps frames until the boot routine has ended; false when it never does.
  bool RunBoot(int maxFrames = 5000) {
    // 5000 frames of 1/60 s are about 83 seconds of stepped time, a bound that turns a stuck boot
    // into a failed test instead of an endless loop.
    for (int i = 0; i < maxFrames; ++i) {
      RunFrame();
      // Looked up anew on each frame, since the saver comes into being with the game scene, some
      // frames after the first scene is loaded.
      GameSaver* saver = GameSaver::InstanceIfAny();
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
  // One frame gives the first scene the chance to start its gates; the scene and the launch count
  // must both be unchanged after it.
  engine::FrameLoop::Step(1.0f / 60);
  EXPECT_EQ(engine::SceneManager::ActiveSceneName(), game::kFirstScene);
  EXPECT_EQ(PlayerPrefs::GetInt("lllllcount"), 1);

  // A new process with both preferences set goes straight to the game scene.
  LoadScence::inited = false;
  engine::SceneManager::LoadSceneNow(game::kFirstScene);
  ASSERT_TRUE(RunBoot());
  EXPECT_EQ(PlayerPrefs::GetInt("lllllcount"), 2);

  // The count stops at its largest value instead of turning negative.
  PlayerPrefs::SetInt("lllllcount", INT_MAX);
  LoadScence::inited = false;
  engine::SceneManager::LoadSceneNow(game::kFirstScene);
  ASSERT_TRUE(RunBoot());
  EXPECT_EQ(PlayerPrefs::GetInt("lllllcount"), INT_MAX);
}

TEST_F(BootFixture, FailedAntiAddictionCheckRunsAgain) {
  // A value is already stored here, so a boot that only asked whether the preference exists would
  // skip the check and leave -1000 in place.
  PlayerPrefs::SetInt("fangchenmi", -1000);
  PlayerPrefs::SetInt("yinsi", 1);
  engine::SceneManager::LoadSceneNow(game::kFirstScene);
  ASSERT_TRUE(RunBoot());
  EXPECT_EQ(PlayerPrefs::GetInt("fangchenmi"), 1) << "the check ran and passed";
}

TEST_F(BootFixture, CellPassWritesALineEveryFiftyCells) {
  UseMinimalGameScene(50);
  engine::SceneManager::LoadSceneNow(game::kFirstScene);
  ASSERT_TRUE(RunBoot());
  // A cell's `round` stays empty until the boot's pass reaches it, so counting the filled ones
  // shows that the pass left out none of the 50 x 50 = 2500 cells.
  int visited = 0;  // cells that found their neighbours
  for (const Cell* c : Map::Instance()->mapCells) visited += c->round.empty() ? 0 : 1;
  EXPECT_EQ(visited, 2500);
  int cellLines = 0;
  // rfind with position 0 can match only at the start of the line, which makes it a prefix test.
  for (const auto& l : lines) cellLines += l.rfind("视察领地", 0) == 0 ? 1 : 0;
  // 2500 cells at one line per 50 give 50 lines. As RunFrame samples once a frame, this also shows
  // that no two batches shared a frame: the earlier line would be lost and the count lower.
  EXPECT_EQ(cellLines, 50);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "视察领地2500/2500"), lines.end());
  EXPECT_EQ(lines.back(), "准备迎接文明");
  EXPECT_EQ(LoadingDeltialText::Instance()->interval, 10);
}

TEST_F(BootFixture, BootStepsRunInOrderAndTheClockStartsAfterTheLoad) {
  UseMinimalGameScene(50);
  engine::SceneManager::LoadSceneNow(game::kFirstScene);
  for (int i = 0; i < 10; ++i) RunFrame();
  ASSERT_NE(GameSaver::InstanceIfAny(), nullptr);
  EXPECT_FALSE(Map::Instance()->hasMapInited);
  EXPECT_FALSE(DataManager::Instance()->haveRecord) << "the boot waits for the map";
  EXPECT_EQ(Time::timeScale(), 0.0f) << "the map is made at a standstill";

  // The first frame at which each step had happened: the map, the start decision, the prices, the
  // neighbours, the load taken up.
  enum Step { kMap, kDecide, kPrices, kNeighbours, kLoadDone, kSteps };
  // Holds a frame index per step, -1 while the step has not been seen. A step that never comes
  // fails the order check: with prices at frame 40 and neighbours at -1, 40 <= -1 is false.
  int first[kSteps];
  std::fill(std::begin(first), std::end(first), -1);
  bool loadDone = false;
  // Subscribed while the boot still waits for the map, so the load cannot have been announced
  // before anyone listens.
  GameSaver::Instance()->OnLoadDone.Subscribe(LoadDonePhase::DailyMissions, [&] { loadDone = true; });
  for (int frame = 0; frame < 5000 && !GameSaver::Instance()->bootDone; ++frame) {
    RunFrame();
    const bool happened[kSteps] = {Map::Instance()->hasMapInited, DataManager::Instance()->haveRecord,
                                   !GameData::I().resPrice.empty(),
                                   !Map::Instance()->mapCells.front()->round.empty(), loadDone};
    // Has to stand before the loop that fills `first`: the -1 still there marks this as the first
    // frame with prices, the only one on which the clock is checked.
    if (happened[kPrices] && first[kPrices] < 0) {
      EXPECT_EQ(GameTime::Instance()->passesCompleted, 0) << "prices come before the clock starts";
    }
    for (int k = 0; k < kSteps; ++k)
      if (happened[k] && first[k] < 0) first[k] = frame;
  }
  ASSERT_TRUE(GameSaver::Instance()->bootDone);
  // Equal frames are allowed, because steps done within one frame are all seen after it and get
  // the same index.
  for (int k = 1; k < kSteps; ++k) EXPECT_LE(first[k - 1], first[k]) << "step " << k;
  EXPECT_LT(first[kMap], first[kNeighbours]) << "the neighbours are found over frames after the map";
  EXPECT_EQ(lines.back(), "准备迎接文明");
  EXPECT_EQ(Time::timeScale(), 1.0f);
  EXPECT_FALSE(GameSaver::Instance()->loadingMask->activeSelf());
}

TEST_F(BootFixture, ABannedRecordStaysHalted) {
  GameData banned;
  banned.banGame = true;
  // Written before the first scene is loaded, so that the boot finds a record to continue instead
  // of starting a new world.
  SaveCodec::WriteFile(DataManager::SaveFolder() / "kyfile_banned.sav", banned);
  engine::SceneManager::LoadSceneNow(game::kFirstScene);
  // The boot routine still runs to its end for a banned record; what differs from a normal launch
  // is the time scale, which stays at 0 instead of returning to 1.
  ASSERT_TRUE(RunBoot());
  EXPECT_EQ(Time::timeScale(), 0.0f);
  EXPECT_TRUE(WarningUI::Instance()->gameObject()->activeSelf()) << "the ban notice stays on screen";
  EXPECT_EQ(WarningUI::Instance()->title->text, "由于您近期的不良行为，您已被封禁");
}

TEST_F(BootFixture, IdsTheGameDoesNotKnowAreDroppedAtTheLoad) {
  GameData record = civtest::RecordWithUnknownIds();
  record.money = "5";
  SaveCodec::WriteFile(DataManager::SaveFolder() / "kyfile_ids.sav", record);
  engine::SceneManager::LoadSceneNow(game::kFirstScene);
  ASSERT_TRUE(RunBoot());

  const GameData& d = GameData::I();
  // Comparing the whole list checks both sides: the unknown ids are gone and the known one is
  // still there.
  EXPECT_EQ(d.allUnLockTechsID, std::vector<std::string>{"采集"});
  EXPECT_EQ(std::count(d.allShowenTechName.begin(), d.allShowenTechName.end(), "也没有"), 0);
  EXPECT_EQ(std::count(d.officalData.allUnLockedOff.begin(), d.officalData.allUnLockedOff.end(), "无名之官"), 0);
  EXPECT_FALSE(d.officalData.characterList.contains("无名之官"));
  EXPECT_EQ(d.allGenerals.find("G1")->tacticID, (std::vector<std::string>{"Tactic_Charge", "Tactic_Charge"}))
      << "a tactic held twice is the general's own draw";
  EXPECT_EQ(d.currentGeneral, "");
  EXPECT_EQ(std::count(d.discoveredLandId.begin(), d.discoveredLandId.end(), "Land_Atlantis"), 0);
  // The counterpart of the line above: a known land survives the clean-up, and is not entered
  // twice.
  EXPECT_EQ(std::count(d.discoveredLandId.begin(), d.discoveredLandId.end(), "Land_Copper"), 1);
}

TEST(LoadingText, ProgressCapsAtOneHundredAndTipsNeedEntries) {
  auto* t = engine::CreateObject("loading")->AddComponent<LoadingDeltialText>();
  t->tips = engine::CreateObject("tip")->AddComponent<engine::Text>();
  t->progressText = engine::CreateObject("pct")->AddComponent<engine::Text>();
  // Each call moves the progress on by one, so 25 calls read 25, while the label stops at 100%.
  for (int i = 0; i < 25; ++i) t->SetDetial("line");  // no tips: no draw from an empty list
  EXPECT_EQ(t->progressText->text, "100%");
  EXPECT_EQ(t->CurrentProgress(), 25);
  // With a single entry the drawn tip is certain, so its text can be compared.
  t->tipStrs = {"only"};
  t->SetCurrentProgress(0);
  t->SetCurrentProgress(1);
  EXPECT_EQ(t->tips->text, "only");
  // Switches to a longer scale: 149 now reads 50%, where 25 already read 100% before.
  t->ChangeToFirst();
  t->SetCurrentProgress(149);
  EXPECT_EQ(t->progressText->text, "50%");
}
