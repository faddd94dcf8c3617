// The building window's behaviour: its refresh, the upgrade and sale handlers, the all-of-kind buttons.
#include "city/building_info.h"

#include <algorithm>
#include <cstdio>

#include "city/building.h"
#include "city/building_industry_panel.h"
#include "city/building_kinds.h"
#include "city/city_math.h"
#include "city/city_ui_scene.h"
#include "city/ky_bonus.h"
#include "city/level_text.h"
#include "city/map.h"
#include "city/map_visuals.h"
#include "city/money_text.h"
#include "city/profit_ui.h"
#include "core/format_ex.h"
#include "core/game_object_pool.h"
#include "core/game_time.h"
#include "core/helpers.h"
#include "core/player_info.h"
#include "engine/camera.h"
#include "engine/ui_build.h"
#include "shell/info_panel.h"
#include "shell/localization.h"
#include "shell/sound_manager.h"
#include "shell/warning_window.h"
#include "shell/window_controls.h"

namespace ui = engine::ui;

namespace {

// These four helpers accept null because the window's element pointers start out as null: a window
// built without some element can still run the whole refresh.
void SetText(engine::Text* t, const std::string& s) {
  if (t != nullptr) t->text = s;
}
void SetColor(engine::Text* t, const Color& c) {
  if (t != nullptr) t->color = c;
}
void Active(engine::SceneObject* o, bool on) {
  if (o != nullptr) o->SetActive(on);
}
void Last(engine::SceneObject* o) {
  if (o != nullptr) o->SetAsLastSibling();
}

// Registered during static initialisation, so that the copy rule exists before a scene is built.
// The two pointers go through the clone map instead of being copied as they are, because a plain
// copy would keep pointing at the source's texts.
const bool kContentCopy =
    ComponentCopy::Register<BuildingInfoContent>([](const BuildingInfoContent& f, BuildingInfoContent& t, const CloneMap& m) {
      t.title = m(f.title);
      t.content = m(f.content);
    });

}  // namespace

// The value is rounded, not cut: 25.6 with 0 decimals gives "26", and 12.34 with 1 gives "12.3".
// With the 0 or 1 decimals used in this file, even the largest float fits the 64 bytes, and
// snprintf would cut a longer text instead of overrunning the buffer.
std::string FixedText(float value, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, static_cast<double>(value));
  return buf;
}

// ---- BuildingInfoEasy ----

void BuildingInfoEasy::Show(Building* building) {
  // Null is a valid argument and hides the label, in which case Close also drops the reference
  // just stored.
  building_ = building;
  if (building == nullptr) {
    Close();
    return;
  }
  Active(root, true);
  // Filled and placed at once, so that the label does not appear for a frame with the previous
  // building's figures and position.
  Update();
}

void BuildingInfoEasy::Close() {
  building_ = nullptr;
  Active(root, false);
}

void BuildingInfoEasy::Update() {
  // shown() is also false while root is null, so the lines below may use root freely.
  if (!shown()) return;
  Building* b = building_.get();
  const engine::Camera* cam = engine::Camera::main();
  const engine::Canvas* canvas = engine::Canvas::Find(root);
  if (b == nullptr) return;
  // The figures follow the building's (an upgrade, a pass), as the window's do.
  SetText(buildingName, b->bulidngName());
  // The adjacency bonus is held as a fraction: 0.25 is shown as "25%".
  SetText(nearRate, FixedText(b->adjoinAddtional * 100.0f, 0) + "%");
  SetText(controlForceCost, FormatEx::Format(b->controlForceCost));
  SetText(manPowerCost, FormatEx::Format(b->workPowerCostFix));
  // Only the placing needs the cell, the camera and the canvas; without one of them the figures
  // above are still up to date and the label stays where it was.
  if (b->cell == nullptr || cam == nullptr || canvas == nullptr) return;
  // Just above the building's tile.
  const engine::Vec2 w{b->cell->pos.x, b->cell->pos.y + 0.75f};
  // The anchor is 0.75 world units above the cell's y, so a cell at y 3 gives 3.75. It is taken
  // from world to screen and then from screen to canvas, and has to be worked out again each time
  // because the camera may have moved.
  PlaceAtCanvasPoint(root, canvas->ScreenToCanvas(cam->WorldToScreenPoint(w)));
}

