// The game's scenes, built by code: the first scene with its gates and the game scene with every manager.
#pragma once

#include <string>

#include "services/services_scene.h"

namespace game {

inline constexpr const char* kFirstScene = "Launch";
inline constexpr const char* kGameScene = "KyGameScene";
inline constexpr const char* kStartScene = "StartScene";  ///< a sale of the civilisation passes through it

struct SceneOptions {
  bool headless = true;  ///< nobody to press the consent button: it is given as if pressed
  bool mapVisuals = false;  ///< the map's link lines and carriers are made (a window draws them)
  ServicesOptions services;  ///< the game server and the chat line of the command line
};

/// Registers every scene of the game; call once before loading the first scene.
void RegisterGameScenes(const SceneOptions& options);

}  // namespace game
