// The age manager: missions, the advance, the unlocks and the age registries.
#include "progression/age_manager.h"

#include <algorithm>

#include "city/all_buildings.h"
#include "city/building_list.h"
#include "city/map.h"
#include "core/game_data.h"
#include "core/notice.h"
#include "core/player_info.h"
#include "engine/log.h"
#include "engine/process_state.h"
#include "progression/age_upgrade_fx.h"
#include "progression/guide_manager.h"
#include "shell/localization.h"
#include "shell/ui_manager.h"
#include "city/res_mgr.h"

namespace {

// Turns finished missions into ages. OnDone sets a mission's flag, CheckAge tests the current
// age's missions, and AdvanceAge runs UnlockNextAge, which extends the buildable list in
// PlayerInfo before it moves the current age. The done flags sit in one map keyed by mission id,
// apart from the missions themselves, so a load has to restore them before it calls
// CheckPlayerAge. That pass replays the unlocks up to the current age, and membership tests keep a
// replay from listing a building twice.
const std::vector<AgeMissonSO> kNoMissions;

const bool kReset = engine::RegisterReset(engine::ResetStage::State, "the age-up event", [] { AgeManager::OnAgeUp().Clear(); });

// Each resource of the catalogue is listed under the age that shows it, as the catalogue loads.
const bool kResourceAges = [] {
  ResMgr::onCatalogue = [](const std::vector<ResourceSO>& resources) {
    AgeManager* ages = AgeManager::Instance();
    for (const ResourceSO& so : resources) {
      ages->ageResource[so.showAge].push_back(so.resID);
      ages->resourceAgeTypes[so.resID] = so.showAge;
    }
  };
  return true;
}();

bool Contains(const std::vector<std::string>& list, const std::string& id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

/// Appends the ids the list lacks, in order.
void AppendMissing(std::vector<std::string>& list, const std::vector<std::string>& ids) {
  for (const std::string& id : ids)
    if (!Contains(list, id)) list.push_back(id);
}

AgeType Next(AgeType age) { return static_cast<AgeType>(static_cast<int>(age) + 1); }

/// The age entered is recorded, in the manager and in the record it saves with.
void EnterAge(AgeManager& ages, AgeType age) {
  // Runs after the age has moved. The whole list is then copied to the record, so order and
  // repeats survive; with no record bound, only the manager's list grows.
  ages.firstInto.push_back(age);
  if (GameData::IsBound()) GameData::I().firstEnableAgeType = ages.firstInto;
}

}  // namespace

engine::Event<>& AgeManager::OnAgeUp() {
  static engine::Event<> event;
  return event;
}

// ---- a mission ----

bool AgeMissonSO::IsDone() const {
  const AgeManager* ages = AgeManager::InstanceIfAny();
  return ages != nullptr && ages->IsMissionDone(id);
}

// Can be const because the mission holds no flag itself: the flag is stored in the manager under
// the id, where copies of the mission read it too.
void AgeMissonSO::SetDone(bool done) const { AgeManager::Instance()->ageMissionByResult[id] = done; }

void AgeMissonSO::OnDone() const {
  AgeManager* ages = AgeManager::Instance();
  // The flag must be set before CheckAge reads it, or the last mission of an age would not bring
  // the advance.
  SetDone(true);
  // The test is on the player's current age, whatever age this mission belongs to.
  if (ages->CheckAge(PlayerInfo::currentAge())) ages->AdvanceAge();
  std::vector<std::string>& saved = GameData::I().savedAgeMission;
  if (!Contains(saved, id)) {
    saved.push_back(id);
    Debug::Log("存入解锁时代任务");
  }
}

// ---- the manager ----

void AgeManager::Awake() {
  MonoSingleton<AgeManager>::Awake();
  LoadAgeMissionFormAssets();
  AllBuildings* catalogue = AllBuildings::Instance();
  buildingByKyNAge.clear();
  for (const auto& [ky, ids] : catalogue->buildingsByKy) {
    for (const std::string& id : ids) {
      KyBuildingByAge entry;
      const AgeType* age = catalogue->buildingAge.find(id);
      // A building without an age in the catalogue counts as PrimitiveAge and so unlocks from the
      // start.
      entry.age = age != nullptr ? *age : AgeType::PrimitiveAge;
      entry.civiliztionType = ky;
      entry.buildingID = id;
      buildingByKyNAge.push_back(std::move(entry));
    }
  }
}

void AgeManager::Start() {
  if (std::find(firstInto.begin(), firstInto.end(), AgeType::PrimitiveAge) == firstInto.end())
    firstInto.push_back(AgeType::PrimitiveAge);
}

void AgeManager::LoadAgeMissionFormAssets() {
  ageMissions.clear();
  std::vector<AgeMissonSO> all;
  try {
    // If the read throws, nothing is assigned: `all` stays empty and the manager runs on without
    // missions.
    all = agedata::LoadAgeMissions();
  } catch (const std::exception& e) {
    Debug::LogError(std::string("时代任务读取失败: ") + e.what());
  }
  for (AgeMissonSO& m : all) ageMissions[m.thisAge].push_back(std::move(m));
}

// An age with no mission list gives false, so missions cannot complete it. A mission without a
// stored flag counts as not done: two done out of three is still false.
bool AgeManager::CheckAge(AgeType type) {
  const std::vector<AgeMissonSO>* missions = ageMissions.find(type);
  if (missions == nullptr) return false;
  bool result = true;
  for (const AgeMissonSO& m : *missions)
    if (!IsMissionDone(m.id)) result = false;
  Debug::Log(std::string("距离升级时代还差=") + (result ? "True" : "False"));
  return result;
}

void AgeManager::UnlockNextAge() {
  const AgeType current = PlayerInfo::currentAge();
  // The last age has no next: an age outside the enumeration would be read as nothing everywhere.
  if (static_cast<int>(current) >= static_cast<int>(kLastAge)) return;
  const AgeType next = Next(current);
  UnlockAgeList(next);
  if (AgeUpgradeFx* fx = AgeUpgradeFx::InstanceIfAny()) fx->DoStart(next);
  UnlockUnqueBuilding(next, PlayerInfo::kyType());
  OnAgeUnLock.Invoke();
  // The steps above run while PlayerInfo still reports the old age, which is why they are handed
  // `next`. An OnAgeUnLock listener that asks for the current age gets the old one; the guide
  // check and OnAgeUp listeners get the new one.
  PlayerInfo::SetCurrentAge(next);
  GuideManager::Check();
  OnAgeUp().Invoke();
  OnAgeChange(next);
}

bool AgeManager::AdvanceAge() {
  // UnlockNextAge returns nothing, so the limit is tested here as well; otherwise the last age
  // would be entered again and reported as an advance.
  if (static_cast<int>(PlayerInfo::currentAge()) >= static_cast<int>(kLastAge)) return false;
  UnlockNextAge();
  EnterAge(*this, PlayerInfo::currentAge());
  return true;
}

void AgeManager::UnlockUnqueBuilding(AgeType type, CiviliztionType kyType) {
  std::vector<std::string>& canBuild = PlayerInfo::Instance()->allCanbuildID;
  for (const KyBuildingByAge& entry : buildingByKyNAge) {
    // Takes the civilisation's buildings of earlier ages too: for age value 2, entries of 0, 1 and
    // 2 pass and an entry of 3 is skipped.
    if (entry.civiliztionType != kyType || static_cast<int>(type) < static_cast<int>(entry.age)) continue;
    if (Contains(canBuild, entry.buildingID)) continue;
    Debug::Log(std::string("建筑") + ToString(entry.type));
    canBuild.push_back(entry.buildingID);
  }
  OnAgeUnLock.Invoke();
}

void AgeManager::CheckPlayerAge() {
  // Clamped so that the loop cannot run past the enumeration when the stored age is too high.
  const int current = std::min(static_cast<int>(PlayerInfo::currentAge()), static_cast<int>(kLastAge));
  for (int i = 0; i <= current; ++i) OnUnlockAgeBuildings(static_cast<AgeType>(i));
  // Comes after the replay and advances one age at most per call.
  if (CheckAge(PlayerInfo::currentAge())) AdvanceAge();
  OnAgeUnLock.Invoke();
}

void AgeManager::OnLoadUnlock() {
  UnlockAgeList(AgeType::PrimitiveAge);
  UnlockUnqueBuilding(AgeType::PrimitiveAge, PlayerInfo::kyType());
  OnAgeUnLock.Invoke();
}

void AgeManager::OnUnlockAgeBuildings(AgeType type) {
  OnAgeChangeGolbo(type);
  UnlockAgeList(type);
  UnlockUnqueBuilding(type, PlayerInfo::kyType());
}

void AgeManager::OnAgeChange(AgeType age) {
  if (age != AgeType::SteamAge) return;
  OnAgeChangeGolbo(AgeType::SteamAge);
  Debug::Log("生成煤矿");
  // Coal is placed here and not in OnAgeChangeGolbo, because the replay at a load calls that one:
  // the industry display comes back without another 75 being generated.
  if (Map* map = Map::InstanceIfAny()) map->GenerateRes(CellType::CoalCell, 75);
}

void AgeManager::OnAgeChangeGolbo(AgeType age) {
  if (age != AgeType::SteamAge) return;
  notice::Current().Refresh(notice::Status::Industry);
  if (BuildingListWindow* list = BuildingListWindow::I) list->OnIndustry();
}

void AgeManager::UnlockAgeList(AgeType age) {
  if (const std::vector<std::string>* ids = AllBuildings::Instance()->buildingsByAge.find(age))
    AppendMissing(PlayerInfo::Instance()->allCanbuildID, *ids);
}

// ---- missions ----

void AgeManager::SetMissionDone(const std::string& id) {
  // Flags are stored for loaded missions only, so the missions must be read before saved ids are
  // restored.
  if (FindMission(id) != nullptr) ageMissionByResult[id] = true;
}

bool AgeManager::IsMissionDone(const std::string& id) const {
  const bool* done = ageMissionByResult.find(id);
  return done != nullptr && *done;
}

const AgeMissonSO* AgeManager::FindMission(const std::string& id) const {
  // The pointer returned points into `ageMissions` and dies when LoadAgeMissionFormAssets clears
  // the map.
  for (const auto& [age, missions] : ageMissions)
    for (const AgeMissonSO& m : missions)
      if (m.id == id) return &m;
  return nullptr;
}

const std::vector<AgeMissonSO>& AgeManager::MissionsOf(AgeType age) const {
  const std::vector<AgeMissonSO>* missions = ageMissions.find(age);
  // The shared empty list gives the returned reference something that outlives the call.
  return missions != nullptr ? *missions : kNoMissions;
}

int AgeManager::DoneCount() const {
  int n = 0;
  // The flags are counted, not the entries, since SetDone can store false.
  for (const auto& [id, done] : ageMissionByResult)
    if (done) ++n;
  return n;
}

AgeType AgeManager::GetAge(const std::string& resourceId) const {
  const AgeType* age = resourceAgeTypes.find(resourceId);
  return age != nullptr ? *age : AgeType::PrimitiveAge;
}

std::vector<TroopType> AgeManager::GetTroopTypesBeforeAge(AgeType age) const {
  std::vector<TroopType> out;
  // The given age is left out: age value 2 collects the lists of 0 and 1, and ages without a list
  // add nothing.
  for (int a = 0; a < static_cast<int>(age); ++a)
    if (const auto* list = ageTroopList.find(static_cast<AgeType>(a))) out.insert(out.end(), list->begin(), list->end());
  return out;
}
