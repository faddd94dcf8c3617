// The real game scene for the tests that play it: a fresh data folder, the scenes registered, the boot run,
// frames of a fixed step and taps on interface elements.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "app/game/game_scenes.h"
#include "city/city_links.h"
#include "city/city_ui_scene.h"
#include "city/map.h"
#include "core/boot_hooks.h"
#include "core/core_links.h"
#include "core/game_saver.h"
#include "core/load_scence.h"
#include "engine/frame_loop.h"
#include "engine/input.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "engine/storage/paths.h"
#include "engine/storage/prefs.h"
#include "engine/ui.h"

struct GameSceneTest : ::testing::Test {
  std::filesystem::path dir;
  uint64_t seed = 11;

  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = std::filesystem::temp_directory_path() /
          ("civ_" + std::string(info->test_suite_name()) + "_" + std::to_string(getpid()) + "_" + info->name());
    std::filesystem::remove_all(dir);
    engine::Paths::SetPersistentDataPath(dir);
    PlayerPrefs::ReloadForTest();
    engine::FrameLoop::Reset();
    engine::PointerInput::Reset();
    ResetBoot();
    ResetLinks();
    ResetCityLinks();
    ResetCityUiLinks();
    LoadScence::inited = false;
    Random::InitState(seed);
    game::SceneOptions options;
    options.headless = true;
    game::RegisterGameScenes(options);
  }
  void TearDown() override {
    engine::FrameLoop::Reset();
    engine::PointerInput::Reset();
    engine::SceneManager::ClearRegistry();
    ResetBoot();
    ResetLinks();
    ResetCityLinks();
    ResetCityUiLinks();
    std::filesystem::remove_all(dir);
  }

  static void Frames(int n, float dt = 1.0f / 60) {
    for (int i = 0; i < n; ++i) engine::FrameLoop::Step(dt);
  }
  /// Frames until done() holds, at most n of them.
  static void WaitFor(const std::function<bool()>& done, int n, float dt = 1.0f / 60) {
    for (int i = 0; i < n && !done(); ++i) Frames(1, dt);
  }
  /// Frames until the game scene's boot is done; then the first save's toasts fade.
  static bool WaitBoot() {
    for (int i = 0; i < 20000; ++i) {
      engine::FrameLoop::Step(1.0f / 60);
      if (GameSaver* s = GameSaver::InstanceIfAny(); s != nullptr && s->bootDone) {
        // The toasts of the first save take presses where they stand: let them fade first.
        Frames(4 * 60);
        return true;
      }
    }
    return false;
  }
  static bool BootGame() {
    engine::SceneManager::LoadSceneNow(game::kFirstScene);
    return WaitBoot();
  }
  /// A finger tap on the window at a point (window pixels).
  static void TapScreen(engine::Vec2 at) {
    engine::PointerInput::Down(7, at);
    engine::PointerInput::Up(7, at);
    Frames(1);
  }
  /// A tap on an interface element's centre.
  static void Press(engine::SceneObject* o) {
    ASSERT_NE(o, nullptr);
    const engine::Canvas* c = engine::Canvas::Find(o);
    ASSERT_NE(c, nullptr);
    TapScreen(c->CanvasToScreen(engine::CanvasRectOf(o).center()));
  }
  template <class T>
  static void Press(T* component) {
    ASSERT_NE(component, nullptr);
    Press(component->gameObject());
  }
  /// The empty plain cell nearest the lord hall, two or more steps from it.
  static Cell* NearTheCentre() {
    Cell* best = nullptr;
    int bestDistance = 1 << 30;
    for (Cell* c : Map::Instance()->mapCells) {
      const int d = std::abs(c->location.x - 25) + std::abs(c->location.y - 25);
      if (c->isEmpty && c->type == CellType::None && d >= 2 && d < bestDistance) {
        best = c;
        bestDistance = d;
      }
    }
    return best;
  }
};
