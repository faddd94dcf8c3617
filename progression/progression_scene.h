// The progression's objects in the game scene and the calls of the core it answers.
#pragma once

#include "engine/scene.h"

/// Creates the technology system and window, the trade orders and the daily missions, the ranks and offices,
/// the officials and the generals with their windows on a canvas of their own and their buttons on the status
/// bar (when the scene has one), and answers the core's calls for the research and official bonuses, the load
/// steps, a new world's technology list, the legacy sale's reset of the offices, and the builds and upgrades
/// counted for the day's missions and for power.
void BuildProgressionObjects(engine::Scene& s);

/// The core's and the city's calls the progression answers (also for tests that build their own scene).
void InstallProgressionHooks();
