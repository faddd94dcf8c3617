// Stand-in for the tactics catalogue until the generals are built: the record's general queue draws its
// tactic ids here. The tactics' issue replaces this file with TacticsMgr itself (loading folder "Tactic").
#pragma once

#include <string>
#include <vector>

#include "engine/ordered_map.h"
#include "engine/process_state.h"

class TacticsMgr {
 public:
  /// Tactic ids by rarity (0 to 4): empty until the catalogue is built (tests fill it).
  static inline engine::OrderedMap<int, std::vector<std::string>> rariryById;

  /// The ids of one rarity; null when the catalogue has none of it.
  static const std::vector<std::string>* IdsOfRarity(int rarity) { return rariryById.find(rarity); }
};

inline const bool kTacticsStandInReset =
    engine::RegisterReset(engine::ResetStage::State, "the tactics stand-in", [] { TacticsMgr::rariryById.clear(); });
