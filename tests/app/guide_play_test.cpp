// The tutorial and the first-run teaching in the real game scene: a new player's first run opens the
// teaching, whose click-through builds its six buildings tap by tap; and the tutorial's chain walked from the
// first building to the first research with the action each step asks for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/game/runner.h"
#include "city/all_buildings.h"
#include "city/building.h"
#include "city/building_cmd.h"
#include "city/map.h"
#include "core/game_data.h"
#include "core/player_info.h"
#include "engine/audio.h"
#include "engine/json.h"
#include "engine/time.h"
#include "engine/ui_events.h"
#include "engine/ui_query.h"
#include "play_fixture.h"
#include "progression/guide_manager.h"
#include "progression/guide_ui.h"
#include "progression/teach.h"
#include "progression/technology_system.h"

namespace {

struct GuidePlay : PlayFixture {
  GuidePlay() { prefix = "guide_play"; }

  /// Frames until the boot is done, leaving whatever it shows open.
  static bool Booted() {
    engine::SceneManager::LoadSceneNow(game::kFirstScene);
    for (int i = 0; i < 20000; ++i) {
      engine::FrameLoop::Step(1.0f / 60);
      if (GameSaver* s = GameSaver::InstanceIfAny(); s != nullptr && s->bootDone) {
        // The civilisation chooser of a new world sits above the teaching: the player chooses first.
        if (KyWindow* chooser = KyWindow::InstanceIfAny(); chooser != nullptr && chooser->OpenSelf()) {
          chooser->Close();
          Frames(1);
        }
        return true;
      }
    }
    return false;
  }
  static GuideUI* Panel() { return GuideManager::Instance()->ui; }
  static std::string Step() { return GuideManager::Instance()->CurrentId(); }
  /// The empty cell of the type nearest the centre, away from the lord hall.
  static Cell* Empty(CellType type) {
    Cell* best = nullptr;
    int bestDistance = 1 << 30;
    for (Cell* c : Map::Instance()->mapCells) {
      const int d = std::abs(c->location.x - 25) + std::abs(c->location.y - 25);
      if (c->isEmpty && c->type == type && d >= 2 && d < bestDistance) {
        best = c;
        bestDistance = d;
      }
    }
    return best;
  }
  /// A build through the build command, on the empty cell of the type nearest the centre.
  static Building* BuildHere(const std::string& id, CellType type = CellType::None) {
    Cell* cell = Empty(type);
    if (cell == nullptr || !citycmd::Build(cell, id).ok) return nullptr;
    return cell->currentBuilding;
  }
  /// Levels through the upgrade command, one at a time.
  static void Raise(Building* b, int levels) {
    for (int i = 0; i < levels; ++i) ASSERT_TRUE(citycmd::Upgrade(b, citycmd::UpgradeStep::One).ok);
  }
  /// The done button lit, pressed; the money rose by the step's reward.
  static void Collect(const std::string& id, int64_t reward) {
    SCOPED_TRACE(id);
    ASSERT_EQ(Step(), id);
    ASSERT_TRUE(Panel()->doneMission->interactable) << "the step is met";
    const BigInteger before = PlayerInfo::money();
    Press(Panel()->doneMission);
    EXPECT_EQ(PlayerInfo::money(), before + BigInteger(reward));
    EXPECT_EQ(GameData::I().guideMission, id);
  }
};

}  // namespace

