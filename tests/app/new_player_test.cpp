// What a new player's taps do in the real game scene: a double tap, a tap beside a window, the menu's two
// ways out, and the status bar right after a load.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "city/all_buildings.h"
#include "city/building.h"
#include "city/building_info.h"
#include "city/building_list.h"
#include "city/map.h"
#include "city/market_window.h"
#include "city/player_control.h"
#include "city/virtual_cam.h"
#include "core/data_manager.h"
#include "core/format_ex.h"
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
#include "shell/massage_window.h"
#include "shell/ui_manager.h"
#include "play_fixture.h"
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
    for (engine::SceneObject* o : opened) o->SetActive(false);
  }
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
