// The playable city's objects in the game scene, the status bar's layout and how the objects are wired.
#include "city/long_house_window.h"
#include "city/city_ui_scene.h"

#include "city/building.h"
#include "city/building_info.h"
#include "city/building_list.h"
#include "city/level_text.h"
#include "city/map_lod.h"
#include "city/map_visuals.h"
#include "city/market.h"
#include "city/market_window.h"
#include "city/money_text.h"
#include "city/player_control.h"
#include "city/territory.h"
#include "city/touch.h"
#include "city/virtual_cam.h"
#include "core/helpers.h"
#include "core/player_info.h"
#include "engine/camera.h"
#include "engine/tween.h"
#include "engine/ui_build.h"
#include "shell/coin_fx.h"
#include "shell/info_panel.h"
#include "shell/menu_window.h"
#include "shell/ui_manager.h"

namespace ui = engine::ui;

namespace {

// Builds the playable city's objects and connects them through plain pointers and event handlers.
// The helpers make the larger pieces (status bar, menu, coin layer) and hand back their
// components, and BuildCityUiObjects calls them in order and passes the results on. So the status
// bar has to exist before the coins, which take its money figure as their target, and the windows
// before the UIManager that holds them. A small wiring component fills in the market window when
// the scene wakes. Rectangles are x, y, width and height in a 720 by 1280 layout.
const Color kBar = Color::FromBytes(0x16, 0x19, 0x20);  // opaque: no map behind the figures
const Color kButton = Color::FromBytes(0x48, 0x6A, 0xA8);
const Color kGrey = Color::FromBytes(0x74, 0x7D, 0x8C);
// Five rows have to fit in this height: the last one starts at 146 and is 28 high, so it ends at
// 174 and leaves 4 units below it.
constexpr float kBarHeight = 178;

/// Wires what other builders of the scene made, once every object exists (objects wake after the build).
class CityUiWiring : public engine::Component {
 public:
  // Runs after BuildCityUiObjects has returned, so a market window that was not there during the
  // build can still be picked up. A marketUI that is already set is kept. The UIManager is used
  // without a null check, so it must be in the scene by then.
  void Awake() override {
    UIManager* m = UIManager::Instance();
    if (m->marketUI.get() == nullptr)
      if (MarketWindow* w = MarketWindow::I.get()) m->marketUI = w;
  }
};

engine::Text* Caption(engine::SceneObject* p, const std::string& name, const engine::Rect& r, const std::string& text) {
  return ui::MakeText(p, name, r, text, 20, ColorMgr::Instance()->grayText, engine::TextAnchor::MiddleLeft);
}

// Starts empty, because the component that receives the pointer supplies the text later. Wrapping
// is off so that a long number stays on its single row instead of breaking into the row below.
engine::Text* Figure(engine::SceneObject* p, const std::string& name, const engine::Rect& r, int size = 22,
                     Color c = Color::white()) {
  engine::Text* t = ui::MakeText(p, name, r, "", size, c, engine::TextAnchor::MiddleLeft);
  t->wrap = false;
  return t;
}

// The text's rectangle is relative to the panel, hence the origin 0, 0 with the panel's own width
// and height. The panel does not take raycasts, and it is returned hidden, so the holder shows it
// by activating the object.
engine::SceneObject* Warning(engine::SceneObject* p, const std::string& name, const engine::Rect& r, const std::string& text) {
  engine::Image* bg = ui::MakePanel(p, name, r, Color::FromBytes(0xC2, 0x4E, 0x3E, 0xE0));
  bg->raycastTarget = false;
  ui::MakeText(bg->gameObject(), "Text", {0, 0, r.w, r.h}, text, 18, Color::white());
  bg->gameObject()->SetActive(false);
  return bg->gameObject();
}

/// The status bar on the scene's "StatusBar" panel (made when the scene has none): the bar grows to hold
/// every figure, the economy's GDP and shortage lines move to its third and fourth rows.
InfoPanel* BuildStatusBar(engine::Scene& s, engine::SceneObject*& barOut, MoneyText*& moneyOut) {
  engine::SceneObject* bar = s.Find("StatusBar");
  if (bar == nullptr) {
    engine::SceneObject* canvas = s.Find("Canvas");
    if (canvas == nullptr) canvas = ui::MakeCanvas("Canvas", 0)->gameObject();
    bar = ui::MakePanel(canvas, "StatusBar", {0, 0, 720, kBarHeight}, kBar)->gameObject();
  }
  ui::Place(bar, {0, 0, 720, kBarHeight});
  barOut = bar;
  const ColorMgr* colors = ColorMgr::Instance();
  auto* p = bar->AddComponent<InfoPanel>();
  p->marketProfit = &Market::AllProFit;
  p->age = Figure(bar, "Age", {8, 4, 130, 36}, 24, colors->goldText);
  p->kyName = Figure(bar, "KyName", {140, 4, 78, 36}, 22, colors->blueText);
  p->residenceLevel = Figure(bar, "Residence", {220, 4, 100, 36}, 22);
  Caption(bar, "PopulationCaption", {322, 4, 46, 36}, "人口");
  p->population = Figure(bar, "Population", {368, 4, 90, 36});
  Caption(bar, "MoneyCaption", {460, 4, 46, 36}, "金钱");
  p->money = Figure(bar, "Money", {506, 4, 122, 36}, 24, colors->goldText);
  p->moneyprofit = Figure(bar, "MoneyProfit", {630, 4, 86, 36}, 20);

  // The stability figure reads "/62.9%": it follows the control figure, under one caption for both.
  Caption(bar, "ControlCaption", {8, 42, 112, 34}, "控制力/稳定");
  p->controlForceProfit = Figure(bar, "ControlForce", {120, 42, 78, 34});
  p->controlForceProfit->alignment = engine::TextAnchor::MiddleRight;
  p->controlNeed = Figure(bar, "Stability", {198, 42, 112, 34});
  Caption(bar, "ManPowerCaption", {312, 42, 66, 34}, "劳动力");
  p->currentManPower = Figure(bar, "ManPower", {378, 42, 112, 34});
  Caption(bar, "BattleCaption", {492, 42, 46, 34}, "战力");
  p->currentBattleForce = Figure(bar, "BattleForce", {538, 42, 84, 34});
  Caption(bar, "LegacyCaption", {624, 42, 46, 34}, "传承");
  p->legacyPoint = Figure(bar, "LegacyPoint", {670, 42, 48, 34}, 20);

  // The economy's own lines, when the scene made them: GDP on the third row, the shortages on the fourth.
  Caption(bar, "GdpCaption", {8, 78, 50, 34}, "GDP");
  if (engine::SceneObject* gdp = bar->FindChild("GDP")) ui::Place(gdp, {58, 78, 200, 34});
  if (engine::SceneObject* loss = bar->FindChild("Loss")) ui::Place(loss, {8, 114, 704, 30});

  p->newPanel = ui::MakeObject(bar, "Industry", {262, 78, 456, 34});
  Caption(p->newPanel, "WorkerCaption", {0, 0, 46, 34}, "工人");
  p->worker = Figure(p->newPanel, "Worker", {46, 0, 100, 34});
  Caption(p->newPanel, "EnergyCaption", {150, 0, 46, 34}, "能源");
  p->energy = Figure(p->newPanel, "Energy", {196, 0, 110, 34});
  Caption(p->newPanel, "MechCaption", {310, 0, 46, 34}, "机械");
  p->mechPart = Figure(p->newPanel, "MechPart", {356, 0, 100, 34});
  p->newPanel->SetActive(PlayerInfo::currentAge() >= AgeType::SteamAge);
  auto* slide = p->newPanel->AddComponent<engine::MoveTween>();
  slide->from = {262, 60};
  slide->to = {262, 78};
  slide->duration = 0.35f;
  slide->realTime = true;
  p->panelMove = slide;

  // The warnings stand on the free left end of the row under the buttons, clear of every button.
  p->notEnoughControl = Warning(bar, "StabilityWarning", {8, 236, 140, 40}, "稳定度过低");
  p->manPowerForceWorning = Warning(bar, "ManPowerWarning", {152, 236, 140, 40}, "劳动力不足");
  p->upgradeAnima = ui::MakeText(bar, "ResidenceFlash", {160, kBarHeight + 20, 400, 64}, "", 44, colors->goldText);
  p->upgradeAnima->gameObject()->SetActive(false);

  // The money display pulses after a sale or a coin reward.
  auto* pulse = p->money->gameObject()->AddComponent<engine::PunchScaleTween>();
  pulse->punch = {0.2f, 0.2f};
  pulse->duration = 0.3f;
  pulse->realTime = true;
  moneyOut = s.CreateObject("MoneyText")->AddComponent<MoneyText>();
  moneyOut->pulse = pulse;
  return p;
}

MenuWindow* BuildMenu(engine::SceneObject* canvas) {
  const ColorMgr* colors = ColorMgr::Instance();
  // The window's root fills the canvas, so hiding this one object hides the mask and the panel
  // together.
  engine::SceneObject* o = canvas->scene()->CreateObject("MenuWindow", canvas);
  ui::Fill(o);
  auto* m = o->AddComponent<MenuWindow>();
  ui::Fill(ui::MakePanel(o, "Mask", {0, 0, 0, 0}, Color(0, 0, 0, 0.5f))->gameObject());
  // Centred both ways: 110 + 500 + 110 = 720 and 340 + 600 + 340 = 1280.
  engine::SceneObject* panel = ui::MakePanel(o, "Panel", {110, 340, 500, 600}, Color::FromBytes(0x2F, 0x35, 0x42))->gameObject();
  ui::MakeText(panel, "Title", {0, 10, 500, 60}, "菜单", 36, colors->goldText);
  ui::MakeText(panel, "AccountCaption", {30, 80, 120, 50}, "账号", 24, colors->grayText, engine::TextAnchor::MiddleLeft);
  m->currentStoreZhanghu = ui::MakeText(panel, "Account", {150, 80, 320, 50}, "", 24, Color::white(), engine::TextAnchor::MiddleLeft);
  engine::Button* sound = ui::MakeButton(panel, "Sound", {50, 150, 400, 70}, "声音开关", kButton, 26);
  // A child of the sound button, so its place is relative to the button: it ends at 320 + 70 = 390
  // of the button's 400 units.
  m->soundState = ui::MakeText(sound->gameObject(), "State", {320, 0, 70, 70}, "", 26, Color::white(),
                               engine::TextAnchor::MiddleRight);
  // The menu's buttons are 70 high and start 90 apart, from 150 down to 510, which leaves 20
  // between them and ends the last one at 580 of the panel's 600.
  engine::Button* save = ui::MakeButton(panel, "SaveBackToMenu", {50, 240, 400, 70}, "保存并退出", kButton, 26);
  engine::Button* leave = ui::MakeButton(panel, "BackToMenu", {50, 330, 400, 70}, "不保存退出", kGrey, 26);
  engine::Button* group = ui::MakeButton(panel, "Group", {50, 420, 400, 70}, "加入社区", kButton, 26);
  m->exitButton = ui::MakeButton(panel, "Exit", {50, 510, 400, 70}, "返回游戏", kGrey, 26);
  m->groupJoinBtn = group->gameObject();
  // Hidden at first, but its handler is attached below like the others, so activating the object
  // is enough to make it work.
  m->groupJoinBtn->SetActive(false);
  // The handlers copy the pointer m. They run long after this function has returned, so capturing
  // the local by reference would leave them with a dangling reference.
  sound->onClick.Subscribe([m] { m->NoSound(); }, m);
  save->onClick.Subscribe([m] { m->SaveBackToMenu(); }, m);
  leave->onClick.Subscribe([m] { m->BackToMenu(); }, m);
  group->onClick.Subscribe([m] { m->OpenGroup(); }, m);
  o->SetActive(false);
  return m;
}

CoinFX* BuildCoins(engine::SceneObject* canvas, engine::SceneObject* moneyDisplay) {
  // The layer covers the whole 720 by 1280 layout, so coins can be placed anywhere on the screen
  // in its coordinates.
  engine::SceneObject* o = ui::MakeObject(canvas, "CoinFX", {0, 0, 720, 1280});
  auto* fx = o->AddComponent<CoinFX>();
  engine::Image* coin = ui::MakePanel(o, "Coin", {0, 0, 28, 28}, ColorMgr::Instance()->goldText);
  coin->raycastTarget = false;
  // With the pivot in the middle, a position given to the coin means its centre and not a corner
  // of the 28 by 28 square.
  if (auto* rt = coin->gameObject()->GetComponent<engine::RectTransform>()) rt->pivot = {0.5f, 0.5f};
  coin->gameObject()->SetActive(false);
  fx->coin = coin->gameObject();
  fx->target = moneyDisplay;
  return fx;
}

}  // namespace

