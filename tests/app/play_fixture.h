// The real game scene for the executable's play tests: a fresh data folder, a booted game, taps and presses.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "app/game/game_scenes.h"
#include "city/map.h"
#include "core/game_saver.h"
#include "core/get_time.h"
#include "engine/camera.h"
#include "progression/teach.h"
#include "engine/frame_loop.h"
#include "engine/input.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "engine/storage/paths.h"
#include "engine/ui.h"
#include "engine/ui_events.h"
#include "military/battle_manager.h"
#include "military/battle_window.h"
#include "military/troop_cmd.h"
#include "military/war_mission.h"
#include "progression/ky_window.h"
#include "support/temp_dir.h"
#ifdef CIV_WINDOW
#include <memory>

#include "app/game/map_painter.h"
#include "engine/sdl/window.h"
#endif

struct PlayFixture : ::testing::Test {
  std::string prefix = "play";  ///< names the data folder (civtest::TempDir)
  std::filesystem::path dir;
  uint64_t seed = 11;  ///< of the game's random source

  void SetUp() override {
    dir = civtest::TempDir(prefix);
    std::filesystem::remove_all(dir);
    engine::Paths::SetPersistentDataPath(dir);
    GetTime::SetEndpoint("");
    Random::InitState(seed);
    game::RegisterGameScenes(game::SceneOptions{});
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  static void Frames(int n, float dt = 1.0f / 60) {
    for (int i = 0; i < n; ++i) engine::FrameLoop::Step(dt);
  }
  /// Frames until done() holds, at most n of them.
  static void WaitFor(const std::function<bool()>& done, int n, float dt = 1.0f / 60) {
    for (int i = 0; i < n && !done(); ++i) Frames(1, dt);
  }
  /// Steps game time until the condition holds or the seconds are up; true when it holds.
  template <class F>
  static bool RunUntil(F done, float seconds) {
    for (float t = 0; t < seconds; t += 0.1f) {
      if (done()) return true;
      engine::FrameLoop::Step(0.1f);
    }
    return done();
  }
  /// Frames until the game scene's boot is done; then the first save's toasts fade.
  static bool WaitBoot() {
    for (int i = 0; i < 20000; ++i) {
      engine::FrameLoop::Step(1.0f / 60);
      if (GameSaver* s = GameSaver::InstanceIfAny(); s != nullptr && s->bootDone) {
        // A new player's first run opens the teaching over the map: these players go without it.
        if (Teach* teach = Teach::InstanceIfAny()) teach->Done();
        // The toasts of the first save take presses where they stand: let them fade first.
        Frames(4 * 60);
        // A new world opens the civilisation chooser over the map: the tests play without a choice.
        if (KyWindow* chooser = KyWindow::InstanceIfAny(); chooser != nullptr && chooser->OpenSelf()) {
          chooser->Close();
          Frames(1);
        }
        return true;
      }
    }
    return false;
  }
  static bool BootGame() {
    engine::SceneManager::LoadSceneNow(game::kFirstScene);
    return WaitBoot();
  }
  /// A war offer taken through its command and its fight begun, for a test whose subject comes after: the
  /// battle window opens on the preparation, as the offer's row opens it, and the fight starts as its start
  /// button starts it. The war and battle windows' own buttons have a play test of their own.
  static void FightOffer(const WarMission& offer) {
    ASSERT_TRUE(militarycmd::AcceptWarOffer(offer).ok);
    BattleWindowMgr::Instance()->Preparation();
    ASSERT_TRUE(BattleManager::Instance()->isBattle);
    BattleManager::Instance()->BeginWar();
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
  /// A tap on a world point, with the camera moved so that the point lies clear of the interface.
  static void TapWorld(engine::Vec2 world) {
    engine::Camera* cam = engine::Camera::main();
    ASSERT_NE(cam, nullptr);
    const float k = cam->unitsPerPixel();
    cam->SetPosition({world.x, world.y - (engine::Screen::height() / 2.0f - 400.0f) * k});
    const engine::Vec2 screen = cam->WorldToScreenPoint(world);
    ASSERT_FALSE(engine::UiRaycast::IsOverUi(screen)) << "the tap would land on the interface";
    TapScreen(screen);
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

  /// For a test that draws under a virtual display, in the parent process: re-runs this binary with only that
  /// test, childVar=1 and shotVar naming a picture file, and checks that the child passed and wrote the
  /// picture (kept when keepVar is set). The test itself runs in the child, where childVar is set.
  void RunUnderXvfb(const std::string& test, const std::string& childVar, const std::string& shotVar,
                    const std::string& keepVar) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string shot = (dir.parent_path() / ("civ_" + prefix + "_shot_" + std::to_string(getpid()) + ".png")).string();
    const std::string cmd = "xvfb-run -a -s '-screen 0 800x1400x24' env " + childVar + "=1 " + shotVar + "=" + shot +
                            " ASAN_OPTIONS=detect_leaks=0 " + self + " --gtest_filter=" + test + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr) << cmd;
    std::string out;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    const int raw = pclose(p);
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << out;
    EXPECT_TRUE(std::filesystem::exists(shot)) << out;
    if (std::getenv(keepVar.c_str()) == nullptr) std::filesystem::remove(shot);
  }

#ifdef CIV_WINDOW
  /// A desktop window that draws the map, then the game booted in it; null when either fails (the failure
  /// is recorded).
  static std::unique_ptr<engine::sdl::Window> BootInWindow() {
    std::string error;
    auto window = engine::sdl::Window::Open({}, error);
    EXPECT_NE(window, nullptr) << error;
    if (window == nullptr) return nullptr;
    window->SetWorldPainter([](engine::WorldPainter& p) { game::PaintMap(p); });
    EXPECT_TRUE(window->PumpEvents());
    if (!BootGame()) {
      ADD_FAILURE() << "the game did not boot";
      return nullptr;
    }
    return window;
  }
#endif
};
