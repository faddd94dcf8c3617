// The legacy stand-in's counters, and the power and prestige they earn.
#include "progression/legacy.h"

#include "city/city_math.h"
#include "core/game_data.h"
#include "progression/daily_mission_mgr.h"
#include "progression/official_manager.h"
#include "shell/massage_window.h"

namespace {

/// Power raises the rank through the offices; without them in the scene the record keeps the power alone.
void AddPower(int amount) {
  if (OfficialManager* offices = OfficialManager::InstanceIfAny()) {
    offices->AddPower(amount);
    return;
  }
  OfficalData& off = GameData::I().officalData;
  off.power = citymath::SatI32(citymath::SatAdd(off.power, amount));
}

}  // namespace

void Legacy::AddBuildingAndUpgradeCount(int amount) {
  buildAndUpgradeCount += amount;
  DailyMissionMgr::AddBuildingAmount(amount);
  AddPower(amount);
}

void Legacy::AddWarWinCount() {
  GameData& data = GameData::I();
  ++data.legacyData.warWinCount;
  DailyMissionMgr::AddWarAmount(1);
  data.officalData.prestige = citymath::SatI32(citymath::SatAdd(data.officalData.prestige, 2));
  MassageWindow::Post("战斗胜利获得‘2威望");
  MassageWindow::Post("战斗胜利获得‘100’权力");
  AddPower(100);
}

void Legacy::AddWarLoseCount() { ++GameData::I().legacyData.warLoseCount; }

void Legacy::AddTradeMissionCount() {
  GameData& data = GameData::I();
  data.officalData.prestige = citymath::SatI32(citymath::SatAdd(data.officalData.prestige, 1));
  DailyMissionMgr::AddTradeAmount(1);
  data.legacyData.tradeMissionCount = citymath::SatI32(citymath::SatAdd(data.legacyData.tradeMissionCount, 1));
  MassageWindow::Post("完成订单获得‘1威望");
  MassageWindow::Post("完成订单获得‘15’权力");
  AddPower(15);
}
