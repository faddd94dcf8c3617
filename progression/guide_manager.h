// Stand-in for the tutorial until it is built: what the other subsystems hand it is kept here, and its check
// does nothing but count. The tutorial's issue replaces this file with GuideManager itself.
#pragma once

#include <string>

#include "core/game_data.h"
#include "engine/process_state.h"

class GuideManager {
 public:
  /// The last building built (the tutorial's build steps read it).
  static inline std::string lastBuildType;
  /// Checks asked for so far: every action that can complete a step asks for one.
  static inline int checks = 0;

  /// The current step is checked against what the player did: no steps yet.
  static void Check() { ++checks; }
  /// The id of the last finished step, kept in the record.
  static const std::string& lastDoneMissionID() { return GameData::I().guideMission; }
  static void SetLastDoneMissionID(const std::string& id) { GameData::I().guideMission = id; }
};

inline const bool kGuideStandInReset = engine::RegisterReset(engine::ResetStage::State, "the tutorial stand-in", [] {
  GuideManager::lastBuildType.clear();
  GuideManager::checks = 0;
});
