// The tutorial: each kind of step is met by its own action and not before, a step pays once, the chain's
// order and its resumption from the saved last step, one polling routine for polled steps in a row; the
// list-driven teaching runner's bounds, the first-run panel's pause, and the tips' waits.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "city/building_kinds.h"
#include "engine/audio.h"
#include "city/map.h"
#include "core/game_saver.h"
#include "core/notice.h"
#include "core/save_codec.h"
#include "engine/time.h"
#include "engine/ui_build.h"
#include "progression/guide_manager.h"
#include "progression/guide_ui.h"
#include "progression/teach.h"
#include "progression/teach_system.h"
#include "progression/tips_control.h"
#include "support/temp_dir.h"
#include "tech_fixture.h"

namespace {

struct GuideFixture : TechFixture {
  GuideManager* guide = nullptr;
  GuideUI* panel = nullptr;

  void SetUp() override {
    TechFixture::SetUp();
    engine::SceneObject* canvas = engine::ui::MakeCanvas("Canvas", 0)->gameObject();
    guide = engine::CreateObject("GuideManager")->AddComponent<GuideManager>();
    panel = MakeGuidePanel(canvas);
    guide->ui = panel;
    Frames(1);
  }
  static void Frames(int n, float dt = 1.0f / 60) {
    for (int i = 0; i < n; ++i) engine::FrameLoop::Step(dt);
  }
  std::string Current() const { return guide->CurrentId(); }
  bool Lit() const { return panel->doneMission->interactable && panel->doneSign->activeSelf(); }
  /// A press of the panel's done button as the player makes it.
  void PressDone() { panel->doneMission->Click(); }
  Building* Standing(const std::string& id, int64_t level) {
    auto* b = engine::CreateObject(id)->AddComponent<WorkPlace>();
    b->level = level;
    Building::allBuildingByType[id].push_back(b);
    return b;
  }
};

}  // namespace

TEST_F(GuideFixture, EveryStepIsMetByItsActionOnlyAndPaysOnceAlongTheChain) {
  // A build from before the first step does not count for it.
  GuideManager::lastBuildType = "帐篷";
  GuideManager::isWarWin = true;
  guide->InitGuideSystem();
  ASSERT_EQ(Current(), "guide_01");
  EXPECT_TRUE(panel->gameObject()->activeSelf());
  EXPECT_EQ(panel->missionName->text, "建帐篷");
  EXPECT_EQ(panel->missionReward->text, "奖励：+100");

  struct Row {
    std::string id;
    std::function<void()> act;  ///< what the player does to meet the step
    int64_t reward;
  };
  const std::vector<Row> chain = {
      {"guide_01",
       [] {
         // Built, then something else built: the step stays met.
         GuideManager::lastBuildType = "帐篷";
         GuideManager::Check();
         GuideManager::lastBuildType = "伐木场";
       },
       100},
      {"guide_02", [this] { Standing("采集营地", 3); }, 200},
      {"guide_03", [this] { Produced("食物", 10); }, 300},
      {"guide_04", [this] { record.allUnLockTechsID.push_back("火"); }, 400},
      {"guide_05", [] { GuideManager::isWarWin = true; }, 500},
      {"guide_06", [this] { record.currentAge = AgeType::StoneAge; }, 600},
  };
  // Nearly met goals: a building one level short, a stock (not production) of food, food made so far in
  // the pass in progress (not in a closed one), a wrong age.
  Standing("采集营地", 2);
  record.playerRes["食物"] = 1000;
  Produce("食物", 10);
  record.currentAge = AgeType::PrimitiveAge;
  for (const Row& row : chain) {
    SCOPED_TRACE(row.id);
    ASSERT_EQ(Current(), row.id);
    GuideManager::Check();
    EXPECT_FALSE(Lit()) << "not met before its action";
    const BigInteger before = PlayerInfo::money();
    PressDone();
    EXPECT_EQ(Current(), row.id) << "an unmet step cannot be collected";
    EXPECT_EQ(PlayerInfo::money(), before);

    row.act();
    GuideManager::Check();
    EXPECT_TRUE(Lit());
    PressDone();
    EXPECT_EQ(PlayerInfo::money(), before + BigInteger(row.reward));
    EXPECT_EQ(GuideManager::lastDoneMissionID(), row.id);
    PressDone();  // the next step is not met yet: a second press pays nothing
    EXPECT_EQ(PlayerInfo::money(), before + BigInteger(row.reward));
  }
  EXPECT_EQ(Current(), "") << "the last step names no successor";
  EXPECT_FALSE(panel->gameObject()->activeSelf());
  PressDone();
  guide->OnDone();  // nothing current: nothing happens
  EXPECT_EQ(GuideManager::lastDoneMissionID(), "guide_06");
}

