// The war offers: building an offer from the army's full force, its countdown text and its reward.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/game_records.h"
#include "core/game_types.h"
#include "engine/big_integer.h"

/// What a battle pays: money or legacy points. One record for the offers and the battles.
struct BattleReward {
  WarRewardType rewardType = WarRewardType::None;
  BigInteger amount;
};

namespace warmission {

inline constexpr int32_t kMinForceBase = 5000;     ///< offers are sized on at least this force
inline constexpr const char* kNoName = "无名敌军";  ///< the name of an offer when no names are given

/// A new offer sized on a full army's force, with draws in this order: time left (350 to 799 s), the
/// size factor, the name, the reward kind, and for a small legacy reward one more draw.
WarMission Make(int64_t fixAmount, float baseFix, const std::vector<std::string>& missionNames);

/// The money an offer of this force pays: (force ^ 1.35, truncated) × 8, always a multiple of 8; nothing for
/// no force.
BigInteger MoneyFor(int64_t force);

/// The enemy force; 0 for a text that is not a number.
BigInteger BattleForce(const WarMission& m);
void SetBattleForce(WarMission& m, const BigInteger& v);
/// The reward amount; 0 for a text that is not a number.
BigInteger Amount(const WarMission& m);
void SetAmount(WarMission& m, const BigInteger& v);

/// "5分7秒" for 307 seconds: whole minutes, then the seconds left, without leading zeros.
std::string TimeLeft(const WarMission& m);
BattleReward ToReward(const WarMission& m);
/// The same offer, whatever time it has left.
bool SameOffer(const WarMission& a, const WarMission& b);

/// Pays a reward `times` over: legacy points (available and earned in all), or money.
void Pay(const BattleReward& reward, int times);
/// Pays the offer's reward straight away.
void OnReward(const WarMission& m);

/// Keeps a won battle's reward in the game record until a choice pays it (replacing any kept before).
void KeepWon(const BattleReward& reward);
/// Whether a won battle's reward is kept and unpaid.
bool HasWon();
/// Pays the kept reward `times` over and lets it go; false (nothing paid) when none is kept.
bool PayWon(int times);

}  // namespace warmission