// ---- BuildingInfo: life ----

void BuildingInfo::Start() {
  // A second Start must not subscribe again, or each finished profit pass would run the full
  // refresh twice.
  if (subscribed_) return;
  subscribed_ = true;
  if (GameTime* t = GameTime::InstanceIfAny()) t->OnBuildingProfitRefreshDone.Subscribe([this] { ShowInfo(); }, this);
}

void BuildingInfo::OnDestroy() {
  // The handler holds a bare pointer to this window, so it has to be removed before the window
  // goes. GameTime may be absent at this point, hence the null test.
  if (GameTime* t = GameTime::InstanceIfAny()) t->OnBuildingProfitRefreshDone.UnsubscribeOwner(this);
}

// Moving from one building to another of the same id skips OnDisSelected and only selects the new
// one; moving to a different id, or to null, clears the old marks first. Setting the same building
// again just repeats OnSelected.
void BuildingInfo::SetCurrent(Building* building) {
  Building* before = current.get();
  // The marks of a building of the same id stay: a tap marks every building of that id.
  if (before != nullptr && before != building && (building == nullptr || before->bulidngID() != building->bulidngID()))
    before->OnDisSelected();
  if (building != nullptr) building->OnSelected();
  current = building;
}

// Brings up what accompanies the window: the industry panel's refresh, the floating label and the
// link marks. The window's own figures are not filled here but in ShowInfo.
void BuildingInfo::OnPanelOpen(Building* building) {
  if (building == nullptr) return;
  BuildingIndustryPanel::Refresh(building);
  BuildingInfoEasy::Instance()->Show(building);
  LevelTextMgr::Instance()->ShowLinkSign(building->cell);
  mapvisuals::ShowBuildingLinks(building);
}

// Undoes what OnPanelOpen put on the map and clears the selection marks. It leaves current alone,
// and HideAfterSale relies on it as its first step.
void BuildingInfo::OnPanelClose() {
  LevelTextMgr::Instance()->HideLinkSign();
  mapvisuals::HideBuildingLinks();
  BuildingInfoEasy::Instance()->Close();
  Building::OnCancelSelected();
}

void BuildingInfo::HideAfterSale() {
  OnPanelClose();
  // Cleared directly and not through SetCurrent, which would call OnDisSelected on a building that
  // has just been sold; OnPanelClose has already cancelled the selection.
  current = nullptr;
  gameObject()->SetActive(false);
}

// ---- BuildingInfo: refresh ----

void BuildingInfo::ShowInfo() {
  // A hidden window is not refreshed: its building may have been sold meanwhile.
  if (!enabled() || !shown()) return;
  Building* b = current.get();
  // A building can be sold while its window is open, so each refresh checks for that before it
  // reads any figure.
  if (b == nullptr || b->IsSold()) {
    HideAfterSale();
    return;
  }
  // The old rows go back to the pool before new ones are made, since AddRow only appends to
  // allList and the rows are built anew on each refresh.
  GameObjectPool::Instance()->Collect(allList);
  ShowBuildingInfo(b);
  // Ages are compared by order, so the panel also stays available in the ages after Steam.
  const bool industry = PlayerInfo::currentAge() >= AgeType::SteamAge && b->canIndustry();
  Active(buildingIndustryPanel, industry);
  if (industry) BuildingIndustryPanel::Show(b, buildingIndustryPanel);
  // Has to come last: it can place the children only once the refresh has settled which are shown
  // and in what order.
  LayoutList();
}

// Moving the row to the end makes the order of the calls the order in the list, even when the pool
// hands back a row that sat elsewhere before. Returns null when the pool gives no row, which
// callers that fill the row must test.
engine::SceneObject* BuildingInfo::AddRow(engine::SceneObject* templ) {
  engine::SceneObject* row = GameObjectPool::Instance()->Create(templ, profitRoot);
  if (row == nullptr) return nullptr;
  allList.push_back(row);
  row->SetAsLastSibling();
  return row;
}

