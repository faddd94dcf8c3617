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

/// Common set-up of both front ends: the data folder (locked while the game runs), seed, log printing, the
/// line printed for a failed save, scenes. False, with one line on standard error, when another game uses the
/// data folder: nothing in it has been touched.
bool PrepareGame(const Options& options);

}  // namespace game
