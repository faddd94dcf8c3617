// The ages in the real game scene: a new player chooses a civilisation, fills the first age's missions in the
// lord-hall window, sees the age-up presentation and builds a building of the new age; and the lord-hall
// window's picture under a virtual display.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/game/runner.h"
#include "city/all_buildings.h"
#include "city/building.h"
#include "city/building_list.h"
#include "city/long_house_window.h"
#include "city/map.h"
#include "city/map_visuals.h"
#include "core/game_data.h"
#include "core/player_info.h"
#include "engine/camera.h"
#include "engine/json.h"
#include "engine/ui_events.h"
#include "engine/ui_query.h"
#include "play_fixture.h"
#include "progression/age_manager.h"
#include "progression/age_mission_ui.h"
#include "progression/age_upgrade_fx.h"
#include "progression/ky_window.h"
#include "progression/player_ky_fix.h"
#include "shell/ui_manager.h"
#include "shell/window_controls.h"
#ifdef CIV_WINDOW
#include "engine/sdl/window.h"
#endif

namespace {

struct AgePlay : PlayFixture {
  AgePlay() { prefix = "age_play"; }

  static std::vector<AgeMissionUI*> MissionRows() {
    std::vector<AgeMissionUI*> rows;
    for (engine::SceneObject* o : LongHouseWindow::InstanceIfAny()->agemissionRoot->children())
      if (auto* r = o->GetComponent<AgeMissionUI>(); r != nullptr && o->activeSelf()) rows.push_back(r);
    return rows;
  }
  static void OpenHall() {
    UIManager::Instance()->OpenLongHouseUI();
    Frames(2);
  }
  /// Holds what every mission of the current age asks.
  static void HoldTheMissions() {
    for (const AgeMissonSO& m : AgeManager::Instance()->MissionsOf(PlayerInfo::currentAge()))
      GameData::I().playerRes[m.resID] = m.amount;
  }
  static void TapWorld(engine::Vec2 world) {
    engine::Camera* cam = engine::Camera::main();
    ASSERT_NE(cam, nullptr);
    const float k = cam->unitsPerPixel();
    cam->SetPosition({world.x, world.y - (engine::Screen::height() / 2.0f - 400.0f) * k});
    const engine::Vec2 screen = cam->WorldToScreenPoint(world);
    ASSERT_FALSE(engine::UiRaycast::IsOverUi(screen)) << "the tap would land on the interface";
    TapScreen(screen);
  }
  static engine::SceneObject* RowOf(const std::string& id) {
    BuildingListWindow* list = BuildingListWindow::I;
    for (int row : list->scroller->VisibleRows())
      if (engine::SceneObject* v = list->scroller->ViewForRow(row))
        if (auto* cell = v->GetComponent<BuildingListCell>(); cell != nullptr && cell->buildingID == id) return v;
    return nullptr;
  }
};

}  // namespace

