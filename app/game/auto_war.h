// A headless player of the war offers: accepts an offer, starts the fight and takes the result's choice.
#pragma once

namespace game {

/// One frame of the player: presses what a player would press next, through the windows' own buttons
/// (the war button, an offer's button, the start button, the result's first choice). Does nothing until
/// the boot is done, and nothing while the army is empty.
void AutoWarStep();

}  // namespace game
