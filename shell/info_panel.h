// The status bar: age, civilisation, population and residence tier, money, profits, stability and the pools.
#pragma once

#include <cstdint>
#include <string>

#include "engine/mono_singleton.h"
#include "engine/routine.h"
#include "engine/tween.h"
#include "engine/ui.h"

class PlayerInfo;

class InfoPanel : public MonoSingleton<InfoPanel> {
 public:
  PlayerInfo* info = nullptr;  ///< found when the bar starts if not wired
  engine::Text* population = nullptr;
  engine::Text* money = nullptr;
  engine::Text* moneyprofit = nullptr;
  engine::Text* residenceLevel = nullptr;
  engine::Text* currentManPower = nullptr;
  engine::Text* controlForceProfit = nullptr;
  engine::Text* upgradeAnima = nullptr;  ///< the tier-change flash
  engine::Text* age = nullptr;
  engine::Text* kyName = nullptr;
  engine::Text* currentBattleForce = nullptr;
  engine::Text* legacyPoint = nullptr;
  engine::Text* worker = nullptr;
  engine::Text* mechPart = nullptr;
  engine::Text* energy = nullptr;
  engine::Text* controlNeed = nullptr;  ///< the stability figure
  engine::SceneObject* notEnoughControl = nullptr;
  engine::SceneObject* manPowerForceWorning = nullptr;
  engine::SceneObject* newPanel = nullptr;  ///< the industrial part of the bar
  engine::Tween* panelMove = nullptr;
  int delay = 2;
  int currentDelay = 0;  ///< refreshes since the battle force and legacy points were last shown
  /// The figures of later rooms the bar shows, wired by their scene builders (null: a scene without that
  /// room, where the figure is 0).
  int64_t (*marketProfit)() = nullptr;  ///< the market's: the prices of the resources on sale
  int64_t (*battleForce)() = nullptr;   ///< the army's battle force

  static constexpr const char* kCalculating = "计算中";
  static constexpr const char* kUnlimitedManpower = "9.22BB";  ///< the largest 64-bit integer, formatted
  static constexpr float kStabilityWarning = 0.4f;
  static constexpr double kTierFlashSeconds = 0.5;  ///< game time

  void Start() override;
  void OnDestroy() override;

  void Refresh();
  void InfoUpdate();
  void RefreshKyName();
  void RefreshControlPower();
  void RefreshResidence();
  void OnResidenceUpgarde(const std::string& name);
  void SetManpower(int64_t amount);
  void SetWorker(int64_t amount);
  void RefreshEnergy();
  void RefreshMoney();
  void RefreshAge();
  void OnIndustry();
  int64_t AllmanPowerCost() const;

  /// The residence tier's text of a population; null between two ranges of the tier table and above its
  /// last range, where the bar keeps the tier it shows.
  static const char* ResidenceText(int64_t population);

 private:
  PlayerInfo* Info();
  engine::Routine HideFlash();
  engine::Routine ShowNewPanel();
  engine::RoutineHandle flash_;
};
