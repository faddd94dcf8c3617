// Window pixel size, the orthographic map camera with screen↔world conversion, and its zoom and pan.
#pragma once

#include "engine/color.h"
#include "engine/event.h"
#include "engine/scene.h"

namespace engine {

/// The window's drawable size in pixels (the front end sets it; 720 × 1280 headless).
class Screen {
 public:
  static int width();
  static int height();
  static void SetSize(int width, int height);
};

/// Looks at the world from its object's position. Screen points are window pixels (origin top-left,
/// y down); world points have y up. orthographicSize is half the view's height in world units.
class Camera : public Component {
 public:
  float orthographicSize = 8;
  Color background = Color::FromBytes(0x1E, 0x27, 0x2E);

  Vec2 position() const;
  void SetPosition(Vec2 p);
  /// World units per window pixel.
  float unitsPerPixel() const;
  Vec2 ScreenToWorldPoint(Vec2 screen) const;
  Vec2 WorldToScreenPoint(Vec2 world) const;
  /// A movement on the screen as a movement in the world (y flipped).
  Vec2 ScreenDeltaToWorld(Vec2 screenDelta) const;
  /// The world's visible bounds: lower-left and upper-right corners.
  Vec2 worldMin() const;
  Vec2 worldMax() const;

  /// The scene's first active camera (null when there is none).
  static Camera* main();
};

/// Zooms a camera with the pinch and the wheel, damped and clamped, and pans it with a drag that began off
/// the interface. Subclasses change what a zoom does by overriding SetZoom.
class PinchZoomCamera : public Component {
 public:
  Camera* camera = nullptr;  ///< the camera on this object, or the main one, when not set
  float minZoom = 3;         ///< smallest orthographic size
  float maxZoom = 30;
  float damping = 12;        ///< per real second; 0 applies zooms at once
  bool panWithDrag = true;

  /// The zoom the camera is moving to; SetZoom receives the damped value each frame until it arrives.
  float targetZoom() const { return target_; }
  float currentZoom() const { return current_; }
  /// Multiplies the target zoom (below 1 zooms in), clamped.
  void ZoomBy(float factor);
  void ZoomTo(float size);
  /// Moves the camera by a drag's world movement, stopped where PanBounds says the world ends: an edge
  /// of the world comes no further in than the window's edge (a world smaller than the window stays whole in it).
  void PanBy(Vec2 worldDelta);

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  ~PinchZoomCamera() override;

 protected:
  /// Applies a zoom; by default the camera's orthographic size.
  virtual void SetZoom(float current);
  /// The world's extent a pan keeps in view (lower-left and upper-right corners); false for no limit.
  virtual bool PanBounds(Vec2& min, Vec2& max) {
    (void)min;
    (void)max;
    return false;
  }
  Camera* cam();

 private:
  void Unsubscribe();
  float target_ = 0;
  float current_ = 0;
  bool subscribed_ = false;
  uint64_t zoomToken_ = 0, dragToken_ = 0;
};

}  // namespace engine
