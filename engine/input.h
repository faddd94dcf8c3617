// Pointer input: raw presses become interface events and the game's taps, drags and pinch or wheel zooms.
#pragma once

#include "engine/event.h"
#include "engine/scene.h"

namespace engine {

/// A press and release without moving past the drag threshold.
struct Tap {
  int pointerId = 0;
  Vec2 screenPosition;       ///< where it was released, window pixels
  Vec2 startScreenPosition;  ///< where it was pressed
  Vec2 worldPosition;        ///< the release point through the main camera (the screen point with no camera)
  bool startedOverGui = false;
};

/// A movement of one pointer past the drag threshold, until its release. Never also a tap.
struct DragGesture {
  enum Phase { Began, Moved, Ended };
  Phase phase = Began;
  int pointerId = 0;
  int button = 0;
  Vec2 screenPosition;
  Vec2 screenDelta;  ///< since the last drag event, window pixels
  bool startedOverGui = false;
};

/// A pinch of two fingers or a wheel step.
struct ZoomGesture {
  float factor = 1;  ///< multiply the view's size by this: below 1 zooms in
  Vec2 screenCenter;
  bool overGui = false;
  bool fromWheel = false;
};

/// The game's gestures, raised while the front end delivers input (main thread, between frames).
class Input {
 public:
  static Event<const Tap&>& onTap();
  static Event<const DragGesture&>& onDrag();
  /// Only zooms that are not over the interface (a wheel over a list scrolls the list instead).
  static Event<const ZoomGesture&>& onZoom();
  static Vec2 pointerPosition();
  /// Whether the mouse pointer (or the first touch) is over an interface element.
  static bool pointerOverGui();
  static int pressedCount();
};

/// The raw input entry: the window calls these with window-pixel points; tests call them to play a gesture.
/// Pointer 0 is the mouse; touches use their own ids. Button 0 is the primary one.
class PointerInput {
 public:
  static inline float dragThreshold = 12;  ///< pixels a press may move and still be a tap
  static inline float wheelZoomStep = 0.9f;  ///< view size factor per wheel step towards the player's screen
  /// Real seconds an element must have been in view before a press on it counts: the second tap of a
  /// double tap must not land on the window the first one opened. The desktop window sets it; headless
  /// runs and tests press at once. Whatever it is, a press never acts on an element shown after the
  /// press began (the click, the drag and the release go nowhere).
  static inline float openSettleSeconds = 0;

  static void Down(int pointerId, Vec2 screen, int button = 0);
  static void Move(int pointerId, Vec2 screen);
  static void Up(int pointerId, Vec2 screen, int button = 0);
  /// steps > 0: the wheel turned away from the player (zooms in).
  static void Wheel(Vec2 screen, float steps);
  /// Forgets every press (window lost focus); drags end, nothing is tapped.
  static void CancelAll();
  /// Forgets everything including hover (tests, scene change).
  static void Reset();
};

}  // namespace engine
