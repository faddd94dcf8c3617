// The legacy stand-in's counters.
#include "progression/legacy.h"

#include "city/city_math.h"
#include "core/game_data.h"
#include "progression/daily_mission_mgr.h"
#include "shell/massage_window.h"

void Legacy::AddBuildingAndUpgradeCount(int amount) {
  buildAndUpgradeCount += amount;
  DailyMissionMgr::AddBuildingAmount(amount);
}

void Legacy::AddWarWinCount() {
  ++GameData::I().legacyData.warWinCount;
  DailyMissionMgr::AddWarAmount(1);
}

void Legacy::AddWarLoseCount() { ++GameData::I().legacyData.warLoseCount; }

void Legacy::AddTradeMissionCount() {
  GameData& data = GameData::I();
  data.officalData.prestige = citymath::SatI32(citymath::SatAdd(data.officalData.prestige, 1));
  DailyMissionMgr::AddTradeAmount(1);
  data.legacyData.tradeMissionCount = citymath::SatI32(citymath::SatAdd(data.legacyData.tradeMissionCount, 1));
  MassageWindow::Post("完成订单获得‘1威望");
  MassageWindow::Post("完成订单获得‘15’权力");
  data.officalData.power = citymath::SatI32(citymath::SatAdd(data.officalData.power, 15));
}
