// The tutorial panel: the current step's title and reward, the mark that its goal is met, the done button;
// and the handle that opens and closes the panel.
#pragma once

#include <string>

#include "engine/event.h"
#include "engine/ui.h"

class Guide;

class GuideUI : public engine::Component {
 public:
  engine::SceneObject* panel = nullptr;  ///< what the handle opens and closes
  engine::Text* missionName = nullptr;
  engine::Text* missionReward = nullptr;
  engine::SceneObject* doneSign = nullptr;  ///< shown while the step's goal is met
  engine::Button* doneMission = nullptr;
  engine::Event<> OnMissionCanDone;
  engine::Event<> OnMissionDone;
  bool currentSign = false;  ///< the panel shows the current step as met
  class GuideButton* handle = nullptr;

  void OnDestroy() override;

  /// Shows a step, not yet met: its title and "奖励：+" with its reward; the done button waits for its goal.
  void Show(const Guide& current);
  /// The goal's state: a change lights the panel up (with the mission sound) or puts it out.
  void CheckMission(bool isDone);
  void SignOn();
  void SignOff();
  /// The tutorial is over: the panel hides.
  void Finished();
};

/// The handle beside the panel: a press closes an open panel and opens a closed one.
class GuideButton : public engine::Component {
 public:
  engine::SceneObject* am = nullptr;  ///< the panel's body, shown while open
  engine::Button* button = nullptr;
  bool isOpen = true;

  void OnDestroy() override;
  void OnClick();
  /// A step's goal was met: the panel opens.
  void OnMissionCanDone();
  void SetOpen(bool open);
};

/// The tutorial panel and its handle under a parent (the interface canvas), hidden until a step shows.
GuideUI* MakeGuidePanel(engine::SceneObject* parent);
