// Playing the conquest and the sailing in the real game scene: from the war window a map is chosen and its
// battle fought and won; a sailing line is opened on a land and trades in the economy pass; both are saved
// and loaded; and the window draws the map's link lines and carriers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "city/all_buildings.h"
#include "city/building.h"
#include "city/map.h"
#include "city/map_visuals.h"
#include "core/game_data.h"
#include "core/game_saver.h"
#include "core/game_time.h"
#include "core/player_info.h"
#include "military/battle_manager.h"
#include "military/battle_result.h"
#include "military/battle_window.h"
#include "military/conquer_window.h"
#include "military/enemytroop_manager.h"
#include "military/sail_window.h"
#include "military/sailling_system.h"
#include "military/troop_manager.h"
#include "military/war_window.h"
#include "play_fixture.h"
#include "shell/ui_manager.h"

namespace {

struct ConquestSailPlay : PlayFixture {
  ConquestSailPlay() { prefix = "conquest_play"; }

  static engine::SceneObject* FirstShown(engine::SceneObject* root) {
    for (engine::SceneObject* c : root->children())
      if (c->activeSelf()) return c;
    return nullptr;
  }
  static void OpenWarWindow() {
    Press(EnemytroopManager::Instance()->warWindow->warButton);
    Frames(2);
  }
};

}  // namespace

TEST_F(ConquestSailPlay, AMapIsFoughtAndALineTradesAndBothAreSavedAndLoaded) {
  ASSERT_TRUE(BootGame());
  TroopManager::Instance()->AddTroops(TroopType::SpearMan, 200000);
  GameData::I().playerRes["食物"] = 1'000'000'000'000LL;
  GameData::I().playerRes["木材"] = 1'000'000'000LL;

  // The conquest window opens from the war window; the first map is open, the one behind it locked.
  OpenWarWindow();
  ConquerWindow* conquest = ConquerWindow::Instance();
  ASSERT_NE(conquest, nullptr);
  ASSERT_NE(conquest->openButton.get(), nullptr);
  Press(conquest->openButton.get());
  Frames(2);
  ASSERT_TRUE(conquest->OpenSelf()) << conquest->openButton->gameObject()->activeInHierarchy() << " "
                                    << EnemytroopManager::Instance()->warWindow->OpenSelf();
  ConquerMapUI* north = *conquest->allUis.find("Map_North");
  ConquerMapUI* south = *conquest->allUis.find("Map_South");
  EXPECT_FALSE(south->btn->interactable);
  // An open region reads before it is selected: its white name is not on a white box.
  engine::Text* name = north->gameObject()->GetComponentInChildren<engine::Text>();
  ASSERT_NE(name, nullptr);
  EXPECT_NE(north->mapImage->color, name->color) << name->text;
  Press(north->btn);
  ConquerDetial* detail = ConquerDetial::Instance();
  EXPECT_EQ(detail->current, "Map_North");
  EXPECT_EQ(detail->progressText->text, "0%");
  ASSERT_TRUE(detail->warBtn->interactable);

  // Its battle, fought in the battle window to a win.
  Press(detail->warBtn);
  BattleManager* battle = BattleManager::Instance();
  ASSERT_TRUE(battle->isBattle);
  EXPECT_EQ(battle->targetBattleforce, BigInteger(1000)) << "the enemy the map shows";
  Press(BattleWindowMgr::Instance()->battleWindow->startBtn);
  WaitFor([&] { return battle->battleResultUI->shown(); }, 200000);
  ASSERT_TRUE(battle->isWin);
  EXPECT_EQ(GameData::I().GetMapData("Map_North")->currenrProgress, 1.0f);
  EXPECT_EQ(detail->progressText->text, "1%");
  const BigInteger money = PlayerInfo::money();
  Press(battle->battleResultUI->normalButton);
  EXPECT_GE(PlayerInfo::money(), money + BigInteger(89760)) << "what a war offer of 1000 pays";
  EXPECT_LT(PlayerInfo::money(), money + BigInteger(999999));
  Press(conquest->exitButton.get());
  Frames(2);

  // A line to the spice islands: the lands, their goods, the start button.
  SailSysWindow* sail = SailSysWindow::Instance();
  ASSERT_NE(sail, nullptr);
  Press(sail->openButton.get());
  Frames(2);
  ASSERT_TRUE(sail->OpenSelf());
  Press(sail->newLineBtn);
  Frames(2);
  SelectLandWindow* lands = sail->lands;
  ASSERT_TRUE(lands->OpenSelf());
  EXPECT_EQ(FirstShown(lands->landRoot), nullptr) << "no land is found in the primitive age";
  Press(lands->exitBtn.get());
  Frames(2);
  GameData::I().currentAge = AgeType::StoneAge;
  Press(sail->newLineBtn);
  Frames(2);
  ASSERT_TRUE(lands->OpenSelf());
  engine::SceneObject* card = FirstShown(lands->landRoot);
  ASSERT_NE(card, nullptr);
  Press(card->GetComponent<LandCellUI>()->onselect);
  ChooseResWindow* choose = card->GetComponent<LandCellUI>()->choose;
  ASSERT_NE(choose, nullptr);
  ASSERT_TRUE(choose->gameObject()->activeInHierarchy());
  engine::SceneObject* goods = FirstShown(choose->resList);
  ASSERT_NE(goods, nullptr);
  Press(goods->GetComponent<SailChooseUI>()->btn);
  EXPECT_EQ(choose->lintCost->text, "40");
  Press(choose->startBtn);
  ASSERT_EQ(GameData::I().sailDatas.size(), 1u);
  EXPECT_EQ(GameData::I().sailDatas[0].id, "S_香料");

  // It trades in the pass: wood out, food in, once the fleet's sail is counted.
  const int64_t passes = GameTime::Instance()->passesCompleted;
  ASSERT_TRUE(RunUntil([&] { return GameTime::Instance()->passesCompleted >= passes + 3; }, 60));
  const SailData& line = GameData::I().sailDatas[0];
  EXPECT_EQ(line.currentCost.amount, 20);
  EXPECT_EQ(line.currentIncome.amount, 60);
  EXPECT_EQ(sail->currentSailEffctive->text, "100.0%");
  EXPECT_FALSE(FirstShown(sail->currentSailLineRoot) == nullptr) << "the line's row";

  // Saved and loaded.
  GameSaver::Instance()->Save();
  engine::SceneManager::LoadSceneNow(game::kGameScene);
  ASSERT_TRUE(WaitBoot());
  ASSERT_NE(GameData::I().GetMapData("Map_North"), nullptr);
  EXPECT_EQ(GameData::I().GetMapData("Map_North")->currenrProgress, 1.0f);
  ASSERT_EQ(GameData::I().sailDatas.size(), 1u);
  EXPECT_EQ(GameData::I().sailDatas[0].id, "S_香料");
  EXPECT_EQ(GameData::I().sailDatas[0].sailCost, 40);
}

