// The legacy stand-in's counters, and the power and prestige they earn.
#include "progression/legacy.h"

#include <cmath>

#include "city/city_math.h"
#include "engine/log.h"
#include "military/troop_manager.h"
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

TroopFix Legacy::GetFix(TroopType type) {
  if (!GameData::IsBound()) return TroopFix{};
  const auto& fixes = GameData::I().legacyData.playerTroopFix;
  const TroopFix* f = fixes.find(type);
  return f == nullptr ? TroopFix{} : *f;
}

int64_t Legacy::LegacyPoint() { return GameData::I().legacyData.legacyPoint; }

bool Legacy::SpendLegacyPoint(int64_t n) {
  int64_t& held = GameData::I().legacyData.legacyPoint;
  if (n < 0 || held < n) return false;
  held -= n;
  return true;
}

int Legacy::GetTroopLevel(TroopType type, TroopAttributeType attribute) {
  const TroopFix f = GetFix(type);
  switch (attribute) {
    case TroopAttributeType::Hp: return f.hpLevel;
    case TroopAttributeType::Combat: return f.cambatLevel;
    case TroopAttributeType::Speed: return f.speedLevel;
    default: return 0;
  }
}

int64_t Legacy::GetLegacyCost(TroopType type, TroopAttributeType attribute) {
  int64_t agePart = 3;
  if (const TroopManager* troops = TroopManager::InstanceIfAny()) {
    if (const AgeType* age = troops->troopAge.find(type)) agePart = static_cast<int64_t>(*age) + 3;
  }
  const TroopFix f = GetFix(type);
  float level = 0;
  float x = 0;
  switch (attribute) {
    case TroopAttributeType::Speed:
      level = static_cast<float>(f.speedLevel);
      x = static_cast<float>(f.speedLevel);
      break;
    case TroopAttributeType::Combat:
      // The exponent steps with the combat bonus itself, not its level.
      level = static_cast<float>(f.cambatLevel);
      x = f.combatFix;
      break;
    default:
      level = static_cast<float>(f.hpLevel);
      x = static_cast<float>(f.hpLevel);
      break;
  }
  const float power = std::pow(level + 1.0f, 2.0f + 0.3f * std::floor(x / 10.0f));
  return citymath::SatMul(agePart, citymath::SatI64(power));
}

void Legacy::SetFix(float original, TroopType type, TroopAttributeType attribute) {
  Debug::Log(std::string("attributeType=") + ToString(attribute));
  const float inc = troopUpgradeIncrease * original;
  auto& fixes = GameData::I().legacyData.playerTroopFix;
  TroopFix& f = fixes[type];
  switch (attribute) {
    case TroopAttributeType::Hp:
      ++f.hpLevel;
      f.hpFix += inc;
      break;
    case TroopAttributeType::Combat:
      ++f.cambatLevel;
      f.combatFix += inc;
      break;
    case TroopAttributeType::Speed:
      ++f.speedLevel;
      f.speedFix += inc;
      break;
    default: break;
  }
}

void Legacy::AddAdsCount() {
  LegacyData& legacy = GameData::I().legacyData;
  legacy.adsCount = citymath::SatI32(citymath::SatAdd(legacy.adsCount, 1));
  DailyMissionMgr::AddAdsAmount(1);
}
