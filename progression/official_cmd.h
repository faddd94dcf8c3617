// The player's actions on the officials and the generals: recruiting an official (who waits on the card until
// taken), taking the recruit, upgrading an official, and recruiting a general. Each checks the prestige and the
// seats, pays, counts for the legacy and answers why it was refused; the windows show the cards and the sounds.
#pragma once

#include <cstdint>
#include <string>

#include "core/command.h"

struct General;

namespace progcmd {

inline constexpr const char* kNoPrestige = "威望不足";
inline constexpr const char* kOfficialsFull = "官员已满";
inline constexpr const char* kGeneralsFull = "将领已满";
inline constexpr const char* kNoOfficial = "没有这个官员";
inline constexpr const char* kMaxLevel = "已达最高等级";
inline constexpr const char* kNoRecruit = "没有待收下的官员";
inline constexpr const char* kNoOffice = "没有选中的官职";
inline constexpr const char* kNoGeneral = "没有这个将领";

/// The prestige a general's recruit costs.
inline constexpr int32_t kGeneralRecruitCost = 50;

/// Draws a new official, counts the recruit and pays its prestige; the official waits in
/// `CharacMgr::currentCharacter` until `TakeRecruit`. Refused while the prestige is short or every seat is held.
CommandResult RecruitOfficial();

/// A watched ad's prestige (saturated at the record's bound); refused, paying nothing, once the day's ads
/// have reached their cap (the use that reaches it is counted and pays nothing).
CommandResult PrestigeFromAd(int32_t amount);

/// The waiting recruit joins the officials; refused when none waits (a second press of the card's button).
CommandResult TakeRecruit();

/// Pays the upgrade's prestige, counts it and draws its outcome: on a success the official rises a level.
/// `raised` (when given) tells which way the draw went. Refused for an unknown official, one at the top level
/// or too little prestige.
CommandResult UpgradeOfficial(const std::string& characterId, bool* raised = nullptr);

/// Seats the official in the office, leaving the office it held; the bonuses follow.
CommandResult SeatOfficial(const std::string& characterId, const std::string& office);

/// Dismisses the official: it leaves its office and the list.
CommandResult DismissOfficial(const std::string& characterId);

/// Whether a general can be recruited now (a free place and the prestige).
bool CanRecruitGeneral();
/// Pays the prestige and recruits a general with drawn name, picture and tactics; `recruited` (when given)
/// receives a copy to show. Refused while the prestige is short or the generals are at their limit.
CommandResult RecruitGeneral(General* recruited = nullptr);

/// The general of that code leads the battles; an empty code: nobody leads.
CommandResult LeadGeneral(const std::string& code);

/// Dismisses the general; the one leading leaves the lead first.
CommandResult DismissGeneral(const std::string& code);

}  // namespace progcmd
