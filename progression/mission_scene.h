// The trade orders' and the daily missions' objects in the game scene.
#pragma once

#include "engine/scene.h"

/// Creates the trade-order manager with the market's order row template, the daily-mission manager, its
/// window on the canvas and, when the scene has a status bar, the window's button with its notice mark.
void BuildMissionObjects(engine::Scene& s, engine::SceneObject* canvas);
