// The developer panel: buttons that grant ages, money, buildings, troops and other goods at once, for trying
// out a running game. It sits hidden in the game scene; only the developer pass code of the community-reward
// box shows it, and that code is empty (switched off) unless the settings file gives one.
#pragma once

#include <cstdint>
#include <string>

#include "engine/mono_singleton.h"
#include "engine/scene.h"

class AdmManager : public MonoSingleton<AdmManager> {
 public:
  static constexpr const char* kBuildingId = "采集营地";  ///< what BuildBuilding fills the map with
  static constexpr int kTroopMinutes = 15;
  static constexpr int32_t kPrestige = 50'000;
  static constexpr int64_t kLegacy = 500'000'000;
  static constexpr int kWarOffers = 6;

  /// What BuildBuilding did: buildings placed, cells taken already, and cells where building failed.
  struct BuildReport {
    int built = 0;
    int occupied = 0;
    int failed = 0;
  };

  engine::SceneObject* panel = nullptr;          ///< the panel shown by the pass code
  engine::SceneObject* techAssetWindow = nullptr;  ///< the technology authoring window it opens

  /// One age on, whatever the age missions say; false (and nothing changes) at the last age.
  bool UpGradeAge();
  /// Money + 10^49.
  void GiveMoney();
  /// The gathering camp on every empty cell, row by row. Cells that are taken are passed over; a cell where
  /// building fails is counted, and any failure is told (log and toast) rather than passed over in silence.
  BuildReport BuildBuilding();
  /// The troops of 15 minutes of production.
  void GiveTroop();
  /// Prestige + 50,000 (saturating).
  void GivePresige();
  /// Legacy points + 500,000,000, or + 3 (saturating).
  void GiveLegacy();
  void GiveLegacy3();
  /// Six new war offers.
  void GiveMission();
  /// One new trade order (small 10..100, large 80..500, unit price 3..6, no forced large order).
  void GiveOrder();

  void Show();
  void Hide();
  void OpenTechAssets();
};

/// The manager and, under it, its panel with the buttons, hidden (`panel`, the community reward's `cheatMode`).
AdmManager* BuildAdmPanel(engine::SceneObject* canvas);
