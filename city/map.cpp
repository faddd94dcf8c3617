// The map grid: generation over frames, the centre set-up, neighbour queries, cells, signs and the cell restore.
#include "city/map.h"

#include <algorithm>

#include "city/all_buildings.h"
#include "city/building.h"
#include "city/city_math.h"
#include "city/player_control.h"
#include "core/game_data.h"
#include "core/loading_text.h"
#include "engine/log.h"
#include "engine/process_state.h"
#include "engine/random.h"
#include "engine/time.h"

namespace {
void Line(const std::string& text) { LoadingDeltialText::Instance()->SetDetial(text); }
}  // namespace

// ---- Cell ----

void Cell::OnClcik() {
  if (PlayerControl* control = PlayerControl::InstanceIfAny()) control->OnCellClick(this);
}

void Cell::OnClcikDown() {
  if (PlayerControl* control = PlayerControl::InstanceIfAny()) control->OnCellClickDown(this);
}

void Cell::ChangeCellType(CellType t) { CellFactory::Instance()->ChangeCellType(this, t); }

void Cell::GetRound() {
  if (Map* m = Map::InstanceIfAny()) round = m->GetRoundCells(this);
}

// Clearing the pointer makes a second call do nothing, so OnBuild, OnDestory and ChangeCellType
// can call this whether or not a sign is shown.
void Cell::RemoveSign() {
  if (sighGo != nullptr) engine::Destroy(sighGo);
  sighGo = nullptr;
}

void Cell::OnBuild() { RemoveSign(); }

void Cell::OnDestory() {
  if (engine::SceneObject* sign = CellFactory::Instance()->GetCellSign(type)) {
    RemoveSign();
    sign->SetParent(gameObject());
    sign->transform.position = engine::Vec2{0, 0};
    sighGo = sign;
  }
  currentBuilding = nullptr;
  isEmpty = true;
  Debug::Log("生成标志");
}

// Counts steps along the grid, not a straight line: from (25,25) to (23,26) it is 2 + 1 = 3. The
// value for no target exceeds any distance on a 50 by 50 grid, where the largest is 98, so a
// missing cell compares as farthest.
int Cell::Distance(const Cell* target) const {
  if (target == nullptr) return 1000000;
  return std::abs(location.x - target->location.x) + std::abs(location.y - target->location.y);
}

// ---- CellFactory ----

const CellTemplate& CellFactory::GetCell() {
  if (Random::Range(0, 100) >= 20) return emptyCell;
  // This draw gives 0 to 4 and splits the remaining 20 %. Values 1 and 2 make trees, 2/5 of 20 % =
  // 8 %. Value 0 is 4 %, one third horses and two thirds sheep. Values 3 and 4 are 8 %, shared
  // evenly by cows and stone.
  switch (Random::Range(0, 5)) {
    case 1:
    case 2: return treeCell;
    case 0: return Random::Range(0, 3) == 0 ? horseCell : sheepCell;
    default: return Random::Range(0, 2) == 1 ? cowCell : stoneCell;
  }
}

const std::string* CellFactory::GetSign(CellType type) const {
  switch (type) {
    case CellType::TreeCell: return &treeSign;
    case CellType::CowCell: return &cowSign;
    case CellType::StoneCell: return &stoneSign;
    case CellType::SheepCell: return &sheepSign;
    case CellType::HorseCell: return &horseSign;
    case CellType::CoalCell: return &coalSign;
    case CellType::OilCell: return &oilSign;
    default: return nullptr;
  }
}

engine::SceneObject* CellFactory::GetCellSign(CellType type) {
  const std::string* name = GetSign(type);
  if (name == nullptr) return nullptr;
  engine::SceneObject* sign = engine::CreateObject(*name);
  sign->transform.localScale = engine::Vec2{0.7f, 0.7f};
  return sign;
}

