// A small game scene for the city tests: the clock, the player, the city's managers on a 10 × 10 map of the test data.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "city/all_buildings.h"
#include "city/building.h"
#include "city/building_kinds.h"
#include "city/city_scene.h"
#include "city/map.h"
#include "city/res_mgr.h"
#include "core/game_data.h"
#include "core/game_time.h"
#include "core/player_info.h"
#include "engine/frame_loop.h"
#include "engine/process_state.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "engine/storage/paths.h"
#include "engine/time.h"

struct CityFixture : ::testing::Test {
  GameData record;
  GameTime* time = nullptr;
  PlayerInfo* player = nullptr;
  Map* map = nullptr;
  AllBuildings* catalogue = nullptr;
  int mapSize = 10;
  bool startMap = true;  ///< generate the map in SetUp
  /// The market cell gets the market building; else a plain placeable, so that no market sells or books
  /// income in the passes of the tests about other buildings.
  bool realMarket = false;

  void SetUp() override { Build(CIV_TEST_DATA_DIR "/city"); }

  void Build(const std::filesystem::path& data) {
    engine::Paths::SetDataPath(data);
    if (!realMarket)
      ReplaceBuildableKind(
          {"Market", [](engine::SceneObject* o) -> Buildable* { return o->AddComponent<Buildable>(); }});
    GameData::Bind(&record);
    Random::InitState(7);
    engine::SceneObject* o = engine::CreateObject("managers");
    time = o->AddComponent<GameTime>();
    player = o->AddComponent<PlayerInfo>();
    time->playerInfo = player;
    BuildCityObjects(engine::CurrentScene());
    map = Map::Instance();
    catalogue = AllBuildings::Instance();
    map->size = mapSize;
    if (!startMap) return;
    map->StartMap();
    for (int i = 0; i < 1000 && !map->hasMapInited; ++i) engine::FrameLoop::Step(1.0f / 60);
    ASSERT_TRUE(map->hasMapInited);
    Time::SetTimeScale(1);
    // As a new world does: a record for every cell, then every cell finds its neighbours.
    for (Cell* c : map->mapCells) GameData::SetCell(Int2(c->location), c->type);
    for (Cell* c : map->mapCells) c->GetRound();
  }

  /// The scene ends: the process is as it started (a test that reloads builds again after this).
  void TearDown() override { engine::ResetProcessState(); }

  /// The base prices the pass reads (the market's record of each resource).
  void SetBasePrices(const std::map<std::string, int64_t>& prices) {
    for (const auto& [id, price] : prices) {
      record.resPrice[id].resID = id;
      record.resPrice[id].basePrice = static_cast<int32_t>(price);
    }
  }

  Cell* At(int x, int y) const { return map->CellAt(x, y); }
  Building* Place(const std::string& id, int x, int y, bool findadjtion = true) {
    return BuildControl::Build(At(x, y), catalogue->Template(id), findadjtion);
  }
  template <class T>
  T* PlaceAs(const std::string& id, int x, int y) {
    return dynamic_cast<T*>(Place(id, x, y));
  }
  void SetStock(const std::string& id, int64_t n) { record.playerRes[id] = n; }
  int64_t Stock(const std::string& id) const {
    const int64_t* v = record.playerRes.find(id);
    return v ? *v : 0;
  }
  /// Control force income equal to its cost: a stability of exactly 1.
  void NeutralStability() { player->baseControlForceIncome = static_cast<int>(PlayerInfo::ControlForceCost()); }
  /// One step of one building at a stability of 1, with a manpower pool of the given size.
  void Step(Building* b, int64_t manpower = 1000000) {
    NeutralStability();
    player->_workPowerLeft = manpower;
    b->OnPass(player);
  }
  /// One whole economy pass through the clock's own routine.
  void RunPasses(int n) {
    const int64_t target = time->passesCompleted + n;
    for (int i = 0; i < 100000 && time->passesCompleted < target; ++i) engine::FrameLoop::Step(0.05f);
  }
};
