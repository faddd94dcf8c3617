// What the battles need of the generals and the rewarded ads, which are not in the game yet: the neutral
// answer of each, in this one place, until those parts answer it themselves. (The legacy's troop upgrades
// and battle counters are the legacy stand-in's, progression/legacy.h.)
#pragma once

#include <string>
#include <vector>

namespace warstandin {

/// The tactics of the general leading the army: none, as no general can lead one yet.
inline std::vector<std::string> LeadingGeneralTactics() { return {}; }

/// Whether the result panel may offer its doubled rewards through a rewarded ad: not while the game has
/// no ad entry to count them against the daily cap.
inline bool DoubledRewardsOffered() { return false; }

}  // namespace warstandin
