// The conquest's assets and the detail's arithmetic.
#include "military/conquer_mgr.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "core/game_data.h"
#include "engine/log.h"

// Fills two id-keyed tables, buildings and maps, when the manager wakes, and works out the figures
// the conquest screens and fights use. The functions in the conquest namespace take a map asset
// and its saved record, which is null before the first win. DetailOf takes its enemy force from
// FightForce, so the force shown and the force from FightForce agree. AddWin is the one that
// writes, and what it writes goes to GameData, not to these tables.
void ConquerMgr::Awake() {
  MonoSingleton<ConquerMgr>::Awake();
  Load();
}

void ConquerMgr::Load() {
  // Clearing destroys the assets, so a pointer got earlier from Getbuilding or GetMapAsset must
  // not be used after a reload.
  allBuildingID.clear();
  buildingDic.clear();
  mapDic.clear();
  // Buildings and maps have separate try blocks: a failure in the building folder is logged and
  // the maps still load.
  try {
    for (ConquerBuilding& b : conquestdata::LoadBuildings()) {
      if (buildingDic.contains(b.id)) continue;
      allBuildingID.push_back(b.id);
      // The id is copied first because b is moved from in the same call that needs the key.
      const std::string id = b.id;
      buildingDic.insert(id, std::move(b));
    }
  } catch (const std::exception& e) {
    Debug::LogError(std::string("征服建筑资源无法读取: ") + e.what());
  }
  try {
    for (ConquerMapAsset& m : conquestdata::LoadMaps()) {
      if (mapDic.contains(m.id)) continue;
      const std::string id = m.id;
      mapDic.insert(id, std::move(m));
    }
  } catch (const std::exception& e) {
    Debug::LogError(std::string("征服地图资源无法读取: ") + e.what());
  }
}

std::string ConquerMgr::GetbuildingName(const std::string& id) const {
  const ConquerBuilding* b = Getbuilding(id);
  return b != nullptr ? b->bName : std::string();
}

namespace conquest {

namespace {

std::string Percent(float v) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.0f%%", static_cast<double>(v));
  return buf;
}

// Casting a float outside the int64_t range is undefined, so NaN becomes 0 and values at either
// end are pinned before the cast.
int64_t Truncate(float v) {
  if (std::isnan(v)) return 0;
  if (v >= 9.2233715e18f) return std::numeric_limits<int64_t>::max();
  if (v <= -9.2233715e18f) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(v);
}

}  // namespace

// With startBf 100, endBf 300 and progress 0.25 the result is 150. Progress above 1 carries on
// along the same line: 1.5 gives 400.
int64_t CalculateBattleforce(const ConquerMapAsset& map, float progress) {
  const float start = static_cast<float>(map.startBf);
  const float span = static_cast<float>(map.endBf) - start;
  const float v = start + span * progress;
  return Truncate(v);
}

Detail DetailOf(const ConquerMapAsset& map, const ConquerData* data, size_t savedBuildings) {
  Detail d;
  d.targetBattleforce = FightForce(map, data);
  if (data == nullptr) {
    d.progressText = "0%";
    return d;
  }
  const float p = data->currenrProgress / 100.0f;
  d.progress = p;
  d.progressText = Percent(p * 100.0f);
  const int32_t slots = map.buildingSlot;
  const float up = std::ceil(p * static_cast<float>(slots));
  // The cap keeps the cast within int32_t. Past 100 % this count exceeds the slots: progress 150
  // on 4 slots gives 6 unlocked and -2 locked, and the label loop then makes no pass.
  d.unlocked = up >= 1e9f ? 1000000000 : static_cast<int32_t>(up);
  d.empty = d.unlocked - static_cast<int32_t>(savedBuildings);
  d.locked = slots - d.unlocked;
  // A map of a single slot has no spread to label: its slot opens with the first win.
  const int32_t spread = slots - 1;
  for (int32_t i = 0; i < d.locked; ++i) {
    if (spread <= 0) {
      d.lockLabels.push_back("100%");
      continue;
    }
    // Progress 25 on 6 slots: ceil(1.5) unlocks 2 and locks 4, spread is 5, and the labels come
    // out as 40%, 60%, 80% and 100%.
    const float share = static_cast<float>(i + slots - d.locked) / static_cast<float>(spread);
    d.lockLabels.push_back(Percent(share * 100.0f));
  }
  return d;
}

int64_t FightForce(const ConquerMapAsset& map, const ConquerData* data) {
  return data != nullptr ? CalculateBattleforce(map, data->currenrProgress / 100.0f) : map.startBf;
}

BattleReward FightReward(int64_t force) { return BattleReward{WarRewardType::Money, warmission::MoneyFor(force)}; }

bool CanFight(int64_t force, int64_t food) {
  if (force <= 0) return false;
  // Dividing the limit tests for overflow without performing the multiplication that would
  // overflow.
  if (force > std::numeric_limits<int64_t>::max() / kFoodPerForce) return false;
  // The comparison is strict: a force of 10 is refused at 70 food and accepted at 71.
  return kFoodPerForce * force < food;
}

void AddWin(const std::string& id) {
  GameData& g = GameData::I();
  // The win is added before the record is fetched, so the progress tested below already includes
  // it.
  g.AddConquer(id, 1);
  const ConquerData* data = g.GetMapData(id);
  if (data != nullptr && data->currenrProgress >= kConqueredAt && !g.HasConquered(id)) g.allConqueredID.push_back(id);
}

}  // namespace conquest