void BuildingInfo::RefreshBuildingType(Building* b) {
  std::string label;
  switch (b->functionType()) {
    case FunctionType::WorkPlace:
    case FunctionType::BaseWorkPlace: label = "生产"; break;
    case FunctionType::Camp:
      // A camp is named after what it supplies, so manpower and workers share one label while
      // energy has its own. The cast gives null, and no label, if the object is not really a Camp.
      if (const auto* camp = dynamic_cast<const Camp*>(b)) {
        if (camp->cosumableType() == CosumableType::Manpower || camp->cosumableType() == CosumableType::Worker)
          label = "人口";
        else if (camp->cosumableType() == CosumableType::Energy) label = "能源";
      }
      break;
    case FunctionType::Tech: label = "科技"; break;
    case FunctionType::ControlForce: label = "权威"; break;
    case FunctionType::Goverment: label = "管理"; break;
    case FunctionType::Industry: label = "工业"; break;
    case FunctionType::MoneyIncrease: label = "金钱"; break;
    case FunctionType::Normal: break;
  }
  if (!label.empty()) SetText(typeInfo, label);
}

// Money alone decides here; the control force an upgrade takes is shown but not tested. A price
// met exactly is enough: with 500 held and prices of 500, 2600 and 6000, only the first button is
// enabled.
void BuildingInfo::RefreshUpgrade(Building* b) {
  const BigInteger money = PlayerInfo::money();
  if (up1 != nullptr) up1->interactable = money >= b->upGradeCost;
  if (up5 != nullptr) up5->interactable = money >= b->upGradeCostx5;
  if (upceil != nullptr) upceil->interactable = money >= b->upGradeCostx10;
  for (engine::Button* up : {up1, up5, upceil})
    if (up != nullptr) up->refusal = "金钱不足";
}

