// A small scene for the technology tests: the record, the clock, the player, the resource names and the
// technology system over the test data, with a scripted roll.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "city/res_mgr.h"
#include "core/game_data.h"
#include "core/game_time.h"
#include "core/player_info.h"
#include "engine/frame_loop.h"
#include "engine/process_state.h"
#include "engine/scene.h"
#include "engine/storage/paths.h"
#include "progression/tech_cmd.h"
#include "progression/technology_system.h"
#include "shell/massage_window.h"

/// Hands out the rolls a test lists, then 100 (which never discovers); counts every roll asked for.
class ScriptedRoll : public DiscoveryRoll {
 public:
  std::deque<int32_t> next;
  int asked = 0;
  int32_t Roll() override {
    ++asked;
    if (next.empty()) return 100;
    const int32_t r = next.front();
    next.pop_front();
    return r;
  }
};

struct TechFixture : ::testing::Test {
  GameData record;
  GameTime* time = nullptr;
  PlayerInfo* player = nullptr;
  TechnologySystem* system = nullptr;
  ScriptedRoll roll;

  void SetUp() override {
    engine::Paths::SetDataPath(CIV_TEST_DATA_DIR "/progression");
    GameData::Bind(&record);
    engine::SceneObject* o = engine::CreateObject("managers");
    time = o->AddComponent<GameTime>();
    player = o->AddComponent<PlayerInfo>();
    time->playerInfo = player;
    o->AddComponent<ResMgr>();
    system = engine::CreateObject("TechnologySystem")->AddComponent<TechnologySystem>();
    system->roll = &roll;
    engine::FrameLoop::Step(1.0f / 60);  // every Start
  }

  /// The scene ends while the record is still here.
  void TearDown() override { engine::ResetProcessState(); }

  /// This pass's production of a resource, as the buildings would have recorded it.
  void Produce(const std::string& id, int64_t amount) { player->resProduction[id] = amount; }
  /// What the last closed pass made (the pass in progress may have made nothing yet).
  void Produced(const std::string& id, int64_t amount) { player->lastResProduction[id] = amount; }

  static std::vector<std::string> Names(const std::vector<Technology*>& list) {
    std::vector<std::string> out;
    for (const Technology* t : list) out.push_back(t->techNanme);
    return out;
  }
};
