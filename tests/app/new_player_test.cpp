// What a new player's taps do in the real game scene: a double tap, a tap beside a window, the menu's two
// ways out, and the status bar right after a load.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

#include "city/all_buildings.h"
#include "city/building.h"
#include "city/building_info.h"
#include "city/building_list.h"
#include "city/map.h"
#include "city/market.h"
#include "city/market_window.h"
#include "city/player_control.h"
#include "city/virtual_cam.h"
#include "core/data_manager.h"
#include "core/format_ex.h"
#include "core/game_data.h"
#include "core/game_saver.h"
#include "core/game_time.h"
#include "core/get_time.h"
#include "core/player_info.h"
#include "engine/camera.h"
#include "engine/frame_loop.h"
#include "engine/input.h"
#include "engine/process_state.h"
#include "engine/random.h"
#include "engine/storage/paths.h"
#include "engine/time.h"
#include "engine/tween.h"
#include "engine/ui.h"
#include "engine/ui_events.h"
#include "engine/ui_query.h"
#include "engine/ui_scroll_list.h"
#include "military/troop_manager.h"
#include "services/fang_chen_mi.h"
#include "shell/info_panel.h"
#include "shell/massage_window.h"
#include "shell/menu_window.h"
#include "shell/window_controls.h"
#include "shell/ui_manager.h"
#include "play_fixture.h"
#include "progression/mission_mgr.h"
#include "progression/player_ky_fix.h"
#ifdef CIV_WINDOW
#include "engine/sdl/window.h"
#endif

namespace {

struct NewPlayer : PlayFixture {
  NewPlayer() { prefix = "new_player"; }

  /// Moves the camera so that the world point shows where no interface covers it, then taps it there.
  static void TapWorld(engine::Vec2 world) {
    engine::Camera* cam = engine::Camera::main();
    ASSERT_NE(cam, nullptr);
    const float k = cam->unitsPerPixel();
    const float w = static_cast<float>(engine::Screen::width());
    const float h = static_cast<float>(engine::Screen::height());
    for (float y = 200; y < h - 100; y += 20) {
      for (float x = 2; x < w; x += 4) {
        cam->SetPosition({world.x - (x - w / 2.0f) * k, world.y - (h / 2.0f - y) * k});
        const engine::Vec2 screen = cam->WorldToScreenPoint(world);
        if (!engine::UiRaycast::IsOverUi(screen)) {
          TapScreen(screen);
          return;
        }
      }
    }
    FAIL() << "every place of the map strip is under the interface";
  }
  static Cell* EmptyCell() {
    for (Cell* c : Map::Instance()->mapCells)
      if (c->isEmpty && c->type == CellType::None && std::abs(c->location.x - 25) > 3 && std::abs(c->location.y - 25) > 3)
        return c;
    return nullptr;
  }
  static Cell* MarketCell() {
    for (Cell* c : Map::Instance()->mapCells)
      if (c->isMarket) return c;
    return nullptr;
  }
  static engine::SceneObject* FirstRow() {
    BuildingListWindow* list = BuildingListWindow::I;
    for (int row : list->scroller->VisibleRows())
      if (engine::SceneObject* v = list->scroller->ViewForRow(row)) return v;
    return nullptr;
  }
  static size_t SaveFiles() { return DataManager::ListSaveFiles().size(); }
  /// A new start of the program on the same data folder.
  void Restart() {
    engine::ResetProcessState();
    engine::Paths::SetPersistentDataPath(dir);
    GetTime::SetEndpoint("");
    Random::InitState(seed);
    game::RegisterGameScenes(game::SceneOptions{});
  }
};

}  // namespace

