// The player's actions on the legacy.
#include "progression/legacy_cmd.h"

#include "progression/legacy.h"
#include "progression/support_reward.h"

namespace progcmd {

CommandResult BuyResourceFix(const std::string& resID) {
  Legacy* legacy = Legacy::InstanceIfAny();
  if (legacy == nullptr) return CommandResult::Refused(kNoLegacy);
  if (Legacy::GetFix(resID).level >= Legacy::kMaxResourceLevel) return CommandResult::Refused(kTopLevel);
  if (!Legacy::SpendLegacyPoint(Legacy::GetLegacyCost(resID))) return CommandResult::Refused(kNoLegacyPoints);
  legacy->SetFix(legacy->resourcesAddtional, resID);
  return CommandResult::Done();
}

CommandResult BuyTroopFix(TroopType type, TroopAttributeType attribute, float original) {
  // The bonus lives in the record; the army's windows may stand in a scene without the legacy window.
  Legacy* legacy = Legacy::Instance();
  if (attribute != TroopAttributeType::Hp && attribute != TroopAttributeType::Combat &&
      attribute != TroopAttributeType::Speed)
    return CommandResult::Refused(kNoAttribute);
  // The cap is checked at the press too: a press that reached the button before it was disabled buys nothing.
  if (Legacy::GetTroopLevel(type, attribute) >= kMaxTroopLevel) return CommandResult::Refused(kTopLevel);
  if (!Legacy::SpendLegacyPoint(Legacy::GetLegacyCost(type, attribute)))
    return CommandResult::Refused(kNoLegacyPoints);
  legacy->SetFix(original, type, attribute);
  return CommandResult::Done();
}

CommandResult BuySupportReward(const std::string& rewardID) {
  SupportRewardManager* shop = SupportRewardManager::InstanceIfAny();
  const BuildingSReward* reward = shop != nullptr ? shop->Find(rewardID) : nullptr;
  if (reward == nullptr) return CommandResult::Refused(kNoReward);
  if (Legacy::HasReward(rewardID)) return CommandResult::Refused(kOwned);
  if (!Legacy::UseAdsCount(reward->price)) return CommandResult::Refused(kNoSupportPoints);
  shop->OnReward(*reward, true);
  return CommandResult::Done();
}

CommandResult SellCivilisation() {
  Legacy* legacy = Legacy::InstanceIfAny();
  if (legacy == nullptr) return CommandResult::Refused(kNoLegacy);
  // The points go with the first confirm; the scene change that follows ends the legacy's object.
  if (!legacy->OnSell()) return CommandResult::Refused(kSold);
  return CommandResult::Done();
}

}  // namespace progcmd
