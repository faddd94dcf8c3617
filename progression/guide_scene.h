// The tutorial's and the first-run teaching's objects in the game scene.
#pragma once

#include "engine/scene.h"

/// Creates the tutorial with its panel on the interface canvas (when the scene has one), the first-run
/// teaching on a canvas of its own, the list-driven teaching runner and the tips.
void BuildGuideObjects(engine::Scene& s);
