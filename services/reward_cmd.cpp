// The player's collects in the services' room.
#include "services/reward_cmd.h"

#include "core/game_data.h"
#include "core/player_info.h"
#include "progression/daily_cmd.h"
#include "progression/daily_mission_mgr.h"
#include "progression/mission_mgr.h"

// Prices and pays the rewards; a command that can refuse does so before it changes anything. The
// coin amount is fixed when asked for: a last GDP of 200 gives 60000, raised to 100000, while 1000
// gives 300000. With no player the GDP counts as 0, so the floor applies.
BigInteger CoinRewardAmount() {
  const PlayerInfo* player = PlayerInfo::InstanceIfAny();
  const BigInteger gdp = player != nullptr ? player->lastGdp : BigInteger(0);
  const BigInteger a = gdp * BigInteger(300);
  const BigInteger floor(100000);
  return a < floor ? floor : a;
}

namespace servicescmd {

CommandResult CollectCoinReward(BigInteger& offered) {
  if (offered.Sign() <= 0) return CommandResult::Refused(kNothingOffered);
  PlayerInfo::AddMoney(offered);
  // The offer is the caller's own variable, so emptying it makes a second collect fail the sign
  // check above.
  offered = BigInteger(0);
  return CommandResult::Done();
}

CommandResult TradeOrdersFromAd() {
  if (DailyMissionMgr::IsAdsLimit()) return CommandResult::Refused(progcmd::kAdsUsedUp);
  MissionMgr* orders = MissionMgr::Instance();
  for (int i = 0; i < kOrdersPerAd; ++i) orders->GetNewMission(10, 100, 80, 500, 3, 6, false);
  return CommandResult::Done();
}

CommandResult ClaimCommunityReward(const BigInteger& shown) {
  GameData& data = GameData::I();
  if (data.groupReword) return CommandResult::Refused(kRewardTaken);
  if (shown.Sign() <= 0) return CommandResult::Refused(kNothingOffered);
  // Marked only after the sign check, so an age without a reward does not use up the claim.
  data.groupReword = true;
  PlayerInfo::AddMoney(shown);
  return CommandResult::Done();
}

CommandResult GrantCodeMoney(const BigInteger& amount) {
  PlayerInfo::AddMoney(amount);
  return CommandResult::Done();
}

}  // namespace servicescmd
