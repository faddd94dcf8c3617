// Draws the map under the interface: cells by type, resource signs, buildings with their names and levels.
#pragma once

#include "engine/ui_world_painter.h"

namespace game {

/// One frame of the map as the window shows it, through the painter's camera. Cells stand where the map
/// lays them out; the near look adds the names, the level numbers and the resource signs' letters.
void PaintMap(engine::WorldPainter& painter);

}  // namespace game
