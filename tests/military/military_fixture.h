// A small scene for the military tests: the troop, tactic, offer and battle managers on the test data, the
// live record, and a scripted source for every military draw.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "city/building_kinds.h"
#include "core/game_data.h"
#include "engine/frame_loop.h"
#include "engine/process_state.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "engine/storage/paths.h"
#include "engine/time.h"
#include "military/battle_manager.h"
#include "military/enemytroop_manager.h"
#include "military/tactics_mgr.h"
#include "military/troop_manager.h"
#include "military/war_random.h"

/// Hands out the draws a test scripted, in order, and records every draw asked for ("i1,7" for an integer
/// from 1 to 6, "f0.6,1.2" for a real). A draw beyond the script fails the test and gives the range's low end.
class ScriptedRandom : public WarRandom {
 public:
  std::deque<int> ints;
  std::deque<float> reals;
  std::vector<std::string> asked;

  int Range(int min, int maxExclusive) override {
    asked.push_back("i" + std::to_string(min) + "," + std::to_string(maxExclusive));
    if (ints.empty()) {
      ADD_FAILURE() << "unscripted integer draw from " << min << " to " << maxExclusive - 1;
      return min;
    }
    const int v = ints.front();
    ints.pop_front();
    EXPECT_TRUE(v >= min && v < maxExclusive) << v << " is not in [" << min << ", " << maxExclusive << ")";
    return v;
  }
  float Range(float min, float max) override {
    asked.push_back("f" + Short(min) + "," + Short(max));
    if (reals.empty()) {
      ADD_FAILURE() << "unscripted real draw from " << min << " to " << max;
      return min;
    }
    const float v = reals.front();
    reals.pop_front();
    return v;
  }
  void Script(std::initializer_list<int> i) { ints.insert(ints.end(), i.begin(), i.end()); }
  void ScriptReals(std::initializer_list<float> r) { reals.insert(reals.end(), r.begin(), r.end()); }

 private:
  static std::string Short(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
  }
};

struct MilitaryFixture : ::testing::Test {
  GameData record;
  ScriptedRandom draws;
  TroopManager* troops = nullptr;
  TroopAssetMgr* assets = nullptr;
  TacticsMgr* tactics = nullptr;
  EnemytroopManager* offers = nullptr;
  BattleManager* battle = nullptr;
  std::deque<BuildingDef> barracksDefs;  ///< the descriptions of the barracks made by Barracks

  void SetUp() override {
    engine::Paths::SetDataPath(CIV_TEST_DATA_DIR "/military");
    GameData::Bind(&record);
    Random::InitState(5);
    WarRandom::Use(&draws);
    engine::SceneObject* o = engine::CreateObject("military");
    troops = o->AddComponent<TroopManager>();
    assets = o->AddComponent<TroopAssetMgr>();
    tactics = o->AddComponent<TacticsMgr>();
    offers = o->AddComponent<EnemytroopManager>();
    battle = o->AddComponent<BattleManager>();
    battle->battle.troops = troops;
    battle->battle.assets = assets;
    battle->battle.tactics = tactics;
    Time::SetTimeScale(1);
  }
  /// The scene ends while the record and the barracks' descriptions are still here.
  void TearDown() override { engine::ResetProcessState(); }

  /// A group of a kind with the template's attributes.
  Troop Group(TroopType type, int64_t amount) const {
    Troop t;
    t.troopType = type;
    t.amount = amount;
    troops->SetAttribute(t);
    return t;
  }
  /// An army entry as training makes it: kind and amount, no attributes.
  void Hold(TroopType type, int64_t amount) {
    Troop t;
    t.troopType = type;
    t.amount = amount;
    record.playerTroops.push_back(t);
  }
  /// An open military building of the kind adding `limit` to its limit (not on a map).
  ControlForceBuilding* Barracks(TroopType type, int64_t limit, bool open = true) {
    BuildingDef& def = barracksDefs.emplace_back();
    def.kind = "ControlForceBuilding";
    def.troopType = type;
    auto* b = engine::CreateObject("barracks")->AddComponent<ControlForceBuilding>();
    b->def = &def;
    b->currentTroopLimit = limit;
    b->isActive = open;
    b->isOnMap = true;
    return b;
  }
  static void Frames(int n, float dt = 1.0f / 60) {
    for (int i = 0; i < n; ++i) engine::FrameLoop::Step(dt);
  }
};
