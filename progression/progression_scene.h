// The progression's objects in the game scene and the calls of the core it answers.
#pragma once

#include "engine/scene.h"

/// Creates the technology system, the technology window on a canvas of its own and its button on the
/// status bar (when the scene has one), the trade orders and the daily missions, and answers the core's
/// calls for the research bonus, the load steps and a new world's technology list.
void BuildProgressionObjects(engine::Scene& s);

/// The core's calls the progression answers (also for tests that build their own scene).
void InstallProgressionHooks();
