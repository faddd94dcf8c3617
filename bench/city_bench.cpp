// One full economy pass over a 50 × 50 map filled with the game's buildings of several kinds.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "city/all_buildings.h"
#include "city/building.h"
#include "city/building_kinds.h"
#include "city/city_scene.h"
#include "city/map.h"
#include "city/res_mgr.h"
#include "core/game_data.h"
#include "core/game_time.h"
#include "core/player_info.h"
#include "engine/frame_loop.h"
#include "engine/process_state.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "progression/technology_system.h"

namespace {

struct CityWorld {
  GameData record;
  GameTime* time = nullptr;
  PlayerInfo* player = nullptr;
  size_t buildings = 0;

  explicit CityWorld(int size = 50) {
    engine::ResetProcessState();
    GameData::Bind(&record);
    Random::InitState(1);
    engine::SceneObject* o = engine::CreateObject("managers");
    time = o->AddComponent<GameTime>();
    player = o->AddComponent<PlayerInfo>();
    time->playerInfo = player;
    BuildCityObjects(engine::CurrentScene());
    // Every resource has a base price, as once the market's prices are set.
    for (const std::string& id : ResMgr::Instance()->allResID)
      record.resPrice[id].basePrice = static_cast<int32_t>(id.size() * 7);
    Map* map = Map::Instance();
    map->size = size;
    map->StartMap();
    for (int i = 0; i < 1000 && !map->hasMapInited; ++i) engine::FrameLoop::Step(1.0f / 60);
    Time::SetTimeScale(1);
    for (Cell* c : map->mapCells) GameData::SetCell(Int2(c->location), c->type);
    for (Cell* c : map->mapCells) c->GetRound();

    const std::vector<std::string> kinds = {
        "帐篷", "采集营地", "伐木场", "石器坊", "长老会", "投石营", "屠宰场", "木板坊", "长矛工坊", "泥屋",
        "长矛兵营", "货摊", "制革坊", "皮甲坊", "炼铁坊", "铸剑坊", "图书馆", "钱庄", "精炼铁厂", "机械厂",
        "火炮厂", "工人宿舍", "蒸汽机房", "府邸", "种植园", "帆船厂"};
    AllBuildings* catalogue = AllBuildings::Instance();
    size_t k = 0;
    for (Cell* c : map->mapCells) {
      if (!c->isEmpty) continue;
      Building* b = BuildControl::Build(c, catalogue->Template(kinds[k++ % kinds.size()]), true);
      if (b == nullptr) continue;
      ++buildings;
      if (k % 3 == 0) {
        b->level = 11;
        b->Upgrade();
      }
      if (b->canIndustry() && k % 2 == 0) b->SetIndustry();
    }
    // Enough of everything that every building works at its full rate.
    for (const std::string& id : ResMgr::Instance()->allResID) record.playerRes[id] = int64_t{1} << 50;
  }
  ~CityWorld() { engine::ResetProcessState(); }

  /// The pass as the clock runs it, without the waits between its buckets.
  void Pass() {
    player->_workPowerLeft = int64_t{1} << 50;
    player->workerLeft = int64_t{1} << 50;
    player->energy = int64_t{1} << 50;
    CityPassBegin();
    player->OnBuildingRefreshBegin();
    for (size_t b = 0; b < time->buildingActions.size(); ++b) time->RunBucket(b);
    player->OnBuildingRefreshOver();
  }
};

void BM_CityPass(benchmark::State& state) {
  CityWorld world(static_cast<int>(state.range(0)));
  world.Pass();  // settle the cached positions of the first pass
  for (auto _ : state) world.Pass();
  state.counters["buildings"] = static_cast<double>(world.buildings);
  // Seconds per building per pass (shown with its SI prefix: 80n is 80 ns).
  state.counters["per_building"] = benchmark::Counter(
      static_cast<double>(world.buildings), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// The full map, and a small one whose buildings all stay in the processor's caches.
BENCHMARK(BM_CityPass)->Arg(50)->Arg(12)->Unit(benchmark::kMicrosecond);

// The same with every technology researched: each produced resource reads its research bonus.
void BM_CityPassWithResearch(benchmark::State& state) {
  CityWorld world;
  auto* system = engine::CreateObject("TechnologySystem")->AddComponent<TechnologySystem>();
  for (const TechnologySO& t : system->techs) world.record.allUnLockTechsID.push_back(t.techNanme);
  system->RefreshTech();
  world.Pass();
  for (auto _ : state) world.Pass();
  state.counters["bonuses"] = static_cast<double>(system->allresourceFix.size());
  state.counters["per_building"] = benchmark::Counter(
      static_cast<double>(world.buildings), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CityPassWithResearch)->Unit(benchmark::kMicrosecond);

void BM_CityPass50x50ThroughTheClock(benchmark::State& state) {
  CityWorld world;
  world.time->unitTime = 0;  // buckets one frame apart: the cost is the work, not the waits
  world.time->StartTime();
  for (auto _ : state) {
    world.player->_workPowerLeft = int64_t{1} << 50;
    const int64_t before = world.time->passesCompleted;
    while (world.time->passesCompleted == before) engine::FrameLoop::Step(1.0f / 60);
  }
  state.counters["buildings"] = static_cast<double>(world.buildings);
}
BENCHMARK(BM_CityPass50x50ThroughTheClock)->Unit(benchmark::kMicrosecond);

}  // namespace
