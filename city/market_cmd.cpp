// The player's actions at the market.
#include "city/market_cmd.h"

#include <utility>

#include "city/market.h"
#include "core/game_data.h"
#include "core/player_info.h"

namespace citycmd {

// Carries out the player's market upgrade and sale switches, returning a reason when a request is
// refused. The price is paid before the upgrade because cost refers to the market's own field,
// which an upgrade may change.
CommandResult UpgradeMarket(MarketStep step) {
  Market* m = Market::Instance;
  if (m == nullptr) return CommandResult::Refused(kNoMarket);
  const BigInteger& cost = step == MarketStep::One    ? m->upGradeCost
                           : step == MarketStep::Five ? m->upGradeCostx5
                                                      : m->upGradeCostx10;
  if (PlayerInfo::money() < cost) return CommandResult::Refused(kNoMoney);
  PlayerInfo::SetMoney(PlayerInfo::money() - cost);
  switch (step) {
    case MarketStep::One: m->Upgrade(); break;
    case MarketStep::Five: m->Upgradex5(); break;
    case MarketStep::ToTenth: m->UpgradeToCeil(); break;
  }
  return CommandResult::Done();
}

CommandResult SetSale(const std::string& resID, bool onSale) {
  auto& sales = GameData::I().saleCacah;
  if (!onSale) {
    // Taking a resource off sale needs no market, and an unknown id still counts as done.
    if (SaleRes* entry = sales.find(resID)) entry->canSale = false;
    return CommandResult::Done();
  }
  const Market* m = Market::Instance;
  // Without a market there are 0 slots, so putting on sale is refused. With 3 slots and 3 entries
  // on sale, 3 + 1 > 3 refuses too.
  const int32_t slots = m != nullptr ? m->lengthSale : 0;
  if (Market::CurrentSaleAmount() + 1 > slots) return CommandResult::Refused(kSaleSlotsFull);
  if (!sales.contains(resID)) {
    SaleRes entry;
    entry.resID = resID;
    sales.insert(resID, std::move(entry));
  }
  sales.find(resID)->canSale = true;
  return CommandResult::Done();
}

}  // namespace citycmd