TEST_F(AgePlay, ANewPlayerChoosesFillsTheFirstAgeAndBuildsInTheNext) {
  ASSERT_TRUE(BootGame());
  ASSERT_EQ(PlayerInfo::currentAge(), AgeType::PrimitiveAge);
  // The chooser of a new world (the boot's wait closed it; the player opens it again).
  PlayerKyFix::ShowKyWindow();
  Frames(2);
  KyWindow* chooser = KyWindow::InstanceIfAny();
  ASSERT_NE(chooser, nullptr);
  ASSERT_TRUE(chooser->OpenSelf());
  Press(engine::UiQuery::Find("KyWindow/Panel/Boards/Board_China"));
  Frames(30);  // the attribute rows come after a short real-time wait
  EXPECT_EQ(chooser->panel->kyName->text, "中华");
  // Every bonus of the board is listed (five kinds and the special building), the board shown is marked.
  auto bonusRows = [&] {
    std::vector<std::string> out;
    for (engine::SceneObject* r : chooser->panel->root->children())
      if (r->activeSelf()) out.push_back(r->GetComponent<KyDetialUI>()->title->text);
    return out;
  };
  EXPECT_EQ(bonusRows(), (std::vector<std::string>{"产出", "维护费用", "人力需求", "建造价格", "控制力", "特色建筑"}));
  auto boardColour = [](const char* name) {
    return engine::UiQuery::Find(std::string("KyWindow/Panel/Boards/") + name)->GetComponent<engine::Image>()->color;
  };
  EXPECT_NE(boardColour("Board_China"), boardColour("Board_Rome"));
  // Each board shows its homeland's picture, which the data ships.
  for (const char* board : {"Board_Rome", "Board_China"}) {
    Press(engine::UiQuery::Find(std::string("KyWindow/Panel/Boards/") + board));
    Frames(2);
    const std::string& picture = chooser->panel->kyMap->sprite;
    EXPECT_EQ(picture, std::string("文明地图_") + (std::string(board) == "Board_Rome" ? "Rome" : "China"));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(CIV_SOURCE_DIR) / "data" / "sprites" / (picture + ".bmp")))
        << picture;
  }
  Frames(30);
  // The legacy window's 我的文明 does nothing before a choice.
  engine::SceneObject* kyButton = engine::UiQuery::Find("LegacyWindow/Panel/KyButton", true);
  ASSERT_NE(kyButton, nullptr);
  kyButton->GetComponent<KyButton>()->ShowKy();
  Frames(2);
  EXPECT_FALSE(chooser->panel->reviewing);
  Press(chooser->panel->startButton);
  Frames(2);
  EXPECT_EQ(PlayerInfo::kyType(), CiviliztionType::China);
  EXPECT_FALSE(chooser->OpenSelf());

  // After the choice the same button shows the civilisation again, with a close button and no choice.
  Press(engine::UiQuery::Find("StatusBar/Legacy"));
  Frames(2);
  Press(kyButton);
  Frames(30);
  ASSERT_TRUE(chooser->panel->reviewing);
  EXPECT_TRUE(chooser->gameObject()->activeInHierarchy());
  EXPECT_EQ(chooser->panel->kyName->text, "中华");
  EXPECT_EQ(bonusRows().size(), 6u);
  EXPECT_FALSE(chooser->root->activeInHierarchy()) << "no board to choose another";
  EXPECT_FALSE(chooser->panel->startButton->gameObject()->activeInHierarchy());
  Press(chooser->panel->closeButton);
  Frames(2);
  EXPECT_FALSE(chooser->gameObject()->activeInHierarchy());
  EXPECT_EQ(PlayerInfo::kyType(), CiviliztionType::China);
  Press(engine::UiQuery::Find("LegacyWindow/Panel/Exit"));
  Frames(2);

  // The lord hall lists the first age's missions; each is handed in from its row.
  OpenHall();
  std::vector<AgeMissionUI*> rows = MissionRows();
  ASSERT_EQ(rows.size(), AgeManager::Instance()->MissionsOf(AgeType::PrimitiveAge).size());
  EXPECT_FALSE(rows.front()->isDoneButton->interactable) << "nothing held yet";
  HoldTheMissions();
  LongHouseWindow::InstanceIfAny()->Show();
  rows = MissionRows();
  std::vector<std::string> ids;
  for (AgeMissionUI* r : rows) ids.push_back(r->currentMissionId);
  for (const std::string& id : ids) {
    AgeMissionUI* row = nullptr;
    for (AgeMissionUI* r : MissionRows())
      if (r->currentMissionId == id) row = r;
    ASSERT_NE(row, nullptr) << id;
    ASSERT_TRUE(row->isDoneButton->interactable) << id;
    // The rows stand below every resource line, out of the list's view: the button is pressed as such.
    row->isDoneButton->Click();
    Frames(1);
  }
  EXPECT_EQ(PlayerInfo::currentAge(), AgeType::StoneAge);

  // The presentation: the new age's name, then its buildings one by one, then the button that closes it.
  AgeUpgradeFx* fx = AgeUpgradeFx::InstanceIfAny();
  ASSERT_NE(fx, nullptr);
  EXPECT_TRUE(fx->go->activeSelf());
  EXPECT_EQ(fx->ageName->text, "石器时代");
  WaitFor([fx] { return fx->ageReward->enterButton->activeInHierarchy(); }, 60 * 5);
  ASSERT_TRUE(fx->ageReward->enterButton->activeInHierarchy());
  // Each unlocked building is drawn as the map draws its tile: its kind's colour with its name on it.
  AllBuildings* catalogue = AllBuildings::Instance();
  size_t tiles = 0;
  for (engine::SceneObject* o : fx->ageReward->root->children()) {
    auto* cell = o->GetComponent<RewardCellZoom>();
    if (cell == nullptr || !o->activeSelf()) continue;
    for (const auto& [id, name] : catalogue->buildingName) {
      if (name != cell->rewardText->text) continue;
      engine::SceneObject* t = catalogue->Template(id);
      Building* kind = t != nullptr ? t->GetComponent<Building>() : nullptr;
      if (kind == nullptr) continue;
      ++tiles;
      EXPECT_EQ(cell->icon->color, mapvisuals::BuildingTileColor(kind->functionType())) << name;
      EXPECT_EQ(cell->tileLabel->text, name);
    }
  }
  EXPECT_GT(tiles, 0u);
  Frames(4 * 60);  // the delivery toasts fade first: they take presses where they stand
  Press(fx->ageReward->enterButton);
  EXPECT_FALSE(fx->go->activeSelf());
  UIManager::Instance()->CloseAll();
  Frames(2);

  // A Stone-age building is built from the list.
  Cell* cell = NearTheCentre();
  ASSERT_NE(cell, nullptr);
  PlayerInfo::SetMoney(BigInteger(1'000'000'000));
  TapWorld(cell->pos);
  Frames(1);
  BuildingListWindow* list = BuildingListWindow::I;
  ASSERT_TRUE(list->OpenSelf());
  list->OnDropDownChange(static_cast<int>(AgeType::StoneAge) + 1);
  Frames(1);
  ASSERT_NE(std::find(list->_data.begin(), list->_data.end(), "农场"), list->_data.end());
  Press(RowOf("农场"));
  Frames(2);
  ASSERT_NE(cell->currentBuilding, nullptr);
  EXPECT_EQ(cell->currentBuilding->bulidngID(), "农场");

  const Json summary = Json::parse(game::SummaryJson());
  EXPECT_EQ(summary["civilisation"], "China");
  EXPECT_EQ(summary["missionsDone"], ids.size());
  EXPECT_EQ(summary["age"], "StoneAge");
}

#ifdef CIV_WINDOW
// Under a virtual display (the parent re-runs this binary with the filter): the lord-hall window with the first
// age's mission rows.
TEST_F(AgePlay, WindowShowsTheLordHallWithItsMissions) {
  if (std::getenv("CIV_AGE_PLAY_CHILD") == nullptr) {
    RunUnderXvfb("AgePlay.WindowShowsTheLordHallWithItsMissions", "CIV_AGE_PLAY_CHILD", "CIV_AGE_SHOT", "CIV_KEEP_AGE_SHOT");
    return;
  }
  const char* shotEnv = std::getenv("CIV_AGE_SHOT");
  const std::string shot = shotEnv != nullptr ? shotEnv : "";
  auto window = BootInWindow();
  ASSERT_NE(window, nullptr);
  GameData::I().playerRes["食物"] = 120;
  OpenHall();
  ASSERT_FALSE(MissionRows().empty());
  // The mission rows close the list: scrolled to its end.
  if (auto* scroll = LongHouseWindow::InstanceIfAny()->root->parent()->GetComponent<ListScroll>()) scroll->ScrollBy(1e6f);
  Frames(1);
  std::string error;
  ASSERT_TRUE(window->Render(shot, &error)) << error;
  const auto stats = window->textStats();
  EXPECT_GT(stats.cjkTexts, 10);
  EXPECT_EQ(stats.missingGlyphs, 0);
  const auto texts = engine::UiQuery::VisibleTexts();
  for (const char* expected : {"领主大厅", "时代任务", "食物", "木材", "提交", "库存"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end()) << expected;
  UIManager::Instance()->CloseAll();

  // The chooser with a civilisation's rows, then the age-up presentation with the new age's buildings.
  PlayerKyFix::ShowKyWindow();
  Frames(30);
  ASSERT_TRUE(window->Render(shot.empty() ? "" : shot + ".ky.png", &error)) << error;
  auto chooser = engine::UiQuery::VisibleTexts();
  for (const char* expected : {"选择你的文明", "中华", "罗马", "开始游戏", "特色建筑"})
    EXPECT_NE(std::find(chooser.begin(), chooser.end(), expected), chooser.end()) << expected;
  Press(KyWindow::InstanceIfAny()->panel->startButton);
  Frames(2);
  ASSERT_TRUE(AgeManager::Instance()->AdvanceAge());
  AgeUpgradeFx* fx = AgeUpgradeFx::InstanceIfAny();
  ASSERT_NE(fx, nullptr);
  WaitFor([fx] { return fx->ageReward->enterButton->activeInHierarchy(); }, 60 * 5);
  ASSERT_TRUE(fx->ageReward->enterButton->activeInHierarchy());
  ASSERT_TRUE(window->Render(shot.empty() ? "" : shot + ".age.png", &error)) << error;
  auto presentation = engine::UiQuery::VisibleTexts();
  for (const char* expected : {"进入新时代", "石器时代", "解锁建筑", "农场", "确定"})
    EXPECT_NE(std::find(presentation.begin(), presentation.end(), expected), presentation.end()) << expected;
  EXPECT_EQ(window->textStats().missingGlyphs, 0);
  window.reset();
}
#endif
