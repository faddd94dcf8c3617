// The technology tests' scene with the trade orders and the daily missions over the test data, a scripted
// source for the orders' draws and a settable network clock.
#pragma once

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "core/get_time.h"
#include "progression/daily_mission_mgr.h"
#include "progression/mission_mgr.h"
#include "tech_fixture.h"

/// Hands out the values a test lists (the lower end once they run out) and records every range asked.
class ScriptedDraws : public OrderDraws {
 public:
  std::deque<float> next;
  std::vector<std::pair<float, float>> asked;  ///< whole-number ranges with their upper end excluded
  std::vector<bool> whole;                     ///< per draw: a whole-number range

  int Range(int min, int maxExclusive) override {
    asked.emplace_back(static_cast<float>(min), static_cast<float>(maxExclusive));
    whole.push_back(true);
    return static_cast<int>(Take(static_cast<float>(min)));
  }
  float Range(float min, float max) override {
    asked.emplace_back(min, max);
    whole.push_back(false);
    return Take(min);
  }

 private:
  float Take(float fallback) {
    if (next.empty()) return fallback;
    const float v = next.front();
    next.pop_front();
    return v;
  }
};

struct MissionFixture : TechFixture {
  MissionMgr* orders = nullptr;
  DailyMissionMgr* daily = nullptr;
  ScriptedDraws draws;

  void SetUp() override {
    TechFixture::SetUp();
    GetTime::PublishForTest(false, DateTime::MinValue());
    orders = engine::CreateObject("MissionMgr")->AddComponent<MissionMgr>();
    orders->draws = &draws;
    daily = engine::CreateObject("DailyMissionMgr")->AddComponent<DailyMissionMgr>();
    engine::FrameLoop::Step(1.0f / 60);  // their Start
    orders->OnClient();                  // each test runs the order clock itself
    draws.asked.clear();
    draws.whole.clear();
    // 木材 and 陶土 sell at 2 or more; 石头 does not.
    record.resPrice["木材"] = Price{"木材", 10, 12, 1.0f, 1.0f, 1.0f};
    record.resPrice["石头"] = Price{"石头", 5, 1, 1.0f, 1.0f, 1.0f};
    record.resPrice["陶土"] = Price{"陶土", 20, 30, 1.0f, 1.0f, 1.0f};
    record.orderMission.clear();
  }
  void TearDown() override {
    GetTime::PublishForTest(false, DateTime::MinValue());
    TechFixture::TearDown();
  }

  /// The network clock at a local date and time.
  static void NetTime(int y, int mo, int d, int h = 12, int mi = 0, int s = 0) {
    GetTime::PublishForTest(true, DateTime::FromCivil(y, mo, d, h, mi, s));
  }
  static void Frames(int n, float dt = 1.0f / 60) {
    for (int i = 0; i < n; ++i) engine::FrameLoop::Step(dt);
  }
  /// An open order as the draw makes it.
  static MissionData Order(const std::string& resID, int64_t amount, int64_t profit, float timeLeft) {
    MissionData m;
    m.resID = resID;
    m.amount = amount;
    m.profit = profit;
    m.timeLeft = timeLeft;
    return m;
  }
};
