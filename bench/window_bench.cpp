// The window's frame over a late city: the check a resting window makes each frame, and a whole frame drawn
// (what a pan costs), both through the window's own painter into a software-drawn target.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

#include "app/game/map_painter.h"
#include "city/all_buildings.h"
#include "city/building.h"
#include "city/city_scene.h"
#include "city/map.h"
#include "core/game_data.h"
#include "core/game_time.h"
#include "core/player_info.h"
#include "engine/camera.h"
#include "engine/frame_loop.h"
#include "engine/process_state.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "engine/sdl/offscreen.h"
#include "engine/ui_build.h"

namespace {

/// A full 50 × 50 map built over with a late age's kinds, seen by the camera from its middle, under a
/// status bar of ticking numbers.
struct LateCity {
  GameData record;
  std::unique_ptr<engine::sdl::OffscreenFrame> frame;
  engine::Camera* camera = nullptr;
  int buildings = 0;
  std::string error;

  explicit LateCity(float zoom) {
    engine::ResetProcessState();
    GameData::Bind(&record);
    Random::InitState(7);
    engine::SceneObject* managers = engine::CreateObject("managers");
    managers->AddComponent<PlayerInfo>();
    managers->AddComponent<GameTime>()->playerInfo = managers->GetComponent<PlayerInfo>();
    camera = engine::CreateObject("Main Camera")->AddComponent<engine::Camera>();
    BuildCityObjects(engine::CurrentScene());
    Map* map = Map::Instance();
    map->size = 50;
    map->StartMap();
    for (int step = 0; step < 1000 && !map->hasMapInited; ++step) engine::FrameLoop::Step(1.0f / 60);
    const char* late[] = {"蒸汽机房", "机械厂", "火炮厂", "工人宿舍", "精炼铁厂", "府邸", "帆船厂", "钱庄", "图书馆"};
    int next = 0;
    for (Cell* cell : map->mapCells) {
      if (!cell->isEmpty) continue;
      if (BuildControl::Build(cell, AllBuildings::Instance()->Template(late[next++ % 9]), true) != nullptr) ++buildings;
    }
    const Cell* middle = map->mapCells[map->mapCells.size() / 2 + 25];
    camera->SetPosition(middle->pos);
    camera->orthographicSize = zoom;
    engine::SceneObject* bar = engine::ui::MakeCanvas("StatusBar")->gameObject();
    for (int i = 0; i < 12; ++i)
      engine::ui::MakeText(bar, "Value" + std::to_string(i), {20.0f + 55 * static_cast<float>(i), 20, 50, 30}, "1,234,567", 22);
    frame = engine::sdl::OffscreenFrame::Open(720, 1280, error);
    if (frame) frame->SetWorldPainter(game::PaintMap);
  }
  ~LateCity() {
    frame.reset();
    engine::ResetProcessState();
  }
};

// A window at rest: every frame asks whether anything shown changed, and nothing did.
void BM_WindowFrameAtRest(benchmark::State& state) {
  LateCity city(static_cast<float>(state.range(0)));
  if (!city.frame) {
    state.SkipWithError(city.error.c_str());
    return;
  }
  city.frame->Draw();
  int64_t drawn = 0;
  for (auto _ : state) drawn += city.frame->DrawIfChanged() ? 1 : 0;
  state.counters["buildings"] = city.buildings;
  state.counters["drawn"] = static_cast<double>(drawn);
}
// The zoom a player keeps (names shown), and the whole map at once.
BENCHMARK(BM_WindowFrameAtRest)->Arg(8)->Arg(26)->Unit(benchmark::kMicrosecond);

// A pan: each frame the camera moved, so the whole frame is drawn.
void BM_WindowFramePanning(benchmark::State& state) {
  LateCity city(static_cast<float>(state.range(0)));
  if (!city.frame) {
    state.SkipWithError(city.error.c_str());
    return;
  }
  const engine::Vec2 start = city.camera->position();
  int step = 0;
  const long textsBefore = city.frame->textsDrawn();
  for (auto _ : state) {
    city.camera->SetPosition({start.x + 0.05f * static_cast<float>(step++ % 40), start.y});
    city.frame->DrawIfChanged();
  }
  state.counters["buildings"] = city.buildings;
  state.counters["texts_per_frame"] =
      static_cast<double>(city.frame->textsDrawn() - textsBefore) / static_cast<double>(std::max(1, step));
}
BENCHMARK(BM_WindowFramePanning)->Arg(8)->Arg(26)->Unit(benchmark::kMicrosecond);

}  // namespace
