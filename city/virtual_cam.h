// The map camera's pinch zoom with its level of detail, and the button that recentres it on the lord hall.
#pragma once

#include "engine/camera.h"
#include "engine/event.h"
#include "engine/scene.h"

class MapLod;

/// The pinch-zoom camera whose zoom sets the lens size and switches the map's look.
class VirtualCamControl : public engine::PinchZoomCamera {
 public:
  engine::Camera* cam = nullptr;  ///< the map's camera (the pinch component's own when not set)
  MapLod* lod = nullptr;

  /// The map's cells, each whole.
  bool PanBounds(engine::Vec2& min, engine::Vec2& max) override;

 protected:
  void SetZoom(float current) override;
};

class CamGotoLongHouse : public engine::Component {
 public:
  static constexpr float kMoveSeconds = 0.3f;
  engine::SceneObject* cam = nullptr;  ///< the object the camera follows (the main camera's when not set)
  engine::Event<> action;

  /// Moves the camera, animated, over the lord hall.
  void OnClick();
};
