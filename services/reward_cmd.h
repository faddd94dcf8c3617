// The player's collects in the services' room: the coins and the trade orders a watched ad pays, and the
// community reward. Each checks what the collect needs, pays, and answers why it was refused; the windows play
// the sound and the coins.
#pragma once

#include "core/command.h"
#include "engine/big_integer.h"

/// The coin reward of an ad: 300 times the last GDP, and at least 100000.
BigInteger CoinRewardAmount();

namespace servicescmd {

inline constexpr const char* kNothingOffered = "没有可领取的奖励";
inline constexpr const char* kRewardTaken = "奖励已领取";

/// The trade orders one watched ad brings.
inline constexpr int kOrdersPerAd = 3;

/// Pays the coin reward offered (what `CoinRewardAmount` gave when the window showed) and empties the offer,
/// so it is paid once per showing; refused when nothing is offered.
CommandResult CollectCoinReward(BigInteger& offered);

/// A watched ad's trade orders (kOrdersPerAd small ones); refused, bringing none, once the day's ads have
/// reached their cap.
CommandResult TradeOrdersFromAd();

/// The community reward as its box shows it (the current age's `GroupReword::RewardFor`): paid once per game;
/// refused when it was taken already, and, keeping the reward open, in an age that offers none.
CommandResult ClaimCommunityReward(const BigInteger& shown);

/// The grant code's money (a developer's grant: paid as often as the code is typed).
CommandResult GrantCodeMoney(const BigInteger& amount);

}  // namespace servicescmd