// AddRow and Last both put an object at the end of the list, so the order of calls below is the
// order on screen: production title, the kind's block, production rows, maintenance rows, foot.
// Blocks that are never moved, such as the industry and money lines, stay ahead of them. The
// window is reused for different buildings, so whatever one kind shows or colours must be reset
// for the next.
void BuildingInfo::ShowBuildingInfo(Building* b) {
  const ColorMgr* colors = ColorMgr::Instance();
  // The all-of-kind sale price is summed again.
  StopAllCoroutines();
  SetText(allSellPrice, kCalculating);
  // An earlier sum was stopped above, as it could otherwise finish later and write another kind's
  // price over this one. The sum is started only on an active object; until it ends the text reads
  // as being calculated.
  if (gameObject()->activeInHierarchy()) StartCoroutine(CalculateAllTypePrice(b->bulidngID()));
  // The tax the building yields, its kind and its upgrade buttons.
  SetText(taxAmount, FormatEx::Format(b->Gdp()));
  RefreshBuildingType(b);
  RefreshUpgrade(b);
  // Stability.
  const float s = PlayerInfo::Instance()->stabilityAmount;
  SetText(controlRate, FixedText(s * 100.0f, 1) + "%");
  // Exactly 0.5 counts as stable and is green; 0.456 is shown as "45.6%" in red.
  SetColor(controlRate, s < 0.5f ? colors->textRed : colors->textGreen);
  // Control-force upkeep.
  Active(controlForceBlock, b->controlForceCost != 0);
  if (b->controlForceCost != 0) SetText(controlForceCost, FormatEx::Format(b->controlForceCost));
  // Civilisation bonus.
  const KyBonus& ky = KyBonus::Current();
  const bool fix = ky.Has(b->bulidngID());
  Active(fixBlock, fix);
  if (fix) {
    SetText(buildingFixDes,
            Localization::GetStr(ToString(PlayerInfo::kyType())) + "特性 :" + ky.Texts(b->bulidngID()));
  }
  // The switch closed without events; adjacency.
  if (buildingSwtich != nullptr) buildingSwtich->CloseFun();
  SetText(adjionAddtionRate, FixedText(b->adjoinAddtional * 100.0f, 0) + "%");
  // A bonus of zero or less gets the colour the text was built with, which the layout stored in
  // adjoinNormal.
  SetColor(adjionAddtionRate, b->adjoinAddtional > 0 ? colors->textGreen : adjoinNormal);
  // The centre buildings are neither switched nor sold.
  const bool centre = b->bulidngID() == "市场" || b->bulidngID() == "领主大厅";
  if (buildingSwtich != nullptr) Active(buildingSwtich->gameObject(), !centre);
  Active(sell, !centre);
  Active(closeAllType, !centre);
  Active(openAllType, !centre);
  if (!centre && buildingSwtich != nullptr) {
    // These calls are meant to set the switch's picture only. Its OnOpen and OnClose events are
    // wired to the open and close commands, so raising them from a refresh would make the display
    // command the building.
    if (b->isActive) buildingSwtich->OpenFun();
    else buildingSwtich->CloseFun();
  }
  // The work-force block by kind.
  if (industryContent != nullptr) Active(industryContent->gameObject(), false);
  if (powerNeedAndCurrent != nullptr)
    Active(powerNeedAndCurrent->gameObject(), b->functionType() == FunctionType::Industry);
  // Reset before the branches, because an energy camp shown earlier leaves this title orange.
  SetColor(manPowerCostTitle, colors->whiteText);
  if (b->functionType() == FunctionType::Industry) {
    if (industryContent != nullptr) {
      Active(industryContent->gameObject(), true);
      // The rate is a multiplier where 1.0 means no bonus: 1.25 is shown as "25.0%" in red, 1.5 as
      // "50.0%" in white, and from 2.0, "100.0%", it turns green.
      const float ind = b->industary;
      SetText(industryContent->content, FixedText((ind - 1.0f) * 100.0f, 1) + "%");
      SetColor(industryContent->content, ind < 1.5f ? colors->textRed : (ind < 2.0f ? colors->whiteText : colors->textGreen));
    }
    SetText(manPowerCostTitle, "工人需求");
    SetText(powerNeedAndCurrent,
            FormatEx::Format(b->currentEnergyUsage) + "W/" + FormatEx::Format(b->EnergyUsage()) + "W");
    const int64_t workers = b->WorkerUsage();
    SetText(manPowerCost, FormatEx::Format(workers));
    SetText(currentManPower, FormatEx::Format(b->currentWorker));
    // The worker figure is coloured by the workers it got.
    SetColor(currentManPower, b->currentWorker < workers ? colors->textRed : colors->textGreen);
  } else if (b->functionType() == FunctionType::Camp) {
    // A failed cast becomes None and so skips the block below, which is why camp is used there
    // without another null test.
    const auto* camp = dynamic_cast<const Camp*>(b);
    const CosumableType c = camp != nullptr ? camp->cosumableType() : CosumableType::None;
    if (c == CosumableType::Energy || c == CosumableType::Worker || c == CosumableType::Manpower) {
      if (c == CosumableType::Energy) {
        SetText(manPowerCostTitle, "提供能源");
        SetColor(manPowerCostTitle, colors->textOrange);
      } else {
        SetText(manPowerCostTitle, c == CosumableType::Worker ? "提供工人" : "提供劳动力");
        SetColor(manPowerCostTitle, colors->whiteText);
      }
      const int64_t expected = camp->ExpectedPoint();
      SetText(manPowerCost, FormatEx::Format(expected));
      SetText(currentManPower, FormatEx::Format(camp->pointProfit));
      SetColor(currentManPower, camp->pointProfit < expected ? colors->textRed : colors->textGreen);
    }
  } else {
    SetText(manPowerCostTitle, "劳动力消耗");
    SetText(manPowerCost, FormatEx::Format(b->workPowerCostFix));
    SetText(currentManPower, FormatEx::Format(b->currentWorkPower));
    // Equal figures are green, so a building that needs no work power and gets none is not marked
    // as short.
    SetColor(currentManPower, b->currentWorkPower < b->workPowerCostFix ? colors->textRed : colors->textGreen);
  }
  // The upgrade buttons' costs.
  const int64_t control = b->baseControlForceCost();
  // The number of levels the third button buys. At level 13 with a count of 7 and a control cost
  // of 3 per level, the button reads "x7", its target is level 20 and its control cost is 21. The
  // sums go through the citymath helpers because overflow of signed integers is undefined in C++.
  const int64_t near = b->NearCell();
  SetText(upgradeCost, FormatEx::Format(b->upGradeCost));
  SetText(upgradeControlCost, "控制力-" + FormatEx::Format(control));
  SetText(upgradeCostx5, FormatEx::Format(b->upGradeCostx5));
  SetText(upgradeControlCost5, "控制力-" + FormatEx::Format(citymath::SatMul(5, control)));
  SetText(upgradeCostx10, FormatEx::Format(b->upGradeCostx10));
  SetText(nearClieText, "x" + std::to_string(near));
  SetText(ceilTargetLevel, "至" + std::to_string(citymath::SatAdd(b->level, near)) + "级");
  SetText(upgradeControlCost10, "控制力-" + FormatEx::Format(citymath::SatMul(near, control)));
  // The production title.
  if (!b->generateManpower) {
    // Only the heading depends on generateManpower; the production rows further down follow
    // ProfitLimit alone.
    AddRow(space);
    AddRow(profitCostTitle);
  }
  // The kind's own block: control force and troops, research, or money.
  const auto* force = dynamic_cast<const ControlForceBuilding*>(b);
  // The function type and the real class must agree; then the cast result can be used without
  // further tests. Research and money below follow the same pattern.
  const bool isForce = b->functionType() == FunctionType::ControlForce && force != nullptr;
  Active(controlLimitBlock, isForce);
  Active(troopTrainingUI, isForce && showTraining != nullptr);
  if (isForce) {
    Last(controlLimitBlock);
    SetText(controlForceText, FormatEx::Format(force->controFroceprofit));
    // The block is activated before the hook fills it, and is then moved below the control-force
    // limit.
    if (showTraining != nullptr) showTraining(b, troopTrainingUI);
    Last(troopTrainingUI);
    SetText(controlForceLimitText, FormatEx::Format(force->ControlForceIncomeLimit()));
  }
  const auto* tech = dynamic_cast<const TechBuilding*>(b);
  const bool isTech = b->functionType() == FunctionType::Tech && tech != nullptr;
  Active(techBlock, isTech);
  if (isTech) {
    Last(techBlock);
    SetText(techProgressText, FixedText(tech->progress * 100.0f, 0) + "%");
    // The bar is clamped while the text is not: a progress of 1.2 reads "120%" beside a full bar.
    if (techProgress != nullptr) techProgress->fillAmount = std::clamp(tech->progress, 0.0f, 1.0f);
    SetText(techProfit, FormatEx::Format(tech->TechImcomeLimit()));
  }
  const auto* moneyB = dynamic_cast<const MoneyBuilding*>(b);
  const bool isMoney = b->functionType() == FunctionType::MoneyIncrease && moneyB != nullptr;
  if (moneyIncrease != nullptr) {
    Active(moneyIncrease->gameObject(), isMoney);
    if (isMoney) {
      SetText(moneyIncrease->title, "消费税收");
      SetText(moneyIncrease->content, FormatEx::Format(moneyB->lastMoneyIncome));
    }
  }
  // Production rows.
  const std::vector<Res> limits = b->ProfitLimit();
  // The limits decide the number of rows; the other two lists are matched to them by index and may
  // be shorter. With three limits and one current figure, the second and third rows show 0 of
  // their own resource.
  for (size_t i = 0; i < limits.size(); ++i) {
    engine::SceneObject* row = AddRow(income);
    auto* p = row != nullptr ? row->GetComponent<ProfitUI>() : nullptr;
    if (p == nullptr) continue;
    const Res now = i < b->currentProfit.size() ? b->currentProfit[i] : Res(limits[i].resID, 0);
    const Res bonus = i < b->profiFromStability.size() ? b->profiFromStability[i] : Res(limits[i].resID, 0);
    p->SetInfo(limits[i], now, bonus, b->isActive, false);
  }
  // Maintenance rows.
  const std::vector<Res> costs = b->CostLimit();
  // Without maintenance neither the gap nor the title is added, so no empty heading appears.
  if (!costs.empty()) {
    AddRow(space);
    AddRow(manmainCostTitle);
    for (size_t i = 0; i < costs.size(); ++i) {
      engine::SceneObject* row = AddRow(income);
      auto* p = row != nullptr ? row->GetComponent<ProfitUI>() : nullptr;
      if (p == nullptr) continue;
      const Res now = i < b->currentCost.size() ? b->currentCost[i] : Res(costs[i].resID, 0);
      p->SetInfo(costs[i], now, true);
    }
  }
  // A gap, then the page's foot with the sale price, the multiplier and the level.
  AddRow(space);
  // The foot is a lasting object among pooled rows, so it has to be moved below them again after
  // each rebuild.
  Last(downPage);
  SetText(sellPrice, FormatEx::Format(b->sellPrice));
  SetText(multiplier, std::to_string(b->fixRate));
  SetText(level, std::to_string(b->level));
  SetText(buildingName, b->bulidngName());
}

