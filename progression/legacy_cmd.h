// The player's actions on the legacy: the resource and troop bonuses bought with legacy points, the support
// rewards bought with support points, and the sale of the civilisation. Each checks the points and the caps,
// pays, applies and answers why it was refused; the legacy window and the shop only show the answer.
#pragma once

#include <string>

#include "core/command.h"
#include "core/game_types.h"

namespace progcmd {

inline constexpr const char* kNoLegacyPoints = "传承点数不足";
inline constexpr const char* kNoSupportPoints = "支持点数不足";
inline constexpr const char* kTopLevel = "已达最高等级";
inline constexpr const char* kNoReward = "没有这个奖励";
inline constexpr const char* kOwned = "已拥有";
inline constexpr const char* kNoLegacy = "没有传承";
inline constexpr const char* kSold = "文明已出售";
inline constexpr const char* kNoAttribute = "没有这项属性";

/// The highest level of a troop kind's attribute bonus.
inline constexpr int kMaxTroopLevel = 100;

/// Buys the resource's next bonus level with legacy points; refused at the top level or with too few points.
CommandResult BuyResourceFix(const std::string& resID);

/// Buys the next level of a troop kind's attribute (hp, combat or speed) with legacy points; `original` is
/// the attribute's value the bonus is a share of. Refused at the top level or with too few points.
CommandResult BuyTroopFix(TroopType type, TroopAttributeType attribute, float original);

/// Buys a support reward with support points: its building joins the buildable list, with a toast.
/// Refused for an unknown or owned reward or too few points.
CommandResult BuySupportReward(const std::string& rewardID);

/// Sells the civilisation for the points the sell panel computed (`Legacy::SellThisKy`): credits them, starts
/// a new world from the first age (saved once) and loads the start scene. Refused once sold in this scene.
CommandResult SellCivilisation();

}  // namespace progcmd
