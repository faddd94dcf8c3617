// The economy tick: bucket queue, removal during a pass, the order of a pass's events, start protection, speed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/game_data.h"
#include "core/game_time.h"
#include "core/player_info.h"
#include "engine/frame_loop.h"
#include "engine/scene.h"
#include "engine/time.h"

namespace {

struct ClockFixture : ::testing::Test {
  GameData record;
  GameTime* time = nullptr;
  PlayerInfo* player = nullptr;

  void SetUp() override {
    GameData::Bind(&record);
    engine::SceneObject* o = engine::CreateObject("managers");
    time = o->AddComponent<GameTime>();
    player = o->AddComponent<PlayerInfo>();
    time->playerInfo = player;
    time->defaultUnitTime = 1;
    time->unitTime = 2;
  }
  static void Frames(int n, float dt = 0.01f) {
    for (int i = 0; i < n; ++i) engine::FrameLoop::Step(dt);
  }
  void Queue(int n, std::vector<int>* ran = nullptr, int base = 0) {
    for (int i = 0; i < n; ++i) {
      BuildingAction a;
      a.loc = Location{base + i, 0};
      if (ran) a.action = [ran, i, base] { ran->push_back(base + i); };
      time->AddBuildingPass(a);
    }
  }
  std::vector<size_t> Sizes() const {
    std::vector<size_t> s;
    for (const auto& b : time->buildingActions) s.push_back(b.size());
    return s;
  }
};

}  // namespace

TEST_F(ClockFixture, FirstTwentyGetABucketEachThenRoundRobin) {
  Queue(25);
  ASSERT_EQ(time->buildingActions.size(), 20u);
  for (size_t b = 0; b < 20; ++b) {
    EXPECT_EQ(time->buildingActions[b][0].loc.x, static_cast<int>(b));
    EXPECT_EQ(time->buildingActions[b].size(), b < 5 ? 2u : 1u) << "bucket " << b;
  }
  EXPECT_EQ(time->buildingActions[4][1].loc.x, 24);

  Queue(15, nullptr, 25);  // 40 in all: two in every bucket
  for (size_t n : Sizes()) EXPECT_EQ(n, 2u);
  Queue(2, nullptr, 40);
  EXPECT_EQ(time->buildingActions[0].back().loc.x, 40);
  EXPECT_EQ(time->buildingActions[1].back().loc.x, 41);
}

TEST_F(ClockFixture, RemovalTakesTheFirstMatchOnly) {
  Queue(20);
  BuildingAction twice;
  twice.loc = Location{3, 0};
  time->AddBuildingPass(twice);  // bucket 0 now holds (0,0) and (3,0); bucket 3 holds (3,0)
  time->MinusBuildingPass(Location{3, 0});
  EXPECT_EQ(time->buildingActions[0].size(), 1u) << "bucket 0 is searched first, though (3,0) is second there";
  EXPECT_EQ(time->buildingActions[0][0].loc.x, 0);
  EXPECT_EQ(time->buildingActions[3].size(), 1u);
  EXPECT_EQ(time->QueuedActionCount(), 20u);
  time->MinusBuildingPass(Location{99, 99});
  EXPECT_EQ(time->QueuedActionCount(), 20u);
  EXPECT_EQ(time->currentIndex, 1);
}

TEST_F(ClockFixture, AnActionRemovingItselfDoesNotSkipTheNext) {
  std::vector<int> ran;
  Queue(20, &ran);
  // Bucket 0 gets a second and a third action; the second removes itself when it runs.
  uint64_t selfId = 0;
  BuildingAction self;
  self.loc = Location{100, 0};
  self.action = [&] {
    ran.push_back(100);
    time->MinusBuildingPassById(selfId);
  };
  selfId = time->AddBuildingPass(self);
  Queue(19, nullptr, 200);  // buckets 1 to 19, back round to bucket 0
  BuildingAction after;
  after.loc = Location{101, 0};
  after.action = [&] { ran.push_back(101); };
  time->AddBuildingPass(after);
  ASSERT_EQ(time->buildingActions[0].size(), 3u);
  time->StartTime();
  // Bucket 0 runs at once, when the clock starts.
  ASSERT_GE(ran.size(), 3u);
  EXPECT_EQ(ran[0], 0);
  EXPECT_EQ(ran[1], 100);
  EXPECT_EQ(ran[2], 101);
}

