// Runs the game frame by frame without a window, and reports its state.
#pragma once

#include <string>

#include "app/game/options.h"

namespace game {

/// The state printed by --summary, as one JSON object.
std::string SummaryJson();
/// One status line per economy pass.
std::string StatusLine();

/// Boots the first scene and steps frames until the run ends; returns the process exit status.
int RunHeadless(const Options& options);

/// Common set-up of both front ends: data folder, seed, log printing, scenes.
void PrepareGame(const Options& options);

}  // namespace game
