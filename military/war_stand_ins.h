// What the battles need of the generals, who are not in the game yet: the neutral answer, in this one place,
// until the generals answer it themselves. (The legacy's troop upgrades and battle counters are the legacy
// stand-in's, progression/legacy.h.)
#pragma once

#include <string>
#include <vector>

namespace warstandin {

/// The tactics of the general leading the army: none, as no general can lead one yet.
inline std::vector<std::string> LeadingGeneralTactics() { return {}; }

}  // namespace warstandin
