// One frame of the game: time, scene loads, starts, updates, routines, end-of-frame destruction.
#pragma once

namespace engine {

class FrameLoop {
 public:
  /// Advances real time by realDelta seconds (game time by realDelta × time scale) and runs one frame.
  static void Step(float realDelta);
  /// The application's events, delivered to every component of the scene.
  static void SendApplicationPause(bool paused);
  static void SendApplicationFocus(bool focused);
  static void SendApplicationQuit();
  /// Unloads the scene, stops every routine and zeroes the clocks (tests, end of program).
  static void Reset();
};

}  // namespace engine
