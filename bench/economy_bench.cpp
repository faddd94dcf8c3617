// Economy pass over 2,500 queued actions, and the boot of the game scene to the end of its boot routine.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/game/game_scenes.h"
#include "core/game_data.h"
#include "core/game_saver.h"
#include "core/game_time.h"
#include "core/load_scence.h"
#include "core/player_info.h"
#include "engine/frame_loop.h"
#include "engine/scene.h"
#include "engine/storage/paths.h"

// Times two workloads by stepping frames of 1/60 s and polling for the end after each step. The
// economy benchmark queues its actions once, starts the clock and waits for the completed-pass
// count to move. The boot benchmark reloads the first scene in every iteration and waits for the
// saver to report that booting is done. Both reset the frame loop before building anything and
// again when finished.
static void BM_EconomyPass2500Actions(benchmark::State& state) {
  engine::FrameLoop::Reset();
  GameData record;
  GameData::Bind(&record);
  engine::SceneObject* o = engine::CreateObject("managers");
  auto* time = o->AddComponent<GameTime>();
  auto* player = o->AddComponent<PlayerInfo>();
  time->playerInfo = player;
  time->unitTime = 0;  // buckets one frame apart: the pass's cost is its work, not its waits
  for (int i = 0; i < 2500; ++i) {
    BuildingAction a;
    // Spreads the actions over a 50 × 50 grid without repeats: i = 137 gives (37, 2).
    a.loc = Location{i % 50, i / 50};
    // Captures by value, because the action runs during later frame steps, when the loop's i is
    // gone.
    a.action = [player, i] {
      player->AddConsumablePoint(3, CosumableType::Manpower);
      player->AddResProduction(i % 2 ? "木材" : "食物", 2);
    };
    time->AddBuildingPass(a);
  }
  time->StartTime();
  for (auto _ : state) {
    const int64_t before = time->passesCompleted;
    while (time->passesCompleted == before) engine::FrameLoop::Step(1.0f / 60);
  }
  state.SetItemsProcessed(state.iterations() * 2500);
  engine::FrameLoop::Reset();
  GameData::Bind(nullptr);
}
BENCHMARK(BM_EconomyPass2500Actions)->Unit(benchmark::kMicrosecond);

static void BM_BootToPlayable(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() / "civ_bench_boot";
  engine::Paths::SetPersistentDataPath(dir);
  game::RegisterGameScenes(game::SceneOptions{});
  for (auto _ : state) {
    engine::FrameLoop::Reset();
    // A static flag, cleared by hand so that every iteration boots from the same starting value.
    LoadScence::inited = false;
    engine::SceneManager::LoadSceneNow(game::kFirstScene);
    for (int i = 0; i < 100000; ++i) {
      engine::FrameLoop::Step(1.0f / 60);
      // Looked up again after each step, since the saver may not exist in the first frames of the
      // boot.
      GameSaver* saver = GameSaver::InstanceIfAny();
      if (saver != nullptr && saver->bootDone) break;
    }
  }
  engine::FrameLoop::Reset();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_BootToPlayable)->Unit(benchmark::kMillisecond);
