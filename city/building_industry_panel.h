// The industrialisation panel of the building window, shown from the Steam age on for a building that can be
// industrialised: before, the step for a number of mechanical parts; after, the building's energy and
// worker supply against its needs and its industrial bonus as a bar that fills up.
#pragma once

#include "city/building_cmd.h"
#include "engine/routine.h"
#include "engine/scene.h"
#include "engine/ui.h"

class Building;

class BuildingIndustryPanel : public engine::Component {
 public:
  static constexpr float kDuraing = 0.55f;  ///< seconds the bar takes to fill
  static constexpr const char* kMechPart = citycmd::kMechPart;

  engine::Ref<Building> currrent;
  float currentEffective = 0;  ///< the industrial bonus as a fraction
  engine::SceneObject* industrizedPanel = nullptr;
  engine::Text* mechPartNeed = nullptr;
  engine::Button* industrizeButton = nullptr;
  engine::Text* buttonText = nullptr;
  engine::Text* progressText = nullptr;
  engine::Image* progress = nullptr;
  engine::Text *currentPower = nullptr, *powerNeed = nullptr, *currentWorker = nullptr, *workerNeed = nullptr;
  engine::Button* tweenButton = nullptr;
  bool isOpen = false;
  bool windowClose = true;

  /// The building window opened on a building, and its refresh from the Steam age on.
  static void Refresh(Building* building);
  static void Show(Building* building, engine::SceneObject* panel);

  void Awake() override;
  void OnDestroy() override;
  void Show(Building* building);
  /// The bar fills to the bonus of an industrialised building while the panel is shown.
  void RefreshInfo(Building* building);
  /// Industrialises the shown building when enough parts are held and it is not industrialised yet.
  void OnIndusrtized();
  void Close() { windowClose = true; }

 private:
  engine::Routine ProgressTween(float rate);
  engine::RoutineHandle tween_{};
  bool wired_ = false;
};

/// Builds the panel's elements into its block of the building window.
BuildingIndustryPanel* MakeBuildingIndustryPanel(engine::SceneObject* block);
