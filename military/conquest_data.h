// The conquest's data records (maps with their markers, the buildings of the slots) and their strict readers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/game_types.h"
#include "engine/json.h"
#include "engine/storage/record_reader.h"

#define CIV_POINT_TYPES(X) X(None, 0) X(Money, 1) X(Tech, 2) X(Manpower, 3) X(SailPower, 4) X(Worker, 5) X(Energy, 6)
CIV_DEFINE_ENUM(PointType, CIV_POINT_TYPES)

/// One conquest map of the folder "Conquest/ConquerAsset", with where its marker stands on the world map.
struct ConquerMapAsset {
  std::string name, id;
  int64_t startBf = 0;  ///< the enemy's force at 0 %
  int64_t endBf = 0;    ///< and at 100 %
  std::vector<std::string> resFix;
  AgeType targetAge = AgeType::PrimitiveAge;
  float pointFix = 0;
  PointType pointType = PointType::None;
  int32_t buildingSlot = 0;
  std::string neededId = "无";  ///< the map to conquer first, or "无"
  float markerX = 0, markerY = 0;  ///< the marker's place on the world map (interface units)
  std::string origin;
};

/// One building of a conquered map's slots (folder "Conquest/ConquerBuilding").
struct ConquerBuilding {
  std::string bName, id, rewardType;
  int32_t pointIncome = 0, pointCost = 0;
  float incomeMulti = 0, costMulti = 0;
  int32_t maxLevel = 0;
  std::string des;
  bool isUnque = false;
  std::string origin;
};

namespace conquestdata {

inline constexpr const char* kMapFolder = "Conquest/ConquerAsset";
inline constexpr const char* kBuildingFolder = "Conquest/ConquerBuilding";

inline ConquerMapAsset ReadMap(const Json& j, const std::string& where) {
  engine::RecordReader r(j, where);
  ConquerMapAsset m;
  m.origin = where;
  m.name = r.Str("name", true);
  m.id = r.Str("id", true);
  if (m.id.empty()) r.Fail("id", "is empty");
  m.startBf = r.Int("startBf", true, 0, 0);
  m.endBf = r.Int("endBf", true, 0, 0);
  if (const Json* list = r.Find("resFix", false)) {
    if (!list->is_array()) r.Fail("resFix", "expected a list of texts");
    for (const Json& s : *list) {
      if (!s.is_string()) r.Fail("resFix", "expected a list of texts");
      m.resFix.push_back(s.get<std::string>());
    }
  }
  m.targetAge = r.Enum<AgeType>("targetAge", false, AgeType::PrimitiveAge);
  m.pointFix = r.Float("pointFix", false, 0);
  m.pointType = r.Enum<PointType>("pointType", false, PointType::None);
  m.buildingSlot = static_cast<int32_t>(r.Int("buildingSlot", true, 0, 0, 1000));
  m.neededId = r.Str("neededId", false, "无");
  m.markerX = r.Float("markerX", false, 0, 0, 720);
  m.markerY = r.Float("markerY", false, 0, 0, 1280);
  r.Finish();
  return m;
}

inline ConquerBuilding ReadBuilding(const Json& j, const std::string& where) {
  engine::RecordReader r(j, where);
  ConquerBuilding b;
  b.origin = where;
  b.bName = r.Str("bName", true);
  b.id = r.Str("id", true);
  if (b.id.empty()) r.Fail("id", "is empty");
  b.rewardType = r.Str("rewardType", false);
  b.pointIncome = static_cast<int32_t>(r.Int("pointIncome", false, 0, -1000000000, 1000000000));
  b.pointCost = static_cast<int32_t>(r.Int("pointCost", false, 0, -1000000000, 1000000000));
  b.incomeMulti = r.Float("incomeMulti", false, 0);
  b.costMulti = r.Float("costMulti", false, 0);
  b.maxLevel = static_cast<int32_t>(r.Int("maxLevel", false, 0, 0, 1000000));
  b.des = r.Str("des", false);
  b.isUnque = r.Bool("isUnque", false);
  r.Finish();
  return b;
}

inline std::vector<ConquerMapAsset> LoadMaps() { return engine::ReadFolder(kMapFolder, ReadMap); }
inline std::vector<ConquerBuilding> LoadBuildings() { return engine::ReadFolder(kBuildingFolder, ReadBuilding); }

}  // namespace conquestdata
