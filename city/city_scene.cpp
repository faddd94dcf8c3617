// The city's managers in the game scene and the start of every economy pass.
#include "city/city_scene.h"

#include "city/all_buildings.h"
#include "city/building_kinds.h"
#include "city/map.h"
#include "city/res_ledger.h"
#include "city/res_mgr.h"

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
