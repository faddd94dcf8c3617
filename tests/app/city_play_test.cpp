// Playing the city in the real game scene with taps: build from the list, upgrade, sell; and the window's picture.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "app/game/game_scenes.h"
#include "app/game/map_painter.h"
#include "city/all_buildings.h"
#include "city/building.h"
#include "city/building_info.h"
#include "city/building_list.h"
#include "city/city_math.h"
#include "city/city_ui_scene.h"
#include "city/map.h"
#include "core/game_data.h"
#include "core/format_ex.h"
#include "core/game_saver.h"
#include "core/game_time.h"
#include "core/get_time.h"
#include "core/load_scence.h"
#include "core/player_info.h"
#include "engine/camera.h"
#include "engine/frame_loop.h"
#include "engine/input.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "engine/storage/paths.h"
#include "engine/storage/prefs.h"
#include "engine/ui.h"
#include "engine/ui_events.h"
#include "engine/ui_query.h"
#include "shell/ui_manager.h"
#include "shell/warning_window.h"
#include "play_fixture.h"
#ifdef CIV_WINDOW
#include "engine/sdl/window.h"
#endif

namespace {

struct CityPlay : PlayFixture {
  CityPlay() { prefix = "city_play"; }

  /// Moves the camera so that the world point shows in the map's strip between the bar and the windows,
  /// then taps it there.
  static BigInteger Money() { return PlayerInfo::money(); }

  /// The price of one level n of the curve: n^e × the build price, truncated, e raised by 0.35 from the
  /// level before a multiple of ten.
  static BigInteger Term(const Building& b, int64_t levelBefore, int64_t n) {
    const float e = b.powAmount() + static_cast<float>((levelBefore + 1) / 10) * 0.35f;
    return citymath::BigTrunc(static_cast<double>(std::pow(static_cast<float>(n), e)) * static_cast<double>(b.moneyCost()));
  }
};

Cell* EmptyCellOf(CellType type) {
  const Map* map = Map::Instance();
  // Away from the centre's own buildings, so that no neighbour favours a row.
  for (Cell* c : map->mapCells)
    if (c->isEmpty && c->type == type && std::abs(c->location.x - 25) > 3 && std::abs(c->location.y - 25) > 3) return c;
  return nullptr;
}

engine::SceneObject* RowOf(const std::string& id) {
  BuildingListWindow* list = BuildingListWindow::I;
  for (int row : list->scroller->VisibleRows())
    if (engine::SceneObject* v = list->scroller->ViewForRow(row))
      if (auto* cell = v->GetComponent<BuildingListCell>(); cell != nullptr && cell->buildingID == id) return v;
  return nullptr;
}

}  // namespace

