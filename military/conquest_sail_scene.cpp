// The conquest's and the sailing's objects in the game scene: their managers and windows, opened from the
// war window.
#include "military/conquest_sail_scene.h"

#include "core/helpers.h"
#include "engine/ui_build.h"
#include "military/conquer_mgr.h"
#include "military/conquer_window.h"
#include "military/sail_window.h"
#include "military/sailling_system.h"

namespace ui = engine::ui;

namespace {

// Builds the conquest and sailing windows in code: panels, labels and buttons are made and their
// pointers stored in the fields of the window components. BuildConquestAndSailing makes the two
// managers first, then one canvas, and passes them on to MakeConquest and MakeSailing. These two
// build their frames through Panel, fill them, add inactive objects that serve as cells and rows,
// and hide the window as the last step.
const Color kPanel = Color::FromBytes(0x2F, 0x35, 0x42);
const Color kRow = Color::FromBytes(0x3D, 0x44, 0x54);
const Color kButton = Color::FromBytes(0x48, 0x6A, 0xA8);
const Color kGrey = Color::FromBytes(0x74, 0x7D, 0x8C);
const Color kGo = Color::FromBytes(0xC2, 0x4E, 0x3E);
const Color kSea = Color::FromBytes(0x1F, 0x4E, 0x79);
const Color kLand = Color::FromBytes(0x6D, 0x8B, 0x4E);

/// The sail the fleet brings every pass.
constexpr int32_t kFleetSail = 100;

// Single-line text: wrapping is switched off, so a long value runs on in its line instead of
// breaking into a second one.
engine::Text* Label(engine::SceneObject* p, const std::string& name, const engine::Rect& r, const std::string& text = "",
                    int size = 22, Color c = Color::white(), engine::TextAnchor a = engine::TextAnchor::MiddleLeft) {
  engine::Text* t = ui::MakeText(p, name, r, text, size, c, a);
  t->wrap = false;
  return t;
}

// Returns the outer object, which carries the window component and is switched on and off, not the
// coloured panel inside it. The close button comes back through exit without a handler; the caller
// stores it in its window. The frame is left active, so callers hide it themselves.
engine::SceneObject* Panel(engine::SceneObject* parent, const std::string& name, const std::string& title,
                           engine::Button** exit) {
  engine::SceneObject* self = ui::MakeObject(parent, name, {0, 0, 720, 1280});
  ui::Fill(self);
  // Callers find this object again with FindChild("Panel"), so the name must stay the same here
  // and there.
  engine::SceneObject* panel = ui::MakePanel(self, "Panel", {0, 0, 0, 0}, kPanel)->gameObject();
  ui::Fill(panel, 10, kWindowTop, 10, 60);
  ui::MakeText(panel, "Title", {20, 10, 300, 60}, title, 36, ColorMgr::Instance()->goldText, engine::TextAnchor::MiddleLeft);
  *exit = ui::MakeButton(panel, "Exit", {580, 10, 100, 60}, "关闭", kGrey, 26);
  return self;
}

// ---- the conquest ----

void MakeConquest(engine::SceneObject* canvas, engine::Button* open, const ConquerMgr* mgr) {
  const ColorMgr* colors = ColorMgr::Instance();
  engine::Button* exit = nullptr;
  engine::SceneObject* self = Panel(canvas, "ConquerWindow", "征服", &exit);
  engine::SceneObject* panel = self->FindChild("Panel");
  auto* w = self->AddComponent<ConquerWindow>();
  w->exit = exit;
  w->openButton = open;

  // The world map and a marker per map.
  ui::MakePanel(panel, "Sea", {10, 80, 680, 420}, kSea);
  w->root = ui::MakeObject(panel, "Maps", {10, 80, 680, 420});
  // One marker is made per entry of mapDic at this moment, so the maps must be loaded before; an
  // empty dictionary leaves a sea without markers. The manager is read here but not handed to the
  // window.
  for (const auto& [id, map] : mgr->mapDic) {
    // Keeps a 130 by 80 marker inside the 680 by 420 sea at its far edges: x is at most 550 and y
    // at most 340, so a markerX of 600 becomes 550 and the marker ends exactly at 680. Smaller
    // values pass unchanged.
    const float x = std::min(map.markerX, 680.0f - 130), y = std::min(map.markerY, 420.0f - 80);
    engine::Button* b = ui::MakeButton(w->root, "Map_" + id, {x, y, 130, 80}, map.name, kLand, 22);
    auto* marker = b->gameObject()->AddComponent<ConquerMapUI>();
    marker->id = id;
    marker->neededId = map.neededId;
    marker->btn = b;
    marker->mapImage = b->gameObject()->GetComponent<engine::Image>();
    marker->lockedMask = ui::MakePanel(b->gameObject(), "Locked", {0, 0, 130, 80}, Color(0, 0, 0, 0.45f))->gameObject();
    // The mask covers the whole button; with raycastTarget off it does not catch the clicks meant
    // for the marker below it.
    marker->lockedMask->GetComponent<engine::Image>()->raycastTarget = false;
    Label(marker->lockedMask, "Text", {0, 50, 130, 30}, "未解锁", 18, colors->grayText, engine::TextAnchor::MiddleCenter);
  }

  // The detail.
  engine::SceneObject* detailObject = ui::MakePanel(panel, "Detail", {10, 510, 680, 510}, kRow)->gameObject();
  auto* d = detailObject->AddComponent<ConquerDetial>();
  // enemyMask and dataMask fill the same 680 by 510 area: the first holds the prompt to choose a
  // region, the second the figures. Showing both at once would mix the prompt with the figures.
  d->enemyMask = ui::MakeObject(detailObject, "NoSelection", {0, 0, 680, 510});
  Label(d->enemyMask, "Text", {0, 200, 680, 60}, "请选择要征服的地区", 28, colors->grayText, engine::TextAnchor::MiddleCenter);
  d->dataMask = ui::MakeObject(detailObject, "Data", {0, 0, 680, 510});
  engine::SceneObject* data = d->dataMask;
  d->mapName = Label(data, "MapName", {20, 6, 400, 50}, "", 30, colors->goldText);
  Label(data, "ProgressCaption", {20, 60, 100, 36}, "臣服度", 20, colors->grayText);
  ui::MakePanel(data, "BarBack", {120, 70, 400, 18}, Color(1, 1, 1, 0.15f));
  // Same rectangle as its backing, so 400 is the width of a full bar.
  d->progress = ui::MakePanel(data, "Bar", {120, 70, 400, 18}, colors->textGreen);
  d->progressText = Label(data, "ProgressText", {530, 60, 130, 36}, "", 22);
  Label(data, "IncomeCaption", {20, 100, 160, 36}, "每次胜利增加", 20, colors->grayText);
  d->progressIncome = Label(data, "ProgressIncome", {180, 100, 120, 36}, "", 22, colors->textGreen);
  Label(data, "EnemyCaption", {20, 140, 160, 36}, "敌军战力", 20, colors->grayText);
  d->targetEnemyBattleforce = Label(data, "EnemyForce", {180, 140, 160, 36}, "", 22, colors->textRed);
  Label(data, "ForceCaption", {350, 140, 120, 36}, "我军战力", 20, colors->grayText);
  d->currentBattleforce = Label(data, "PlayerForce", {470, 140, 190, 36}, "", 22, colors->blueText);
  Label(data, "FoodCaption", {20, 180, 160, 36}, "出征需要", 20, colors->grayText);
  d->foodNeed = Label(data, "FoodNeed", {180, 180, 300, 36}, "", 22, colors->textOrange);
  Label(data, "SlotCaption", {20, 220, 200, 30}, "建筑位", 20, colors->grayText);
  d->root = ui::MakeObject(data, "Slots", {20, 252, 640, 170});
  d->warBtn = ui::MakeButton(data, "War", {240, 430, 200, 70}, "出征", kGo, 28);
  // buildingMask and root are one object: hiding the mask hides the building slots with it.
  d->buildingMask = d->root;

  // The three cells made from here on are 96 by 96 and inactive. They are children of the detail
  // and not of Slots, so the slot container starts out empty.
  engine::SceneObject* built = ui::MakePanel(detailObject, "ConquerBuildingUI", {0, 0, 96, 96}, kButton)->gameObject();
  auto* bv = built->AddComponent<ConquerBuildingUI>();
  bv->icon = built->GetComponent<engine::Image>();
  bv->conquerName = Label(built, "Name", {0, 60, 96, 36}, "", 16, Color::white(), engine::TextAnchor::MiddleCenter);
  built->SetActive(false);
  d->buildingCell = built;
  engine::Button* emptyButton = ui::MakeButton(detailObject, "EmptyBuildingCell", {0, 0, 96, 96}, "+", Color(1, 1, 1, 0.15f), 40);
  // The cell's list is still unset here, since the building list window is made further down; it
  // is filled in near the end of this method.
  emptyButton->gameObject()->AddComponent<EmptyBuildingCell>()->btn = emptyButton;
  emptyButton->gameObject()->SetActive(false);
  d->emptyCell = emptyButton->gameObject();
  engine::SceneObject* lock = ui::MakePanel(detailObject, "LockCell", {0, 0, 96, 96}, Color(0, 0, 0, 0.4f))->gameObject();
  auto* lv = lock->AddComponent<LockCell>();
  Label(lock, "Caption", {0, 10, 96, 36}, "解锁于", 16, colors->grayText, engine::TextAnchor::MiddleCenter);
  lv->content = Label(lock, "Content", {0, 48, 96, 36}, "", 20, colors->textOrange, engine::TextAnchor::MiddleCenter);
  lock->SetActive(false);
  d->lockCell = lock;

  // The building list of an empty slot.
  engine::SceneObject* listObject = ui::MakePanel(self, "ConquerBuildingWindow", {50, 360, 620, 700}, kPanel)->gameObject();
  auto* list = listObject->AddComponent<ConquerBuildingWindow>();
  Label(listObject, "Title", {20, 10, 300, 60}, "选择建筑", 30, colors->goldText);
  list->exit = ui::MakeButton(listObject, "Exit", {500, 10, 100, 60}, "关闭", kGrey, 24);
  list->root = ui::MakeObject(listObject, "Root", {10, 80, 600, 600});
  engine::SceneObject* entry = ui::MakePanel(listObject, "BuildingListUI", {0, 0, 600, 100}, kRow)->gameObject();
  auto* ev = entry->AddComponent<BuildingListUI>();
  ev->buildingImage = ui::MakePanel(entry, "Image", {8, 14, 72, 72}, kButton);
  ev->buildingName = Label(entry, "Name", {92, 4, 300, 40}, "", 24);
  ev->buildingDes = Label(entry, "Des", {92, 50, 340, 40}, "", 18, colors->grayText);
  Label(entry, "CostCaption", {400, 4, 80, 40}, "花费", 18, colors->grayText);
  ev->cost = Label(entry, "Cost", {400, 50, 80, 40}, "", 22, colors->goldText);
  ev->btn = ui::MakeButton(entry, "Build", {490, 20, 100, 60}, "建造", kButton, 22);
  entry->SetActive(false);
  list->cell = entry;
  listObject->SetActive(false);
  w->buildingListRoot = listObject;
  // Completes the empty cell now that the list window exists. This has to happen before the cell
  // is first used.
  emptyButton->gameObject()->GetComponent<EmptyBuildingCell>()->list = list;
  self->SetActive(false);
}

// ---- the sailing ----

void MakeSailing(engine::SceneObject* canvas, engine::Button* open, SaillingSystem* system) {
  const ColorMgr* colors = ColorMgr::Instance();
  engine::Button* exit = nullptr;
  engine::SceneObject* self = Panel(canvas, "SailSysWindow", "航海", &exit);
  engine::SceneObject* panel = self->FindChild("Panel");
  auto* w = self->AddComponent<SailSysWindow>();
  w->exitBtn = exit;
  w->openButton = open;
  w->s = system;
  Label(panel, "SailCaption", {20, 80, 120, 40}, "航力", 22, colors->grayText);
  w->currentSail = Label(panel, "CurrentSail", {140, 80, 150, 40}, "", 24, colors->blueText);
  Label(panel, "EffectiveCaption", {300, 80, 120, 40}, "航行效率", 22, colors->grayText);
  w->currentSailEffctive = Label(panel, "Effective", {420, 80, 150, 40}, "", 24, colors->textGreen);
  const char* heads[] = {"航线", "等级", "收入", "本轮", "花费", "本轮"};
  // The headings are placed in the panel, the row labels in rows under Lines, which itself begins
  // at x 10. So a heading's x is the row label's x plus 10: Level stands at 190 in a row and its
  // heading at 200, CostCurrent at 570 and its heading at 580. Move both together, or the columns
  // drift apart.
  const float headX[] = {20, 200, 280, 380, 480, 580};
  for (int i = 0; i < 6; ++i) Label(panel, std::string("Head") + std::to_string(i), {headX[i], 126, 100, 30}, heads[i], 18, colors->grayText);
  w->currentSailLineRoot = ui::MakeObject(panel, "Lines", {10, 160, 680, 480});
  Label(panel, "BalanceCaption", {20, 650, 300, 36}, "本轮收支", 22, colors->grayText);
  w->infoOVerViewRoot = ui::MakeObject(panel, "Balance", {10, 690, 680, 220});
  w->newLineBtn = ui::MakeButton(panel, "NewLine", {240, 930, 220, 70}, "开辟航线", kGo, 28);

  // The row and balance templates are children of the window and not of Lines or Balance, so those
  // two containers hold nothing at first.
  engine::SceneObject* rowObject = ui::MakePanel(self, "SailLineUI", {0, 0, 680, 92}, kRow)->gameObject();
  auto* row = rowObject->AddComponent<SailLineUI>();
  row->icon = ui::MakePanel(rowObject, "Icon", {8, 26, 40, 40}, colors->blueText);
  row->sName = Label(rowObject, "Name", {56, 0, 130, 92}, "", 22);
  row->level = Label(rowObject, "Level", {190, 0, 80, 92}, "", 22, colors->goldText);
  row->incomeLimit = Label(rowObject, "IncomeLimit", {270, 0, 100, 92}, "", 20, colors->textGreen);
  row->incomeCurrent = Label(rowObject, "IncomeCurrent", {370, 0, 100, 92}, "", 20, colors->textGreen);
  row->costLimirt = Label(rowObject, "CostLimit", {470, 0, 100, 92}, "", 20, colors->textRed);
  row->costCurrent = Label(rowObject, "CostCurrent", {570, 0, 100, 92}, "", 20, colors->textRed);
  rowObject->SetActive(false);
  w->lineTemplate = rowObject;
  engine::SceneObject* balance = ui::MakeObject(self, "SailBalanceUI", {0, 0, 680, 36});
  auto* bv = balance->AddComponent<SailBalanceUI>();
  bv->resName = Label(balance, "Name", {20, 0, 200, 36}, "", 20);
  bv->amount = Label(balance, "Amount", {240, 0, 200, 36}, "", 20);
  balance->SetActive(false);
  w->overviewTemplate = balance;

  // The lands.
  engine::Button* landExit = nullptr;
  // A second full window on the same canvas, a sibling of the sailing window and not its child, so
  // hiding one leaves the other as it is. It gets no open button; the sailing window reaches it
  // through its lands field, set below.
  engine::SceneObject* landsObject = Panel(canvas, "SelectLandWindow", "选择大陆", &landExit);
  auto* lands = landsObject->AddComponent<SelectLandWindow>();
  lands->exitBtn = landExit;
  lands->landRoot = ui::MakeObject(landsObject->FindChild("Panel"), "Lands", {10, 80, 680, 900});
  engine::SceneObject* card = ui::MakePanel(landsObject, "LandCellUI", {0, 0, 680, 126}, kRow)->gameObject();
  auto* cv = card->AddComponent<LandCellUI>();
  cv->landSprite = ui::MakePanel(card, "Picture", {8, 8, 110, 110}, kLand);
  cv->landName = Label(card, "Name", {130, 4, 300, 44}, "", 26, colors->goldText);
  cv->resRoot = ui::MakeObject(card, "Goods", {130, 60, 420, 44});
  cv->onselect = ui::MakeButton(card, "Select", {560, 33, 110, 60}, "前往", kButton, 24);
  // The goods tag is made beside the card and not inside it; the card knows it through
  // resTemplate. At 90 wide, four tags need 360 of the 420 units of the card's Goods strip, and a
  // fifth would not fit.
  engine::SceneObject* goods = ui::MakePanel(landsObject, "ResUI", {0, 0, 90, 40}, Color(1, 1, 1, 0.1f))->gameObject();
  auto* gv = goods->AddComponent<ResUI>();
  gv->resIcon = ui::MakePanel(goods, "Icon", {2, 6, 28, 28}, colors->blueText);
  gv->resName = Label(goods, "Name", {34, 0, 56, 40}, "", 18);
  goods->SetActive(false);
  cv->resTemplate = goods;
  card->SetActive(false);
  lands->landTemplate = card;
  landsObject->SetActive(false);
  w->lands = lands;

  // The goods of a land.
  engine::SceneObject* chooseObject = ui::MakePanel(landsObject, "ChooseResWindow", {40, 300, 640, 760}, kPanel)->gameObject();
  auto* choose = chooseObject->AddComponent<ChooseResWindow>();
  Label(chooseObject, "Title", {20, 10, 300, 60}, "选择货物", 30, colors->goldText);
  choose->exitBtn = ui::MakeButton(chooseObject, "Exit", {520, 10, 100, 60}, "关闭", kGrey, 24);
  choose->resList = ui::MakeObject(chooseObject, "Choices", {10, 80, 620, 360});
  Label(chooseObject, "NeedCaption", {20, 460, 160, 40}, "所需航力", 22, colors->grayText);
  choose->lintCost = Label(chooseObject, "SailNeed", {180, 460, 200, 40}, "", 24, colors->blueText);
  Label(chooseObject, "IncomeCaption", {20, 510, 160, 40}, "每轮收入", 22, colors->grayText);
  choose->income = Label(chooseObject, "Income", {180, 510, 300, 40}, "", 24, colors->textGreen);
  Label(chooseObject, "CostCaption", {20, 560, 160, 40}, "每轮花费", 22, colors->grayText);
  choose->cost = Label(chooseObject, "Cost", {180, 560, 300, 40}, "", 24, colors->textRed);
  choose->startBtn = ui::MakeButton(chooseObject, "Start", {210, 640, 220, 80}, "开辟", kGo, 28);
  engine::SceneObject* choiceObject = ui::MakePanel(chooseObject, "SailChooseUI", {0, 0, 620, 66}, kRow)->gameObject();
  auto* ch = choiceObject->AddComponent<SailChooseUI>();
  ch->resIcon = ui::MakePanel(choiceObject, "Icon", {8, 13, 40, 40}, colors->blueText);
  ch->sailNeed = Label(choiceObject, "Name", {60, 0, 300, 66}, "", 24);
  ch->btn = ui::MakeButton(choiceObject, "Choose", {500, 8, 110, 50}, "选择", kButton, 22);
  choiceObject->SetActive(false);
  choose->choiceTemplate = choiceObject;
  // The card was handed over as landTemplate before this, but cv still points at that card's
  // component, so the link reaches the template. It has to be set before the first card is made
  // from it.
  cv->choose = choose;
  chooseObject->SetActive(false);
  self->SetActive(false);
}

}  // namespace

