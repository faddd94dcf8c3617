// The headless front end: fixed-step frames, virtual real time, and the leave-as-a-player ending.
#include "app/game/runner.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <thread>

#include "app/game/auto_war.h"
#include "app/game/game_scenes.h"
#include "city/building.h"
#include "core/data_manager.h"
#include "core/game_data.h"
#include "core/game_saver.h"
#include "core/game_time.h"
#include "core/get_time.h"
#include "core/player_info.h"
#include "engine/datetime.h"
#include "engine/frame_loop.h"
#include "engine/json.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "engine/process_state.h"
#include "engine/storage/fs.h"
#include "engine/storage/paths.h"
#include "engine/time.h"
#include "military/troop_manager.h"
#include "progression/guide_manager.h"
#include "progression/legacy.h"
#include "services/offline_reward_window.h"

namespace game {

namespace {

std::atomic<bool> g_interrupted{false};

/// 2024-01-01 00:00:00 UTC.
constexpr int64_t kSeededStartTicks = DateTime::kUnixEpochTicks + 1'704'067'200LL * DateTime::kTicksPerSecond;

void OnSignal(int) { g_interrupted = true; }

/// Sleeps until due, in short steps, so that a signal to leave is answered at once.
void SleepUntil(std::chrono::steady_clock::time_point due) {
  using namespace std::chrono_literals;
  while (!g_interrupted) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= due) return;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(due - now, 50ms));
  }
}

/// The data folder of this process, locked while the game runs (until the process state is reset).
std::unique_ptr<engine::fs::FolderLock>& FolderLockHeld() {
  static std::unique_ptr<engine::fs::FolderLock> lock;
  return lock;
}
const bool kLockReset = engine::RegisterReset(engine::ResetStage::Settings, "the data folder's lock",
                                              [] { FolderLockHeld().reset(); });

}  // namespace

/// The scripted sale of --sell-at: once the world has booted, the sell panel's points and its confirm.
static bool SellStep() {
  const GameSaver* saver = GameSaver::InstanceIfAny();
  Legacy* legacy = Legacy::InstanceIfAny();
  if (saver == nullptr || !saver->bootDone || legacy == nullptr) return false;
  const int32_t points = legacy->SellThisKy();
  Debug::Log("出售文明，获得传承 " + std::to_string(points));
  return legacy->OnSell();
}

/// A headless run has no player to choose: an offline reward that shows is taken plain, through the window's
/// own button.
static void TakeOfflineReward() {
  OfflineRewardWindow* offline = OfflineRewardWindow::InstanceIfAny();
  if (offline == nullptr || offline->window == nullptr || !offline->window->activeSelf() || offline->buttons.empty())
    return;
  if (engine::Button* plain = offline->buttons.front()) plain->Click();
}

