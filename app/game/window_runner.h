// Runs the game in the desktop window: real-time frames, the world painted under the interface.
#pragma once

#include <functional>

#include "app/game/options.h"
#include "engine/ui_world_painter.h"

namespace game {

/// What the window draws under the interface every frame (the map's cells and buildings); set it before
/// RunWindow. Without one, only the interface is drawn over the camera's background.
void SetWorldPainting(std::function<void(engine::WorldPainter&)> paint);

/// True when this build has the desktop window.
bool WindowAvailable();

/// Boots the first scene in a window and runs frames at wall-clock speed until the player closes it (or
/// --seconds of game time have passed); leaves as a player closing the game would. Returns the process exit
/// status: 2 when no window can be opened.
int RunWindow(const Options& options);

}  // namespace game
