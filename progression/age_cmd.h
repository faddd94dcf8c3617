// The player's action on the ages: handing in an age mission. It checks the mission and the stock, marks it
// done (the last one of an age advances it), takes the amount and answers why it was refused; the mission row
// only shows the answer.
#pragma once

#include <string>

#include "core/command.h"

namespace progcmd {

inline constexpr const char* kNoMission = "没有这个任务";
inline constexpr const char* kMissionDone = "任务已完成";
inline constexpr const char* kNoStock = "资源不足";

/// Hands in the age mission of that id: refused (nothing changes) when it is unknown, already done or the
/// stock is short; otherwise the mission is done, the age may advance, and the amount leaves the stock.
CommandResult DeliverAgeMission(const std::string& missionId);

}  // namespace progcmd