void BuildingInfo::LayoutList() {
  if (profitRoot == nullptr) return;
  LayoutScrollList(profitRoot, 4);
}

// The id is taken by value because the coroutine outlives the call that started it; a reference
// could dangle after the first wait.
engine::Routine BuildingInfo::CalculateAllTypePrice(std::string id) {
  // The iterator is used only before the first wait, as later changes to the map could make it
  // invalid.
  const auto it = Building::allBuildingByType.find(id);
  if (it == Building::allBuildingByType.end()) co_return;
  // The list may change between the frames: the buildings of the id when the sum began, those still there.
  std::vector<engine::Ref<Building>> snapshot(it->second.begin(), it->second.end());
  BigInteger sum;
  for (size_t i = 0; i < snapshot.size(); ++i) {
    if (const Building* b = snapshot[i].get(); b != nullptr && !b->IsSold()) sum += b->sellPrice;
    // The first wait comes at index 0, then at 50, 100 and so on: 120 buildings take three waits,
    // and even a single one takes one frame.
    if (i % kSumFramesEvery == 0) co_await engine::NextFrame();
  }
  // Written once at the end, so a partial sum never appears as the price.
  SetText(allSellPrice, FormatEx::Format(sum));
}

// ---- BuildingInfo: handlers ----

void BuildingInfo::UpgradeBy(citycmd::UpgradeStep step, engine::Tween* shake) {
  SoundManager::Instance()->PlayUpgradeSound();
  const CommandResult r = citycmd::Upgrade(current.get(), step);
  if (r.reason == citycmd::kNoMoney && shake != nullptr && !shake->destroyed()) shake->Restart();
  // Raised after a refused upgrade as well. The layout subscribes ShowInfo to it, so each press
  // that gets here brings prices and buttons up to date.
  OnBuildingUpgade.Invoke();
}

