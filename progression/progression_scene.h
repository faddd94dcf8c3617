// The progression's objects in the game scene.
#pragma once

#include "engine/scene.h"

/// Creates the technology system, the technology window on a canvas of its own and its button on the
/// status bar (when the scene has one), the trade orders, the daily missions, the tutorial and the teaching.
void BuildProgressionObjects(engine::Scene& s);
