// The player's action on the ages.
#include "progression/age_cmd.h"

#include "city/res_mgr.h"
#include "core/notice.h"
#include "core/player_info.h"
#include "progression/age_manager.h"

namespace progcmd {

CommandResult DeliverAgeMission(const std::string& missionId) {
  AgeManager* ages = AgeManager::InstanceIfAny();
  const AgeMissonSO* found = ages != nullptr ? ages->FindMission(missionId) : nullptr;
  if (found == nullptr) return CommandResult::Refused(kNoMission);
  // A done mission is never paid or granted again (a second tap on a row not yet refreshed).
  if (ages->IsMissionDone(missionId)) return CommandResult::Refused(kMissionDone);
  const AgeMissonSO mission = *found;  // the age's advance must not be read through a moved list
  if (mission.amount <= 0 || PlayerInfo::GetRes(mission.resID) < mission.amount)
    return CommandResult::Refused(kNoStock);
  mission.OnDone();
  // The amount is taken after the advance, which may have changed the stock (the new age's start goods).
  if (PlayerInfo::GetRes(mission.resID) >= mission.amount) {
    notice::Current().Toast("时代任务已完成：" + ResMgr::GetResName(mission.resID));
    PlayerInfo::MinusRes(mission.resID, mission.amount);
  }
  return CommandResult::Done();
}

}  // namespace progcmd
