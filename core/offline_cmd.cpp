// The choice on the offline reward.
#include "core/offline_cmd.h"

#include "core/game_saver.h"
#include "core/player_info.h"

namespace corecmd {

CommandResult TakeOfflineReward(OfflineTake how) {
  GameSaver* saver = GameSaver::InstanceIfAny();
  if (saver == nullptr || !saver->offlineMoneyDue) return CommandResult::Refused(kNoOfflineReward);
  // Cleared before paying, so a second call for the same offer is refused above.
  saver->offlineMoneyDue = false;
  const BigInteger& profit = saver->offlineOffer.profit;
  // With a profit of 500, Threefold adds 1500 and Plain adds 500.
  PlayerInfo::AddMoney(how == OfflineTake::Threefold ? profit * BigInteger(3) : profit);
  return CommandResult::Done();
}

}  // namespace corecmd