// Changes only the cell and the map's candidate list; the saved record is not written here, unlike
// in GenerateRes. The sign is replaced whether or not a building stands on the cell.
void CellFactory::ChangeCellType(Cell* cell, CellType type) {
  if (cell == nullptr) return;
  cell->type = type;
  cell->RemoveSign();
  if (engine::SceneObject* sign = GetCellSign(type)) {
    sign->SetParent(cell->gameObject());
    cell->sighGo = sign;
  }
  // The scatter's candidates are exactly the cells of type None, each listed once.
  Map* map = Map::InstanceIfAny();
  if (map == nullptr) return;
  if (type == CellType::None && !cell->inEmptyList) {
    map->emptyCell.push_back(cell);
    cell->inEmptyList = true;
  } else if (type != CellType::None && cell->inEmptyList) {
    std::erase(map->emptyCell, cell);
    cell->inEmptyList = false;
  }
}

// Sets the type directly, so the cell is not yet in Map::emptyCell. Generate adds it, and also
// fills in the name, location and position.
Cell* CellFactory::MakeCell(const CellTemplate& t, engine::SceneObject* parent) {
  engine::SceneObject* o = engine::CreateObject(t.name, parent);
  Cell* c = t.tree ? o->AddComponent<TreeCell>() : o->AddComponent<Cell>();
  c->type = t.type;
  if (engine::SceneObject* sign = GetCellSign(t.type)) {
    sign->SetParent(o);
    c->sighGo = sign;
  }
  return c;
}

// ---- Map ----

void Map::Awake() {
  MonoSingleton<Map>::Awake();
  Application::SetTargetFrameRate(60);
  Building::InitStatic();
  // A new map: ids recorded for the cells of an earlier map must not alias the new cells.
  CellHelper::Clear();
  // GetRoundCells walks this list, so it fixes the order of the neighbours, and until it is filled
  // no cell has any.
  allDir = {Direction::Up, Direction::Down, Direction::Left, Direction::Right};
}

void Map::StartMap() { StartCoroutine(StartMapRoutine()); }

// The centre buildings need finished cells, so the set-up waits for the flag that Generate raises
// as its last act. Code that needs those buildings should wait for hasMapInited, not for
// isMapGenerateDone.
engine::Routine Map::StartMapRoutine() {
  hasMapInited = false;
  StartCoroutine(Generate());
  co_await engine::WaitUntil([this] { return isMapGenerateDone; });
  SetUpNewmap();
  hasMapInited = true;
}

// World axes run against the indices. With size 50 and spacing 1, cell (0,0) lies at (25,25), cell
// (25,25) at (0,0) and cell (49,49) at (-24,-24).
engine::Vec2 Map::WorldPos(int32_t x, int32_t y) const {
  const float half = static_cast<float>(size) * 0.5f;
  return engine::Vec2{xOff * (half - static_cast<float>(x)), yOff * (half - static_cast<float>(y))};
}

engine::Routine Map::Generate() {
  isMapGenerateDone = false;
  // Scaled time stops while the grid is built, and this routine leaves it stopped when it ends.
  Time::SetTimeScale(0);
  // A negative size cast to size_t below would ask for an enormous grid.
  if (size < 0) size = 0;
  // The candidate list and the building ids hold plain pointers to these cells, so both are
  // cleared along with them before new cells are made.
  for (Cell* c : mapCells)
    if (c != nullptr) engine::Destroy(c->gameObject());
  mapCells.assign(static_cast<size_t>(size) * static_cast<size_t>(size), nullptr);
  emptyCell.clear();
  CellHelper::Clear();
  if (cellRoot_ == nullptr) cellRoot_ = engine::CreateObject("MapCells");
  const int total = size * size;
  LoadingDeltialText* loading = LoadingDeltialText::Instance();
  loading->interval = 1000;
  CellFactory* factory = CellFactory::Instance();
  int count = 0;
  for (int32_t x = 0; x < size; ++x) {
    for (int32_t y = 0; y < size; ++y) {
      Cell* c = factory->MakeCell(factory->GetCell(), cellRoot_);
      c->gameObject()->SetName("X:" + std::to_string(x) + ",Y:" + std::to_string(y));
      c->location = Location(x, y);
      c->pos = WorldPos(x, y);
      c->gameObject()->transform.position = c->pos;
      // Same formula as in CellAt: with size 50, cell (2,3) is at index 103. The two must change
      // together.
      mapCells[static_cast<size_t>(x) * static_cast<size_t>(size) + static_cast<size_t>(y)] = c;
      // A new game's empty cells are candidates of the resource scatter as well as restored ones.
      if (c->type == CellType::None) {
        emptyCell.push_back(c);
        c->inEmptyList = true;
      }
      ++count;
      // Gives the frame back after every 55 cells so that the progress text can move. A grid of
      // 2500 cells pauses here 45 times, the last time at 2475.
      if (count % 55 == 0) {
        loading->SetDetial("生成区格" + std::to_string(count) + "/" + std::to_string(total));
        co_await engine::NextFrame();
      }
    }
  }
  loading->interval = 10;
  co_await engine::NextFrame();
  Line("检查时代信息");
  co_await engine::NextFrame();
  Line("检查存档信息,首次启动新版本需要较长时间，请耐心等待");
  isMapGenerateDone = true;
}

