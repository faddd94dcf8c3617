// Frame time, time scale, real time and the application's settings and events read by the game.
#pragma once

#include <cstdint>

namespace Time {
/// Game seconds of the last frame (real delta × time scale).
float deltaTime();
float unscaledDeltaTime();
/// 0 halts every game-time wait; the real-time waits go on.
float timeScale();
void SetTimeScale(float scale);
/// Game seconds since start.
double time();
/// Real seconds since start (virtual in headless runs: the sum of the frame steps).
double realtimeSinceStartup();
int64_t frameCount();
}  // namespace Time

namespace Application {
/// The frame-rate target the front end paces to; -1 is the platform's default.
int targetFrameRate();
void SetTargetFrameRate(int fps);
bool runInBackground();
void SetRunInBackground(bool on);
/// Asks the front end to end the program after the current frame.
void Quit();
bool QuitRequested();
void ClearQuitRequest();
}  // namespace Application

namespace engine {
/// Advanced by the frame loop only.
void AdvanceTime(float realDelta);
void ResetTime();
}  // namespace engine