void BuildConquestAndSailing(engine::Scene& s, engine::SceneObject* warPanel) {
  // The markers are made from the maps now, before the manager wakes.
  auto* mgr = s.CreateObject("ConquerMgr")->AddComponent<ConquerMgr>();
  // MakeConquest below reads mapDic for its markers, so this call must come before it; loading
  // later would leave the sea empty.
  mgr->Load();
  auto* sailing = s.CreateObject("SaillingSystem")->AddComponent<SaillingSystem>();
  sailing->fleetSail = kFleetSail;

  // Both stay null without a war panel; the windows are built all the same and get null as their
  // open button.
  engine::Button* conquest = nullptr;
  engine::Button* sail = nullptr;
  if (warPanel != nullptr) {
    conquest = ui::MakeButton(warPanel, "Conquest", {340, 10, 110, 60}, "征服", kButton, 26);
    sail = ui::MakeButton(warPanel, "Sailing", {460, 10, 110, 60}, "航海", kButton, 26);
  }
  engine::SceneObject* canvas = s.CreateObject("ConquestCanvas");
  // One canvas carries the conquest, sailing and land windows, so this sorting order places all
  // three against other canvases.
  canvas->AddComponent<engine::Canvas>()->sortingOrder = 55;
  MakeConquest(canvas, conquest, mgr);
  MakeSailing(canvas, sail, sailing);
}