void Map::SetUpNewmap() {
  Line("开始设置大陆");
  // For size 50 this is 25, so the lord hall stands on (25,25) and the market on (24,25).
  // SetStartBuilding reads the same index and must therefore run after this method.
  midIndex = size / 2;
  Cell* centre = CellAt(midIndex, midIndex);
  AllBuildings* catalogue = AllBuildings::Instance();
  if (centre != nullptr) {
    // The flag is set before building and stays. SetCell uses it, and isMarket likewise, to keep a
    // saved record from replacing the centre.
    centre->isLongHouse = true;
    BuildControl::Build(centre, catalogue->Template("领主大厅"), true);
    CellHelper::RecordBuildingType(centre, "领主大厅");
    if (Cell* market = GetCell(Direction::Right, centre)) {
      market->isMarket = true;
      BuildControl::Build(market, catalogue->market, true);
    }
  }
  Line("设置大陆完成");
}

void Map::SetStartBuilding() {
  Debug::Log("开场建筑设定");
  Cell* centre = CellAt(midIndex, midIndex);
  if (centre == nullptr) return;
  AllBuildings* catalogue = AllBuildings::Instance();
  BuildControl::Build(GetCell(Direction::Left, centre), catalogue->Template("帐篷"), true);
  BuildControl::Build(GetCell(Direction::Up, centre), catalogue->Template("采集营地"), true);
}

Cell* Map::CellAt(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= size || y >= size) return nullptr;
  const size_t i = static_cast<size_t>(x) * static_cast<size_t>(size) + static_cast<size_t>(y);
  // The extra bound covers a grid not yet allocated for the current size. While Generate is still
  // running, a slot inside the bounds can also be null.
  return i < mapCells.size() ? mapCells[i] : nullptr;
}

Cell* Map::GetCell(Int2 at) {
  const Map* m = InstanceIfAny();
  return m != nullptr ? m->CellAt(at.x, at.y) : nullptr;
}

Cell* Map::GetCell(Location at) const { return CellAt(at.x, at.y); }

Cell* Map::GetCell(Direction dir, const Cell* current) const {
  if (current == nullptr) return nullptr;
  const Location l = current->location;
  // Up lowers y and Right lowers x because WorldPos mirrors both axes. From (25,25), Up is
  // (25,24), which lies one unit higher in the world.
  switch (dir) {
    case Direction::Up: return CellAt(l.x, l.y - 1);
    case Direction::Right: return CellAt(l.x - 1, l.y);
    case Direction::Left: return CellAt(l.x + 1, l.y);
    case Direction::Down: return CellAt(l.x, l.y + 1);
    default: return nullptr;
  }
}

// Cells at the edge get a shorter list, without null entries: (0,0) has only Down (0,1) and Left
// (1,0).
std::vector<Cell*> Map::GetRoundCells(const Cell* current) const {
  std::vector<Cell*> out;
  for (Direction d : allDir)
    if (Cell* c = GetCell(d, current)) out.push_back(c);
  return out;
}

