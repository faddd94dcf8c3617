// The player's action on the technologies: research. It checks that the technology is discovered, not yet
// researched and within the points, researches it (its bonuses, the tutorial's check) and pays its cost.
#pragma once

#include <string>

#include "core/command.h"

namespace progcmd {

inline constexpr const char* kNoTech = "尚未发现该科技";
inline constexpr const char* kResearched = "已研究";
inline constexpr const char* kNoTechPoints = "科技点不足";

/// Researches the discovered technology of that name and pays its points; refused (nothing changes) when it is
/// not discovered, researched already or the points fall short now.
CommandResult Research(const std::string& techName);

}  // namespace progcmd
