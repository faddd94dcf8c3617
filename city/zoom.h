// Tap feedback of anything placed on the map: a short scale punch.
#pragma once

#include "engine/scene.h"

class Zoom : public engine::Component {
 public:
  float punch = 0.1f;  ///< extra scale of the punch
  bool punching = false;

  void Awake() override {}
  /// Starts the punch (the drawing side animates it and clears the flag).
  void OnZoom() { punching = true; }
};
