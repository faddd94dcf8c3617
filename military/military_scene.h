// The military's objects in the game scene: the managers, the war window and the battle window.
#pragma once

#include "engine/scene.h"

/// Creates the troop, tactic, offer and battle managers, the war window with its button on the status bar,
/// and the battle window with its result panel. Call after the city's interface is built.
void BuildMilitaryObjects(engine::Scene& s);