TEST_F(ClockFixture, PlainActionsRunInOrderWarmedAheadAndMaySellTheNext) {
  // One bucket of plain actions: each asked for a step and two steps ahead, in those stages; the second
  // removes the third while it runs, and the walk goes on with the fourth.
  time->defaultAmount = 1;
  struct Step {
    ClockFixture* f;
    int n;
    uint64_t id = 0;
    uint64_t removes = 0;
    std::vector<std::string>* log;
  };
  std::vector<std::string> log;
  std::vector<Step> steps;
  steps.reserve(4);
  for (int i = 0; i < 4; ++i) steps.push_back(Step{this, i, 0, 0, &log});
  for (Step& s : steps) {
    BuildingAction a;
    a.run = [](void* t) {
      auto* s = static_cast<Step*>(t);
      s->log->push_back("run" + std::to_string(s->n));
      if (s->removes != 0) s->f->time->MinusBuildingPassById(s->removes);
    };
    a.warm = [](const void* t, int stage) {
      const auto* s = static_cast<const Step*>(t);
      s->log->push_back("warm" + std::to_string(s->n) + "/" + std::to_string(stage));
    };
    a.target = &s;
    s.id = time->AddBuildingPass(a);
  }
  steps[1].removes = steps[2].id;
  time->RunBucket(0);
  EXPECT_EQ(log, (std::vector<std::string>{"warm2/0", "warm1/1", "run0", "warm3/0", "warm2/1", "run1", "run3"}));
  EXPECT_EQ(time->QueuedActionCount(), 3u);
}

TEST_F(ClockFixture, PassOrderOfEventsAndTiming) {
  std::vector<std::string> events;
  time->TimePass.Subscribe([&] { events.push_back("tick"); });
  time->OnBuildingProfitRefreshDone.Subscribe([&] { events.push_back("done"); });
  for (int i = 0; i < 20; ++i) {
    BuildingAction a;
    a.loc = Location{i, 0};
    a.action = [&events, i] { events.push_back("b" + std::to_string(i)); };
    time->AddBuildingPass(a);
  }
  time->unitTime = 2.5f;
  time->StartTime();
  EXPECT_EQ(events, (std::vector<std::string>{"tick", "b0"})) << "the first tick and bucket run at once";
  // 2.5 s over 20 buckets: 0.125 s between buckets, 8 frames of 1/64 s each.
  const float dt = 1.0f / 64;
  Frames(7, dt);
  EXPECT_EQ(events.back(), "b0");
  Frames(1, dt);
  EXPECT_EQ(events.back(), "b1");
  Frames(144, dt);
  EXPECT_EQ(events.back(), "b19");
  Frames(8, dt);  // the last bucket's wait ends; the pass then waits one frame before closing
  EXPECT_EQ(std::count(events.begin(), events.end(), "done"), 0);
  Frames(1, dt);
  EXPECT_EQ(std::count(events.begin(), events.end(), "done"), 1);
  EXPECT_EQ(time->passesCompleted, 1);
}

TEST_F(ClockFixture, StartProtectionCoversTheWholeFirstPass) {
  time->StartTime();
  EXPECT_TRUE(GameTime::startProtect);
  EXPECT_TRUE(PlayerInfo::HasRes("anything"));
  Frames(1);  // no actions: a pass completes every frame
  Frames(1);
  EXPECT_FALSE(GameTime::startProtect);
  EXPECT_FALSE(PlayerInfo::HasRes("anything"));
}

TEST_F(ClockFixture, TimeScaleZeroHaltsTheEconomy) {
  Queue(20);
  time->StartTime();
  Time::SetTimeScale(0);
  Frames(1000);
  EXPECT_EQ(time->passesCompleted, 0);
  Time::SetTimeScale(1);
  Frames(250);
  EXPECT_EQ(time->passesCompleted, 1);
}

TEST_F(ClockFixture, PassSpeedPauseAndDelayedActions) {
  time->defaultUnitTime = 1;
  time->SetDelayRate(3);
  EXPECT_FLOAT_EQ(time->unitTime, 1.75f);
  time->SetDelayRate(1);
  EXPECT_FLOAT_EQ(time->unitTime, 1.25f);

  Pause pause;
  Time::SetTimeScale(1);
  pause.OnPause();
  EXPECT_EQ(Time::timeScale(), 0);
  pause.OnPause();
  EXPECT_EQ(Time::timeScale(), 1);

  int fired = 0;
  time->DelayDo([&] { ++fired; }, 0.5f);
  time->DelayDo(nullptr, 0.1f);
  Frames(49);
  EXPECT_EQ(fired, 0);
  Frames(2);
  EXPECT_EQ(fired, 1);
}