TEST_F(GuideFixture, LoadingTakesTheFirstOfAnIdSkipsGoallessStepsAndCollectingShowsTheTip) {
  EXPECT_EQ(guide->Find("guide_02")->missionName, "采集营地3级");
  EXPECT_EQ(guide->Find("guide_none"), nullptr);
  EXPECT_EQ(guide->allGuide.size(), 7u);

  MassageWindow::Instance();
  Frames(1);
  guide->InitGuideSystem();
  GuideManager::lastBuildType = "帐篷";
  GuideManager::Check();
  PressDone();
  ASSERT_NE(MassageWindow::Instance()->currentTip, nullptr) << "the step's tip box shows";
}

TEST_F(GuideFixture, TheChainResumesAfterTheSavedLastStep) {
  const auto dir = civtest::TempDir("guide_resume");
  std::filesystem::create_directories(dir);
  struct Case {
    std::string lastDone;
    std::string current;  ///< empty: the tutorial is over and the panel hidden
  };
  for (const Case& c : {Case{"", "guide_01"}, Case{"guide_03", "guide_04"}, Case{"guide_06", ""},
                        Case{"no_such_step", "guide_01"}}) {
    SCOPED_TRACE(c.lastDone);
    GameData saved;
    saved.guideMission = c.lastDone;
    SaveCodec::WriteFile(dir / "g.sav", saved);
    std::unique_ptr<GameData> loaded = SaveCodec::ReadFile(dir / "g.sav");
    GameData::Bind(loaded.get());
    guide->InitGuideSystem();
    EXPECT_EQ(Current(), c.current);
    EXPECT_EQ(panel->gameObject()->activeSelf(), !c.current.empty());
    GameData::Bind(&record);
  }
  std::filesystem::remove_all(dir);
}

TEST_F(GuideFixture, PolledStepsInARowShareOneRoutineThatEndsAfterThem) {
  record.guideMission = "guide_02";  // the production step is current
  guide->InitGuideSystem();
  ASSERT_EQ(Current(), "guide_03");
  EXPECT_TRUE(guide->IsPolling());
  const size_t routines = engine::Scheduler::Count();
  Produced("食物", 10);
  Frames(40);  // the poll notices the production without any other check
  ASSERT_TRUE(Lit());
  PressDone();
  ASSERT_EQ(Current(), "guide_04") << "a research step: polled as well";
  EXPECT_EQ(engine::Scheduler::Count(), routines) << "no second polling routine";
  record.allUnLockTechsID.push_back("火");
  Frames(40);
  ASSERT_TRUE(Lit());
  PressDone();
  ASSERT_EQ(Current(), "guide_05");
  Frames(40);
  EXPECT_FALSE(guide->IsPolling()) << "a battle step is not polled";
}

TEST(GuideCheck, IsSafeWithoutAManagerAndLeavesTheStateAsItIs) {
  GuideManager::Check();
  EXPECT_EQ(GuideManager::InstanceIfAny(), nullptr);
}

TEST(TeachSystemRunner, StepsMoveSignsAndBuildingsWithinTheirLists) {
  engine::SceneObject* o = engine::CreateObject("TeachSystem");
  auto* teach = o->AddComponent<TeachSystem>();
  engine::FrameLoop::Step(1.0f / 60);
  Cell* camp = engine::CreateObject("camp")->AddComponent<Cell>();
  Cell* gather = engine::CreateObject("gather")->AddComponent<Cell>();
  teach->campLoc = camp;
  teach->gatherCampLoc = gather;
  teach->buildingTypes = {BuildingType::Camp, BuildingType::GatherCamp};
  for (int i = 0; i < 3; ++i) teach->signs.push_back(engine::CreateObject("sign" + std::to_string(i)));
  for (engine::SceneObject* s : teach->signs) s->SetActive(false);

  teach->BeginTeach();
  EXPECT_EQ(teach->targetCell, camp);
  EXPECT_TRUE(teach->signs[0]->activeSelf());
  teach->Next(BuildingType::Farm, true);  // not the awaited building: the building step stays
  EXPECT_EQ(teach->buildingIndex, 0);
  EXPECT_FALSE(teach->signs[0]->activeSelf());
  EXPECT_TRUE(teach->signs[1]->activeSelf());
  teach->Next(BuildingType::Camp, true);
  EXPECT_EQ(teach->buildingIndex, 1);
  EXPECT_EQ(teach->targetCell, gather);
  EXPECT_EQ(teach->currentBuildingType(), BuildingType::None) << "past the list of buildings";
  for (int i = 0; i < 5; ++i) teach->Next(BuildingType::GatherCamp, true);  // past every list
  EXPECT_EQ(teach->buildingIndex, 2);
  for (engine::SceneObject* s : teach->signs) EXPECT_FALSE(s->activeSelf());
}

