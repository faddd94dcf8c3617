// The city's managers in the game scene and the start of every economy pass.
#include "city/city_scene.h"

#include "city/all_buildings.h"
#include "city/building_kinds.h"
#include "city/map.h"
#include "city/res_ledger.h"
#include "city/res_mgr.h"
#include "core/game_data.h"
#include "core/game_time.h"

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

namespace {
/// The city's part of every pass of the clock.
const bool kCityPass = [] {
  GameTime::cityPass.begin = &CityPassBegin;
  // The money buildings' pay of the pass joins the record's money income.
  GameTime::cityPass.bucketsDone = [] {
    GameData& data = GameData::I();
    data.moneyIncome = (BigInteger(data.moneyIncome) + MoneyBuilding::allProfit).ToInt64Saturated();
  };
  GameTime::cityPass.passOffset = [](float offset) { Building::updateOffset = offset; };
  return true;
}();
}  // namespace
