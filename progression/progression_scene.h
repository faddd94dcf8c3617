// The progression's objects in the game scene.
#pragma once

#include "engine/scene.h"

/// Creates the technology system and window, the trade orders and the daily missions, the tutorial and the
/// teaching, the ages and the civilisation, the ranks and offices, the officials and the generals with their
/// windows on a canvas of their own and their buttons on the status bar (when the scene has one).
void BuildProgressionObjects(engine::Scene& s);
