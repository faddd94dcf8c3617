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
#include "engine/ui.h"
#include "engine/ui_events.h"
#include "engine/ui_query.h"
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
#endif
