// The age manager: the age missions and the advance from age to age, the buildable list's unlocks by age and
// by civilisation, and the registries of what belongs to which age (resources, troop kinds).
#pragma once

#include <string>
#include <vector>

#include "core/game_types.h"
#include "engine/event.h"
#include "engine/mono_singleton.h"
#include "engine/ordered_map.h"
#include "progression/age_data.h"

/// A civilisation's own building and the age it belongs to.
struct KyBuildingByAge {
  AgeType age = AgeType::PrimitiveAge;
  CiviliztionType civiliztionType = CiviliztionType::None;
  BuildingType type{};  ///< never set: the entries name their building by id
  std::string buildingID;
};

class AgeManager : public MonoSingleton<AgeManager> {
 public:
  /// The last age there is: an advance stops here.
  static constexpr AgeType kLastAge = AgeType::MarConloneAge;

  std::vector<AgeType> firstInto;  ///< the ages entered, in order (an age entered again is listed again)
  engine::OrderedMap<AgeType, std::vector<std::string>> ageResource;  ///< age → resource ids, in load order
  engine::OrderedMap<std::string, AgeType> resourceAgeTypes;          ///< resource id → its age (last wins)
  std::vector<KyBuildingByAge> buildingByKyNAge;                      ///< the civilisations' own buildings
  engine::OrderedMap<AgeType, std::vector<TroopType>> ageTroopList;   ///< age → troop kinds, in load order
  engine::OrderedMap<TroopType, AgeType> troopAge;                    ///< troop kind → its age (last wins)
  engine::OrderedMap<AgeType, std::vector<AgeMissonSO>> ageMissions;  ///< age → missions, in load order
  engine::OrderedMap<std::string, bool> ageMissionByResult;          ///< done flags by mission id
  /// Raised by every unlock of buildings (twice in an advance, before the age moves).
  engine::Event<> OnAgeUnLock;
  /// Raised once the player has entered the next age: the chat box announces it.
  static engine::Event<>& OnAgeUp();

  void Awake() override;
  void Start() override;

  /// Reads the folder "AgeMission" into `ageMissions` (a broken folder is logged and leaves none).
  void LoadAgeMissionFormAssets();
  /// The age has missions and every one of them is done.
  bool CheckAge(AgeType type);
  /// One age on: the next age's buildings, the presentation, the civilisation's buildings, the age itself,
  /// the tutorial check, the chat broadcast and the Steam age's industry. Nothing past the last age.
  void UnlockNextAge();
  /// The age advance the game grants (the last mission delivered, a load that finds the age's missions all
  /// done, the developer panel): `UnlockNextAge` and the new age entered in `firstInto`. False at the last age.
  bool AdvanceAge();
  /// The civilisation's own buildings of ages up to `type` join the buildable list (once each).
  void UnlockUnqueBuilding(AgeType type, CiviliztionType kyType);
  /// At a load, after the done flags are restored: every age's unlocks up to the current one, and the
  /// advance a completed age is owed.
  void CheckPlayerAge();
  /// A new world's first unlocks.
  void OnLoadUnlock();
  void OnUnlockAgeBuildings(AgeType type);
  /// The Steam age's industry switch and its coal deposits.
  void OnAgeChange(AgeType age);
  void OnAgeChangeGolbo(AgeType age);

  /// A saved done mission: the loaded mission with that id is done (an unknown id is skipped).
  void SetMissionDone(const std::string& id);
  bool IsMissionDone(const std::string& id) const;
  /// The mission with that id, or null.
  const AgeMissonSO* FindMission(const std::string& id) const;
  /// The missions of an age (empty when it has none).
  const std::vector<AgeMissonSO>& MissionsOf(AgeType age) const;
  /// The number of done missions.
  int DoneCount() const;

  /// The resource's age (`PrimitiveAge` when unknown).
  AgeType GetAge(const std::string& resourceId) const;
  /// The resources of an age, or null when it has none.
  const std::vector<std::string>* GetResList(AgeType type) const { return ageResource.find(type); }
  /// Lists a troop kind under its age (filled by the troop catalogue).
  void AddTroopInAge(AgeType age, TroopType type) {
    ageTroopList[age].push_back(type);
    troopAge[type] = age;
  }
  /// The troop kinds of an age: null for a negative age, the first age's list for an age without one.
  const std::vector<TroopType>* GetAgeTroop(int age) const {
    if (age < 0) return nullptr;
    if (const auto* list = ageTroopList.find(static_cast<AgeType>(age))) return list;
    return ageTroopList.find(AgeType::PrimitiveAge);
  }
  /// The troop kinds of the ages before `age`, in age order.
  std::vector<TroopType> GetTroopTypesBeforeAge(AgeType age) const;

 private:
  void UnlockAgeList(AgeType age);
};
