// The building window: its refresh, the upgrade and sale handlers, the all-of-kind buttons, its layout.
#include "city/building_info.h"

#include <algorithm>
#include <cstdio>

#include "city/building.h"
#include "city/building_industry_panel.h"
#include "city/building_kinds.h"
#include "city/city_math.h"
#include "city/city_ui_scene.h"
#include "city/level_text.h"
#include "city/map.h"
#include "city/money_text.h"
#include "city/profit_ui.h"
#include "core/format_ex.h"
#include "core/game_object_pool.h"
#include "core/game_time.h"
#include "core/helpers.h"
#include "core/player_info.h"
#include "engine/camera.h"
#include "engine/ui_build.h"
#include "military/troop_manager.h"
#include "progression/guide_manager.h"
#include "progression/legacy.h"
#include "progression/player_ky_fix.h"
#include "shell/info_panel.h"
#include "shell/localization.h"
#include "shell/sound_manager.h"
#include "shell/warning_window.h"
#include "shell/window_controls.h"

namespace ui = engine::ui;

namespace {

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

const bool kContentCopy =
    ComponentCopy::Register<BuildingInfoContent>([](const BuildingInfoContent& f, BuildingInfoContent& t, const CloneMap& m) {
      t.title = m(f.title);
      t.content = m(f.content);
    });

/// Drags (or wheels) a list's content up and down inside its viewport.
class ListScroll : public engine::Component, public engine::PointerHandler {
 public:
  engine::SceneObject* content = nullptr;
  float scroll = 0;
  float full = 0;  ///< the content's height, set by the layout

  void ScrollBy(float d) {
    if (content == nullptr) return;
    const float view = engine::CanvasRectOf(gameObject()).h;
    scroll = std::clamp(scroll + d, 0.0f, std::max(0.0f, full - view));
    if (auto* rt = content->GetComponent<engine::RectTransform>()) rt->anchoredPosition.y = -scroll;
  }
  bool HandlesPointer() const override { return isActiveAndEnabled(); }
  bool WantsDrag() const override { return true; }
  bool WantsScroll() const override { return true; }
  void OnDrag(engine::PointerEventData& e) override {
    const engine::Canvas* c = engine::Canvas::Find(gameObject());
    ScrollBy(-e.delta.y / (c != nullptr ? c->scaleFactor() : 1.0f));
  }
  void OnScroll(engine::PointerEventData& e) override { ScrollBy(-e.scrollDelta * 60); }
};

}  // namespace

std::string FixedText(float value, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, static_cast<double>(value));
  return buf;
}

// ---- BuildingInfoEasy ----

void BuildingInfoEasy::Show(Building* building) {
  building_ = building;
  if (building == nullptr) {
    Close();
    return;
  }
  Active(root, true);
  SetText(buildingName, building->bulidngName());
  SetText(nearRate, FixedText(building->adjoinAddtional * 100.0f, 0) + "%");
  SetText(controlForceCost, FormatEx::Format(building->controlForceCost));
  SetText(manPowerCost, FormatEx::Format(building->workPowerCostFix));
  Update();
}

void BuildingInfoEasy::Close() {
  building_ = nullptr;
  Active(root, false);
}

void BuildingInfoEasy::Update() {
  if (!shown()) return;
  Building* b = building_.get();
  const engine::Camera* cam = engine::Camera::main();
  const engine::Canvas* canvas = engine::Canvas::Find(root);
  if (b == nullptr || b->cell == nullptr || cam == nullptr || canvas == nullptr) return;
  // Just above the building's tile.
  const engine::Vec2 w{b->cell->pos.x, b->cell->pos.y + 0.75f};
  PlaceAtCanvasPoint(root, canvas->ScreenToCanvas(cam->WorldToScreenPoint(w)));
}

// ---- BuildingInfo: life ----

void BuildingInfo::Start() {
  if (subscribed_) return;
  subscribed_ = true;
  if (GameTime* t = GameTime::InstanceIfAny()) t->OnBuildingProfitRefreshDone.Subscribe([this] { ShowInfo(); }, this);
}

void BuildingInfo::OnDestroy() {
  if (GameTime* t = GameTime::InstanceIfAny()) t->OnBuildingProfitRefreshDone.UnsubscribeOwner(this);
}

