// The player's actions at the market: its upgrade and the resources put on sale or taken off.
#pragma once

#include <string>

#include "city/building_cmd.h"  // kNoMoney
#include "core/command.h"

namespace citycmd {

inline constexpr const char* kNoMarket = "没有市场";
inline constexpr const char* kSaleSlotsFull = "市场同时售卖量不足";

enum class MarketStep { One, Five, ToTenth };
/// Pays the step's price and raises the market.
CommandResult UpgradeMarket(MarketStep step);

/// Puts the resource on sale (while the market has a free sale slot) or takes it off.
CommandResult SetSale(const std::string& resID, bool onSale);

}  // namespace citycmd
