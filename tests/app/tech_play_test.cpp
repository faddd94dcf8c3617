// Technologies in the real game scene: a new world's production discovers one, the player researches it in
// the technology window and the resource's rate rises; and the window's picture under a virtual display.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "city/building.h"
#include "core/game_data.h"
#include "core/game_saver.h"
#include "core/game_time.h"
#include "core/player_info.h"
#include "engine/ui_query.h"
#include "play_fixture.h"
#include "progression/tech_window.h"
#include "progression/technology_system.h"
#ifdef CIV_WINDOW
#include "app/game/map_painter.h"
#include "engine/sdl/window.h"
#endif

namespace {

struct TechPlay : PlayFixture {
  TechPlay() { prefix = "civ_tech_play_"; }

  static engine::SceneObject* RowOf(const std::string& name) {
    for (engine::SceneObject* row : TechWindow::Instance->showRoot->children())
      if (auto* b = row->GetComponent<TechnologyButton>(); b != nullptr && row->activeSelf() && b->cuttent == name)
        return row;
    return nullptr;
  }
};

}  // namespace

TEST_F(TechPlay, ANewWorldDiscoversResearchesAndProducesMore) {
  ASSERT_TRUE(BootGame());
  TechnologySystem* system = TechnologySystem::Instance();
  ASSERT_EQ(system->techs.size(), system->allTech.size());
  Building* camp = nullptr;
  for (Building* b : Building::allbuildings)
    if (b->bulidngID == "采集营地") camp = b;
  ASSERT_NE(camp, nullptr);
  camp->UpgradeToCeil();  // a tenth of its output is then more than one unit

  const std::string tech = "采集";
  ASSERT_TRUE(RunUntil([&] { return system->FindShown(tech) != nullptr; }, 1800)) << "nothing discovered in 30 minutes";
  EXPECT_EQ(GameData::I().allShowenTechName, std::vector<std::string>{tech});
  engine::SceneObject* open = engine::UiQuery::Find("StatusBar/Tech");
  ASSERT_NE(open, nullptr);
  EXPECT_TRUE(open->FindChild("Mark")->activeSelf()) << "the button tells of the discovery";

  // The food of a whole pass, read when the pass closes.
  int64_t food = 0;
  GameTime* time = GameTime::Instance();
  time->OnBuildingProfitRefreshDone.Subscribe([&] { food = PlayerInfo::Instance()->GetProduce("食物"); });
  const auto passes = [&](int n) {
    const int64_t target = time->passesCompleted + n;
    return RunUntil([&] { return time->passesCompleted >= target; }, 60);
  };
  ASSERT_TRUE(passes(3));
  const int64_t before = food;
  ASSERT_GT(before, 0);
  EXPECT_EQ(PlayerInfo::GetResourcesRate("食物"), 0.0f);

  // The player opens the list, reads the technology and researches it with the points it costs.
  Press(open);
  Frames(1);
  TechWindow* window = TechWindow::Instance;
  ASSERT_TRUE(window->OpenSelf());
  EXPECT_FALSE(open->FindChild("Mark")->activeSelf());
  ASSERT_NE(RowOf(tech), nullptr);
  Press(RowOf(tech));
  ASSERT_TRUE(window->detial->gameObject()->activeSelf());
  EXPECT_EQ(window->detial->techName->text, tech);
  EXPECT_EQ(window->detial->diffcultDes->text, "原始时代 早期 等级1");
  const int64_t cost = (*system->allTech.find(tech))->cost;
  PlayerInfo::SetCurrentTech(cost);
  Press(RowOf(tech));  // shown again: the button now sees the points
  ASSERT_TRUE(window->detial->reserchButton->interactable);
  Press(window->detial->reserchButton->gameObject());
  EXPECT_EQ(PlayerInfo::currentTech(), 0);
  EXPECT_EQ(GameData::I().allUnLockTechsID, std::vector<std::string>{tech});
  EXPECT_FLOAT_EQ(PlayerInfo::GetResourcesRate("食物"), 0.1f);
  EXPECT_EQ(RowOf(tech), nullptr);

  ASSERT_TRUE(passes(3));
  EXPECT_GT(food, before) << "the camp makes more food with the bonus";
  // Its dependant waits for discovery now.
  bool waiting = false;
  for (const Technology* t : system->currentListeners) waiting = waiting || t->techNanme == "结绳记事";
  EXPECT_TRUE(waiting);

  // The saved world, loaded again, has the research and its bonus back.
  GameSaver::Instance()->Save();
  engine::SceneManager::LoadSceneNow(game::kGameScene);
  ASSERT_TRUE(RunUntil([] { return GameSaver::InstanceIfAny() != nullptr && GameSaver::Instance()->bootDone; }, 600));
  EXPECT_TRUE(TechnologySystem::IsTechDone(tech));
  EXPECT_FLOAT_EQ(PlayerInfo::GetResourcesRate("食物"), 0.1f);
  EXPECT_EQ(TechnologySystem::Instance()->FindShown(tech), nullptr);
}

#ifdef CIV_WINDOW
// Under a virtual display (the parent re-runs this binary with the filter): the technology window with a
// discovered technology's detail open.
TEST_F(TechPlay, WindowShowsTheTechnologyWindow) {
  if (std::getenv("CIV_TECH_PLAY_CHILD") == nullptr) {
    RunUnderXvfb("TechPlay.WindowShowsTheTechnologyWindow", "CIV_TECH_PLAY_CHILD", "CIV_TECH_SHOT", "CIV_KEEP_TECH_SHOT");
    return;
  }
  const char* shotEnv = std::getenv("CIV_TECH_SHOT");
  auto window = BootInWindow();
  ASSERT_NE(window, nullptr);
  std::string error;
  GameData::I().allShowenTechName = {"采集", "伐木"};
  TechnologySystem::Instance()->RefreshTech();
  PlayerInfo::SetCurrentTech(120);
  Press(engine::UiQuery::Find("StatusBar/Tech"));
  Frames(1);
  ASSERT_TRUE(TechWindow::Instance->OpenSelf());
  Press(RowOf("伐木"));
  ASSERT_TRUE(TechWindow::Instance->detial->gameObject()->activeSelf());
  ASSERT_TRUE(window->Render(shotEnv != nullptr ? shotEnv : "", &error)) << error;
  const auto stats = window->textStats();
  EXPECT_GT(stats.cjkTexts, 15);
  EXPECT_EQ(stats.missingGlyphs, 0);
  const auto texts = engine::UiQuery::VisibleTexts();
  for (const char* expected : {"科技", "已发现的科技", "采集", "伐木", "研究消耗", "提高 木材产量 10%", "研究"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end()) << expected;
  window.reset();
}
#endif