TEST_F(GuidePlay, TheFirstRunTeachesAndItsClickThroughBuildsTapByTap) {
  ASSERT_TRUE(Booted());
  Teach* teach = Teach::Instance();
  ASSERT_TRUE(teach->teachPanel->activeSelf()) << "a new player's first run opens the teaching";
  EXPECT_EQ(Step(), "guide_01");
  PlayerInfo::SetMoney(BigInteger(1'000'000'000));
  Frames(4 * 60);  // the first save's toasts fade (in real time: the game is paused behind the panel)

  Press(teach->teachPanel->FindChild("Box")->FindChild("Follow"));
  EXPECT_FALSE(teach->teachPanel->activeSelf());
  EXPECT_EQ(Time::timeScale(), 1.0f);
  engine::SceneObject* goObject = teach->teachPanel->parent()->FindChild("TeachGo");
  ASSERT_NE(goObject, nullptr);
  TeachGo* go = goObject->GetComponent<TeachGo>();
  ASSERT_TRUE(go->root->activeSelf());
  EXPECT_EQ(go->text->text, go->texts[0]);

  using S = TeachGo::Step;
  // The pointer and its target lie over the map, not over a window that opened with the last build: the
  // target takes the tap and under the pointer's words is the target or the map.
  auto pointsAtTheMap = [&](const char* when) {
    engine::SceneObject* target = go->button->gameObject();
    const engine::Canvas* c = engine::Canvas::Find(target);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(engine::UiRaycast::Hit(c->CanvasToScreen(engine::CanvasRectOf(target).center())), target) << when;
    engine::SceneObject* under = engine::UiRaycast::Hit(c->CanvasToScreen(engine::CanvasRectOf(go->fingerGo).center()));
    EXPECT_TRUE(under == nullptr || under == target)
        << when << ": the pointer lies on " << engine::UiQuery::PathOf(under);
  };
  // A tap on the click target over a cell, or a press of the build button the panel shows.
  pointsAtTheMap("the camp cell");
  Press(go->button);
  Press(go->campButton);
  EXPECT_TRUE(Panel()->doneMission->interactable) << "the camp built through the build list meets the first step";
  Press(go->gatherButton);
  Press(go->woodButton);
  pointsAtTheMap("the stone cell");
  Press(go->button);  // over the stone cell: only the stone step runs, no earlier one again
  EXPECT_EQ(go->ran.back(), S::ClickStoneCamp);
  Press(go->stoneButton);
  pointsAtTheMap("the spear cell");
  Press(go->button);
  Press(go->spearButton);
  pointsAtTheMap("the spearman cell");
  Press(go->button);
  Press(go->spearManButton);
  EXPECT_EQ(go->ran, (std::vector<S>{S::StartRun, S::ClickCampCell, S::ClickGatherCampCell, S::ClickWoodCamp, S::BuildWoodCamp,
                                     S::ClickStoneCamp, S::BuildStoneCamp, S::ClickSpearCamp, S::BuildSpearCamp,
                                     S::ClickSpearMan, S::BuildSpearMan}));
  EXPECT_EQ(go->text->text, go->texts[12]);
  const std::vector<std::pair<Cell*, std::string>> built = {
      {go->campCell, "帐篷"},   {go->gatherCell, "采集营地"}, {go->woodCell, "伐木场"},
      {go->stoneCell, "采石场"}, {go->spearCell, "石器坊"},  {go->spearManCell, "投石营"}};
  for (const auto& [cell, id] : built) {
    ASSERT_NE(cell, nullptr) << id;
    ASSERT_NE(cell->currentBuilding, nullptr) << id;
    EXPECT_EQ(cell->currentBuilding->bulidngID(), id);
  }
  EXPECT_TRUE(Panel()->doneMission->interactable) << "later builds of other kinds keep the camp step met";
}

TEST_F(GuidePlay, ANewPlayerFollowsTheChainFromTheFirstBuildingToTheFirstResearch) {
  ASSERT_TRUE(BootGame());
  PlayerInfo::SetMoney(BigInteger(1'000'000));
  ASSERT_TRUE(Panel()->gameObject()->activeSelf());
  EXPECT_EQ(Panel()->missionName->text, "建造一座帐篷");
  EXPECT_FALSE(Panel()->doneMission->interactable) << "the start buildings do not count";

  ASSERT_NE(BuildHere("帐篷"), nullptr);
  Collect("guide_01", 1000);
  Building* gather = BuildHere("采集营地");
  ASSERT_NE(gather, nullptr);
  Collect("guide_02", 1000);
  ASSERT_NE(BuildHere("伐木场", CellType::TreeCell), nullptr);
  Collect("guide_03", 1500);
  ASSERT_NE(BuildHere("采石场", CellType::StoneCell), nullptr);
  Collect("guide_04", 1500);

  // Two upgrades.
  Raise(gather, 1);
  EXPECT_FALSE(Panel()->doneMission->interactable) << "level 2 of 3";
  Raise(gather, 1);
  Collect("guide_05", 2000);

  // Production per pass: the polling notices it as the passes run.
  EXPECT_TRUE(RunUntil([] { return Panel()->doneMission->interactable; }, 120)) << "food a pass: "
      << PlayerInfo::Instance()->GetProduce("食物");
  Collect("guide_06", 2000);
  ASSERT_NE(BuildHere("长老会"), nullptr);
  Collect("guide_07", 2000);

  // The age-up checks the tutorial once the age is entered.
  GameData::I().currentAge = AgeType::StoneAge;
  GuideManager::Check();
  Collect("guide_08", 5000);
  Building* rocks = BuildHere("投石营");
  ASSERT_NE(rocks, nullptr);
  Collect("guide_09", 3000);

  // The training ground raised to level 3: a goal a new army can meet, unlike a won battle.
  Raise(rocks, 2);
  Collect("guide_10", 5000);

  // The research bookkeeping checks the tutorial.
  TechnologySystem* techs = TechnologySystem::Instance();
  Technology* const* gathering = techs->allLockTech.find("采集");
  ASSERT_NE(gathering, nullptr);
  techs->OnTechUnLock(*gathering);
  Collect("guide_11", 5000);

  EXPECT_FALSE(Panel()->gameObject()->activeSelf()) << "the chain is done";
  const Json summary = Json::parse(game::SummaryJson());
  EXPECT_TRUE(summary["guideStep"].is_null());
}

TEST_F(GuidePlay, AProductionStepStaysMetFromPassToPassAndSoundsOnce) {
  auto rec = std::make_shared<engine::audio::RecordingBackend>();
  engine::audio::ScopedBackend scoped{rec};
  ASSERT_TRUE(BootGame());
  PlayerInfo::SetMoney(BigInteger(1'000'000));
  Building* gather = BuildHere("采集营地");
  ASSERT_NE(gather, nullptr);
  Raise(gather, 2);
  ASSERT_EQ(gather->level, 3);
  GuideManager::Instance()->Next("guide_06");
  ASSERT_EQ(Step(), "guide_06");
  const auto completions = [&rec] {
    const std::vector<std::string> shots = rec->OneShots();
    return std::count(shots.begin(), shots.end(), "mission_complete");
  };
  rec->Clear();
  ASSERT_TRUE(RunUntil([] { return Panel()->doneMission->interactable; }, 120));
  EXPECT_EQ(completions(), 1);

  // A pass starts by emptying its own tally: the goal reads the closed one, so it holds through the passes.
  int switches = 0;
  bool lit = true;
  for (float t = 0; t < 60; t += 0.1f) {
    engine::FrameLoop::Step(0.1f);
    if (Panel()->doneMission->interactable != lit) ++switches;
    lit = Panel()->doneMission->interactable;
  }
  EXPECT_EQ(switches, 0);
  EXPECT_TRUE(lit);
  EXPECT_EQ(completions(), 1) << "the sound plays when the goal is met, not once a pass";

  // Asked again with the goal still met: nothing new to announce.
  GuideManager::Check();
  GuideManager::Check();
  EXPECT_EQ(completions(), 1);
  Collect("guide_06", 2000);
}
