// The progression's part of the boot, the load and a new world: the first-run teaching, the civilisation,
// the ages and their missions, the tutorial's last step. These are GameSaver's steps, defined here because
// they are the progression's own code; the boot in core calls them in its order.
#include <string>

#include "core/game_saver.h"
#include "core/player_info.h"
#include "progression/age_manager.h"
#include "progression/guide_manager.h"
#include "progression/player_ky_fix.h"
#include "progression/teach.h"

void GameSaver::SetFirstRunTeaching(bool on) { Teach::active = on; }

void GameSaver::StartTeaching() {
  if (Teach* teach = Teach::InstanceIfAny(); (!haveFile || Teach::active) && teach != nullptr) teach->PlayTeach();
}

void GameSaver::EnterCivilisation() { PlayerKyFix::EnterKy(PlayerInfo::kyType()); }

void GameSaver::ShowCivilisationChoice() { PlayerKyFix::ShowKyWindow(); }

void GameSaver::RestoreAgesEntered() {
  if (!GameData::I().firstEnableAgeType.empty()) AgeManager::Instance()->firstInto = GameData::I().firstEnableAgeType;
}

void GameSaver::RestoreTutorialAndAges() {
  if (!GameData::I().guideMission.empty()) GuideManager::SetLastDoneMissionID(GameData::I().guideMission);
  LoadAgeMission();
  AgeManager::Instance()->CheckPlayerAge();
}

void GameSaver::LoadAgeMission() {
  AgeManager* ages = AgeManager::Instance();
  for (const std::string& id : GameData::I().savedAgeMission) ages->SetMissionDone(id);
}

void GameSaver::UnlockUniqueBuildings(CiviliztionType ky) {
  AgeManager::Instance()->UnlockUnqueBuilding(GameData::I().currentAge, ky);
}

void GameSaver::UnlockFirstAge() { AgeManager::Instance()->OnLoadUnlock(); }
