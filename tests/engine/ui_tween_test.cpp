// Tweens under a fixed frame step: timing, backwards play, ids, the scale punch and the time scale.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/frame_loop.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/tween.h"
#include "engine/ui.h"

using namespace engine;

namespace {

// Steps the frame loop by hand with a fixed dt, so the expected values can be worked out from the
// number of frames. The tests set a tween's fields on a scene object, start or restart it, step
// again and read the object's transform or colour. Linear easing keeps value and elapsed time in
// proportion. The ends of a run are compared exactly, points on the way with a tolerance.
class TweenTest : public ::testing::Test {
 protected:
  static void Frames(int n, float dt = 0.1f) {
    for (int i = 0; i < n; ++i) FrameLoop::Step(dt);
  }
};

}  // namespace

TEST_F(TweenTest, RestartAndPlayBackwardsById) {
  SceneObject* panel = CreateObject("Panel");
  auto* move = panel->AddComponent<MoveTween>();
  move->id = "slide";
  move->ease = Ease::Linear;
  move->duration = 1;
  move->from = {0, 0};
  move->to = {100, 0};
  int completes = 0, rewinds = 0;
  move->onComplete.Subscribe([&] { ++completes; });
  move->onRewind.Subscribe([&] { ++rewinds; });
  Frames(1);

  EXPECT_EQ(RestartTweensById(panel, "slide"), 1);
  EXPECT_EQ(RestartTweensById(panel, "other"), 0);
  // Four frames are 0.4 s of the 1 s run, so x is 40; the frame stepped before the restart counts
  // for nothing.
  Frames(4);
  EXPECT_NEAR(panel->transform.position.x, 40, 1e-3);
  // Fourteen frames overrun the duration by 0.4 s: x must stop exactly at the end and completion
  // fire once.
  Frames(10);
  EXPECT_EQ(panel->transform.position.x, 100);
  EXPECT_EQ(completes, 1);
  // Backwards from the end, halfway, then forward again from there.
  PlayBackwardsTweensById(panel, "slide");
  Frames(5);
  EXPECT_NEAR(panel->transform.position.x, 50, 1e-3);
  // The direction turns at 0.5 s without a jump to the start: 0.5 + 0.2 s gives 70.
  PlayForwardTweensById(panel, "slide");
  Frames(2);
  EXPECT_NEAR(panel->transform.position.x, 70, 1e-3);
  PlayBackwardsTweensById(panel, "slide");
  // Seven frames would do from 0.7 s; the others must neither pass 0 nor fire the rewind again.
  // The completion count stays 1 because the second forward run was turned back before its end.
  Frames(20);
  EXPECT_EQ(panel->transform.position.x, 0);
  EXPECT_EQ(rewinds, 1);
  EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, GameTimeTweensHaltAtTimeScaleZeroRealTimeOnesGoOn) {
  SceneObject* o = CreateObject("Toast");
  auto* game = o->AddComponent<FadeTween>();
  auto* img = o->AddComponent<Image>();
  game->target = img;
  game->ease = Ease::Linear;
  game->duration = 1;
  game->delay = 0.5f;
  SceneObject* o2 = CreateObject("Other");
  auto* real = o2->AddComponent<ScaleTween>();
  real->realTime = true;
  real->ease = Ease::Linear;
  real->duration = 1;
  real->from = {1, 1};
  real->to = {2, 2};
  Frames(1);
  game->Restart();
  real->Restart();
  Time::SetTimeScale(0);
  Frames(5);
  EXPECT_EQ(img->color.a, 1);
  EXPECT_NEAR(o2->transform.localScale.x, 1.5f, 1e-4);
  Time::SetTimeScale(1);
  // Had the five halted frames counted towards the delay, the fade would already be at 0.5 here.
  Frames(5);  // 0.5 s of delay, then half the fade
  EXPECT_NEAR(img->color.a, 1.0f, 1e-4);
  Frames(5);
  EXPECT_NEAR(img->color.a, 0.5f, 1e-4);
}

TEST_F(TweenTest, PunchEndsAtRestAndARepunchRestartsFromRest) {
  SceneObject* b = CreateObject("Building");
  b->transform.localScale = {2, 2};
  PunchScale(b, {2, 2}, {0.2f, 0.2f}, 0.2f, 10, 1);
  Frames(1);  // starts it
  float peak = 0;
  for (int i = 0; i < 3; ++i) {
    FrameLoop::Step(0.01f);
    peak = std::max(peak, b->transform.localScale.x);
  }
  EXPECT_GT(peak, 2);
  EXPECT_LE(peak, 2.2f + 1e-5f);
  // Punched again mid-way: back to rest first, one punch component, never beyond rest + punch.
  PunchScaleTween* again = PunchScale(b, {2, 2}, {0.2f, 0.2f}, 0.2f, 10, 1);
  // No frame runs between the second punch and this check, so the call itself has to put the scale
  // back.
  EXPECT_EQ(b->transform.localScale, (Vec2{2, 2}));
  EXPECT_EQ(b->GetComponent<PunchScaleTween>(), again);
  for (int i = 0; i < 30; ++i) {
    FrameLoop::Step(0.01f);
    EXPECT_LE(b->transform.localScale.x, 2.2f + 1e-5f);
  }
  EXPECT_EQ(b->transform.localScale, (Vec2{2, 2}));
  EXPECT_FALSE(again->isPlaying());
}

TEST_F(TweenTest, IdleTweensLeaveTheFrameAndComeBackWhenPlayedAgain) {
  // Enough finished tweens that the frame drops them from its list in bulk.
  std::vector<MoveTween*> tweens;
  for (int i = 0; i < 200; ++i) {
    SceneObject* o = CreateObject("Cell" + std::to_string(i));
    auto* t = o->AddComponent<MoveTween>();
    t->ease = Ease::Linear;
    t->duration = 0.5f;
    t->from = {0, 0};
    t->to = {10, 0};
    tweens.push_back(t);
  }
  Frames(1);
  for (MoveTween* t : tweens) t->Restart();
  Frames(10);
  for (MoveTween* t : tweens) EXPECT_FALSE(t->isPlaying());
  Destroy(tweens[5]->gameObject());
  Frames(2);  // the idle ones are dropped, the destroyed one swept

  tweens[7]->to = {20, 0};
  tweens[7]->Restart();
  tweens[9]->Restart();
  // Paused before any frame follows its restart, so it stands at its start value until
  // PlayForward.
  tweens[9]->Pause();
  Frames(2);
  // Two frames are 0.2 s of 0.5 s, or 0.4 of the new distance of 20.
  EXPECT_NEAR(tweens[7]->gameObject()->transform.position.x, 8, 1e-3);
  EXPECT_EQ(tweens[9]->gameObject()->transform.position.x, 0);
  tweens[9]->PlayForward();
  Frames(10);
  EXPECT_EQ(tweens[7]->gameObject()->transform.position.x, 20);
  EXPECT_EQ(tweens[9]->gameObject()->transform.position.x, 10);
}
