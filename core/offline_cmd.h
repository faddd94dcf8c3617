// The player's choice on the offline reward: the money it offers, taken plain or threefold (the threefold one
// after an ad, which the window asks for). Once per offer.
#pragma once

#include "core/command.h"

namespace corecmd {

inline constexpr const char* kNoOfflineReward = "没有可领取的离线收益";

enum class OfflineTake { Plain, Threefold };

/// Pays the money of the offline reward's open offer (GameSaver::offlineOffer), once or three times: refused
/// (nothing changes) when no offer's money is due (taken already, or none shown).
CommandResult TakeOfflineReward(OfflineTake how);

}  // namespace corecmd
