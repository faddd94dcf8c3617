// The window front end's loop: events, wall-clock frame steps, drawing, and the headless runner's ending.
#include "app/game/window_runner.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <iostream>
#include <thread>

#include "app/game/game_scenes.h"
#include "app/game/runner.h"
#include "core/data_manager.h"
#include "core/game_time.h"
#include "engine/frame_loop.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/ui_query.h"
#ifdef CIV_WINDOW
#include "engine/audio.h"
#include "engine/sdl/mixer.h"
#include "engine/sdl/window.h"
#endif

namespace game {

namespace {

std::function<void(engine::WorldPainter&)>& Painting() {
  static std::function<void(engine::WorldPainter&)> paint;
  return paint;
}

std::atomic<bool> g_stop{false};

void OnSignal(int) { g_stop = true; }

}  // namespace

void SetWorldPainting(std::function<void(engine::WorldPainter&)> paint) { Painting() = std::move(paint); }

#ifdef CIV_WINDOW

bool WindowAvailable() { return true; }

int RunWindow(const Options& options) {
  std::string error;
  std::unique_ptr<engine::sdl::Window> window = engine::sdl::Window::Open({}, error);
  if (!window) {
    std::cerr << "civ: cannot open the game window: " << error
              << "; run with --headless, or start a display (for example under xvfb-run)\n";
    return 2;
  }
  window->SetWorldPainter(Painting());
  // The second tap of a double tap must not act on the window the first one opened.
  engine::PointerInput::openSettleSeconds = 0.3f;
  // Sound when there is an audio device; else the game stays silent and says so once.
  std::string audioError;
  std::shared_ptr<engine::audio::Backend> mixer = engine::sdl::OpenMixer(audioError);
  std::shared_ptr<engine::audio::Backend> previousBackend;
  if (mixer) {
    previousBackend = engine::audio::SetBackend(mixer);
  } else {
    Debug::LogWarning("window: " + audioError + "; the game is silent");
  }
  g_stop = false;
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) std::signal(sig, OnSignal);

  engine::SceneManager::LoadSceneNow(kFirstScene);
  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  const double realLimit = options.seconds ? std::max(*options.seconds * 4.0, *options.seconds + 600.0) : 0.0;
  int64_t lastPass = 0;
  int status = 0;
  for (;;) {
    const auto frameStart = Clock::now();
    // A long stall (a dragged window, a debugger) counts as one slow frame, not a jump.
    const float dt = std::clamp(std::chrono::duration<float>(frameStart - last).count(), 0.0f, 0.1f);
    last = frameStart;
    if (!window->PumpEvents()) break;  // the player closed the window
    engine::FrameLoop::Step(dt);
    if (options.status) {
      if (GameTime* t = GameTime::InstanceIfAny(); t != nullptr && t->passesCompleted != lastPass) {
        lastPass = t->passesCompleted;
        std::cout << StatusLine() << std::endl;
      }
    }
    if (options.seconds && Time::time() >= *options.seconds) break;
    if (options.seconds && Time::realtimeSinceStartup() > realLimit) {
      std::cerr << "civ: game time stopped at " << Time::time() << " s; leaving\n";
      status = 1;
      break;
    }
    if (g_stop || Application::QuitRequested()) break;
    // An idle window draws nothing: only a frame that differs from the last one shown is drawn.
    if (!window->minimized()) window->RenderIfChanged();
    const int fps = Application::targetFrameRate() > 0 ? Application::targetFrameRate() : 60;
    std::this_thread::sleep_until(frameStart + std::chrono::duration<double>(1.0 / fps));
  }
  if (!options.screenshot.empty()) {
    // The last frame, as the player saw it when leaving.
    std::string why;
    if (!window->Render(options.screenshot, &why)) {
      std::cerr << "civ: screenshot failed: " << why << "\n";
      status = status == 0 ? 1 : status;
    }
    const auto stats = window->textStats();
    Debug::Log("window: " + std::to_string(stats.textsDrawn) + " texts drawn, " + std::to_string(stats.cjkTexts) +
               " Chinese, " + std::to_string(stats.missingGlyphs) + " missing glyphs; font " + window->fontPath());
    // What the player could read on that frame, for whoever checks the picture.
    for (const std::string& text : engine::UiQuery::VisibleTexts())
      if (!text.empty()) Debug::Log("window text: " + text);
  }
  // Leave as a player closing the game would: sent away (which saves), then quit. A save that could not be
  // written is a failed run.
  const int64_t failedBefore = DataManager::failedSaves;
  engine::FrameLoop::SendApplicationPause(true);
  if (DataManager::failedSaves != failedBefore) status = 1;
  engine::FrameLoop::SendApplicationQuit();
  if (options.summary) std::cout << SummaryJson() << std::endl;
  engine::FrameLoop::Reset();
  if (mixer) {
    engine::audio::SetBackend(std::move(previousBackend));
    mixer.reset();
  }
  window.reset();
  return status;
}

#else

bool WindowAvailable() { return false; }

int RunWindow(const Options&) {
  std::cerr << "civ: this build has no window; run with --headless\n";
  return 2;
}

#endif

}  // namespace game
