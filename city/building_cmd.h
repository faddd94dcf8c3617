// The player's actions on buildings: build, upgrade, sell, open and close, industrialise. Each checks what the
// action needs (money, the cell, the stock), applies it and counts it (the legacy, the tutorial), and answers
// why it was refused; the windows only show the answer.
#pragma once

#include <string>

#include "core/command.h"
#include "engine/event.h"

class Building;
class Cell;

namespace citycmd {

inline constexpr const char* kNoMoney = "金钱不足";
inline constexpr const char* kNoCell = "没有选中的地块";
inline constexpr const char* kNoBuilding = "没有这座建筑";
inline constexpr const char* kNoParts = "工业机械不足";
/// The resource an industrialisation consumes.
inline constexpr const char* kMechPart = "工业机械";

/// Builds the template of that id on the cell and pays its price. A refusal that is not about the money
/// names what could not be built ("无法在这里建造…").
CommandResult Build(Cell* cell, const std::string& buildingID);

enum class UpgradeStep { One, Five, ToTenth };
/// Pays the step's price and raises the building (by one, by five, to the next tenth).
CommandResult Upgrade(Building* building, UpgradeStep step);

/// Sells the building, or every building of its kind; a building already sold is refused.
CommandResult Sell(Building* building, bool allOfKind);

/// Opens or closes the building, or every building of its kind.
CommandResult SetOpen(Building* building, bool open, bool allOfKind);

/// Consumes the building's mechanical parts and industrialises it.
CommandResult Industrialise(Building* building);

// What the build and upgrade commands tell the later rooms, each at its moment: the legacy counts the levels,
// the tutorial hears of the building built and checks its step. The rooms join once, at start, from their own
// files, and stay joined for the process (the reset leaves these events alone).
/// Levels built or upgraded (a build counts one), raised where the command counts them.
engine::Event<int>& OnLevelsCounted();
/// A building of that id was built and paid for (its last step).
engine::Event<const std::string&>& OnBuilt();
/// A building was upgraded and paid for (its last step).
engine::Event<>& OnUpgraded();

}  // namespace citycmd
