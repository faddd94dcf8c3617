// The map's level of detail: the near look (labels and level numbers) or the far look, by the camera's zoom.
#pragma once

#include "engine/mono_singleton.h"

class MapLod : public MonoSingleton<MapLod> {
 public:
  float nearAmount = 12;  ///< orthographic size up to which the near look shows
  engine::SceneObject* farGo = nullptr;
  engine::SceneObject* nearGo = nullptr;

  void OnCamDisChance(float dis);
  /// Whether the near look is on (true without a near object).
  bool nearShown() const { return nearGo == nullptr || nearGo->activeSelf(); }
};
