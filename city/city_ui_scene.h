// The playable city's objects in the game scene (touch, camera, build list, building window, status bar,
// menu) and the links they answer or ask of subsystems built later.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/game_records.h"
#include "engine/scene.h"

class Building;

/// Calls the city's windows make into subsystems built on top of the city. An empty slot is skipped and
/// its default used, so the city plays with nothing installed; tests install fakes.
struct CityUiLinks {
  /// Counts builds and upgrades for the legacy statistics.
  std::function<void(int amount)> addBuildingAndUpgradeCount;
  /// The tutorial checks its current step; the last id built is handed to it first.
  std::function<void()> guideCheck;
  std::function<void(const std::string& id)> guideLastBuildType;
  /// The civilisation's bonus on a building id, and its description; default: none.
  std::function<bool(const std::string& id)> kyIsFix;
  std::function<std::string(const std::string& id)> kyBuildingFixDes;
  /// The troop-training block of a control-force building's window (the army fills it).
  std::function<void(Building*, engine::SceneObject* block)> troopTrainingShow;
  /// The industrialisation panel of the building window: refreshed when the window opens on a building,
  /// filled when it is shown (from the Steam age on).
  std::function<void(Building*)> industryPanelRefresh;
  std::function<void(Building*, engine::SceneObject* panel)> industryPanelShow;
};

CityUiLinks& CityUi();
void ResetCityUiLinks();

/// Creates the playable city's objects: the tap handling, the camera's zoom and look, the build list, the
/// building window and its floating label, the level texts, the status bar (on the scene's "StatusBar"
/// when there is one), the panel coordination, the menu, the coin effect and the money pulse.
void BuildCityUiObjects(engine::Scene& s);

/// Fills the city's, the core's and the boot's slots these objects answer: cell taps, level texts, status
/// bar refreshes, the build list's age list and the interface refresh at the end of the boot; and, while
/// the age system is not there, the first unlocks of the buildable list.
void InstallCityUiHooks();

/// The buildings of every age up to the current one become buildable (what the ages do at a new game and
/// at a load); stands in until the age system fills the boot's age slots.
void UnlockBuildableUpToCurrentAge();
