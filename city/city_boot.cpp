// The city's part of the boot, the load and a new world: the map generated and its cells' neighbours, the
// records put on it, the prices, the market and the start buildings. These are GameSaver's steps, defined
// here because they are the city's own code; the boot in core calls them in its order.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "city/building.h"
#include "city/map.h"
#include "city/market.h"
#include "city/resources_price.h"
#include "core/game_saver.h"
#include "core/loading_text.h"
#include "engine/log.h"

using engine::NextFrame;
using engine::Routine;
using engine::WaitUntil;

Routine GameSaver::MakeMap() {
  Map* map = Map::Instance();
  map->StartMap();
  co_await WaitUntil([map] { return map->hasMapInited; });
}

Routine GameSaver::FindNeighbours() {
  Map* map = Map::Instance();
  LoadingDeltialText* loading = LoadingDeltialText::Instance();
  const int size = map->size;
  int count = 0;
  for (int i = 0; i < size; ++i) {
    for (int j = 0; j < size; ++j) {
      if (Cell* c = map->CellAt(i, j)) c->GetRound();
      ++count;
      if (count % 50 == 0) {
        loading->SetDetial("视察领地" + std::to_string(count) + "/" + std::to_string(size * size));
        co_await NextFrame();
      }
    }
  }
}

std::vector<std::pair<Location, CellType>> GameSaver::MapCells() {
  std::vector<std::pair<Location, CellType>> cells;
  const Map* map = Map::Instance();
  for (int32_t x = 0; x < map->size; ++x)
    for (int32_t y = 0; y < map->size; ++y)
      if (const Cell* c = map->CellAt(x, y)) cells.emplace_back(c->location, c->type);
  return cells;
}

Routine GameSaver::LoadGameData() {
  isLoadGameDataDone = false;
  if (worldCreatedHere) {
    // A world made in this scene is on the map already; restoring would build every building twice.
    isLoadGameDataDone = true;
    co_return;
  }
  // The records as they stand now: restoring may touch the live map.
  std::vector<std::shared_ptr<CellData>> records;
  records.reserve(GameData::CellDataMap().size());
  for (const auto& [key, rec] : GameData::CellDataMap()) records.push_back(rec);
  LoadingDeltialText* loading = LoadingDeltialText::Instance();
  Map* map = Map::Instance();
  int withBuilding = 0;
  for (const auto& rec : records) {
    if (!rec) continue;
    if (map->CellAt(rec->location.x, rec->location.y) == nullptr) {
      // A record of no cell of this map: it leaves the record, or every later save would carry it on.
      Debug::LogWarning("区格不在地图上, 已从存档中移除: " + rec->ToString());
      GameData::CellDataMap().erase(Int2(rec->location));
      continue;
    }
    SetCell(*rec, *map);
    if (!rec->buildingID.empty() && ++withBuilding % 10 == 0) {
      loading->SetCurrentProgress(loading->CurrentProgress() + 1);
      co_await NextFrame();
    }
  }
  co_await NextFrame();
  isLoadGameDataDone = true;
}

void GameSaver::InitPrices() { ResourcesPrice::Instance()->Init(); }

void GameSaver::RestoreMarket() {
  if (const int64_t level = GameData::I().MarketLevel; level > 1) {
    if (Market* m = Market::Instance) {
      m->RestoreLevel(level);
    } else {
      Debug::LogWarning("没有市场, 无法恢复市场等级 " + std::to_string(level));
    }
  }
}

void GameSaver::RefreshMarketGoods() { Market::RefreshGolboRes(); }

void GameSaver::FixOld_LoadDone() {
  // Judged by the version the load found: the load itself stamps this build's version on the record.
  if (loadedVersion <= 10999) Building::RefreshAdjoin();
}

void GameSaver::PlaceStartBuildings() { Map::Instance()->SetStartBuilding(); }
