// The war offers.
#include "military/war_mission.h"

#include <algorithm>
#include <cmath>

#include "city/city_math.h"
#include "core/game_data.h"
#include "core/player_info.h"
#include "military/war_random.h"

namespace warmission {

// The power is cut to a whole number before the multiplication, so the order matters: a force of
// 10000 gives about 251188.7, cut to 251188, and pays 2009504. Multiplying first would lose the
// multiple of 8.
BigInteger MoneyFor(int64_t force) {
  if (force <= 0) return BigInteger(0);
  const double power = std::pow(static_cast<double>(force), static_cast<double>(1.35f));
  return citymath::BigTrunc(power) * BigInteger(8);
}

WarMission Make(int64_t fixAmount, float baseFix, const std::vector<std::string>& missionNames) {
  WarRandom& rng = WarRandom::Source();
  WarMission m;
  m.timeLefe = rng.Range(350, 800);
  // With a baseFix of 1 the factor lies between 0.35 and 1.65. It sizes the force and also picks
  // the difficulty, so a larger baseFix makes offers both stronger and more often hard.
  const float range = rng.Range(baseFix * 0.35f, baseFix * 1.65f);
  // No names to draw from: the offer still comes, under a plain name, and no draw is spent on it.
  m.missionName = missionNames.empty() ? std::string(kNoName)
                                       : missionNames[static_cast<size_t>(rng.Range(0, static_cast<int>(missionNames.size())))];
  // The label follows the factor alone, not the army's size; the bounds 0.7 and 1.3 themselves
  // count as ordinary.
  if (range < 0.7f) {
    m.difficulties = "简单";
  } else if (range > 1.3f) {
    m.difficulties = "困难";
  } else {
    m.difficulties = "普通";
  }
  // An army of 3000 is sized as 5000, so a factor of 0.5 gives an enemy of 2500.
  const float base = static_cast<float>(std::max<int64_t>(fixAmount, kMinForceBase));
  const int32_t force = citymath::RoundI32(range * base);
  SetBattleForce(m, BigInteger(force));

  // k is 0, 1 or 2: two draws in three pay money, and only 0 goes on to try legacy points.
  const int k = rng.Range(0, 3);
  const BigInteger money = MoneyFor(force);
  if (k >= 1) {
    m.warRewardType = WarRewardType::Money;
    SetAmount(m, money);
    return m;
  }
  // A force of 100000 gives 1000 from the power and so 10 points; below a force of about 2155 the
  // result is under 1.
  const double legacy =
      std::pow(static_cast<double>(force), static_cast<double>(0.6f)) * static_cast<double>(0.01f);
  const int32_t points = citymath::SatI32(legacy);
  if (points >= 1) {
    m.warRewardType = WarRewardType::Legacy;
    SetAmount(m, BigInteger(points));
    return m;
  }
  // Reached only when the legacy draw came out below one point: an even draw then decides between
  // the full money and a single point.
  if (rng.Range(0, 2) == 0) {
    m.warRewardType = WarRewardType::Money;
    SetAmount(m, money);
  } else {
    m.warRewardType = WarRewardType::Legacy;
    SetAmount(m, BigInteger(1));
  }
  return m;
}

BigInteger BattleForce(const WarMission& m) {
  BigInteger v;
  return BigInteger::TryParse(m.battleforce, v) ? v : BigInteger(0);
}

void SetBattleForce(WarMission& m, const BigInteger& v) { m.battleforce = v.ToString(); }

BigInteger Amount(const WarMission& m) {
  BigInteger v;
  return BigInteger::TryParse(m.amountStr, v) ? v : BigInteger(0);
}

void SetAmount(WarMission& m, const BigInteger& v) { m.amountStr = v.ToString(); }

std::string TimeLeft(const WarMission& m) {
  const int32_t minutes = m.timeLefe / 60;
  const int32_t seconds = m.timeLefe - 60 * minutes;
  return std::to_string(minutes) + "分" + std::to_string(seconds) + "秒";
}

BattleReward ToReward(const WarMission& m) { return BattleReward{m.warRewardType, Amount(m)}; }

bool SameOffer(const WarMission& a, const WarMission& b) {
  return a.battleforce == b.battleforce && a.difficulties == b.difficulties && a.warRewardType == b.warRewardType &&
         a.amountStr == b.amountStr && a.missionName == b.missionName;
}

// Both legacy counters grow by the same saturating amount, so a huge reward stops at the 64-bit
// limit instead of wrapping. A reward of kind None pays nothing.
void Pay(const BattleReward& reward, int times) {
  if (reward.rewardType == WarRewardType::Legacy) {
    LegacyData& legacy = GameData::I().legacyData;
    const int64_t n = citymath::SatMul(reward.amount.ToInt64Saturated(), times);
    legacy.legacyPoint = citymath::SatAdd(legacy.legacyPoint, n);
    legacy.totalSource = citymath::SatAdd(legacy.totalSource, n);
  } else if (reward.rewardType == WarRewardType::Money) {
    PlayerInfo::AddMoney(reward.amount * BigInteger(times));
  }
}

void OnReward(const WarMission& m) { Pay(ToReward(m), 1); }

// Only the kind and the amount are kept. HasWon judges by the kind, so keeping a reward of kind
// None leaves nothing to pay.
void KeepWon(const BattleReward& reward) {
  WarMission kept;
  kept.warRewardType = reward.rewardType;
  SetAmount(kept, reward.amount);
  GameData::I().wonReward = kept;
}

bool HasWon() { return GameData::I().wonReward.warRewardType != WarRewardType::None; }

bool PayWon(int times) {
  if (!HasWon()) return false;
  const BattleReward reward = ToReward(GameData::I().wonReward);
  // The record is emptied before the payment, from a copy taken above, so a second call finds
  // nothing and cannot pay the same win twice.
  GameData::I().wonReward = WarMission{};
  Pay(reward, times);
  return true;
}

}  // namespace warmission
