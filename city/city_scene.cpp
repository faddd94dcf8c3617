// The city's managers in the game scene and the links and boot steps it installs.
#include "city/city_scene.h"

#include "city/all_buildings.h"
#include "city/building.h"
#include "city/building_kinds.h"
#include "city/map.h"
#include "city/res_ledger.h"
#include "city/res_mgr.h"
#include "core/boot_hooks.h"
#include "core/core_links.h"

void BuildCityObjects(engine::Scene& s) {
  // The old-type map is read first: a restore of an old save needs it.
  s.CreateObject("BuildingTypeToString")->AddComponent<BuildingTypeToString>();
  s.CreateObject("ResMgr")->AddComponent<ResMgr>();
  s.CreateObject("AllBuildings")->AddComponent<AllBuildings>();
  s.CreateObject("BuildControl")->AddComponent<BuildControl>();
  s.CreateObject("CellFactory")->AddComponent<CellFactory>();
  s.CreateObject("Map")->AddComponent<Map>();
}

void CityPassBegin() {
  MoneyBuilding::lastAllProfit = MoneyBuilding::allProfit;
  MoneyBuilding::allProfit = 0;
  Ledger::RefreshBasePrices();
}

void InstallCityHooks() {
  CoreLinks& l = Links();
  l.allResourceIds = []() -> const std::vector<std::string>& {
    static const std::vector<std::string> none;
    const ResMgr* m = ResMgr::InstanceIfAny();
    return m != nullptr ? m->allResID : none;
  };
  l.resourceName = [](const std::string& id) { return ResMgr::GetResName(id); };
  l.controlForceIncomeSum = [] { return Building::ControlForceIncomeSum(); };
  l.controlForceCostSum = [] { return Building::ControlForceCostSum(); };
  l.workPowerCostSum = [] { return Building::WorkPowerCostSum(); };
  l.moneyBuildingsPassBegin = [] { CityPassBegin(); };
  l.moneyBuildingsProfit = [] { return MoneyBuilding::allProfit; };
  l.collectTroopsPerMinute = [](engine::OrderedMap<TroopType, float>& perMinute) {
    for (const ControlForceBuilding* b : ControlForceBuilding::allControllforcebuilding)
      if (b->isActive && b->isOnMap && !b->IsSold()) perMinute[b->troopType] += b->GetTroopProucePerMin(1);
  };
  l.techIncomePerMinute = [] {
    int64_t sum = 0;
    for (const TechBuilding* b : TechBuilding::allTechBuilding) sum += b->TechIncomePreMin(1);
    return sum;
  };
  l.setBuildingUpdateOffset = [](float v) { Building::updateOffset = v; };

  BootHooks& b = Boot();
  b.mapStart = [] { Map::Instance()->StartMap(); };
  b.mapInited = [] {
    const Map* m = Map::InstanceIfAny();
    return m != nullptr && m->hasMapInited;
  };
  b.mapSize = [] {
    const Map* m = Map::InstanceIfAny();
    return m != nullptr ? m->size : 0;
  };
  b.cellGetRound = [](int x, int y) {
    if (Map* m = Map::InstanceIfAny())
      if (Cell* c = m->CellAt(x, y)) c->GetRound();
  };
  b.forEachMapCell = [](const std::function<void(Location, CellType)>& visit) {
    const Map* m = Map::InstanceIfAny();
    if (m == nullptr) return;
    for (int32_t x = 0; x < m->size; ++x)
      for (int32_t y = 0; y < m->size; ++y)
        if (const Cell* c = m->CellAt(x, y)) visit(c->location, c->type);
  };
  b.restoreCellRecord = [](CellData& record) { SetCell(record, *Map::Instance()); };
  b.setStartBuilding = [] { Map::Instance()->SetStartBuilding(); };
  b.refreshAdjoinAll = [] { Building::RefreshAdjoin(); };
  b.buildingCount = [] { return static_cast<int>(Building::allbuildings.size()); };
}
