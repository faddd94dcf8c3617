// The map grid: generation over frames, the centre and start buildings, neighbours, the resource scatter and
// the restore of saved cell records.
#include <string>
#include <vector>

#include "core/loading_text.h"
#include "engine/log.h"
#include "tests/city/city_fixture.h"

namespace {

// Checks the grid from generation to reload: fixed buildings, neighbours and scatter on a finished
// 50 by 50 map, generation stepped frame by frame, and saved records applied to cells. The fixture
// builds the map during its SetUp, so the size has to be set before that call. Cells, their saved
// records and the list of empty cells describe the same world, and the tests compare them after
// each change.
struct BigMapTest : CityFixture {
  void SetUp() override {
    mapSize = 50;
    CityFixture::SetUp();
  }
};

TEST_F(BigMapTest, CentreAndStartBuildingsStandWhereThePlayerExpectsThem) {
  // The centre is half the size on both axes: 50 / 2 = 25.
  Cell* centre = At(25, 25);
  EXPECT_TRUE(centre->isLongHouse);
  EXPECT_FALSE(centre->isEmpty);
  // The hall occupies its cell without being a currentBuilding, so a null building does not mean
  // that the cell is free; isEmpty has to be asked.
  EXPECT_EQ(centre->currentBuilding, nullptr);
  EXPECT_EQ(CellHelper::GetBuildingType(centre), "领主大厅");
  ASSERT_NE(LongHouse::Instance, nullptr);
  EXPECT_EQ(LongHouse::Instance->currentCell, centre);
  Cell* market = At(24, 25);
  EXPECT_TRUE(market->isMarket);
  EXPECT_FALSE(market->isEmpty);
  EXPECT_EQ(CellHelper::GetBuildingType(market), "市场");
  // Neither the hall nor the market is listed among the buildings, so the list is still empty
  // before the start buildings come.
  EXPECT_TRUE(Building::allbuildings.empty());

  map->SetStartBuilding();
  ASSERT_NE(At(26, 25)->currentBuilding, nullptr);
  EXPECT_EQ(At(26, 25)->currentBuilding->bulidngID(), "帐篷");
  ASSERT_NE(At(25, 24)->currentBuilding, nullptr);
  EXPECT_EQ(At(25, 24)->currentBuilding->bulidngID(), "采集营地");
  // Building on a cell must also write its saved record, or a reload would lose it.
  EXPECT_EQ(GameData::CellDataMap().find(Int2(26, 25))->get()->buildingID, "帐篷");
  EXPECT_EQ(Building::allbuildings.size(), 2u);

  EXPECT_EQ(At(3, 7)->gameObject()->name(), "X:3,Y:7");
  // Positions count from the centre with both axes reversed: 25 - 3 = 22 and 25 - 7 = 18.
  EXPECT_EQ(At(3, 7)->pos, (engine::Vec2{22.0f, 18.0f}));
  EXPECT_EQ(Map::GetCell(Int2(3, 7)), At(3, 7));
  // Valid indices run from 0 to 49, so 50 is the first one outside; both lookups give null instead
  // of reading past the grid.
  EXPECT_EQ(Map::GetCell(Int2(50, 0)), nullptr);
  EXPECT_EQ(Map::GetCell(Int2(0, -1)), nullptr);
}

TEST_F(BigMapTest, NeighboursInTheOrderUpDownLeftRight) {
  auto locs = [](const std::vector<Cell*>& cells) {
    std::vector<Location> out;
    for (const Cell* c : cells) out.push_back(c->location);
    return out;
  };
  // Neighbours off the grid are left out and the rest keep their order: the corner (0, 0) has no
  // up and no right, which leaves down and then left.
  EXPECT_EQ(locs(map->GetRoundCells(At(0, 0))), (std::vector<Location>{{0, 1}, {1, 0}}));
  EXPECT_EQ(locs(map->GetRoundCells(At(0, 5))), (std::vector<Location>{{0, 4}, {0, 6}, {1, 5}}));
  EXPECT_EQ(locs(map->GetRoundCells(At(49, 49))), (std::vector<Location>{{49, 48}, {48, 49}}));
  // Up is y - 1, down y + 1, left x + 1 and right x - 1; left and right run against the x axis.
  EXPECT_EQ(locs(At(5, 5)->round), (std::vector<Location>{{5, 4}, {5, 6}, {6, 5}, {4, 5}}));
  EXPECT_EQ(map->GetCell(Direction::Right, At(25, 25)), At(24, 25));
  EXPECT_EQ(map->GetCell(Direction::None, At(25, 25)), nullptr);
  // Distance is counted in steps along the axes: |1 - 4| + |2 - 0| = 5.
  EXPECT_EQ(At(1, 2)->Distance(At(4, 0)), 5);
  // A missing cell counts as farther than any real one; the longest way on this map is 49 + 49 =
  // 98.
  EXPECT_EQ(At(1, 2)->Distance(nullptr), 1000000);
}

TEST_F(BigMapTest, CellsAreMostlyEmptyAndEveryEmptyCellIsAScatterCandidate) {
  int counts[8] = {};
  for (const Cell* c : map->mapCells) ++counts[static_cast<int>(c->type)];
  // Of 2500 cells, between 72% and 88% must stay without a type.
  EXPECT_GT(counts[0], 1800);
  EXPECT_LT(counts[0], 2200);
  for (int t = 1; t <= 5; ++t) EXPECT_GT(counts[t], 0) << t;
  EXPECT_EQ(counts[6] + counts[7], 0);
  // A cell carries a sign exactly when it has a type.
  for (const Cell* c : map->mapCells) EXPECT_EQ(c->sighGo != nullptr, c->type != CellType::None);
  // A new game's world is scattered with coal too: the empty cells are listed from the start.
  EXPECT_EQ(map->emptyCell.size(), static_cast<size_t>(counts[0]));

  Place("工坊", 0, 0);
  // This makes an occupied cell without a type, so the scatter may also put coal under a building.
  At(0, 0)->ChangeCellType(CellType::None);
  map->GenerateRes(CellType::CoalCell, 75);
  int coal = 0;
  for (const Cell* c : map->mapCells) {
    if (c->type != CellType::CoalCell) continue;
    ++coal;
    EXPECT_EQ(GameData::CellDataMap().find(Int2(c->location))->get()->cellType, CellType::CoalCell);
    // Coal under a building shows no sign, while coal on a free cell must show one.
    EXPECT_EQ(c->sighGo != nullptr, c->isEmpty);
  }
  EXPECT_EQ(coal, 75);
  // Every cell that receives coal leaves the candidate list, so the same cell cannot be drawn
  // twice.
  EXPECT_EQ(map->emptyCell.size(), static_cast<size_t>(counts[0]) - 75);
  // Asking for far more than there are candidates must use up the list and then stop.
  map->GenerateRes(CellType::CoalCell, 100000);
  EXPECT_TRUE(map->emptyCell.empty());
}

struct GenerationTest : CityFixture {
  void SetUp() override {
    mapSize = 50;
    // Generation is left for the test to start, so that its frames can be counted.
    startMap = false;
    CityFixture::SetUp();
  }
};

TEST_F(GenerationTest, RunsOverFramesAtTimeScaleZero) {
  // The address of the record serves only as a key for a stale entry; it is no cell and must not
  // be dereferenced.
  CellHelper::RecordBuildingType(reinterpret_cast<const Cell*>(&record), "旧地图的建筑");
  map->StartMap();
  EXPECT_EQ(Time::timeScale(), 0.0f);
  int frames = 0;
  // The cap on frames turns a generation that never ends into a failed test instead of a hang.
  while (!map->hasMapInited && frames < 1000) {
    engine::FrameLoop::Step(1.0f / 60);
    ++frames;
  }
  ASSERT_TRUE(map->hasMapInited);
  // 2500 / 55 is 45 in whole numbers: the work has to be spread over at least that many frames.
  EXPECT_GE(frames, 2500 / 55);
  EXPECT_EQ(Time::timeScale(), 0.0f);  // the boot lifts it at its end
  EXPECT_EQ(map->size, 50);
  EXPECT_EQ(LoadingDeltialText::Instance()->LastLine(), "设置大陆完成");
  EXPECT_EQ(CellHelper::cellByBuildingType.size(), 2u);  // the old map's entries are gone
  int visited = 0;
  for (int x = 0; x < map->size; ++x)
    for (int y = 0; y < map->size; ++y) visited += map->CellAt(x, y) != nullptr ? 1 : 0;
  // A count of 2500 shows that no coordinate was left without a cell.
  EXPECT_EQ(visited, 2500);
}

// ---- the restore of saved cells ----

struct RestoreTest : CityFixture {
  std::vector<std::string> warnings;
  // Needed to end the subscription: the callback captures this fixture and must not outlive it.
  uint64_t token = 0;
  void SetUp() override {
    CityFixture::SetUp();
    // The old-type cases need the table that turns a building type into an id.
    BuildingTypeToString::Load();
    token = engine::LogStream().Subscribe([this](const std::string& m, const std::string&, engine::LogType t) {
      if (t == engine::LogType::Warning) warnings.push_back(m);
    });
  }
  void TearDown() override {
    engine::LogStream().Unsubscribe(token);
    CityFixture::TearDown();
  }
  // Returns the live record in the game data, not a copy. GameData::SetCell has just written the
  // key, so the lookup result is used without a check.
  CellData& Rec(int x, int y) {
    GameData::SetCell(Int2(x, y), CellType::None);
    return *GameData::CellDataMap().find(Int2(x, y))->get();
  }
  // Only fills the record; nothing is built until the free function SetCell applies it to the map.
  CellData& Saved(int x, int y, CellType type, const std::string& id, int64_t level, bool open = true,
                  bool industry = false, BuildingType old = BuildingType::None) {
    CellData& r = Rec(x, y);
    r.cellType = type;
    r.buildingID = id;
    r.buildingLevel = level;
    r.isBuildingOpen = open;
    r.isIndustry = industry;
    r.buildingType = old;
    return r;
  }
};

TEST_F(RestoreTest, EachKindOfSavedCell) {
  // One saved record and what must come of it. An old type counts only when the id is empty, and
  // its id is then written into the record, even if no template exists for it. An unknown id stays
  // in the record although nothing is built, and level 0 is raised to 1.
  struct Case {
    const char* what;
    int x, y;
    CellType type;
    const char* id;
    BuildingType old;
    int64_t level;
    bool open, industry;
    const char* builtId;   // "" for none
    int64_t builtLevel;
    const char* recordId;  // the record's id afterwards
  } cases[] = {
      {"new id", 1, 1, CellType::StoneCell, "工坊", BuildingType::None, 1, true, false, "工坊", 1, "工坊"},
      {"level 0", 2, 1, CellType::None, "工坊", BuildingType::None, 0, true, false, "工坊", 1, "工坊"},
      {"level 7", 3, 1, CellType::None, "工坊", BuildingType::None, 7, true, false, "工坊", 7, "工坊"},
      {"closed", 1, 3, CellType::None, "钱庄", BuildingType::None, 2, false, false, "钱庄", 2, "钱庄"},
      {"industrialised", 3, 3, CellType::None, "工厂", BuildingType::None, 1, true, true, "工厂", 1, "工厂"},
      {"unknown id", 1, 7, CellType::TreeCell, "没有的建筑", BuildingType::None, 3, true, false, "", 0, "没有的建筑"},
      {"old type", 2, 7, CellType::None, "", BuildingType::Camp, 4, true, false, "帐篷", 4, "帐篷"},
      {"old type by number", 3, 7, CellType::None, "", BuildingType::SpearWorkShop, 1, true, false, "铁匠", 1, "铁匠"},
      {"old type, no template", 4, 7, CellType::None, "", BuildingType::Farm, 1, true, false, "", 0, "不存在的建筑"},
      {"old market", 5, 7, CellType::None, "", BuildingType::Market, 3, true, false, "", 0, ""},
      {"old lord hall", 6, 7, CellType::None, "", BuildingType::LongHouse, 3, true, false, "", 0, ""},
      {"old none", 7, 7, CellType::None, "", BuildingType::None, 3, true, false, "", 0, ""},
  };
  // The rows share one map, so each has a cell of its own.
  for (const Case& c : cases) {
    CellData& r = Saved(c.x, c.y, c.type, c.id, c.level, c.open, c.industry, c.old);
    SetCell(r, *map);
    Cell* cell = At(c.x, c.y);
    EXPECT_EQ(cell->type, c.type) << c.what;
    EXPECT_EQ(r.buildingID, c.recordId) << c.what;
    if (*c.builtId == '\0') {
      EXPECT_EQ(cell->currentBuilding, nullptr) << c.what;
      EXPECT_TRUE(cell->isEmpty) << c.what;
      continue;
    }
    Building* b = cell->currentBuilding;
    ASSERT_NE(b, nullptr) << c.what;
    EXPECT_EQ(b->bulidngID(), c.builtId) << c.what;
    EXPECT_EQ(b->level, c.builtLevel) << c.what;
    EXPECT_EQ(b->isActive, c.open) << c.what;
    EXPECT_EQ(r.isBuildingOpen, c.open) << c.what;
    EXPECT_EQ(b->isIndustary, c.industry) << c.what;
    EXPECT_EQ(r.isIndustry, c.industry) << c.what;
  }
  // Level 7 derives every figure from its level.
  Building* seven = At(3, 1)->currentBuilding;
  // The figures scale with the level: an income of 1 becomes 7, and 27 manpower becomes 7 * 27 =
  // 189.
  EXPECT_EQ(seven->incomes[0].amount, 7);
  EXPECT_EQ(seven->workPowerCost, 7 * 27);
  EXPECT_EQ(GameData::CellDataMap().find(Int2(3, 1))->get()->buildingLevel, 7);
  EXPECT_EQ(At(1, 1)->sighGo, nullptr);  // a building hides the sign
  EXPECT_NE(At(1, 7)->sighGo, nullptr);
}

TEST_F(RestoreTest, CentreCellsOffGridCellsAndOccupiedCells) {
  const CellType centreType = At(5, 5)->type;
  // The hall's and the market's cells ignore saved records: neither type nor building is applied,
  // and the record keeps its id.
  for (Location l : {Location(5, 5), Location(4, 5)}) {
    CellData& r = Saved(l.x, l.y, CellType::HorseCell, "工坊", 5);
    SetCell(r, *map);
    EXPECT_EQ(r.buildingID, "工坊");
  }
  EXPECT_EQ(At(5, 5)->type, centreType);
  EXPECT_EQ(At(5, 5)->currentBuilding, nullptr);
  EXPECT_TRUE(Building::allbuildings.empty());

  CellData off;
  // On this map of 10 columns the last x is 9, so 10 is just outside.
  off.location = Location(10, 3);
  off.buildingID = "工坊";
  SetCell(off, *map);
  off.location = Location(-1, 0);
  SetCell(off, *map);
  // The warnings are never cleared in between, so a count of two also proves that the hall and
  // market records were skipped silently.
  EXPECT_EQ(warnings.size(), 2u);
  EXPECT_TRUE(Building::allbuildings.empty());

  // A second record for a cell that already carries a building is cleared.
  Place("钱庄", 8, 8);
  CellData second;
  second.location = Location(8, 8);
  second.buildingID = "工坊";
  second.buildingLevel = 3;
  second.isBuildingOpen = true;
  SetCell(second, *map);
  // The refused record is emptied in place while the standing building stays untouched.
  EXPECT_TRUE(second.buildingID.empty());
  EXPECT_EQ(second.buildingLevel, 0);
  EXPECT_EQ(At(8, 8)->currentBuilding->bulidngID(), "钱庄");
}

TEST_F(RestoreTest, KeepsTheSavedBonusAndTheScatterList) {
  CellData& r = Saved(2, 2, CellType::None, "工坊", 1);
  // The bonus is set before the record is applied and has to reach the building as saved.
  r.adjoinAddtional = 0.3f;
  SetCell(r, *map);
  EXPECT_FLOAT_EQ(At(2, 2)->currentBuilding->adjoinAddtional, 0.3f);

  const size_t listed = map->emptyCell.size();
  Cell* empty = nullptr;
  for (Cell* c : map->mapCells)
    if (c->type == CellType::None && c->isEmpty && !c->isLongHouse && !c->isMarket) empty = c;
  ASSERT_NE(empty, nullptr);
  // The cell is already a scatter candidate; listing it again would let the scatter draw it twice.
  SetCell(Saved(empty->location.x, empty->location.y, CellType::None, "", 0), *map);
  EXPECT_EQ(map->emptyCell.size(), listed);  // listed once
  // Gaining a type takes the cell off the candidate list.
  SetCell(Saved(empty->location.x, empty->location.y, CellType::SheepCell, "", 0), *map);
  EXPECT_EQ(map->emptyCell.size(), listed - 1);
}

}  // namespace
