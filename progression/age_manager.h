// The age manager: the age tables the resource and troop catalogues fill, the ages entered once, the done flags of the
// age missions, and the unlocks of the buildable list. The age missions themselves are built later: until
// then the unlocks follow the current age alone.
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
  std::vector<AgeType> firstInto;  ///< the ages already entered once, from the record
  /// Done flags by mission id. Until the missions are loaded every saved id is entered as it stands.
  engine::OrderedMap<std::string, bool> ageMissionByResult;

  /// Lists a troop kind under its age (filled by the troop catalogue).
  void AddTroopInAge(AgeType age, TroopType type) { ageTroopList[age].push_back(type); }
  /// The troop kinds of an age: null for a negative age, the first age's list for an age without one.
  const std::vector<TroopType>* GetAgeTroop(int age) const {
    if (age < 0) return nullptr;
    if (const auto* list = ageTroopList.find(static_cast<AgeType>(age))) return list;
    return ageTroopList.find(AgeType::PrimitiveAge);
  }

  /// A saved age mission counts as done.
  void SetMissionDone(const std::string& id) { ageMissionByResult[id] = true; }
  /// The buildings of every age up to the current one become buildable (at a load).
  void CheckPlayerAge() { UnlockUpToCurrentAge(); }
  /// A new world's first unlocks.
  void OnLoadUnlock() { UnlockUpToCurrentAge(); }
  /// The civilisation's unique buildings of the age: none until the civilisations are built.
  void UnlockUnqueBuilding(AgeType /*age*/, CiviliztionType /*ky*/) {}

 private:
  /// Every building of the ages up to the current one joins the buildable list (once); from the Steam age
  /// on the build list and the status bar switch to the industry view.
  void UnlockUpToCurrentAge();
};
