// The tap's rounding and cell mapping, the map's look by zoom, and the tap punch.
#include <gtest/gtest.h>

#include "city/map_lod.h"
#include "city/player_control.h"
#include "city/touch.h"
#include "engine/frame_loop.h"
#include "engine/scene.h"
#include "engine/tween.h"

// These tests pin the edges of three touch behaviours: where a tap lands, which look a zoom shows,
// and how a tap punch restarts. Rounding comes first, because the cell mapping builds on it. The
// other two drive real scene components, the punch by stepping frames by hand, so its timing is
// fixed.
TEST(CityUiTouch, TapRoundsHalvesDownAndMapsToTheCell) {
  struct Case {
    float w;
    int r;
  };
  // Halves go down on both sides of zero: 0.5 gives 0, 1.5 gives 1 and -0.5 gives -1. std::round
  // would turn 0.5 into 1.
  const Case rounding[] = {{0.5f, 0}, {0.51f, 1}, {-0.5f, -1}, {-0.49f, 0}, {-0.51f, -1},
                           {1.5f, 1}, {-24.6f, -25}, {24.4f, 24}, {24.6f, 25}, {0.0f, 0}};
  for (const Case& c : rounding) EXPECT_EQ(PlayerControl::RoundTap(c.w), c.r) << c.w;

  struct Tap {
    engine::Vec2 world;
    Int2 cell;
  };
  // Both axes run against the world: on a map of 50 the cell is 25 minus the rounded tap. (0.5,
  // -0.5) rounds to (0, -1) and gives (25, 26); -24.6 rounds to -25 and gives 50, one past the
  // last index.
  const Tap taps[] = {
      {{0.5f, -0.5f}, {25, 26}},
      {{0.51f, 0.0f}, {24, 25}},
      {{-24.6f, 24.4f}, {50, 1}},  // off the 50 × 50 grid: the tap does nothing
      {{25.0f, 25.0f}, {0, 0}},
      {{-24.0f, -24.0f}, {49, 49}},
  };
  for (const Tap& t : taps) {
    const Int2 got = PlayerControl::TapToCell(t.world, 50);
    EXPECT_EQ(got, t.cell) << t.world.x << "," << t.world.y;
  }
}

TEST(CityUiTouch, ZoomAtTheThresholdShowsTheNearLook) {
  auto* lod = engine::CreateObject("lod")->AddComponent<MapLod>();
  lod->nearAmount = 10;
  lod->farGo = engine::CreateObject("far");
  lod->nearGo = engine::CreateObject("near");
  // The threshold itself counts as near: 10 shows the near object, 10.01 the far one.
  const struct {
    float zoom;
    bool near;
  } cases[] = {{10.0f, true}, {9.0f, true}, {10.01f, false}, {30.0f, false}};
  for (const auto& c : cases) {
    lod->OnCamDisChance(c.zoom);
    EXPECT_EQ(lod->nearGo->activeSelf(), c.near) << c.zoom;
    EXPECT_EQ(lod->farGo->activeSelf(), !c.near) << c.zoom;
    EXPECT_EQ(lod->nearShown(), c.near);
  }
}

TEST(CityUiTouch, APunchRestartedMidwayStartsFromTheRestingScale) {
  engine::SceneObject* o = engine::CreateObject("building");
  o->transform.localScale = {2, 2};
  auto* z = o->AddComponent<Zoom>();
  float largest = 0;
  DoZoom(z);
  for (int i = 0; i < 3; ++i) {
    engine::FrameLoop::Step(0.007f);
    largest = std::max(largest, o->transform.localScale.x);
  }
  // Tapped again before the punch ended: it starts over from 2, never from the swollen scale.
  DoZoom(z);
  // Read before another frame runs, so DoZoom itself must restore the scale.
  EXPECT_EQ(o->transform.localScale.x, 2.0f);
  for (int i = 0; i < 60; ++i) {
    engine::FrameLoop::Step(0.007f);
    largest = std::max(largest, o->transform.localScale.x);
  }
  EXPECT_LE(largest, 2.0f * 1.1f + 1e-4f);
  // Without this lower bound, a punch that never moved would pass too.
  EXPECT_GT(largest, 2.0f);
  EXPECT_EQ(o->transform.localScale.x, 2.0f) << "the punch ends at rest";
}
