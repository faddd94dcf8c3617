// The playable city's objects in the game scene (touch, camera, build list, building window, status bar,
// menu, coins) and how they are wired to one another.
#pragma once

#include "engine/scene.h"

/// Creates the playable city's objects: the tap handling, the camera's zoom and look, the build list, the
/// building window and its floating label, the level texts, the status bar (on the scene's "StatusBar"
/// when there is one), the panel coordination, the menu, the coin effect and the money pulse.
void BuildCityUiObjects(engine::Scene& s);
