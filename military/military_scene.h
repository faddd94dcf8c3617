// The military's objects in the game scene (managers, the war window, the battle window) and its links.
#pragma once

#include "engine/scene.h"

/// Creates the troop, tactic, offer and battle managers, the war window with its button on the status bar,
/// and the battle window with its result panel; then points the city's, the core's and the status bar's
/// calls into the army at them. Call after the city's interface is built.
void BuildMilitaryScene(engine::Scene& s);

/// The links alone (the army's limits and training, the tactics by rarity, the war offers' boot steps, the
/// status bar's battle force).
void InstallMilitaryLinks();
