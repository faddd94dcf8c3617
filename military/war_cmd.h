// The player's actions of the war window's rooms: a conquest's fight and the opening of a sailing line.
#pragma once

#include <functional>
#include <string>

#include "core/command.h"

namespace militarycmd {

inline constexpr const char* kNoMap = "没有这张地图";
inline constexpr const char* kNoArmy = "没有军队";
inline constexpr const char* kNoFood = "粮食不足，需要军队战力七倍以上的粮食";
inline constexpr const char* kNoLine = "请先选择航线";

/// Sets the battle up on the enemy a conquest map holds at its saved progress, paying what a war offer of
/// that force pays, while the army has force and more food than kFoodPerForce times it. A won battle adds
/// one to that map's progress; then `after` runs with the outcome.
CommandResult FightConquest(const std::string& mapId, std::function<void(bool won)> after = {});

/// Opens the sailing line of these goods (at level 1, with its need); the reason is the line's own when it
/// cannot be opened.
CommandResult StartSailLine(const std::string& sailResId);

}  // namespace militarycmd
