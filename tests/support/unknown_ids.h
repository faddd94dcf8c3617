// A record holding, in each field the load checks against a catalogue, ids the game's data knows and ids no
// catalogue does (a technology shown and one unlocked, an office and its seat, a general's tactic, the
// general in command, a land).
#pragma once

#include "core/game_data.h"

namespace civtest {

inline GameData RecordWithUnknownIds() {
  GameData record;
  record.allUnLockTechsID = {"采集", "没有的科技", "采集"};
  record.allShowenTechName = {"伐木", "也没有"};
  record.officalData.allUnLockedOff = {"管家", "无名之官"};
  record.officalData.characterList.insert("无名之官", Character{});
  General g;
  g.sncCode = "G1";
  g.tacticID = {"Tactic_Charge", "Tactic_Nowhere", "Tactic_Charge"};
  record.allGenerals.insert("G1", g);
  record.currentGeneral = "GHOST";
  record.discoveredLandId = {"Land_Copper", "Land_Atlantis"};
  return record;
}

}  // namespace civtest
