// The conquest's and the sailing's objects in the game scene.
#pragma once

#include "engine/scene.h"

/// Creates the conquest's and the sailing's managers and windows; their buttons go on the war window's
/// panel (none without it).
void BuildConquestAndSailing(engine::Scene& s, engine::SceneObject* warPanel);