std::string SummaryJson() {
  Json j;
  GameTime* time = GameTime::InstanceIfAny();
  PlayerInfo* player = PlayerInfo::InstanceIfAny();
  GameData& data = GameData::I();
  j["passes"] = time ? time->passesCompleted : 0;
  j["gameSeconds"] = Time::time();
  j["money"] = data.Money().ToString();
  j["gdp"] = player ? player->lastGdp.ToString() : "0";
  j["population"] = player ? player->population : 0;
  j["age"] = ToString(data.currentAge);
  j["buildings"] = static_cast<int>(Building::allbuildings.size());
  j["troops"] = TroopManager::TotalTroopAmount();
  j["battleForce"] = TroopManager::ArmyBattleForce();
  j["battlesWon"] = data.legacyData.warWinCount;
  j["techPoint"] = data.techPoint;
  j["techsResearched"] = data.allUnLockTechsID.size();
  j["ordersDelivered"] = data.legacyData.tradeMissionCount;
  j["dailyClaimed"] = data.legacyData.missionCompletTime;
  j["rank"] = ToString(data.officalData.current);
  j["prestige"] = data.officalData.prestige;
  j["officials"] = data.officalData.allCharacter.size();
  j["civilisation"] = ToString(data.kyType);
  j["missionsDone"] = data.savedAgeMission.size();
  // The tutorial's current step; null once the chain is done (or in a scene without the tutorial).
  const GuideManager* guide = GuideManager::InstanceIfAny();
  j["guideStep"] = guide != nullptr && guide->current != nullptr ? Json(guide->current->missionID) : Json(nullptr);
  j["legacyPoints"] = data.legacyData.legacyPoint;
  j["sales"] = data.legacyData.remakeTime;
  // The file this run wrote, not merely the newest in the folder: after a failed save or load that could be
  // a file of another run.
  // A path is bytes: what is no UTF-8 in it is shown replaced.
  const std::string& save = DataManager::writtenFile;
  j["saveFile"] = save.empty() ? Json(nullptr) : Json(engine::Utf8Replaced(save));
  return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string StatusLine() {
  GameTime* time = GameTime::InstanceIfAny();
  PlayerInfo* player = PlayerInfo::InstanceIfAny();
  GameData& data = GameData::I();
  char buf[256];
  std::snprintf(buf, sizeof buf, "pass %lld  t=%.1fs  money %s  gdp %s  population %lld  %s",
                static_cast<long long>(time ? time->passesCompleted : 0), Time::time(),
                data.Money().ToString().c_str(), player ? player->lastGdp.ToString().c_str() : "0",
                static_cast<long long>(player ? player->population : 0), ToString(data.currentAge));
  return buf;
}

bool PrepareGame(const Options& options) {
  if (!options.dataDir.empty()) engine::Paths::SetPersistentDataPath(options.dataDir);
  // One game at a time on a data folder: two would take each other's file names and preferences.
  const std::filesystem::path folder = engine::Paths::PersistentDataPath();
  engine::fs::FolderLock::Outcome outcome{};
  std::string lockError;
  FolderLockHeld() = engine::fs::FolderLock::Acquire(folder, outcome, &lockError);
  if (outcome == engine::fs::FolderLock::Outcome::InUse) {
    std::cerr << "civ: the data folder " << engine::Utf8Replaced(folder.string())
              << " is in use by another game; leaving\n";
    return false;
  }
  // A folder that cannot be locked cannot be saved in either: the game plays on, and each save says why it
  // failed.
  if (!FolderLockHeld()) Debug::LogWarning("cannot lock the data folder: " + lockError);
  // A file-size limit makes a write fail (and the save with it) instead of ending the process.
  std::signal(SIGXFSZ, SIG_IGN);
  DataManager::SaveFailures().Subscribe(
      [](const std::string& line) { std::cerr << "civ: " << engine::Utf8Replaced(line) << "\n"; });
  Random::InitState(options.seed.value_or(static_cast<uint64_t>(
      std::chrono::steady_clock::now().time_since_epoch().count())));
  if (options.log) {
    engine::LogStream().Subscribe([](const std::string& msg, const std::string&, engine::LogType type) {
      std::cerr << "[" << engine::LogTypeName(type) << "] " << msg << "\n";
    });
  }
  if (!options.timeUrl.empty()) GetTime::SetEndpoint(options.timeUrl);
  SceneOptions so;
  so.headless = options.headless;
  so.mapVisuals = !options.headless;
  if (!options.server.empty()) so.services.server = ServerAddress::Parse(options.server);
  so.services.chatOnLogin = options.chat;
  so.services.open = options.open;
  RegisterGameScenes(so);
  return true;
}

int RunHeadless(const Options& options) {
  // Real time is virtual here too: every frame moves the wall clock by its step. A seeded run starts at a
  // fixed instant, so that its save files get the same names every time; any run starts after the newest
  // save file of the data folder, so that the clock of the saves never goes backwards.
  int64_t startTicks = options.seed ? kSeededStartTicks : engine::SystemWallClock().UtcTicks();
  if (const int64_t newest = DataManager::NewestSaveTicks(); newest > 0)
    startTicks = std::max(startTicks, newest + DateTime::kTicksPerSecond);
  auto clock = std::make_shared<engine::VirtualWallClock>(startTicks);
  engine::SetWallClock(clock);
  g_interrupted = false;
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) std::signal(sig, OnSignal);

  engine::SceneManager::LoadSceneNow(kFirstScene);
  const float dt = options.delta;
  // A run whose game time stops (a ban halts it) still ends: at most this much real time.
  const double realLimit = options.seconds ? std::max(*options.seconds * 4.0, *options.seconds + 600.0) : 0.0;
  int64_t lastPass = 0;
  bool sold = false;
  auto wallStart = std::chrono::steady_clock::now();
  int status = 0;
  for (;;) {
    engine::FrameLoop::Step(dt);
    clock->Advance(dt);
    TakeOfflineReward();
    if (options.autoWar) AutoWarStep();
    if (options.sellAt && !sold && Time::time() >= *options.sellAt) sold = SellStep();
    if (options.status) {
      if (GameTime* t = GameTime::InstanceIfAny(); t != nullptr && t->passesCompleted != lastPass) {
        lastPass = t->passesCompleted;
        std::cout << StatusLine() << "\n";
      }
    }
    if (options.speed > 0) {
      const auto wait = std::chrono::duration<double>(Time::realtimeSinceStartup() / options.speed);
      SleepUntil(wallStart + std::chrono::duration_cast<std::chrono::steady_clock::duration>(wait));
    }
    if (options.seconds && Time::time() >= *options.seconds) break;
    if (options.seconds && Time::realtimeSinceStartup() > realLimit) {
      std::cerr << "civ: game time stopped at " << Time::time() << " s; leaving\n";
      status = 1;
      break;
    }
    if (g_interrupted || Application::QuitRequested()) break;
  }
  // Leave as a player closing the game would: sent away (which saves), then quit. A save that could not be
  // written is a failed run.
  const int64_t failedBefore = DataManager::failedSaves;
  engine::FrameLoop::SendApplicationPause(true);
  if (DataManager::failedSaves != failedBefore) status = 1;
  engine::FrameLoop::SendApplicationQuit();
  if (options.summary) std::cout << SummaryJson() << std::endl;
  engine::FrameLoop::Reset();
  engine::SetWallClock(nullptr);
  return status;
}

}  // namespace game
