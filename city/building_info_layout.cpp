// The layout of the building window and of its floating label, built in code.
#include "city/building_info.h"

#include "core/helpers.h"
#include "engine/tween.h"
#include "engine/ui_build.h"
#include "shell/window_controls.h"
#include "city/building.h"
#include "city/building_industry_panel.h"
#include "city/profit_ui.h"
#include "shell/ui_manager.h"

namespace ui = engine::ui;

namespace {

// The list and its blocks are 40 narrower, 680, which leaves a margin of 20 on each side of the
// window.
constexpr float kWidth = 720;
// Both the height of a resource row and that of the texts in it, so the texts fill the row.
constexpr float kRowHeight = 52;
const Color kPanel = Color::FromBytes(0x2F, 0x35, 0x42);
const Color kRow = Color::FromBytes(0x3D, 0x44, 0x54);
const Color kButton = Color::FromBytes(0x48, 0x6A, 0xA8);
const Color kGrey = Color::FromBytes(0x74, 0x7D, 0x8C);
const Color kSellColor = Color::FromBytes(0xC2, 0x4E, 0x3E);

// For fixed wording: most callers drop the returned pointer because the refresh does not touch
// these texts.
engine::Text* Caption(engine::SceneObject* p, const std::string& name, const engine::Rect& r, const std::string& text,
                      int size = 22) {
  return ui::MakeText(p, name, r, text, size, ColorMgr::Instance()->grayText, engine::TextAnchor::MiddleLeft);
}
// For figures: the text starts empty and the pointer is kept in a window field, through which the
// refresh fills it.
engine::Text* Value(engine::SceneObject* p, const std::string& name, const engine::Rect& r, int size = 24,
                    Color c = Color::white(), engine::TextAnchor a = engine::TextAnchor::MiddleLeft) {
  return ui::MakeText(p, name, r, "", size, c, a);
}

/// A titled block of the list: an object of the list's width and the given height.
engine::SceneObject* Block(engine::SceneObject* list, const std::string& name, float h) {
  // The position 0, 0 is only a start; LayoutList places the block later, so here its height is
  // what counts.
  engine::SceneObject* b = ui::MakePanel(list, name, {0, 0, kWidth - 40, h}, kRow)->gameObject();
  return b;
}

}  // namespace

