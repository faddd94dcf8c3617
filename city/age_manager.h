// The age tables that the resource catalogue fills (the age system builds on them).
#pragma once

#include <string>
#include <vector>

#include "core/game_types.h"
#include "engine/mono_singleton.h"
#include "engine/ordered_map.h"

class AgeManager : public MonoSingleton<AgeManager> {
 public:
  engine::OrderedMap<AgeType, std::vector<std::string>> ageResource;  ///< age → resource ids, in load order
  engine::OrderedMap<std::string, AgeType> resourceAgeTypes;          ///< resource id → its age (last wins)
};
