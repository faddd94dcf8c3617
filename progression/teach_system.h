// Stand-in for the first-run teaching until it is built: the boot's calls of it, in this one place. The
// teaching's issue replaces this file with TeachSystem itself.
#pragma once

#include "engine/process_state.h"

class TeachSystem {
 public:
  /// Teaching enabled: a load that found no record turns it on, any other load off.
  static inline bool teachActive = false;

  static void SetTeachActive(bool on) { teachActive = on; }
  /// The first-run teaching plays (the boot asks when no record was found): nothing to play yet.
  static void PlayTeach() {}
};

inline const bool kTeachStandInReset = engine::RegisterReset(engine::ResetStage::State, "the teaching stand-in",
                                                             [] { TeachSystem::teachActive = false; });
