// The player's actions on the army: the attribute upgrades bought with legacy points, and taking up a war
// offer (its battle is set up on the offer; the war window then opens the army's choice).
#pragma once

#include <cstddef>

#include "core/command.h"
#include "core/game_records.h"
#include "core/game_types.h"
#include "military/troop.h"
#include "progression/legacy_cmd.h"

namespace militarycmd {

inline constexpr const char* kMaxLevel = progcmd::kTopLevel;
inline constexpr const char* kNoLegacyPoints = progcmd::kNoLegacyPoints;
inline constexpr const char* kNoTroops = "兵力不足";
inline constexpr const char* kNothingLost = "没有损失的兵力";

/// The highest level of a kind's attribute.
inline constexpr int kMaxAttributeLevel = progcmd::kMaxTroopLevel;

/// Spends the legacy points of the next level of a kind's attribute and raises it by its share of the
/// value as the encyclopedia shows it (rounded to an integer).
CommandResult UpgradeTroopAttribute(TroopType kind, TroopAttributeType attribute);

/// Sets the battle up on the offer while the army has troops: its force and reward; a won battle takes the
/// offer off the list and refreshes the war window.
CommandResult AcceptWarOffer(const WarMission& offer);

/// A lost battle's recovery: the army gets back `rate` of what each kind lost (rounded), twice that for the
/// doubled choice; refused when nothing was lost.
CommandResult RecoverLostTroops(const TroopAmounts& lost, float rate, bool doubled);

/// The most war offers an ad's intelligence tops the list up to.
inline constexpr size_t kMaxOffersAfterAd = 20;

/// A watched ad's training: the army gains what its buildings train in that many minutes. Like every ad's
/// reward, refused (`progcmd::kAdsUsedUp`) once the day's ads have reached their cap.
CommandResult TrainFromAd(int minutes = 30);

/// A watched ad's intelligence: two or three new war offers (drawn), never past kMaxOffersAfterAd; tells
/// the player how many came. Refused like the training at the cap of ads.
CommandResult AddWarOffersFromAd();

}  // namespace militarycmd
