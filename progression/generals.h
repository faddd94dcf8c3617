// What the rest of the game asks of the generals: the leader's tactics for a battle, and the ranges a granted
// general is brought into.
#pragma once

#include <string>
#include <vector>

#include "core/game_records.h"

/// The tactic ids of the general leading the army; none when no general leads or the leader's code names no
/// held general.
std::vector<std::string> LeadingGeneralTactics();

/// A granted general brought into the ranges the game knows: rarity 0 to 4.
void ClampGeneral(General& general);
