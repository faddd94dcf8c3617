// The shell's objects in the game scene.
#pragma once

#include "engine/scene.h"

/// Creates the localisation table, the sound manager, the window manager and, on a canvas of their own,
/// the note panel, the warning dialog, the confirm box and the toast window.
void BuildShellObjects(engine::Scene& s);
