// Stand-in for the war-mission offers until they are built: the boot's calls of them, in this one place. The
// war offers' issue replaces this file with EnemytroopManager itself.
#pragma once

class EnemytroopManager {
 public:
  /// The load hands the record's offers to the manager: nothing takes them yet.
  static void TakeSavedMissions() {}
  /// The offers' timed routines start once the clock runs: none yet.
  static void StartOffers() {}
};