TEST(FirstRunTeaching, PausesOnlyWhenOnAndDoneLetsTheGameRun) {
  auto* teach = engine::CreateObject("Teach")->AddComponent<Teach>();
  teach->teachPanel = engine::CreateObject("panel");
  teach->teachPanel->SetActive(false);
  engine::FrameLoop::Step(1.0f / 60);
  Teach::active = false;
  Time::SetTimeScale(0.5f);
  teach->PlayTeach();
  EXPECT_EQ(Time::timeScale(), 1.0f);
  EXPECT_FALSE(teach->teachPanel->activeSelf());
  Teach::active = true;
  teach->PlayTeach();
  EXPECT_EQ(Time::timeScale(), 0.0f);
  EXPECT_TRUE(teach->teachPanel->activeSelf());
  teach->Done();
  EXPECT_EQ(Time::timeScale(), 1.0f);
  EXPECT_FALSE(teach->teachPanel->activeSelf());
}

TEST(Tips, ComeEveryDelayToOneAndAHalfDelaysOfGameTimeAndNeedEntries) {
  auto* tips = engine::CreateObject("tips")->AddComponent<TipsControl>();
  for (int i = 0; i < 200; ++i) {
    const float w = tips->NextWait();
    ASSERT_GE(w, 5.0f);
    ASSERT_LE(w, 7.5f);
  }
  tips->ShowTip();  // an empty list draws nothing
  EXPECT_EQ(tips->lastTip, "");

  tips->alltips = {"升级建筑可以提高产量"};
  engine::FrameLoop::Step(1.0f / 60);  // its Start: the first wait begins
  for (int i = 0; i < 40; ++i) engine::FrameLoop::Step(0.1f);  // 4 s: too soon
  EXPECT_EQ(tips->lastTip, "");
  for (int i = 0; i < 40; ++i) engine::FrameLoop::Step(0.1f);
  EXPECT_EQ(tips->lastTip, "提示：升级建筑可以提高产量");
  tips->lastTip.clear();
  Time::SetTimeScale(0);
  for (int i = 0; i < 200; ++i) engine::FrameLoop::Step(0.1f);
  EXPECT_EQ(tips->lastTip, "") << "no tips while the game is paused";
}

// A step's extras, in their order: the teaching tip goes to the player through the notices, and the community
// reward is unlocked.
TEST_F(GuideFixture, AStepsExtrasTellTheTipAndUnlockTheCommunityReward) {
  struct Step : Guide {
    bool IsDone() const override { return true; }
  } step;
  step.extraReward = {{GuideExtraKind::ShowTeachTip, "传承", "出售文明获得传承点", "teach_05"},
                      {GuideExtraKind::UnLockGroup, "", "", ""}};
  notice::RecordingNotices said;
  notice::Use(&said);
  GameSaver* saver = engine::CreateObject("GameSaver")->AddComponent<GameSaver>();
  step.OnDone();
  EXPECT_EQ(said.tips, (std::vector<std::string>{"传承|出售文明获得传承点|teach_05"}));
  EXPECT_TRUE(saver->canShowGroup);
}

// The teaching voice follows the saved mute flag, which the runner hears through the notices.
TEST(TeachSystemRunner, TheVoiceIsSilentWhileTheSoundIsOff) {
  auto rec = std::make_shared<engine::audio::RecordingBackend>();
  engine::audio::ScopedBackend scoped{rec};
  notice::RecordingNotices said;
  notice::Use(&said);
  auto* teach = engine::CreateObject("TeachSystem")->AddComponent<TeachSystem>();
  engine::FrameLoop::Step(1.0f / 60);
  teach->campLoc = engine::CreateObject("camp")->AddComponent<Cell>();
  teach->teachSource = engine::CreateObject("voice")->AddComponent<engine::audio::AudioSource>();
  auto clip = std::make_shared<engine::audio::Clip>();
  clip->name = "teach_01";
  teach->clicps = {clip};
  for (const bool off : {false, true}) {
    said.soundOffAnswer = off;
    rec->Clear();
    teach->BeginTeach();
    ASSERT_EQ(rec->OneShots(), (std::vector<std::string>{"teach_01"})) << off;
    EXPECT_FLOAT_EQ(rec->calls.back().volume, off ? 0.0f : 1.0f) << off;
  }
}