BuildingInfoEasy* MakeBuildingInfoEasy(engine::SceneObject* parent) {
  engine::SceneObject* holder = parent->scene()->CreateObject("BuildingInfoEasy", parent);
  auto* easy = holder->AddComponent<BuildingInfoEasy>();
  engine::Image* bg = ui::MakePanel(holder, "Label", {0, 0, 200, 96}, Color(0, 0, 0, 0.7f));
  // The label floats over the map and must not catch the taps meant for what lies beneath it.
  bg->raycastTarget = false;
  easy->root = bg->gameObject();
  // A pivot of 0.5 across centres the label on its anchor point: of its 200 width, 100 lies on
  // each side.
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

// Builds the elements once and wires their events; from then on ShowInfo changes only texts,
// colours, visibility and order, apart from the pooled rows. Each element the refresh needs is
// stored in a field of the window, and the handlers are subscribed with the window as their owner.
BuildingInfo* MakeBuildingInfoWindow(engine::SceneObject* parent) {
  const ColorMgr* colors = ColorMgr::Instance();
  engine::SceneObject* o = parent->scene()->CreateObject("BuildingInfo", parent);
  ui::Place(o, {0, 560, kWidth, 720});
  auto* w = o->AddComponent<BuildingInfo>();
  // The empty rectangle is a placeholder, since Fill on the next line sizes the panel to its
  // parent.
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
  // Closing goes through the manager instead of just switching this object off, which would leave
  // the floating label and the link marks to be cleared by someone else.
  closeBtn->onClick.Subscribe([] { UIManager::Instance()->CloseBuildingPanel(); }, w);

  // Figures.
  Caption(panel, "GdpCaption", {16, 58, 60, 36}, "GDP");
  w->taxAmount = Value(panel, "Gdp", {76, 58, 140, 36}, 24, colors->goldText);
  Caption(panel, "StabilityCaption", {220, 58, 80, 36}, "稳定度");
  w->controlRate = Value(panel, "Stability", {300, 58, 100, 36});
  Caption(panel, "AdjoinCaption", {404, 58, 100, 36}, "相邻加成");
  w->adjionAddtionRate = Value(panel, "Adjoin", {504, 58, 90, 36});
  // Must be read here, before a refresh paints the text green; ShowBuildingInfo returns to this
  // colour when there is no bonus.
  w->adjoinNormal = w->adjionAddtionRate->color;
  // A container of its own, so that caption and figure vanish together when the building has no
  // control-force upkeep.
  w->controlForceBlock = ui::MakeObject(panel, "ControlForceBlock", {594, 58, 126, 36});
  Caption(w->controlForceBlock, "Caption", {0, 0, 60, 36}, "控制力", 20);
  w->controlForceCost = Value(w->controlForceBlock, "ControlForceCost", {60, 0, 62, 36}, 22, colors->textOrange);

  // Made as a value and not as a caption because the refresh changes its wording and colour with
  // the kind of building.
  w->manPowerCostTitle = Value(panel, "ManPowerTitle", {16, 96, 130, 36}, 22);
  w->manPowerCost = Value(panel, "ManPowerCost", {146, 96, 110, 36});
  Caption(panel, "CurrentCaption", {260, 96, 50, 36}, "当前");
  w->currentManPower = Value(panel, "CurrentManPower", {310, 96, 110, 36});
  w->powerNeedAndCurrent = Value(panel, "PowerNeed", {424, 96, 280, 36}, 22, colors->textOrange);
  // The whole line is hidden unless the civilisation has a bonus for the building shown.
  w->fixBlock = ui::MakeObject(panel, "FixBlock", {16, 134, 690, 30});
  w->buildingFixDes = Value(w->fixBlock, "FixDes", {0, 0, 690, 30}, 20, colors->goldText);

  // The three upgrade buttons with their costs.
  struct Up {
    const char* name;
    const char* label;
    // Addresses of the window's own pointer fields: the loop below creates the elements and stores
    // them through these, so one body serves all three buttons.
    engine::Button** button;
    engine::Text** cost;
    engine::Text** control;
  };
  // The order matters: the third entry is picked out by its index in the loop, and its label is
  // left empty because the refresh writes the number of levels there.
  const Up ups[] = {{"Upgrade", "升级", &w->up1, &w->upgradeCost, &w->upgradeControlCost},
                    {"Upgrade5", "升级x5", &w->up5, &w->upgradeCostx5, &w->upgradeControlCost5},
                    {"UpgradeCeil", "", &w->upceil, &w->upgradeCostx10, &w->upgradeControlCost10}};
  for (int i = 0; i < 3; ++i) {
    // The buttons start at 16, 248 and 480. Each is 220 wide, which leaves gaps of 12 and ends the
    // last at 700, inside the width of 720.
    const float x = 16 + 232.0f * static_cast<float>(i);
    engine::Button* b = ui::MakeButton(panel, ups[i].name, {x, 168, 220, 100}, "", kButton, 24);
    // The button's built-in text is left empty, since three lines share its height of 100: label,
    // price and control cost.
    engine::Text* label =
        Value(b->gameObject(), "Text", {0, 2, 220, 36}, 24, Color::white(), engine::TextAnchor::MiddleCenter);
    label->text = ups[i].label;
    *ups[i].button = b;
    *ups[i].cost =
        Value(b->gameObject(), "Cost", {0, 36, 220, 34}, 24, colors->goldText, engine::TextAnchor::MiddleCenter);
    *ups[i].control = Value(b->gameObject(), "ControlCost", {0, 68, 220, 28}, 18, colors->textOrange,
                            engine::TextAnchor::MiddleCenter);
    // The shared label becomes the "x7" count, and a second small text at its right names the
    // level reached.
    if (i == 2) {
      w->nearClieText = label;
      w->ceilTargetLevel =
          Value(b->gameObject(), "TargetLevel", {146, 2, 70, 36}, 18, colors->goldText, engine::TextAnchor::MiddleRight);
    }
  }
  // A press the money cannot pay shakes the button (it is drawn dimmed while the price is out of reach).
  auto shake = [w](engine::Button* b) {
    // The tween has two triggers: the button's own refusal while it is disabled, and UpgradeBy
    // when the command finds too little money although the button was still enabled from the last
    // refresh.
    auto* t = b->gameObject()->AddComponent<engine::PunchScaleTween>();
    t->punch = {0.15f, 0.15f};
    t->duration = 0.4f;
    t->realTime = true;
    b->onRefused.Subscribe([t] { t->Restart(); }, w);
    return t;
  };
  // Only valid after the loop above, which is what sets the three button pointers.
  w->upShake1 = shake(w->up1);
  w->upShake5 = shake(w->up5);
  w->upShakeCeil = shake(w->upceil);
  w->up1->onClick.Subscribe([w] { w->OnUpGrade(); }, w);
  w->up5->onClick.Subscribe([w] { w->OnUpGrade5(); }, w);
  w->upceil->onClick.Subscribe([w] { w->OnUpGrade10(); }, w);
  // Closes the circle of an upgrade: press, command, event, then a full refresh with the new level
  // and prices.
  w->OnBuildingUpgade.Subscribe([w] { w->ShowInfo(); }, w);

  // The switch and the all-of-kind buttons.
  engine::SceneObject* sw = ui::MakePanel(panel, "Switch", {16, 278, 120, 48}, kGrey)->gameObject();
  w->buildingSwtich = sw->AddComponent<SwtichUI>();
  w->buildingSwtich->thisRender = ui::MakePanel(sw, "On", {0, 0, 120, 48}, colors->textGreen);
  // The coloured overlay covers the whole switch, so it lets taps through to the panel beneath;
  // the knob does the same.
  w->buildingSwtich->thisRender->raycastTarget = false;
  // Start and end are mere markers for the knob's place. The knob is 40 wide: from 76 it reaches
  // 116 and leaves the same margin of 4 at the right of the 120 as it has at the left.
  w->buildingSwtich->starPos = ui::MakeObject(sw, "Start", {4, 4, 1, 1});
  w->buildingSwtich->enPos = ui::MakeObject(sw, "End", {76, 4, 1, 1});
  engine::Image* knob = ui::MakePanel(sw, "Handle", {4, 4, 40, 40}, Color::white());
  knob->raycastTarget = false;
  w->buildingSwtich->handler = knob->gameObject();
  ui::MakeText(panel, "SwitchCaption", {140, 278, 100, 48}, "开启", 22, colors->grayText, engine::TextAnchor::MiddleLeft);
  // The player's taps reach the commands through these two events, which is why a refresh must set
  // the switch without raising them.
  w->buildingSwtich->OnOpen.Subscribe([w] { w->OpenCurrentBuilding(); }, w);
  w->buildingSwtich->OnClose.Subscribe([w] { w->CloseCurrentBuilding(); }, w);
  engine::Button* openAll = ui::MakeButton(panel, "OpenAllType", {250, 278, 220, 48}, "全部开启", kButton, 22);
  engine::Button* closeAll = ui::MakeButton(panel, "CloseAllType", {486, 278, 220, 48}, "全部关闭", kGrey, 22);
  w->openAllType = openAll->gameObject();
  w->closeAllType = closeAll->gameObject();
  openAll->onClick.Subscribe([w] { w->OpenAllType(); }, w);
  closeAll->onClick.Subscribe([w] { w->CloseAllType(); }, w);

  // The list: the kind blocks, the rows and the bottom block. It ends above the chat's last line (the
  // screen's bottom 56), so that its last buttons show whole.
  engine::SceneObject* view = ui::MakePanel(panel, "List", {20, 336, kWidth - 40, 320}, Color::clear())->gameObject();
  engine::SceneObject* root = ui::MakeObject(view, "Root", {0, 0, kWidth - 40, 320});
  // The scroll sits on the fixed view and moves the root inside it. The root is also profitRoot,
  // under which the pooled rows are created.
  view->AddComponent<ListScroll>()->content = root;
  w->profitRoot = root;

  // Makes a hidden line of title and figure; the refresh shows it only for the kind of building it
  // belongs to.
  auto content = [&](const std::string& name) {
    engine::SceneObject* b = Block(root, name, 44);
    auto* c = b->AddComponent<BuildingInfoContent>();
    c->title = Caption(b, "Title", {10, 0, 200, 44}, "");
    c->content = Value(b, "Content", {220, 0, 440, 44}, 24);
    b->SetActive(false);
    return c;
  };
  w->industryContent = content("IndustryContent");
  // This title never changes and is set once here; the money line gets its title from the refresh.
  w->industryContent->title->text = "工业化率";
  w->moneyIncrease = content("MoneyIncrease");

  w->controlLimitBlock = Block(root, "ControlLimit", 44);
  Caption(w->controlLimitBlock, "Caption", {10, 0, 110, 44}, "控制力产出");
  w->controlForceText = Value(w->controlLimitBlock, "ControlForce", {120, 0, 150, 44}, 24, colors->textGreen);
  Caption(w->controlLimitBlock, "LimitCaption", {300, 0, 110, 44}, "产出上限");
  w->controlForceLimitText = Value(w->controlLimitBlock, "Limit", {410, 0, 200, 44});
  w->controlLimitBlock->SetActive(false);
  // Left empty on purpose: its contents come from the showTraining hook, and without a hook the
  // block stays hidden.
  w->troopTrainingUI = Block(root, "TroopTraining", 88);
  w->troopTrainingUI->SetActive(false);

  w->techBlock = Block(root, "Tech", 52);
  Caption(w->techBlock, "Caption", {10, 0, 90, 52}, "研究");
  // Has the same rectangle as the progress bar, so the part of the bar not yet filled shows this
  // pale strip.
  ui::MakePanel(w->techBlock, "ProgressBack", {100, 16, 300, 20}, Color(1, 1, 1, 0.15f))->raycastTarget = false;
  w->techProgress = ui::MakePanel(w->techBlock, "Progress", {100, 16, 300, 20}, colors->blueText);
  w->techProgress->raycastTarget = false;
  w->techProgressText = Value(w->techBlock, "ProgressText", {410, 0, 80, 52});
  Caption(w->techBlock, "ProfitCaption", {490, 0, 60, 52}, "知识点");
  w->techProfit = Value(w->techBlock, "TechProfit", {550, 0, 120, 52}, 24, colors->textGreen);
  w->techBlock->SetActive(false);

  // The refresh shows or hides this block but does not move it, so it stays above the blocks and
  // rows that are sent to the end of the list.
  w->buildingIndustryPanel = Block(root, "IndustryPanel", 88);
  MakeBuildingIndustryPanel(w->buildingIndustryPanel);
  w->buildingIndustryPanel->SetActive(false);

  // Holds two lines of 48, at 4 and at 58, so the content ends at 106 of the 110.
  w->downPage = Block(root, "DownPage", 110);
  Caption(w->downPage, "SellCaption", {10, 4, 110, 48}, "售价");
  w->sellPrice = Value(w->downPage, "SellPrice", {120, 4, 200, 48}, 26, colors->goldText);
  engine::Button* sell = ui::MakeButton(w->downPage, "Sell", {480, 4, 190, 48}, "出售", kSellColor, 24);
  w->sell = sell->gameObject();
  Caption(w->downPage, "AllSellCaption", {10, 58, 110, 48}, "全部售价");
  w->allSellPrice = Value(w->downPage, "AllSellPrice", {120, 58, 200, 48}, 26, colors->goldText);
  engine::Button* sellAll = ui::MakeButton(w->downPage, "SellAll", {480, 58, 190, 48}, "全部出售", kSellColor, 24);
  // The sale buttons do not sell by themselves: both handlers first ask through the confirm box.
  sell->onClick.Subscribe([w] { w->Destory(); }, w);
  sellAll->onClick.Subscribe([w] { w->SellAll(); }, w);

  // Row templates: hidden children of the window, copied by the pool.
  engine::SceneObject* templates = ui::MakeObject(o, "Templates", {0, 0, kWidth - 40, kRowHeight});
  // Only the common parent is switched off, so the templates stay out of sight while keeping their
  // own active flag.
  templates->SetActive(false);
  engine::Image* rowBg = ui::MakePanel(templates, "ProfitUI", {0, 0, kWidth - 40, kRowHeight}, kRow);
  w->income = rowBg->gameObject();
  // The same template serves production and maintenance rows; ShowBuildingInfo finds this
  // component on each copy and fills it through SetInfo.
  auto* row = w->income->AddComponent<ProfitUI>();
  row->typename_ = Value(w->income, "TypeName", {10, 0, 140, kRowHeight}, 24);
  row->amount = Value(w->income, "Amount", {150, 0, 100, kRowHeight}, 22);
  row->currentAmount = Value(w->income, "CurrentAmount", {250, 0, 100, kRowHeight}, 22);
  row->profitFromHighStability = Value(w->income, "HighStability", {350, 0, 140, kRowHeight}, 20, colors->textGreen);
  row->resFixGo = ui::MakePanel(w->income, "ResFix", {492, 10, 56, 32}, colors->goldText)->gameObject();
  row->resFix = Value(row->resFixGo, "Level", {0, 0, 56, 32}, 18, Color::black(), engine::TextAnchor::MiddleCenter);
  row->profitSign = ui::MakePanel(w->income, "ProfitSign", {556, 18, 16, 16}, colors->textGreen);
  // The last column ends at 676, just inside the row's width of 680; a wider column must take its
  // space from the others.
  row->currentProfit = Value(w->income, "CurrentProfit", {576, 0, 100, kRowHeight}, 22);
  // Has no picture: its height of 10 is the gap between the sections.
  w->space = ui::MakeObject(templates, "Space", {0, 0, kWidth - 40, 10});
  w->profitCostTitle = ui::MakeObject(templates, "ProfitTitle", {0, 0, kWidth - 40, 36});
  // The heading names the limit first and this round's figure second, the order in which SetInfo
  // is given them.
  Caption(w->profitCostTitle, "Title", {10, 0, 300, 36}, "产出 (上限 / 本轮)");
  w->manmainCostTitle = ui::MakeObject(templates, "MaintainTitle", {0, 0, kWidth - 40, 36});
  Caption(w->manmainCostTitle, "Title", {10, 0, 300, 36}, "消耗 (上限 / 本轮)");

  // Hidden only when all is built; ShowInfo does nothing until the window is shown.
  o->SetActive(false);
  return w;
}