void BuildCityUiObjects(engine::Scene& s) {
  // Touch.
  auto* control = s.CreateObject("PlayerControl")->AddComponent<PlayerControl>();
  // The highlight object is made here and starts hidden; PlayerControl holds the pointer to it.
  control->hilightCell = s.CreateObject("HighLightCell");
  control->hilightCell->SetActive(false);
  s.CreateObject("TouchCheacker")->AddComponent<TouchCheacker>();
  s.CreateObject("LevelTextMgr")->AddComponent<LevelTextMgr>();

  // The camera's zoom sets the map's look; the scene's plain pinch camera hands over to it.
  auto* lod = s.CreateObject("MapLod")->AddComponent<MapLod>();
  // Both looks are children of the MapLod object. The far one is switched off, so the map starts
  // with the near look.
  lod->farGo = s.CreateObject("MapFar", lod->gameObject());
  lod->nearGo = s.CreateObject("MapNear", lod->gameObject());
  lod->farGo->SetActive(false);
  // Camera object and camera component are each reused when the scene has them and added
  // otherwise, so this also works in a scene without a camera.
  engine::SceneObject* camObject = s.Find("Main Camera");
  if (camObject == nullptr) camObject = s.CreateObject("Main Camera");
  auto* camera = camObject->GetComponent<engine::Camera>();
  if (camera == nullptr) camera = camObject->AddComponent<engine::Camera>();
  // The plain camera is disabled, not removed; left enabled, it would answer the same pinch as the
  // zoom control added next.
  if (auto* plain = camObject->GetComponent<engine::PinchZoomCamera>()) plain->SetEnabled(false);
  auto* zoom = camObject->AddComponent<VirtualCamControl>();
  zoom->camera = camera;
  zoom->cam = camera;
  zoom->lod = lod;

  // The status bar, and the city's windows on a canvas of their own (above the market's).
  engine::SceneObject* bar = nullptr;
  // Both pointers are filled by BuildStatusBar through its reference parameters and are used
  // further down, for the buttons and for the coin handler.
  MoneyText* money = nullptr;
  InfoPanel* info = BuildStatusBar(s, bar, money);
  engine::SceneObject* canvas = s.CreateObject("CityUiCanvas");
  canvas->AddComponent<engine::Canvas>()->sortingOrder = 45;
  // The label over the selected building lies on the map: below the bars, the windows and the toasts.
  engine::SceneObject* labels = s.CreateObject("CityLabelCanvas");
  labels->AddComponent<engine::Canvas>()->sortingOrder = -1;
  MakeBuildingInfoEasy(labels);
  MakeBuildingListWindow(canvas);
  BuildingInfo* window = MakeBuildingInfoWindow(canvas);
  LongHouseWindow* longHouse = MakeLongHouseWindow(canvas);
  MenuWindow* menu = BuildMenu(canvas);
  // Takes the money figure from the InfoPanel, which is why the status bar is built first.
  CoinFX* coins = BuildCoins(canvas, info->money->gameObject());
  // The money display pulses when the coins arrive.
  coins->OnMoneyChanged.Subscribe([money] { money->OnMoneyChange(); }, money);

  // Shares the bar's last row with the two warnings: those end at 314, this button runs from 520
  // to 614 and the menu button from 620 to 714.
  engine::Button* home = ui::MakeButton(bar, "CamGotoLongHouse", {520, 146, 94, 28}, "回城", kButton, 18);
  auto* gotoHall = home->gameObject()->AddComponent<CamGotoLongHouse>();
  // Receives the camera's scene object, not the Camera component that the zoom control gets.
  gotoHall->cam = camObject;
  home->onClick.Subscribe([gotoHall] { gotoHall->OnClick(); }, gotoHall);
  engine::Button* menuButton = ui::MakeButton(bar, "Menu", {620, 146, 94, 28}, "菜单", kButton, 18);

  // The panel coordination.
  auto* manager = s.CreateObject("UIManager")->AddComponent<UIManager>();
  // These pointers are set before the scene's objects wake, so the manager's Awake can already
  // rely on them.
  manager->buildingInfo = window;
  manager->infoPanel = info;
  manager->menu = menu;
  manager->longHouseWindow = longHouse;
  if (MarketWindow* market = MarketWindow::I.get()) manager->marketUI = market;
  // The button goes through the manager's back-key handler instead of opening the menu itself, so
  // button and back key share one behaviour.
  menuButton->onClick.Subscribe([manager] { manager->OnBackKey(); }, manager);
  s.CreateObject("CityUiWiring")->AddComponent<CityUiWiring>();

  // The map's link lines and carriers (their templates come with a window that draws them), and the areas.
  manager->lineMgr = s.CreateObject("LineMgr")->AddComponent<LineMgr>();
  s.CreateObject("CarrierManager")->AddComponent<CarrierManager>();
  s.CreateObject("PlayerAreaManager")->AddComponent<PlayerAreaManager>();
  s.CreateObject("TerritorySystem")->AddComponent<TerritorySystem>();
}
