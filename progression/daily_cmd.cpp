// The player's action on the daily missions.
#include "progression/daily_cmd.h"

#include <algorithm>

#include "city/city_math.h"
#include "core/game_data.h"
#include "core/notice.h"
#include "core/player_info.h"
#include "progression/daily_mission_mgr.h"
#include "progression/legacy.h"

namespace progcmd {

namespace {

int32_t SatAdd32(int32_t a, int32_t b) { return citymath::SatI32(citymath::SatAdd(a, b)); }

/// Pays a mission's reward, with its toast, and counts it among the completed missions.
void Reward(const DailyMissionAsset& mission) {
  GameData& data = GameData::I();
  const int32_t amount = mission.rewardAmount;
  const std::string shown = std::to_string(amount);
  switch (mission.rewardType) {
    case RewardType::Money:
      PlayerInfo::AddMoney(BigInteger(amount));
      notice::Current().Toast("完成任务获得=" + shown);
      break;
    case RewardType::Legacy:
      data.legacyData.legacyPoint = citymath::SatAdd(data.legacyData.legacyPoint, amount);
      notice::Current().Toast("完成任务获得=" + shown + "传承点");
      break;
    case RewardType::Persige:
      data.officalData.prestige = SatAdd32(data.officalData.prestige, amount);
      notice::Current().Toast("完成任务获得=" + shown + "声望点");
      break;
    case RewardType::Power:
      // Straight onto the record: a rank rises at the next power gain that checks it.
      data.officalData.power = SatAdd32(data.officalData.power, amount);
      break;
    case RewardType::None: break;
  }
  // The legacy record's count of completed missions, with its achievement.
  Legacy::AddMissionComplet(1);
}

}  // namespace

CommandResult ClaimDaily(const std::string& missionId) {
  DailyMissionMgr* mgr = DailyMissionMgr::InstanceIfAny();
  const DailyMissionAsset* mission = mgr != nullptr ? mgr->Find(missionId) : nullptr;
  if (mission == nullptr) return CommandResult::Refused(kNoDailyMission);
  if (!DailyMissionMgr::IsClaimable(*mission)) return CommandResult::Refused(kNotClaimable);
  Reward(*mission);
  std::vector<std::string>& done = DailyMissionMgr::day().doneMissionId;
  if (std::find(done.begin(), done.end(), mission->id) == done.end()) done.push_back(mission->id);
  mgr->OnCheck();  // the marks follow the claim
  return CommandResult::Done();
}

}  // namespace progcmd
