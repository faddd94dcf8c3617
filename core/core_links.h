// Replaceable calls from the core into subsystems built on top of it (city, progression, military).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/game_types.h"
#include "engine/big_integer.h"
#include "engine/datetime.h"
#include "engine/ordered_map.h"

/// One slot per call the core makes upward. The subsystem that answers a slot sets it when its manager
/// wakes; until then the defaults below answer (or the slot is empty and the caller skips the call).
struct CoreLinks {
  /// Every resource id in catalogue order (ResMgr.allResID); default: none.
  std::function<const std::vector<std::string>&()> allResourceIds;
  /// The tactic ids of one rarity (TacticsMgr.rariryById); default: null, no list for any rarity.
  std::function<const std::vector<std::string>*(int rarity)> tacticIdsByRarity;
  /// The network clock's last time and whether it is usable; default: the published values of GetTime.
  std::function<DateTime()> networkTime;
  std::function<bool()> hasNetworkTime;

  // ---- the player economy and the economy pass ----
  std::function<float(const std::string&)> legacyFix;      ///< legacy bonus of a resource (fraction)
  std::function<float(const std::string&)> technologyFix;  ///< research bonus of a resource (fraction)
  std::function<float(const std::string&)> officialFix;    ///< officials' bonus of a resource (fraction)
  std::function<float()> officialGlobalAddition;           ///< the cabinet's bonus on every resource
  std::function<int64_t(const std::string&)> basePrice;    ///< market base price of a resource
  std::function<std::string(const std::string&)> resourceName;  ///< display name of a resource
  std::function<std::string(const std::string&)> localize;      ///< localised text of a key
  std::function<int64_t()> controlForceIncomeSum;  ///< control force of the working control-force buildings
  std::function<int64_t()> controlForceCostSum;    ///< control-force cost of the working buildings
  std::function<int64_t()> workPowerCostSum;       ///< manpower cost of the working buildings
  std::function<int64_t()> marketSaleAmount;       ///< what the market sells of one entry per pass
  std::function<void(engine::OrderedMap<TroopType, float>&)> collectTroopsPerMinute;
  std::function<int64_t()> techIncomePerMinute;
  std::function<void()> sailingRefresh;             ///< at the close of every unprotected pass
  std::function<void()> sailingPass;                ///< at the end of every pass's buckets
  std::function<void()> moneyBuildingsPassBegin;    ///< keep last pass's profit, zero the running one
  std::function<BigInteger()> moneyBuildingsProfit; ///< money buildings' profit of this pass
  std::function<void(int64_t manpower, int64_t workers)> statusBarPassEnd;
  std::function<void(float)> setBuildingUpdateOffset;
};

/// The process-wide links.
CoreLinks& Links();
/// Puts every slot back to its default (for tests, and when a scene's managers go away).
void ResetLinks();
