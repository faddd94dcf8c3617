// Frame time and application settings.
#include "engine/time.h"

#include "engine/process_state.h"

namespace {
// Keeps one process-wide clock that AdvanceTime steps once per frame and the getters read,
// together with the application settings and the quit flag. Deltas and totals stay fixed between
// steps, so a changed time scale shows in them from the next AdvanceTime on.
struct Clock {
  float delta = 0;
  float unscaledDelta = 0;
  float scale = 1;
  double gameTime = 0;
  double realTime = 0;
  int64_t frames = 0;
  int targetFps = -1;
  bool background = true;
  bool quit = false;
};
Clock g;
}  // namespace

namespace Time {
float deltaTime() { return g.delta; }
float unscaledDeltaTime() { return g.unscaledDelta; }
float timeScale() { return g.scale; }
void SetTimeScale(float scale) { g.scale = scale < 0 ? 0 : scale; }
double time() { return g.gameTime; }
double realtimeSinceStartup() { return g.realTime; }
int64_t frameCount() { return g.frames; }
}  // namespace Time

namespace Application {
int targetFrameRate() { return g.targetFps; }
void SetTargetFrameRate(int fps) { g.targetFps = fps; }
bool runInBackground() { return g.background; }
void SetRunInBackground(bool on) { g.background = on; }
void Quit() { g.quit = true; }
bool QuitRequested() { return g.quit; }
void ClearQuitRequest() { g.quit = false; }
}  // namespace Application

namespace engine {
void AdvanceTime(float realDelta) {
  g.frames += 1;
  g.unscaledDelta = realDelta;
  g.delta = realDelta * g.scale;
  g.realTime += realDelta;
  // Adds the scaled step instead of scaling the total, so a new scale leaves past time alone: 0.02
  // s at scale 0.5 adds 0.01.
  g.gameTime += static_cast<double>(realDelta) * g.scale;
}
void ResetTime() {
  // Only the frame-rate target survives; the scale, the background flag and a pending quit return
  // to their defaults.
  const int fps = g.targetFps;
  g = Clock{};
  g.targetFps = fps;
}
}  // namespace engine

namespace {
const bool kReset =
    engine::RegisterReset(engine::ResetStage::Settings, "the frame-rate target and the run-in-background flag", [] {
      Application::SetTargetFrameRate(-1);
      Application::SetRunInBackground(true);
    });
}  // namespace
