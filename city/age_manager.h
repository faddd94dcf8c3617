// The age tables that the resource and troop catalogues fill (the age system builds on them).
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
  engine::OrderedMap<AgeType, std::vector<TroopType>> ageTroopList;   ///< age → troop kinds, in load order

  /// Lists a troop kind under its age (filled by the troop catalogue).
  void AddTroopInAge(AgeType age, TroopType type) { ageTroopList[age].push_back(type); }
  /// The troop kinds of an age: null for a negative age, the first age's list for an age without one.
  const std::vector<TroopType>* GetAgeTroop(int age) const {
    if (age < 0) return nullptr;
    if (const auto* list = ageTroopList.find(static_cast<AgeType>(age))) return list;
    return ageTroopList.find(AgeType::PrimitiveAge);
  }
};
