// The player's actions on buildings.
#include "city/building_cmd.h"

#include "city/all_buildings.h"
#include "city/building.h"
#include "city/city_math.h"
#include "city/map.h"
#include "core/notice.h"
#include "core/player_info.h"
#include "engine/log.h"

namespace citycmd {

// Carries out the player's orders on a building: each command tests its conditions, returns a
// refusal at the first that fails, then acts on the Building and answers Done. Build and Upgrade
// share Pay for the price, while Industrialise takes parts from the stock instead of money. The
// events are function-local statics, so each exists from its first use, whichever file joins
// first.
engine::Event<int>& OnLevelsCounted() {
  static engine::Event<int> event;
  return event;
}

engine::Event<const std::string&>& OnBuilt() {
  static engine::Event<const std::string&> event;
  return event;
}

engine::Event<>& OnUpgraded() {
  static engine::Event<> event;
  return event;
}

namespace {
/// Takes the price and redraws the money.
void Pay(const BigInteger& price) {
  // No balance test here: Build and Upgrade have both compared the money with the price before
  // they call this.
  PlayerInfo::SetMoney(PlayerInfo::money() - price);
  notice::Current().Refresh(notice::Status::Money);
}
}  // namespace

CommandResult Build(Cell* cell, const std::string& buildingID) {
  engine::SceneObject* templ = AllBuildings::Instance()->Template(buildingID);
  const Building* def = templ != nullptr ? templ->GetComponent<Building>() : nullptr;
  // An id without a template, or a template without a Building, leaves def null: the price is then
  // 0 and the refusal below names the raw id.
  const BigInteger price(def != nullptr ? def->moneyCost() : 0);
  if (PlayerInfo::money() < price) return CommandResult::Refused(kNoMoney);
  if (cell == nullptr) return CommandResult::Refused(kNoCell);
  if (BuildControl::Build(cell, templ, true) == nullptr) {
    // Nothing stands there: nothing is paid.
    Debug::LogError("建造失败: " + buildingID + " 于 " + std::to_string(cell->location.x) + "," +
                    std::to_string(cell->location.y));
    return CommandResult::Refused("无法在这里建造" + (def != nullptr ? def->bulidngName() : buildingID));
  }
  // Payment waits until the building stands, so the listeners of both events find the money
  // already taken.
  Pay(price);
  OnLevelsCounted().Invoke(1);
  OnBuilt().Invoke(buildingID);
  return CommandResult::Done();
}

CommandResult Upgrade(Building* b, UpgradeStep step) {
  // The money is compared again here: a press with too little money changes nothing.
  if (b == nullptr || b->IsSold()) return CommandResult::Refused(kNoBuilding);
  const BigInteger& price = step == UpgradeStep::One    ? b->upGradeCost
                            : step == UpgradeStep::Five ? b->upGradeCostx5
                                                        : b->upGradeCostx10;
  if (PlayerInfo::money() < price) return CommandResult::Refused(kNoMoney);
  // price refers to a field of the building, so the amount is copied before the event handlers and
  // the upgrade run.
  const BigInteger paid = price;
  // One level counts before it is paid, five after; the tenth counts the levels it goes up, before.
  if (step == UpgradeStep::One) OnLevelsCounted().Invoke(1);
  if (step == UpgradeStep::ToTenth) {
    // Asked before UpgradeToCeil raises the level; the count is then narrowed to the int the event
    // carries.
    const int64_t levels = b->NearCell();
    if (levels > 0) OnLevelsCounted().Invoke(citymath::SatI32(levels));
  }
  Pay(paid);
  switch (step) {
    case UpgradeStep::One: b->Upgrade(); break;
    case UpgradeStep::Five:
      b->Upgradex5();
      OnLevelsCounted().Invoke(5);
      break;
    case UpgradeStep::ToTenth: b->UpgradeToCeil(); break;
  }
  OnUpgraded().Invoke();
  return CommandResult::Done();
}

CommandResult Sell(Building* b, bool allOfKind) {
  if (b == nullptr || b->IsSold()) return CommandResult::Refused(kNoBuilding);
  if (allOfKind) {
    b->SellAll();
  } else {
    b->Sell();
    notice::Current().Refresh(notice::Status::Money);
  }
  return CommandResult::Done();
}

CommandResult SetOpen(Building* b, bool open, bool allOfKind) {
  // isActive is not compared, so a repeated request still reaches Open or Close and is answered
  // Done.
  if (b == nullptr) return CommandResult::Refused(kNoBuilding);
  if (allOfKind) {
    open ? b->OpenAllTheType() : b->CloseAllTheType();
  } else if (open) {
    b->Open(true);
  } else {
    b->Close();
  }
  return CommandResult::Done();
}

CommandResult Industrialise(Building* b) {
  // The parts are taken only for a building that can still be industrialised.
  if (b == nullptr || b->isIndustary) return CommandResult::Refused(kNoBuilding);
  // Read once, so the amount tested is the amount taken; a stock equal to the need is enough, as
  // 50 parts for a need of 50.
  const int64_t need = b->MechPartNeed();
  if (PlayerInfo::GetRes(kMechPart) < need) return CommandResult::Refused(kNoParts);
  PlayerInfo::MinusRes(kMechPart, need);
  b->OnIndustryed();
  return CommandResult::Done();
}

}  // namespace citycmd
