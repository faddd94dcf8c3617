// What the battles need of the rewarded ads, which are not in the game yet: the neutral answer, in this one
// place, until the ads answer it themselves. (The legacy's troop upgrades and battle counters are the legacy
// stand-in's, progression/legacy.h; the leading general's tactics are the generals', progression/generals.h.)
#pragma once

namespace warstandin {

/// Whether the result panel may offer its doubled rewards through a rewarded ad: not while the game has
/// no ad entry to count them against the daily cap.
inline bool DoubledRewardsOffered() { return false; }

}  // namespace warstandin