// The desktop window's settling time: the second tap of a double tap lands on the window the first opened
// and does nothing there; a tap a moment later acts.
TEST_F(NewPlayer, ADoubleTapNeverBuysInTheWindowItOpened) {
  ASSERT_TRUE(BootGame());
  engine::PointerInput::openSettleSeconds = 0.3f;
  PlayerInfo::SetMoney(BigInteger(1'000'000'000));
  Cell* cell = EmptyCell();
  ASSERT_NE(cell, nullptr);

  TapWorld(cell->pos);
  ASSERT_TRUE(BuildingListWindow::I->OpenSelf());
  Press(FirstRow());
  EXPECT_TRUE(cell->isEmpty) << "the second tap of a double tap built";
  EXPECT_EQ(PlayerInfo::money(), BigInteger(1'000'000'000));
  Frames(30);
  Press(FirstRow());
  Frames(2);
  Building* b = cell->currentBuilding;
  ASSERT_NE(b, nullptr) << "a tap on a settled window builds";

  // The building's window, opened by a tap: a tap at once on "升级x5" upgrades nothing.
  UIManager::Instance()->CloseBuildingPanel();
  Frames(30);
  TapWorld(cell->pos);
  auto* window = dynamic_cast<BuildingInfo*>(UIManager::Instance()->buildingInfo.get());
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->shown());
  Press(window->up5->gameObject());
  EXPECT_EQ(b->level, 1);
  Frames(30);
  Press(window->up5->gameObject());
  EXPECT_EQ(b->level, 6);
}

TEST_F(NewPlayer, ATapBesideTheMarketOnlyClosesIt) {
  ASSERT_TRUE(BootGame());
  Cell* market = MarketCell();
  Cell* empty = EmptyCell();
  ASSERT_NE(market, nullptr);
  ASSERT_NE(empty, nullptr);
  TapWorld(market->pos);
  Frames(2);
  ASSERT_TRUE(MarketWindow::I->OpenSelf());

  TapWorld(empty->pos);
  Frames(2);
  EXPECT_FALSE(MarketWindow::I->OpenSelf());
  EXPECT_FALSE(BuildingListWindow::I->OpenSelf()) << "the tap that closed the market also opened the build list";
  // The next tap on the cell is the cell's.
  TapWorld(empty->pos);
  Frames(2);
  EXPECT_TRUE(BuildingListWindow::I->OpenSelf());
}

// The menu's two ways out, then the leave the front ends make (the application is sent away): "不保存退出"
// writes nothing, "保存并退出" writes one save.
TEST_F(NewPlayer, TheMenusWaysOutSaveAsTheySay) {
  struct Case {
    const char* button;
    size_t newSaves;
  };
  for (const Case& c : {Case{"BackToMenu", 0}, Case{"SaveBackToMenu", 1}}) {
    SCOPED_TRACE(c.button);
    Restart();
    ASSERT_TRUE(BootGame());
    const size_t before = SaveFiles();
    UIManager::Instance()->menu->Open();
    Frames(2);
    Press(engine::UiQuery::Find(std::string("MenuWindow/Panel/") + c.button));
    Frames(1);
    EXPECT_TRUE(Application::QuitRequested());
    engine::FrameLoop::SendApplicationPause(true);
    engine::FrameLoop::SendApplicationQuit();
    EXPECT_EQ(SaveFiles(), before + c.newSaves);
    Application::ClearQuitRequest();
  }
}

// Right after a load the bar shows no pass's zeros and shortages, and the first real pass counts the
// population once.
TEST_F(NewPlayer, TheStatusBarAfterALoadShowsTheCityOnce) {
  ASSERT_TRUE(BootGame());
  ASSERT_TRUE(RunUntil([] { return PlayerInfo::Instance()->closedPasses >= 3; }, 600));
  const int64_t population = PlayerInfo::Instance()->population;
  ASSERT_GT(population, 0);
  GameSaver::Instance()->Save();

  Restart();
  ASSERT_TRUE(BootGame());
  PlayerInfo* info = PlayerInfo::Instance();
  for (int i = 0; i < 20000 && info->closedPasses < 2; ++i) {
    if (info->closedPasses == 0) {
      ASSERT_NE(engine::UiQuery::TextOf("StatusBar/Population"), "0");
      ASSERT_EQ(engine::UiQuery::TextOf("StatusBar/Residence").find("村庄"), std::string::npos);
    }
    Frames(1);
  }
  ASSERT_GE(info->closedPasses, 1);
  EXPECT_EQ(info->population, population);
  EXPECT_EQ(engine::UiQuery::TextOf("StatusBar/Population"), FormatEx::Format(population));
}

// The bar's figures of the later rooms, as the game's scene wires them: the market's profit and the army's force.
TEST_F(NewPlayer, TheStatusBarShowsTheMarketsProfitAndTheArmysForce) {
  ASSERT_TRUE(BootGame());
  GameData::I().saleCacah["木材"] = SaleRes{"木材", 1234, 1, true};
  TroopManager::Instance()->AddTroops(TroopType::SpearMan, 5000);
  const int64_t profit = Market::AllProFit();
  ASSERT_GT(profit, 0);
  InfoPanel* bar = InfoPanel::Instance();
  for (int i = 0; i <= bar->delay; ++i) bar->Refresh();  // the force shows on every third refresh
  EXPECT_EQ(engine::UiQuery::TextOf("StatusBar/MoneyProfit"), "+" + FormatEx::Format(profit));
  ASSERT_GT(TroopManager::ArmyBattleForce(), 0);
  EXPECT_EQ(engine::UiQuery::TextOf("StatusBar/BattleForce"), FormatEx::Format_1(TroopManager::ArmyBattleForce()));
}

// The menu names the signed-in store account, and offers the community button to a player in mainland
// China who has saved often enough.
TEST_F(NewPlayer, TheMenuNamesTheStoreAccountAndOffersTheCommunityInMainlandChina) {
  ASSERT_TRUE(BootGame());
  GameData::I().upLoadIndex = MenuWindow::kGroupAfterSaves + 1;
  struct Case {
    const char* nickname;
    bool mainland;
    const char* shown;
  };
  for (const Case& c : {Case{"", false, MenuWindow::kNotLoggedIn}, Case{"张三", true, "张三"}}) {
    FangChenMiMain* account = FangChenMiMain::Instance();
    account->currentUser.reset();
    if (*c.nickname != 0) account->currentUser = StoreUser{"id", {{"nickname", c.nickname}}};
    FangChenMiMain::isCN = c.mainland;
    UIManager::Instance()->menu->Open();
    Frames(2);
    EXPECT_EQ(engine::UiQuery::TextOf("MenuWindow/Panel/Account"), c.shown);
    EXPECT_EQ(engine::UiQuery::Find("MenuWindow/Panel/Group", true)->activeSelf(), c.mainland) << c.shown;
    UIManager::Instance()->menu->Close();
    Frames(2);
  }
}

// A building the chosen civilisation favours names its bonuses in its window; one it does not shows none.
TEST_F(NewPlayer, TheBuildingWindowNamesTheCivilisationsBonus) {
  ASSERT_TRUE(BootGame());
  ASSERT_TRUE(PlayerKyFix::EnterKy(CiviliztionType::China));
  std::string favoured;
  for (const auto& [id, texts] : PlayerKyFix::Instance()->desList)
    if (favoured.empty() && AllBuildings::Instance()->Template(id) != nullptr) favoured = id;
  ASSERT_FALSE(favoured.empty());
  Cell* cell = EmptyCell();
  ASSERT_NE(cell, nullptr);
  Building* b = BuildControl::Build(cell, AllBuildings::Instance()->Template(favoured), true);
  ASSERT_NE(b, nullptr);
  UIManager::Instance()->OpenBuildingInfo(b);
  Frames(1);
  auto* window = engine::FindObjectOfType<BuildingInfo>();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->fixBlock->activeSelf());
  EXPECT_NE(window->buildingFixDes->text.find(PlayerKyFix::BuildingFixDes(favoured)), std::string::npos)
      << window->buildingFixDes->text;

  for (Building* other : Building::allbuildings) {
    if (PlayerKyFix::IsFix(other->bulidngID())) continue;
    UIManager::Instance()->OpenBuildingInfo(other);
    Frames(1);
    EXPECT_FALSE(window->fixBlock->activeSelf()) << other->bulidngID();
    break;
  }
}

// An open building window follows its building's figures pass by pass, and after an upgrade at once:
// its labour and its GDP read what the building has now.
TEST_F(NewPlayer, AnOpenBuildingWindowFollowsTheFigures) {
  ASSERT_TRUE(BootGame());
  Cell* cell = EmptyCell();
  ASSERT_NE(cell, nullptr);
  AllBuildings* catalogue = AllBuildings::Instance();
  const Building* kind = nullptr;
  for (const Building* b : catalogue->allbuilding)
    if (b->needCell() == CellType::None && !b->baseMaintainCosts().empty() && b->functionType() == FunctionType::WorkPlace) {
      kind = b;
      break;
    }
  ASSERT_NE(kind, nullptr);
  Building* built = BuildControl::Build(cell, catalogue->Template(kind->bulidngID()), true);
  ASSERT_NE(built, nullptr);
  Frames(2);
  TapWorld(cell->pos);
  auto* info = dynamic_cast<BuildingInfo*>(UIManager::Instance()->buildingInfo.get());
  ASSERT_TRUE(info != nullptr && info->shown());
  auto reads = [&] {
    return info->taxAmount->text == FormatEx::Format(built->Gdp()) &&
           info->currentManPower->text == FormatEx::Format(built->currentWorkPower) &&
           info->manPowerCost->text == FormatEx::Format(built->workPowerCostFix);
  };
  PlayerInfo* player = PlayerInfo::Instance();
  for (int pass = 0; pass < 3; ++pass) {
    const int64_t closed = player->closedPasses;
    ASSERT_TRUE(RunUntil([&] { return player->closedPasses > closed; }, 120));
    Frames(1);
    EXPECT_TRUE(reads()) << "pass " << pass << ": " << info->taxAmount->text << " / " << FormatEx::Format(built->Gdp())
                         << ", " << info->currentManPower->text << " / " << built->currentWorkPower;
  }
  PlayerInfo::SetMoney(BigInteger::Parse("1" + std::string(30, '0')));
  Press(info->up5);
  Frames(1);
  EXPECT_TRUE(reads()) << info->manPowerCost->text << " / " << built->workPowerCostFix;
}

#ifdef CIV_WINDOW
// Under a virtual display: the building window of a building that consumes three resources, drawn; every
// text fits its box whole (shrunk if need be), none is cut.
TEST_F(NewPlayer, EveryTextOfABuildingWindowFitsItsBox) {
  if (std::getenv("CIV_NEW_PLAYER_CHILD") == nullptr) {
    RunUnderXvfb("NewPlayer.EveryTextOfABuildingWindowFitsItsBox", "CIV_NEW_PLAYER_CHILD", "CIV_NEW_PLAYER_SHOT",
                 "CIV_KEEP_NEW_PLAYER_SHOT");
    return;
  }
  const char* shotEnv = std::getenv("CIV_NEW_PLAYER_SHOT");
  auto window = BootInWindow();
  ASSERT_NE(window, nullptr);
  AllBuildings* catalogue = AllBuildings::Instance();
  const Building* three = nullptr;
  for (const Building* b : catalogue->allbuilding)
    if (b->baseMaintainCosts().size() == 3 && b->needCell() == CellType::None) {
      three = b;
      break;
    }
  ASSERT_NE(three, nullptr) << "no building consumes three resources";
  Cell* cell = EmptyCell();
  ASSERT_NE(cell, nullptr);
  Building* built = BuildControl::Build(cell, catalogue->Template(three->bulidngID()), true);
  ASSERT_NE(built, nullptr);
  Frames(2);
  TapWorld(cell->pos);
  ASSERT_TRUE(UIManager::Instance()->buildingInfo->shown());
  Frames(2);
  const long before = window->textStats().overflowTexts;
  std::string error;
  ASSERT_TRUE(window->Render(shotEnv != nullptr ? shotEnv : "", &error)) << error;
  const auto stats = window->textStats();
  EXPECT_GT(stats.cjkTexts, 10);
  EXPECT_EQ(stats.overflowTexts, before) << "cut: " << stats.lastOverflow;
}

// Under a virtual display: the idle window draws nothing; a tap, a toast, a window opened or the map moved
// draws the next frame, and an animation draws each of its frames.
TEST_F(NewPlayer, TheWindowDrawsOnlyWhatChanged) {
  if (std::getenv("CIV_NEW_PLAYER_CHILD") == nullptr) {
    RunUnderXvfb("NewPlayer.TheWindowDrawsOnlyWhatChanged", "CIV_NEW_PLAYER_CHILD", "CIV_NEW_PLAYER_SHOT",
                 "CIV_KEEP_NEW_PLAYER_SHOT");
    return;
  }
  auto window = BootInWindow();
  ASSERT_NE(window, nullptr);
  auto frame = [&] {
    window->PumpEvents();
    Frames(1);
    return window->RenderIfChanged();
  };
  ASSERT_TRUE(window->Render());
  // Idle between two passes: nothing is drawn again.
  EXPECT_FALSE(window->RenderIfChanged());
  const auto idle = window->frameCounts();
  for (int i = 0; i < 3; ++i) frame();
  EXPECT_GT(window->frameCounts().skipped, idle.skipped);

  // A toast shows.
  MassageWindow::Instance()->ShowMessage("一条消息");
  EXPECT_TRUE(frame());
  for (int i = 0; i < 10 * 60; ++i) frame();  // it fades and leaves

  // The map moved, then a window opened by a tap.
  const engine::Vec2 at = engine::Camera::main()->position();
  engine::Camera::main()->SetPosition({at.x + 1, at.y});
  EXPECT_TRUE(window->RenderIfChanged());
  EXPECT_FALSE(window->RenderIfChanged());
  Press(engine::UiQuery::Find("StatusBar/Menu"));
  EXPECT_TRUE(window->RenderIfChanged());

  // A shake plays over several frames, each drawn.
  engine::SceneObject* tech = engine::UiQuery::Find("StatusBar/Tech");
  ASSERT_NE(tech, nullptr);
  auto* shake = tech->AddComponent<engine::PunchScaleTween>();
  shake->duration = 1;
  window->RenderIfChanged();
  const auto before = window->frameCounts();
  shake->Restart();
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(frame()) << i;
  EXPECT_EQ(window->frameCounts().drawn, before.drawn + 5);
  const char* shotEnv = std::getenv("CIV_NEW_PLAYER_SHOT");
  std::string error;
  EXPECT_TRUE(window->Render(shotEnv != nullptr ? shotEnv : "", &error)) << error;
}
#endif

namespace {
bool Overlap(const engine::Rect& a, const engine::Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}
bool Within(const engine::SceneObject* o, const engine::SceneObject* root) {
  for (; o != nullptr; o = o->parent())
    if (o == root) return true;
  return false;
}
/// An object's place in its scene, for the messages.
std::string Path(const engine::SceneObject* o) {
  std::string path;
  for (; o != nullptr; o = o->parent()) path = o->name() + (path.empty() ? "" : "/") + path;
  return path;
}
/// The text a button shows, for the messages.
std::string Caption(engine::SceneObject* o) {
  const auto* t = o->GetComponentInChildren<engine::Text>();
  return o->name() + (t != nullptr ? " \"" + t->text + "\"" : std::string());
}
}  // namespace

// Every button of the status bar's rows and the HUD row, shown or hidden, and the tutorial's panel keep
// clear of each other; each shown one takes the tap at its centre (no toast or panel above it); and the
// close button of every window, the window shown, takes its tap.
TEST_F(NewPlayer, TheBarsButtonsAndTheWindowsCloseButtonsTakeTheirTaps) {
  ASSERT_TRUE(BootGame());
  std::vector<engine::SceneObject*> row;
  for (const char* holder : {"StatusBar", "ServicesHud"})
    if (engine::SceneObject* h = engine::UiQuery::Find(holder, true))
      for (engine::SceneObject* b : h->children())
        if (b->GetComponent<engine::Button>() != nullptr) row.push_back(b);
  if (engine::SceneObject* guide = engine::UiQuery::Find("GuidePanel", true)) row.push_back(guide);
  // The status bar's warnings have a place of their own, under no button.
  for (const char* warning : {"StatusBar/StabilityWarning", "StatusBar/ManPowerWarning"}) {
    engine::SceneObject* w = engine::UiQuery::Find(warning, true);
    ASSERT_NE(w, nullptr) << warning;
    row.push_back(w);
  }
  ASSERT_GT(row.size(), 10u);
  for (size_t i = 0; i < row.size(); ++i)
    for (size_t j = i + 1; j < row.size(); ++j)
      EXPECT_FALSE(Overlap(engine::CanvasRectOf(row[i]), engine::CanvasRectOf(row[j])))
          << Caption(row[i]) << " overlaps " << Caption(row[j]);

  // The building window's list, whose last row holds "全部出售", ends above the chat's last line.
  engine::SceneObject* list = engine::UiQuery::Find("BuildingInfo/Panel/List", true);
  engine::SceneObject* chatLine = engine::UiQuery::Find("LastContent", true);
  ASSERT_TRUE(list != nullptr && chatLine != nullptr);
  EXPECT_FALSE(Overlap(engine::CanvasRectOf(list), engine::CanvasRectOf(chatLine)));

  // A toast above the rows while they are tapped.
  MassageWindow::Instance()->ShowMessage("一条消息");
  MassageWindow::Instance()->ShowMessageUp("一条提示");
  Frames(2);
  // The element under its centre and under points just inside its corners.
  auto topAt = [](engine::SceneObject* b) -> engine::SceneObject* {
    const engine::Canvas* c = engine::Canvas::Find(b);
    if (c == nullptr) return nullptr;
    const engine::Rect r = engine::CanvasRectOf(b);
    const engine::Vec2 points[] = {r.center(), {r.x + 3, r.y + 3}, {r.x + r.w - 3, r.y + 3}, {r.x + 3, r.y + r.h - 3},
                                   {r.x + r.w - 3, r.y + r.h - 3}};
    for (const engine::Vec2 p : points)
      if (engine::SceneObject* hit = engine::UiRaycast::Hit(c->CanvasToScreen(p)); !Within(hit, b)) return hit;
    return b;
  };
  auto takesTap = [&](engine::SceneObject* b) { return topAt(b) == b; };
  for (engine::SceneObject* b : row) {
    if (b->activeInHierarchy() && b->GetComponent<engine::Button>() != nullptr) {
      EXPECT_TRUE(takesTap(b)) << Caption(b) << " is covered by " << (topAt(b) ? Caption(topAt(b)) : "nothing");
    }
  }

  // Shows an object the way a test can: every holder above it made active; hides them again after.
  auto showWith = [](engine::SceneObject* o, const std::function<void()>& check) {
    std::vector<engine::SceneObject*> opened;
    for (; o != nullptr; o = o->parent())
      if (!o->activeSelf()) {
        o->SetActive(true);
        opened.push_back(o);
      }
    check();
    for (engine::SceneObject* h : opened) h->SetActive(false);
  };
  // The HUD: the status bar's buttons, the services row and the status bar's warnings.
  std::vector<engine::SceneObject*> hud;
  for (engine::SceneObject* o : row)
    if (o->name() != "GuidePanel") hud.push_back(o);

  // Each window's close button, its window shown the way a test can: every holder above it made active.
  std::vector<engine::SceneObject*> closers;
  for (engine::SceneObject* o : engine::UiQuery::FindAll("Exit", true)) closers.push_back(o);
  for (engine::SceneObject* o : engine::UiQuery::FindAll("Close", true)) closers.push_back(o);
  ASSERT_FALSE(closers.empty());
  for (engine::SceneObject* close : closers) {
    if (close->GetComponent<engine::Button>() == nullptr) continue;
    std::vector<engine::SceneObject*> opened;
    for (engine::SceneObject* o = close; o != nullptr; o = o->parent())
      if (!o->activeSelf()) {
        o->SetActive(true);
        opened.push_back(o);
      }
    EXPECT_TRUE(takesTap(close)) << Caption(close) << " of " << Path(close)
                                 << " is covered by " << [&] {
                                      engine::SceneObject* h = topAt(close);
                                      return h != nullptr ? Caption(h) : std::string("nothing");
                                    }();
    // The window's panel hides what lies under it, and covers every HUD element it overlaps.
    engine::SceneObject* panel = close->parent();
    if (const auto* bg = panel->GetComponent<engine::Image>(); bg != nullptr && bg->raycastTarget) {
      EXPECT_EQ(bg->color.a, 1.0f) << Path(panel) << " lets what lies under it show through";
    }
    const engine::Rect pr = engine::CanvasRectOf(panel);
    const engine::Canvas* pc = engine::Canvas::Find(panel);
    for (engine::SceneObject* h : hud) {
      const bool wasActive = h->activeSelf();
      h->SetActive(true);
      const engine::Rect hr = engine::CanvasRectOf(h);
      const engine::Rect both{std::max(pr.x, hr.x), std::max(pr.y, hr.y), 0, 0};
      const float right = std::min(pr.x + pr.w, hr.x + hr.w), bottom = std::min(pr.y + pr.h, hr.y + hr.h);
      if (pc != nullptr && h->activeInHierarchy() && right > both.x + 2 && bottom > both.y + 2) {
        const engine::Vec2 mid{(both.x + right) / 2, (both.y + bottom) / 2};
        engine::SceneObject* top = engine::UiRaycast::Hit(pc->CanvasToScreen(mid));
        EXPECT_FALSE(Within(top, h)) << Caption(h) << " is drawn over " << Path(panel);
      }
      h->SetActive(wasActive);
    }
    for (engine::SceneObject* o : opened) o->SetActive(false);
  }

  // Every scrolled list, its window shown: it ends above the chat bar, and a row scrolled out of its view
  // is neither drawn nor pressed there.
  int lists = 0;
  for (const auto& owned : engine::SceneManager::ActiveScene()->objects()) {
    engine::SceneObject* view = owned.get();
    if (view->destroyed() || view == nullptr) continue;
    const bool scrolled = view->GetComponent<ListScroll>() != nullptr || view->GetComponent<engine::ScrollList>() != nullptr;
    if (!scrolled || Within(view, engine::UiQuery::Find("ContentBox", true))) continue;
    ++lists;
    showWith(view, [&] {
      EXPECT_FALSE(Overlap(engine::CanvasRectOf(view), engine::CanvasRectOf(chatLine))) << Path(view) << " runs under the chat bar";
      const engine::Rect vr = engine::CanvasRectOf(view);
      const engine::Canvas* vc = engine::Canvas::Find(view);
      // A point just below the view's end: whatever of the list's content reaches there is clipped.
      const engine::Vec2 below{vr.x + vr.w / 2, vr.y + vr.h + 2};
      if (vc != nullptr) {
        engine::SceneObject* hit = engine::UiRaycast::Hit(vc->CanvasToScreen(below));
        EXPECT_FALSE(hit != view && Within(hit, view)) << "a row of " << Path(view) << " takes presses below its view";
      }
      EXPECT_TRUE(view->GetComponent<engine::RectMask>() != nullptr || view->GetComponent<engine::ScrollList>() != nullptr)
          << Path(view) << " draws its rows outside its view";
    });
  }
  EXPECT_GE(lists, 6);
}

// The market's rows move when trade orders arrive while a finger is down on a row's "售卖": the release
// sells the resource of the row pressed, or nothing, and never another row's.
TEST_F(NewPlayer, APressOnAMarketRowActsOnThatRowOrNothingWhenTheRowsMove) {
  ASSERT_TRUE(BootGame());
  UIManager::Instance()->OpenMarketUI();
  Frames(2);
  MarketWindow* market = MarketWindow::I.get();
  ASSERT_TRUE(market != nullptr && market->OpenSelf());
  const auto onSale = [] {
    std::vector<std::string> ids;
    for (const auto& [id, sale] : GameData::I().saleCacah)
      if (sale.canSale) ids.push_back(id);
    return ids;
  };
  const std::vector<std::string> before = onSale();
  SaleResUI* pressed = nullptr;
  for (engine::SceneObject* row : market->allSaleResUI)
    if (auto* r = row->GetComponent<SaleResUI>(); r != nullptr && row->activeInHierarchy() && !r->isOpen) {
      pressed = r;
      break;
    }
  ASSERT_NE(pressed, nullptr);
  const std::string pressedId = pressed->resID;
  const engine::Canvas* canvas = engine::Canvas::Find(pressed->gameObject());
  const engine::Vec2 at = canvas->CanvasToScreen(engine::CanvasRectOf(pressed->sellBtn->gameObject()).center());
  engine::PointerInput::Down(5, at);
  // Two orders arrive and the pass refreshes the open window: the rows move down under the finger.
  for (int i = 0; i < 2; ++i) MissionMgr::Instance()->GetNewMission(10, 100, 80, 500, 3, 6, false);
  market->Show();
  engine::PointerInput::Up(5, at);
  Frames(1);
  std::vector<std::string> after = onSale();
  std::erase(after, pressedId);
  std::vector<std::string> was = before;
  std::erase(was, pressedId);
  EXPECT_EQ(after, was) << "the release sold another row's resource";
}

// Dragging the map by the finger stops with the map's edge at the window's edge, on every side, however far
// the finger goes; a drag back moves it again.
TEST_F(NewPlayer, PanningStopsAtTheMapsEdge) {
  ASSERT_TRUE(BootGame());
  engine::Camera* cam = engine::Camera::main();
  auto* control = cam->gameObject()->GetComponent<VirtualCamControl>();
  ASSERT_NE(control, nullptr);
  engine::Vec2 lo, hi;
  ASSERT_TRUE(control->PanBounds(lo, hi));
  const float w = static_cast<float>(engine::Screen::width()), h = static_cast<float>(engine::Screen::height());
  engine::Vec2 start{w / 2, h / 2};
  for (float y = h / 2; engine::UiRaycast::IsOverUi(start) && y < h; y += 10) start = {w / 2, y};
  ASSERT_FALSE(engine::UiRaycast::IsOverUi(start));
  auto drag = [&](engine::Vec2 by) {
    for (int i = 0; i < 40; ++i) {
      engine::PointerInput::Down(3, start);
      for (int k = 1; k <= 4; ++k) {
        engine::PointerInput::Move(3, {start.x + by.x * static_cast<float>(k) / 4, start.y + by.y * static_cast<float>(k) / 4});
        Frames(1);
      }
      engine::PointerInput::Up(3, {start.x + by.x, start.y + by.y});
      Frames(1);
    }
  };
  const float eps = 0.05f;
  drag({300, 0});  // the finger to the right shows the map's left edge
  EXPECT_NEAR(cam->worldMin().x, lo.x, eps);
  drag({-300, 0});
  EXPECT_NEAR(cam->worldMax().x, hi.x, eps);
  drag({0, 300});  // the finger down shows the map's top edge
  EXPECT_NEAR(cam->worldMax().y, hi.y, eps);
  drag({0, -300});
  EXPECT_NEAR(cam->worldMin().y, lo.y, eps);
}