void BuildingInfo::SetCurrent(Building* building) {
  Building* before = current.get();
  // The marks of a building of the same id stay: a tap marks every building of that id.
  if (before != nullptr && before != building && (building == nullptr || before->bulidngID() != building->bulidngID()))
    before->OnDisSelected();
  if (building != nullptr) building->OnSelected();
  current = building;
}

void BuildingInfo::OnPanelOpen(Building* building) {
  if (building == nullptr) return;
  BuildingIndustryPanel::Refresh(building);
  BuildingInfoEasy::Instance()->Show(building);
  LevelTextMgr::Instance()->ShowLinkSign(building->cell);
}

void BuildingInfo::OnPanelClose() {
  LevelTextMgr::Instance()->HideLinkSign();
  BuildingInfoEasy::Instance()->Close();
  Building::OnCancelSelected();
}

void BuildingInfo::HideAfterSale() {
  OnPanelClose();
  current = nullptr;
  gameObject()->SetActive(false);
}

// ---- BuildingInfo: refresh ----

void BuildingInfo::ShowInfo() {
  // A hidden window is not refreshed: its building may have been sold meanwhile.
  if (!enabled() || !shown()) return;
  Building* b = current.get();
  if (b == nullptr || b->IsSold()) {
    HideAfterSale();
    return;
  }
  GameObjectPool::Instance()->Collect(allList);
  ShowBuildingInfo(b);
  const bool industry = PlayerInfo::currentAge() >= AgeType::SteamAge && b->canIndustry();
  Active(buildingIndustryPanel, industry);
  if (industry) BuildingIndustryPanel::Show(b, buildingIndustryPanel);
  LayoutList();
}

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
      if (const auto* camp = dynamic_cast<const Camp*>(b)) {
        if (camp->cosumableType() == CosumableType::Manpower || camp->cosumableType() == CosumableType::Worker) label = "人口";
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

void BuildingInfo::RefreshUpgrade(Building* b) {
  const BigInteger money = PlayerInfo::money();
  if (up1 != nullptr) up1->interactable = money >= b->upGradeCost;
  if (up5 != nullptr) up5->interactable = money >= b->upGradeCostx5;
  if (upceil != nullptr) upceil->interactable = money >= b->upGradeCostx10;
}

void BuildingInfo::ShowBuildingInfo(Building* b) {
  const ColorMgr* colors = ColorMgr::Instance();
  // 1. The all-of-kind sale price is summed again.
  StopAllCoroutines();
  SetText(allSellPrice, kCalculating);
  if (gameObject()->activeInHierarchy()) StartCoroutine(CalculateAllTypePrice(b->bulidngID()));
  // 2, 3.
  SetText(taxAmount, FormatEx::Format(b->Gdp()));
  RefreshBuildingType(b);
  RefreshUpgrade(b);
  // 4. Stability.
  const float s = PlayerInfo::Instance()->stabilityAmount;
  SetText(controlRate, FixedText(s * 100.0f, 1) + "%");
  SetColor(controlRate, s < 0.5f ? colors->textRed : colors->textGreen);
  // 5. Control-force upkeep.
  Active(controlForceBlock, b->controlForceCost != 0);
  if (b->controlForceCost != 0) SetText(controlForceCost, FormatEx::Format(b->controlForceCost));
  // 6. Civilisation bonus.
  const bool fix = PlayerKyFix::IsFix(b->bulidngID());
  Active(fixBlock, fix);
  if (fix) {
    SetText(buildingFixDes,
            Localization::GetStr(ToString(PlayerInfo::kyType())) + "特性 :" + PlayerKyFix::BuildingFixDes(b->bulidngID()));
  }
  // 7, 8. The switch closed without events; adjacency.
  if (buildingSwtich != nullptr) buildingSwtich->CloseFun();
  SetText(adjionAddtionRate, FixedText(b->adjoinAddtional * 100.0f, 0) + "%");
  SetColor(adjionAddtionRate, b->adjoinAddtional > 0 ? colors->textGreen : adjoinNormal);
  // 9. The centre buildings are neither switched nor sold.
  const bool centre = b->bulidngID() == "市场" || b->bulidngID() == "领主大厅";
  if (buildingSwtich != nullptr) Active(buildingSwtich->gameObject(), !centre);
  Active(sell, !centre);
  Active(closeAllType, !centre);
  Active(openAllType, !centre);
  if (!centre && buildingSwtich != nullptr) {
    if (b->isActive) buildingSwtich->OpenFun();
    else buildingSwtich->CloseFun();
  }
  // 10. The work-force block by kind.
  if (industryContent != nullptr) Active(industryContent->gameObject(), false);
  if (powerNeedAndCurrent != nullptr) Active(powerNeedAndCurrent->gameObject(), b->functionType() == FunctionType::Industry);
  SetColor(manPowerCostTitle, colors->whiteText);
  if (b->functionType() == FunctionType::Industry) {
    if (industryContent != nullptr) {
      Active(industryContent->gameObject(), true);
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
      const int64_t expected = citymath::SatI64(
          b->kyProductFixRate() * ((b->adjoinAddtional + 1.0f) * static_cast<float>(camp->point)));
      SetText(manPowerCost, FormatEx::Format(expected));
      SetText(currentManPower, FormatEx::Format(camp->pointProfit));
      SetColor(currentManPower, camp->pointProfit < expected ? colors->textRed : colors->textGreen);
    }
  } else {
    SetText(manPowerCostTitle, "劳动力消耗");
    SetText(manPowerCost, FormatEx::Format(b->workPowerCostFix));
    SetText(currentManPower, FormatEx::Format(b->currentWorkPower));
    SetColor(currentManPower, b->currentWorkPower < b->workPowerCostFix ? colors->textRed : colors->textGreen);
  }
  // 11. The upgrade buttons' costs.
  const int64_t control = b->baseControlForceCost();
  const int64_t near = b->NearCell();
  SetText(upgradeCost, FormatEx::Format(b->upGradeCost));
  SetText(upgradeControlCost, "控制力-" + FormatEx::Format(control));
  SetText(upgradeCostx5, FormatEx::Format(b->upGradeCostx5));
  SetText(upgradeControlCost5, "控制力-" + FormatEx::Format(citymath::SatMul(5, control)));
  SetText(upgradeCostx10, FormatEx::Format(b->upGradeCostx10));
  SetText(nearClieText, "x" + std::to_string(near));
  SetText(upgradeControlCost10, "控制力-" + FormatEx::Format(citymath::SatMul(near, control)));
  // 12. The production title.
  if (!b->generateManpower) {
    AddRow(space);
    AddRow(profitCostTitle);
  }
  // 13-15. The kind's own block.
  const auto* force = dynamic_cast<const ControlForceBuilding*>(b);
  const bool isForce = b->functionType() == FunctionType::ControlForce && force != nullptr;
  Active(controlLimitBlock, isForce);
  Active(troopTrainingUI, isForce && TroopManager::HasTrainingBlock());
  if (isForce) {
    Last(controlLimitBlock);
    SetText(controlForceText, FormatEx::Format(force->controFroceprofit));
    if (TroopManager::HasTrainingBlock()) TroopManager::ShowTraining(b, troopTrainingUI);
    Last(troopTrainingUI);
    SetText(controlForceLimitText, FormatEx::Format(force->ControlForceIncomeLimit()));
  }
  const auto* tech = dynamic_cast<const TechBuilding*>(b);
  const bool isTech = b->functionType() == FunctionType::Tech && tech != nullptr;
  Active(techBlock, isTech);
  if (isTech) {
    Last(techBlock);
    SetText(techProgressText, FixedText(tech->progress * 100.0f, 0) + "%");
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
  // 16. Production rows.
  const std::vector<Res> limits = b->ProfitLimit();
  for (size_t i = 0; i < limits.size(); ++i) {
    engine::SceneObject* row = AddRow(income);
    auto* p = row != nullptr ? row->GetComponent<ProfitUI>() : nullptr;
    if (p == nullptr) continue;
    const Res now = i < b->currentProfit.size() ? b->currentProfit[i] : Res(limits[i].resID, 0);
    const Res bonus = i < b->profiFromStability.size() ? b->profiFromStability[i] : Res(limits[i].resID, 0);
    p->SetInfo(limits[i], now, bonus, b->isActive, false);
  }
  // 17. Maintenance rows.
  const std::vector<Res> costs = b->CostLimit();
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
  // 18, 19.
  AddRow(space);
  Last(downPage);
  SetText(sellPrice, FormatEx::Format(b->sellPrice));
  SetText(multiplier, std::to_string(b->fixRate));
  SetText(level, std::to_string(b->level));
  SetText(buildingName, b->bulidngName());
}

void BuildingInfo::LayoutList() {
  if (profitRoot == nullptr) return;
  const float h = ui::StackVertical(profitRoot, 4);
  if (auto* rt = profitRoot->GetComponent<engine::RectTransform>()) rt->sizeDelta.y = std::max(h, 1.0f);
  if (profitRoot->parent() != nullptr)
    if (auto* scroll = profitRoot->parent()->GetComponent<ListScroll>()) {
      scroll->full = h;
      scroll->ScrollBy(0);
    }
}

engine::Routine BuildingInfo::CalculateAllTypePrice(std::string id) {
  const auto it = Building::allBuildingByType.find(id);
  if (it == Building::allBuildingByType.end()) co_return;
  // The list may change between the frames: the buildings of the id when the sum began, those still there.
  std::vector<engine::Ref<Building>> snapshot(it->second.begin(), it->second.end());
  BigInteger sum;
  for (size_t i = 0; i < snapshot.size(); ++i) {
    if (const Building* b = snapshot[i].get(); b != nullptr && !b->IsSold()) sum += b->sellPrice;
    if (i % kSumFramesEvery == 0) co_await engine::NextFrame();
  }
  SetText(allSellPrice, FormatEx::Format(sum));
}

// ---- BuildingInfo: handlers ----

template <class Cost, class Op>
void BuildingInfo::UpgradeBy(const Cost& cost, int64_t countBefore, int64_t countAfter, Op op) {
  SoundManager::Instance()->PlayUpgradeSound();
  Building* b = current.get();
  // The money is compared again here: a press with too little money changes nothing.
  if (b != nullptr && !b->IsSold()) {
    const BigInteger price = cost(*b);
    if (PlayerInfo::money() >= price) {
      const int64_t before = countBefore < 0 ? b->NearCell() : countBefore;
      if (before > 0) Legacy::AddBuildingAndUpgradeCount(citymath::SatI32(before));
      PlayerInfo::SetMoney(PlayerInfo::money() - price);
      if (InfoPanel* bar = InfoPanel::InstanceIfAny()) bar->RefreshMoney();
      op(*b);
      if (countAfter > 0) Legacy::AddBuildingAndUpgradeCount(citymath::SatI32(countAfter));
      GuideManager::Check();
    }
  }
  OnBuildingUpgade.Invoke();
}

void BuildingInfo::OnUpGrade() {
  UpgradeBy([](const Building& b) { return b.upGradeCost; }, 1, 0, [](Building& b) { b.Upgrade(); });
}

void BuildingInfo::OnUpGrade5() {
  UpgradeBy([](const Building& b) { return b.upGradeCostx5; }, 0, 5, [](Building& b) { b.Upgradex5(); });
}

void BuildingInfo::OnUpGrade10() {
  // Counted by the levels it goes up (NearCell), before the money is taken.
  UpgradeBy([](const Building& b) { return b.upGradeCostx10; }, -1, 0, [](Building& b) { b.UpgradeToCeil(); });
}

void BuildingInfo::Destory() {
  Building* b = current.get();
  if (b == nullptr) return;
  engine::Ref<Building> target = b;
  engine::Ref<BuildingInfo> self = this;
  WarningUI::Instance()->Show(
      [target, self] {
        Building* t = target.get();
        if (t == nullptr || t->IsSold()) return;
        t->OnDestory();
        SoundManager::Instance()->PlayCellClick();
        if (BuildingInfo* w = self.get()) w->HideAfterSale();
        if (InfoPanel* bar = InfoPanel::InstanceIfAny()) bar->RefreshMoney();
        MoneyText::Instance()->OnMoneyChange();
      },
      "确认售卖" + b->bulidngName());
}

void BuildingInfo::SellAll() {
  Building* b = current.get();
  if (b == nullptr) return;
  engine::Ref<Building> target = b;
  engine::Ref<BuildingInfo> self = this;
  WarningUI::Instance()->Show(
      [target, self] {
        Building* t = target.get();
        if (t == nullptr || t->IsSold()) return;
        t->SellAll();
        SoundManager::Instance()->PlayCellClick();
        if (BuildingInfo* w = self.get()) w->HideAfterSale();
        MoneyText::Instance()->OnMoneyChange();
      },
      "确认售卖所有的" + b->bulidngName());
}

void BuildingInfo::OpenCurrentBuilding() {
  if (Building* b = current.get()) b->Open(true);
  SoundManager::Instance()->PlayCellClick();
}

void BuildingInfo::CloseCurrentBuilding() {
  if (Building* b = current.get()) b->Close();
  SoundManager::Instance()->PlayCellClick();
}

void BuildingInfo::OpenAllType() {
  SoundManager::Instance()->PlayCellClick();
  if (Building* b = current.get()) b->OpenAllTheType();
}

void BuildingInfo::CloseAllType() {
  SoundManager::Instance()->PlayCellClick();
  if (Building* b = current.get()) b->CloseAllTheType();
}

// ---- layout ----

namespace {

constexpr float kWidth = 720;
constexpr float kRowHeight = 52;
const Color kPanel = Color::FromBytes(0x2F, 0x35, 0x42, 0xF4);
const Color kRow = Color::FromBytes(0x3D, 0x44, 0x54);
const Color kButton = Color::FromBytes(0x48, 0x6A, 0xA8);
const Color kGrey = Color::FromBytes(0x74, 0x7D, 0x8C);
const Color kSellColor = Color::FromBytes(0xC2, 0x4E, 0x3E);

engine::Text* Caption(engine::SceneObject* p, const std::string& name, const engine::Rect& r, const std::string& text,
                      int size = 22) {
  return ui::MakeText(p, name, r, text, size, ColorMgr::Instance()->grayText, engine::TextAnchor::MiddleLeft);
}
engine::Text* Value(engine::SceneObject* p, const std::string& name, const engine::Rect& r, int size = 24,
                    Color c = Color::white(), engine::TextAnchor a = engine::TextAnchor::MiddleLeft) {
  return ui::MakeText(p, name, r, "", size, c, a);
}

/// A titled block of the list: an object of the list's width and the given height.
engine::SceneObject* Block(engine::SceneObject* list, const std::string& name, float h) {
  engine::SceneObject* b = ui::MakePanel(list, name, {0, 0, kWidth - 40, h}, kRow)->gameObject();
  return b;
}

}  // namespace

BuildingInfoEasy* MakeBuildingInfoEasy(engine::SceneObject* parent) {
  engine::SceneObject* holder = parent->scene()->CreateObject("BuildingInfoEasy", parent);
  auto* easy = holder->AddComponent<BuildingInfoEasy>();
  engine::Image* bg = ui::MakePanel(holder, "Label", {0, 0, 200, 96}, Color(0, 0, 0, 0.7f));
  bg->raycastTarget = false;
  easy->root = bg->gameObject();
  if (auto* rt = easy->root->GetComponent<engine::RectTransform>()) rt->pivot = {0.5f, 1.0f};
  const ColorMgr* colors = ColorMgr::Instance();
  easy->buildingName = ui::MakeText(easy->root, "Name", {6, 2, 188, 30}, "", 22, colors->goldText);
  ui::MakeText(easy->root, "NearCaption", {6, 32, 90, 20}, "相邻", 16, colors->grayText);
  easy->nearRate = ui::MakeText(easy->root, "NearRate", {6, 52, 90, 24}, "", 20, colors->textGreen);
  ui::MakeText(easy->root, "ControlCaption", {100, 32, 50, 20}, "控制", 16, colors->grayText);
  easy->controlForceCost = ui::MakeText(easy->root, "ControlForce", {100, 52, 50, 24}, "", 20);
  ui::MakeText(easy->root, "ManCaption", {150, 32, 46, 20}, "劳力", 16, colors->grayText);
  easy->manPowerCost = ui::MakeText(easy->root, "ManPower", {150, 52, 46, 24}, "", 20);
  easy->root->SetActive(false);
  return easy;
}

BuildingInfo* MakeBuildingInfoWindow(engine::SceneObject* parent) {
  const ColorMgr* colors = ColorMgr::Instance();
  engine::SceneObject* o = parent->scene()->CreateObject("BuildingInfo", parent);
  ui::Place(o, {0, 560, kWidth, 720});
  auto* w = o->AddComponent<BuildingInfo>();
  engine::SceneObject* panel = ui::MakePanel(o, "Panel", {0, 0, 0, 0}, kPanel)->gameObject();
  ui::Fill(panel);

  // Head: name, level, tier, kind, close.
  w->buildingName = Value(panel, "Name", {16, 6, 260, 48}, 32, colors->goldText);
  Caption(panel, "LevelCaption", {280, 6, 50, 48}, "等级");
  w->level = Value(panel, "Level", {330, 6, 80, 48}, 30);
  Caption(panel, "MultiplierCaption", {410, 6, 50, 48}, "倍率");
  w->multiplier = Value(panel, "Multiplier", {460, 6, 50, 48}, 26);
  w->typeInfo = Value(panel, "Type", {510, 6, 80, 48}, 24, colors->blueText);
  engine::Button* closeBtn = ui::MakeButton(panel, "Close", {600, 8, 110, 44}, "关闭", kGrey, 24);
  closeBtn->onClick.Subscribe([] { UIManager::Instance()->CloseBuildingPanel(); }, w);

  // Figures.
  Caption(panel, "GdpCaption", {16, 58, 60, 36}, "GDP");
  w->taxAmount = Value(panel, "Gdp", {76, 58, 140, 36}, 24, colors->goldText);
  Caption(panel, "StabilityCaption", {220, 58, 80, 36}, "稳定度");
  w->controlRate = Value(panel, "Stability", {300, 58, 100, 36});
  Caption(panel, "AdjoinCaption", {404, 58, 100, 36}, "相邻加成");
  w->adjionAddtionRate = Value(panel, "Adjoin", {504, 58, 90, 36});
  w->adjoinNormal = w->adjionAddtionRate->color;
  w->controlForceBlock = ui::MakeObject(panel, "ControlForceBlock", {594, 58, 126, 36});
  Caption(w->controlForceBlock, "Caption", {0, 0, 60, 36}, "控制力", 20);
  w->controlForceCost = Value(w->controlForceBlock, "ControlForceCost", {60, 0, 62, 36}, 22, colors->textOrange);

  w->manPowerCostTitle = Value(panel, "ManPowerTitle", {16, 96, 130, 36}, 22);
  w->manPowerCost = Value(panel, "ManPowerCost", {146, 96, 110, 36});
  Caption(panel, "CurrentCaption", {260, 96, 50, 36}, "当前");
  w->currentManPower = Value(panel, "CurrentManPower", {310, 96, 110, 36});
  w->powerNeedAndCurrent = Value(panel, "PowerNeed", {424, 96, 280, 36}, 22, colors->textOrange);
  w->fixBlock = ui::MakeObject(panel, "FixBlock", {16, 134, 690, 30});
  w->buildingFixDes = Value(w->fixBlock, "FixDes", {0, 0, 690, 30}, 20, colors->goldText);

  // The three upgrade buttons with their costs.
  struct Up {
    const char* name;
    const char* label;
    engine::Button** button;
    engine::Text** cost;
    engine::Text** control;
  };
  const Up ups[] = {{"Upgrade", "升级", &w->up1, &w->upgradeCost, &w->upgradeControlCost},
                    {"Upgrade5", "升级x5", &w->up5, &w->upgradeCostx5, &w->upgradeControlCost5},
                    {"UpgradeCeil", "", &w->upceil, &w->upgradeCostx10, &w->upgradeControlCost10}};
  for (int i = 0; i < 3; ++i) {
    const float x = 16 + 232.0f * static_cast<float>(i);
    engine::Button* b = ui::MakeButton(panel, ups[i].name, {x, 168, 220, 100}, "", kButton, 24);
    engine::Text* label = Value(b->gameObject(), "Text", {0, 2, 220, 36}, 24, Color::white(), engine::TextAnchor::MiddleCenter);
    label->text = ups[i].label;
    *ups[i].button = b;
    *ups[i].cost = Value(b->gameObject(), "Cost", {0, 36, 220, 34}, 24, colors->goldText, engine::TextAnchor::MiddleCenter);
    *ups[i].control = Value(b->gameObject(), "ControlCost", {0, 68, 220, 28}, 18, colors->textOrange,
                            engine::TextAnchor::MiddleCenter);
    if (i == 2) w->nearClieText = label;
  }
  w->up1->onClick.Subscribe([w] { w->OnUpGrade(); }, w);
  w->up5->onClick.Subscribe([w] { w->OnUpGrade5(); }, w);
  w->upceil->onClick.Subscribe([w] { w->OnUpGrade10(); }, w);
  w->OnBuildingUpgade.Subscribe([w] { w->ShowInfo(); }, w);

  // The switch and the all-of-kind buttons.
  engine::SceneObject* sw = ui::MakePanel(panel, "Switch", {16, 278, 120, 48}, kGrey)->gameObject();
  w->buildingSwtich = sw->AddComponent<SwtichUI>();
  w->buildingSwtich->thisRender = ui::MakePanel(sw, "On", {0, 0, 120, 48}, colors->textGreen);
  w->buildingSwtich->thisRender->raycastTarget = false;
  w->buildingSwtich->starPos = ui::MakeObject(sw, "Start", {4, 4, 1, 1});
  w->buildingSwtich->enPos = ui::MakeObject(sw, "End", {76, 4, 1, 1});
  engine::Image* knob = ui::MakePanel(sw, "Handle", {4, 4, 40, 40}, Color::white());
  knob->raycastTarget = false;
  w->buildingSwtich->handler = knob->gameObject();
  ui::MakeText(panel, "SwitchCaption", {140, 278, 100, 48}, "开启", 22, colors->grayText, engine::TextAnchor::MiddleLeft);
  w->buildingSwtich->OnOpen.Subscribe([w] { w->OpenCurrentBuilding(); }, w);
  w->buildingSwtich->OnClose.Subscribe([w] { w->CloseCurrentBuilding(); }, w);
  engine::Button* openAll = ui::MakeButton(panel, "OpenAllType", {250, 278, 220, 48}, "全部开启", kButton, 22);
  engine::Button* closeAll = ui::MakeButton(panel, "CloseAllType", {486, 278, 220, 48}, "全部关闭", kGrey, 22);
  w->openAllType = openAll->gameObject();
  w->closeAllType = closeAll->gameObject();
  openAll->onClick.Subscribe([w] { w->OpenAllType(); }, w);
  closeAll->onClick.Subscribe([w] { w->CloseAllType(); }, w);

  // The list: the kind blocks, the rows and the bottom block.
  engine::SceneObject* view = ui::MakePanel(panel, "List", {20, 336, kWidth - 40, 376}, Color::clear())->gameObject();
  engine::SceneObject* root = ui::MakeObject(view, "Root", {0, 0, kWidth - 40, 376});
  view->AddComponent<ListScroll>()->content = root;
  w->profitRoot = root;

  auto content = [&](const std::string& name) {
    engine::SceneObject* b = Block(root, name, 44);
    auto* c = b->AddComponent<BuildingInfoContent>();
    c->title = Caption(b, "Title", {10, 0, 200, 44}, "");
    c->content = Value(b, "Content", {220, 0, 440, 44}, 24);
    b->SetActive(false);
    return c;
  };
  w->industryContent = content("IndustryContent");
  w->industryContent->title->text = "工业化率";
  w->moneyIncrease = content("MoneyIncrease");

  w->controlLimitBlock = Block(root, "ControlLimit", 44);
  Caption(w->controlLimitBlock, "Caption", {10, 0, 110, 44}, "控制力产出");
  w->controlForceText = Value(w->controlLimitBlock, "ControlForce", {120, 0, 150, 44}, 24, colors->textGreen);
  Caption(w->controlLimitBlock, "LimitCaption", {300, 0, 110, 44}, "产出上限");
  w->controlForceLimitText = Value(w->controlLimitBlock, "Limit", {410, 0, 200, 44});
  w->controlLimitBlock->SetActive(false);
  w->troopTrainingUI = Block(root, "TroopTraining", 88);
  w->troopTrainingUI->SetActive(false);

  w->techBlock = Block(root, "Tech", 52);
  Caption(w->techBlock, "Caption", {10, 0, 90, 52}, "研究");
  ui::MakePanel(w->techBlock, "ProgressBack", {100, 16, 300, 20}, Color(1, 1, 1, 0.15f))->raycastTarget = false;
  w->techProgress = ui::MakePanel(w->techBlock, "Progress", {100, 16, 300, 20}, colors->blueText);
  w->techProgress->raycastTarget = false;
  w->techProgressText = Value(w->techBlock, "ProgressText", {410, 0, 80, 52});
  Caption(w->techBlock, "ProfitCaption", {490, 0, 60, 52}, "知识点");
  w->techProfit = Value(w->techBlock, "TechProfit", {550, 0, 120, 52}, 24, colors->textGreen);
  w->techBlock->SetActive(false);

  w->buildingIndustryPanel = Block(root, "IndustryPanel", 88);
  w->buildingIndustryPanel->SetActive(false);

  w->downPage = Block(root, "DownPage", 110);
  Caption(w->downPage, "SellCaption", {10, 4, 110, 48}, "售价");
  w->sellPrice = Value(w->downPage, "SellPrice", {120, 4, 200, 48}, 26, colors->goldText);
  engine::Button* sell = ui::MakeButton(w->downPage, "Sell", {480, 4, 190, 48}, "出售", kSellColor, 24);
  w->sell = sell->gameObject();
  Caption(w->downPage, "AllSellCaption", {10, 58, 110, 48}, "全部售价");
  w->allSellPrice = Value(w->downPage, "AllSellPrice", {120, 58, 200, 48}, 26, colors->goldText);
  engine::Button* sellAll = ui::MakeButton(w->downPage, "SellAll", {480, 58, 190, 48}, "全部出售", kSellColor, 24);
  sell->onClick.Subscribe([w] { w->Destory(); }, w);
  sellAll->onClick.Subscribe([w] { w->SellAll(); }, w);

  // Row templates: hidden children of the window, copied by the pool.
  engine::SceneObject* templates = ui::MakeObject(o, "Templates", {0, 0, kWidth - 40, kRowHeight});
  templates->SetActive(false);
  engine::Image* rowBg = ui::MakePanel(templates, "ProfitUI", {0, 0, kWidth - 40, kRowHeight}, kRow);
  w->income = rowBg->gameObject();
  auto* row = w->income->AddComponent<ProfitUI>();
  row->typename_ = Value(w->income, "TypeName", {10, 0, 140, kRowHeight}, 24);
  row->amount = Value(w->income, "Amount", {150, 0, 100, kRowHeight}, 22);
  row->currentAmount = Value(w->income, "CurrentAmount", {250, 0, 100, kRowHeight}, 22);
  row->profitFromHighStability = Value(w->income, "HighStability", {350, 0, 140, kRowHeight}, 20, colors->textGreen);
  row->resFixGo = ui::MakePanel(w->income, "ResFix", {492, 10, 56, 32}, colors->goldText)->gameObject();
  row->resFix = Value(row->resFixGo, "Level", {0, 0, 56, 32}, 18, Color::black(), engine::TextAnchor::MiddleCenter);
  row->profitSign = ui::MakePanel(w->income, "ProfitSign", {556, 18, 16, 16}, colors->textGreen);
  row->currentProfit = Value(w->income, "CurrentProfit", {576, 0, 100, kRowHeight}, 22);
  w->space = ui::MakeObject(templates, "Space", {0, 0, kWidth - 40, 10});
  w->profitCostTitle = ui::MakeObject(templates, "ProfitTitle", {0, 0, kWidth - 40, 36});
  Caption(w->profitCostTitle, "Title", {10, 0, 300, 36}, "产出 (上限 / 本轮)");
  w->manmainCostTitle = ui::MakeObject(templates, "MaintainTitle", {0, 0, kWidth - 40, 36});
  Caption(w->manmainCostTitle, "Title", {10, 0, 300, 36}, "消耗 (上限 / 本轮)");

  o->SetActive(false);
  return w;
}
