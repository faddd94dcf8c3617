// Replaceable calls from the city into subsystems built on top of it (civilisation, troops, status bar, input).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "city/city_types.h"
#include "engine/event.h"
#include "engine/scene.h"

class BuildingLevelText;
class Cell;

/// One slot per call the city makes upward. An empty slot is skipped and its default answer used, so
/// the economy runs headless with nothing installed; each later subsystem fills its slots when the game
/// scene is built, and tests install fakes.
struct CityLinks {
  /// The civilisation's multiplier of one bonus kind for a building id; default 1.
  std::function<float(FixType, const std::string& buildingID)> kyFixRate;
  /// Trained troops handed to the army.
  std::function<void(TroopType, int64_t amount)> addTroops;
  /// The troop limits are recomputed from the open control-force buildings.
  std::function<void()> refreshTroopLimits;
  /// The status bar's figures (manpower and the rest) and its control-force figure.
  std::function<void()> infoPanelRefresh;
  std::function<void()> refreshControlPower;
  /// A level label over a building at a world position, and its return when the building is sold.
  std::function<BuildingLevelText*(engine::Vec2 pos, int64_t level)> setLevelText;
  std::function<void(BuildingLevelText*)> collectLevelText;
  /// A tap on a cell, and the press that begins it.
  std::function<void(Cell*)> cellClick;
  std::function<void(Cell*)> cellClickDown;
};

/// The process-wide links (inline: the economy pass asks for them for every building).
inline CityLinks& City() {
  static CityLinks links;
  return links;
}
/// Empties every slot (tests, and when the scene's subsystems go away).
void ResetCityLinks();

/// Raised by the civilisation choice once its bonuses are set: every placed building re-prices itself.
engine::Event<>& OnKySet();

/// The civilisation multiplier through the link (1 without one).
inline float KyFixRate(FixType type, const std::string& buildingID) {
  const CityLinks& l = City();
  return l.kyFixRate ? l.kyFixRate(type, buildingID) : 1.0f;
}
