// Stand-in for the officials until they are built: their bonuses answer neutrally here, and the sale of a
// civilisation resets their record. The officials' issue replaces this file with OfficialManager itself.
#pragma once

#include <string>

#include "core/game_data.h"

class OfficialManager {
 public:
  /// The office bonus of a resource, and the cabinet's bonus on every resource (fractions): none yet.
  static float GetFix(const std::string& /*resID*/) { return 0.0f; }
  static float globalEffviveAddition() { return 0.0f; }
  /// The sale of a civilisation: back to rank 1 with no office open and nobody seated, power 0. The
  /// recruited officials and the prestige stay.
  static void ReStart() { GameData::I().officalData.OnreStart(); }
};
