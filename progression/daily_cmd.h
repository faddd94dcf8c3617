// The player's action on the daily missions: claiming one. It checks that the mission is done today and not yet
// claimed, pays its reward, counts it among the completed missions and marks it claimed for the day.
#pragma once

#include <string>

#include "core/command.h"

namespace progcmd {

inline constexpr const char* kNoDailyMission = "没有这个任务";
inline constexpr const char* kNotClaimable = "任务未完成或已领取";
/// Why an ad's reward pays nothing: the day's rewarded ads have reached their cap.
inline constexpr const char* kAdsUsedUp = "今日已达上限";

/// Claims the daily mission of that id: refused (nothing changes) when it is unknown, not done today or
/// claimed already (a row shown before the day changed, a second press).
CommandResult ClaimDaily(const std::string& missionId);

}  // namespace progcmd