TEST_F(CityPlay, BuildUpgradeAndSellWithTaps) {
  ASSERT_TRUE(BootGame());
  AllBuildings* catalogue = AllBuildings::Instance();
  Cell* cell = EmptyCellOf(CellType::TreeCell);
  ASSERT_NE(cell, nullptr);
  const Int2 at(cell->location);
  PlayerInfo::SetMoney(BigInteger(1'000'000'000));

  // An empty tree cell opens the list of what may stand there: the tree's own buildings first.
  TapWorld(cell->pos);
  Frames(1);
  BuildingListWindow* list = BuildingListWindow::I;
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(list->OpenSelf());
  std::set<std::string> allowed;
  for (const std::string& id : PlayerInfo::Instance()->allCanbuildID) {
    const CellType need = *catalogue->buildingByCellTypes.find(id);
    if (need == CellType::None || need == CellType::TreeCell) allowed.insert(id);
  }
  ASSERT_FALSE(allowed.empty());
  EXPECT_EQ(std::set<std::string>(list->_data.begin(), list->_data.end()), allowed);
  const std::string id = list->_data.front();
  const Building* tmpl = catalogue->Template(id)->GetComponent<Building>();
  ASSERT_EQ(tmpl->needCell(), CellType::TreeCell);

  // A row builds there: the money falls by the price, the record holds the building.
  const int64_t price = tmpl->moneyCost();
  ASSERT_GT(price, 0);
  Press(RowOf(id));
  Frames(2);
  Building* b = cell->currentBuilding;
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->bulidngID(), id);
  EXPECT_EQ(Money(), BigInteger(1'000'000'000) - BigInteger(price));
  const auto* record = GameData::CellDataMap().find(at);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ((*record)->buildingID, id);
  EXPECT_FALSE(list->OpenSelf()) << "the list closes once the cell carries a building";

  // A tap on it opens its window; the three upgrades go up 1, 5 and to the tenth level at the curve's prices.
  UIManager::Instance()->CloseBuildingPanel();
  TapWorld(cell->pos);
  auto* window = dynamic_cast<BuildingInfo*>(UIManager::Instance()->buildingInfo.get());
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->shown());
  ASSERT_EQ(window->current.get(), b);
  EXPECT_EQ(engine::UiQuery::TextOf("BuildingInfo/Panel/Level"), "1");

  BigInteger money = Money();
  Press(window->up1->gameObject());
  money -= Term(*b, 1, 2);
  EXPECT_EQ(b->level, 2);
  EXPECT_EQ(Money(), money);
  Press(window->up5->gameObject());
  for (int64_t n = 3; n <= 7; ++n) money -= Term(*b, 2, n);
  EXPECT_EQ(b->level, 7);
  EXPECT_EQ(Money(), money);
  EXPECT_EQ(window->nearClieText->text, "x3");
  Press(window->upceil->gameObject());
  for (int64_t n = 8; n <= 10; ++n) money -= Term(*b, 7, n);
  EXPECT_EQ(b->level, 10);
  EXPECT_EQ(Money(), money);
  EXPECT_EQ((*record)->buildingLevel, 10);
  EXPECT_EQ(engine::UiQuery::TextOf("BuildingInfo/Panel/Level"), "10");
  EXPECT_EQ(window->nearClieText->text, "x10");

  // Sold after the confirmation: the sale price comes back and the cell is empty again.
  const BigInteger back = b->sellPrice;
  Press(window->sell);
  WarningUI* confirm = WarningUI::Instance();
  ASSERT_TRUE(confirm->gameObject()->activeInHierarchy());
  Press(confirm->enter->gameObject());
  Frames(1);
  EXPECT_EQ(Money(), money + back);
  EXPECT_TRUE(cell->isEmpty);
  EXPECT_EQ(cell->currentBuilding, nullptr);
  EXPECT_TRUE((*record)->buildingID.empty());
  EXPECT_FALSE(window->shown());
  EXPECT_EQ(std::count(Building::allbuildings.begin(), Building::allbuildings.end(), b), 0);

  // One coin short: the row builds nothing and takes nothing.
  TapWorld(cell->pos);
  Frames(1);
  ASSERT_TRUE(list->OpenSelf());
  PlayerInfo::SetMoney(BigInteger(price - 1));
  Press(RowOf(id));
  Frames(1);
  EXPECT_TRUE(cell->isEmpty);
  EXPECT_EQ(Money(), BigInteger(price - 1));

  // And one short of an upgrade: the button is off, and the handler itself changes nothing.
  PlayerInfo::SetMoney(BigInteger(price));
  Press(RowOf(id));
  Frames(1);
  b = cell->currentBuilding;
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(Money(), BigInteger(0));
  PlayerInfo::SetMoney(b->upGradeCost - BigInteger(1));
  window->ShowInfo();
  EXPECT_FALSE(window->up1->interactable);
  window->OnUpGrade();
  EXPECT_EQ(b->level, 1);
  EXPECT_EQ(Money(), b->upGradeCost - BigInteger(1));
  PlayerInfo::SetMoney(b->upGradeCost);
  window->ShowInfo();
  EXPECT_TRUE(window->up1->interactable) << "money equal to the cost is enough";
  Press(window->up1->gameObject());
  EXPECT_EQ(b->level, 2);
  EXPECT_EQ(Money(), BigInteger(0));
}

TEST_F(CityPlay, StatusBarFollowsThePasses) {
  ASSERT_TRUE(BootGame());
  const GameTime* time = GameTime::Instance();
  const int64_t target = time->passesCompleted + 3;
  for (int i = 0; i < 5000 && time->passesCompleted < target; ++i) Frames(1);
  ASSERT_GE(time->passesCompleted, target);
  EXPECT_EQ(engine::UiQuery::TextOf("StatusBar/Age"), "原始时代");
  EXPECT_EQ(engine::UiQuery::TextOf("StatusBar/Money"), FormatEx::Format(PlayerInfo::money()));
  EXPECT_EQ(engine::UiQuery::TextOf("StatusBar/Residence"), "定居点");
  EXPECT_FALSE(engine::UiQuery::TextOf("StatusBar/ManPower").empty());
}

#ifdef CIV_WINDOW
// Under a virtual display (the parent re-runs this binary with the filter): the window draws the map with the
// building window open over a building built from the list.
TEST_F(CityPlay, WindowShowsTheBuildingWindowAfterABuild) {
  if (std::getenv("CIV_CITY_PLAY_CHILD") == nullptr) {
    RunUnderXvfb("CityPlay.WindowShowsTheBuildingWindowAfterABuild", "CIV_CITY_PLAY_CHILD", "CIV_CITY_SHOT", "CIV_KEEP_CITY_SHOT");
    return;
  }
  const char* shotEnv = std::getenv("CIV_CITY_SHOT");
  auto window = BootInWindow();
  ASSERT_NE(window, nullptr);
  std::string error;
  PlayerInfo::SetMoney(BigInteger(1'000'000));
  Cell* cell = NearTheCentre();
  ASSERT_NE(cell, nullptr);
  TapWorld(cell->pos);
  Frames(1);
  ASSERT_TRUE(BuildingListWindow::I->OpenSelf());
  Press(RowOf(BuildingListWindow::I->_data.front()));
  Frames(2);
  ASSERT_NE(cell->currentBuilding, nullptr);
  ASSERT_TRUE(UIManager::Instance()->buildingInfo->shown());
  ASSERT_TRUE(window->Render(shotEnv != nullptr ? shotEnv : "", &error)) << error;
  const auto stats = window->textStats();
  EXPECT_GT(stats.cjkTexts, 10);
  EXPECT_EQ(stats.missingGlyphs, 0);
  window.reset();
}
#endif