#ifdef CIV_WINDOW
// Under a virtual display: a tent's building window shows a green link line to the gathering camp that feeds
// it, and a carrier travels along it.
TEST_F(ConquestSailPlay, WindowDrawsALinkLineAndACarrier) {
  if (std::getenv("CIV_LINK_CHILD") == nullptr) {
    RunUnderXvfb("ConquestSailPlay.WindowDrawsALinkLineAndACarrier", "CIV_LINK_CHILD", "CIV_LINK_SHOT", "CIV_LINK_KEEP");
    return;
  }
  game::SceneOptions options;
  options.mapVisuals = true;
  game::RegisterGameScenes(options);
  auto window = BootInWindow();
  ASSERT_NE(window, nullptr);
  PlayerInfo::SetMoney(BigInteger(1'000'000'000LL));
  Building* tent = Building::allBuildingByType["帐篷"].front();
  ASSERT_NE(tent, nullptr);
  Cell* spot = nullptr;
  for (Cell* c : Map::Instance()->mapCells) {
    const int d = std::abs(c->location.x - tent->cell->location.x) + std::abs(c->location.y - tent->cell->location.y);
    if (c->isEmpty && c->type == CellType::None && d >= 1 && d <= 2) {
      spot = c;
      break;
    }
  }
  ASSERT_NE(spot, nullptr);
  ASSERT_NE(BuildControl::Build(spot, AllBuildings::Instance()->Template("采集营地"), true), nullptr);
  UIManager::Instance()->OpenBuildingInfo(tent);
  Frames(2);
  LineMgr* lines = LineMgr::Find();
  ASSERT_NE(lines, nullptr);
  ASSERT_FALSE(lines->allLine.empty());
  EXPECT_NE(FirstShown(CarrierManager::Instance()->gameObject()), nullptr) << "a carrier on its way";
  const std::string shot = std::getenv("CIV_LINK_SHOT") != nullptr ? std::getenv("CIV_LINK_SHOT") : "";
  std::string error;
  ASSERT_TRUE(window->Render(shot, &error)) << error;
  window.reset();
}
#endif