void BuildingInfo::OnUpGrade() { UpgradeBy(citycmd::UpgradeStep::One, upShake1); }

void BuildingInfo::OnUpGrade5() { UpgradeBy(citycmd::UpgradeStep::Five, upShake5); }

void BuildingInfo::OnUpGrade10() { UpgradeBy(citycmd::UpgradeStep::ToTenth, upShakeCeil); }

void BuildingInfo::ConfirmSale(bool allOfKind, const std::string& title) {
  Building* b = current.get();
  if (b == nullptr) return;
  // The answer comes later, when the building or the window may be gone; references that can be
  // tested are captured instead of bare pointers.
  engine::Ref<Building> target = b;
  engine::Ref<BuildingInfo> self = this;
  WarningUI::Instance()->Show(
      [target, self, allOfKind] {
        // When the command refuses the sale, the window stays open and nothing else happens.
        if (!citycmd::Sell(target.get(), allOfKind).ok) return;
        SoundManager::Instance()->PlayCellClick();
        if (BuildingInfo* w = self.get()) w->HideAfterSale();
        MoneyText::Instance()->OnMoneyChange();
      },
      title);
}

void BuildingInfo::Destory() {
  if (Building* b = current.get()) ConfirmSale(false, "确认售卖" + b->bulidngName());
}

void BuildingInfo::SellAll() {
  if (Building* b = current.get()) ConfirmSale(true, "确认售卖所有的" + b->bulidngName());
}

void BuildingInfo::OpenCurrentBuilding() {
  // The last argument widens the command to the whole kind: false here and in
  // CloseCurrentBuilding, true in OpenAllType and CloseAllType.
  citycmd::SetOpen(current.get(), true, false);
  SoundManager::Instance()->PlayCellClick();
}

void BuildingInfo::CloseCurrentBuilding() {
  citycmd::SetOpen(current.get(), false, false);
  SoundManager::Instance()->PlayCellClick();
}

void BuildingInfo::OpenAllType() {
  SoundManager::Instance()->PlayCellClick();
  citycmd::SetOpen(current.get(), true, true);
}

void BuildingInfo::CloseAllType() {
  SoundManager::Instance()->PlayCellClick();
  citycmd::SetOpen(current.get(), false, true);
}