// Draws without repeats, since each chosen cell leaves the list. When amount exceeds the
// candidates, the loop ends once the list is empty.
void Map::GenerateRes(CellType type, int amount) {
  for (int i = 0; i < amount && !emptyCell.empty(); ++i) {
    const int index = Random::Range(0, static_cast<int>(emptyCell.size()));
    Cell* c = emptyCell[static_cast<size_t>(index)];
    c->type = type;
    // A cell with a building gets the type but no sign; OnDestory creates the sign for that type
    // when the building is sold.
    if (c->isEmpty) {
      if (engine::SceneObject* sign = CellFactory::Instance()->GetCellSign(type)) {
        sign->SetParent(c->gameObject());
        c->sighGo = sign;
      }
    }
    emptyCell.erase(emptyCell.begin() + index);
    c->inEmptyList = false;
    GameData::SetCellType(Int2(c->location), type);
  }
}

// ---- CellHelper ----

void CellHelper::RecordBuildingType(const Cell* cell, const std::string& id) {
  if (cell != nullptr) cellByBuildingType[cell] = id;
}

void CellHelper::OnRemove(const Cell* cell) { cellByBuildingType.erase(cell); }

std::string CellHelper::GetBuildingType(const Cell* cell) {
  auto it = cellByBuildingType.find(cell);
  return it == cellByBuildingType.end() ? std::string() : it->second;
}

// A cell without an entry never matches, not even an empty id. Comparing the result of
// GetBuildingType instead would treat the two as equal.
bool CellHelper::CheckBuildingType(const Cell* cell, const std::string& id) {
  if (cell == nullptr) return false;
  auto it = cellByBuildingType.find(cell);
  return it != cellByBuildingType.end() && it->second == id;
}

// ---- the restore of a saved cell ----

void SetCell(CellData& record, Map& map) {
  Cell* cell = map.CellAt(record.location.x, record.location.y);
  if (cell == nullptr) {
    Debug::LogWarning("区格不在地图上, 跳过: " + record.ToString());
    return;
  }
  // The two centre cells are always set up by the map itself.
  if (cell->isLongHouse || cell->isMarket) return;
  // The terrain is restored before the building, and this also takes the cell out of the scatter's
  // candidates when the type is not None.
  cell->ChangeCellType(record.cellType);

  // Read before building: placing a building marks the record open.
  const bool wasOpen = record.isBuildingOpen;
  const bool wasIndustry = record.isIndustry;
  const float adjoin = record.adjoinAddtional;
  const int64_t savedLevel = record.buildingLevel;

  AllBuildings* catalogue = AllBuildings::Instance();
  Building* b = nullptr;
  // Records come in two forms: with a building id, or with only a building type, which is turned
  // into an id below. An id without a template leaves the record untouched, while a refused build
  // clears it.
  if (!record.buildingID.empty()) {
    engine::SceneObject* t = catalogue->Template(record.buildingID);
    if (t == nullptr) return;
    b = BuildControl::Build(cell, t, false);
    if (b == nullptr) {
      record.ClearBuilding();
      return;
    }
  } else {
    const BuildingType old = record.buildingType;
    // Nothing is rebuilt for these types: None has no building, and the map places the market and
    // the lord hall itself.
    if (old == BuildingType::None || old == BuildingType::Market || old == BuildingType::LongHouse) {
      record.ClearBuilding();
      return;
    }
    record.buildingID = BuildingTypeToString::GetString(old);
    engine::SceneObject* t = catalogue->Template(record.buildingID);
    if (t == nullptr) return;
    b = BuildControl::Build(cell, t, false);
    if (b == nullptr) return;
  }
  b->adjoinAddtional = adjoin;
  // The level is set one short and Upgrade takes the last step, so for a saved level of 5 it is
  // called at level 4. Levels of 1 or less leave the new building as built.
  if (savedLevel > 1) {
    // A level beyond what a record can hold is taken as the largest it can hold.
    b->level = std::min<int64_t>(savedLevel, INT32_MAX) - 1;
    b->Upgrade();
  }
  // These use the copies taken before Build, because the record may no longer hold the saved
  // state.
  if (!wasOpen) b->Close();
  if (wasIndustry) b->SetIndustry();
}

namespace {
// The ids are keyed by plain cell pointers in a static map that outlives the cells, so a reset has
// to empty it.
const bool kReset = engine::RegisterReset(engine::ResetStage::State, "the building id of every cell", [] {
  CellHelper::Clear();
});
}  // namespace
