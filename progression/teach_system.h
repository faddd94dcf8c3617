// The list-driven teaching runner: a pointer over the cell to use, a sign and a voice clip per step, and
// the building each step waits for.
#pragma once

#include <functional>
#include <vector>

#include "core/game_types.h"
#include "engine/audio.h"
#include "engine/mono_singleton.h"

class Cell;

class TeachSystem : public MonoSingleton<TeachSystem> {
 public:
  engine::SceneObject* pointer = nullptr;
  Cell* campLoc = nullptr;
  Cell* gatherCampLoc = nullptr;
  Cell* targetCell = nullptr;  ///< the cell the current step points at
  std::vector<std::function<void()>> actions;  ///< what each building step does, by buildingIndex
  int index = 0;          ///< the step: its sign and its voice clip
  int buildingIndex = 0;  ///< the building step
  std::vector<BuildingType> buildingTypes;  ///< the building each building step waits for
  engine::audio::AudioSource* teachSource = nullptr;
  std::vector<engine::audio::ClipPtr> clicps;
  std::vector<engine::SceneObject*> signs;
  bool isTeaching = false;

  /// Two building steps: the camp's cell, then the gathering camp's with the pointer over it.
  void Awake() override;

  /// The pointer to the camp's cell, the first building step, the first sign and voice clip.
  void BeginTeach();
  /// A building of the type was placed (or a step passed): the building step moves on when it waited for
  /// that type, and the signs and voice move to the next step. Steps past the lists do nothing.
  void Next(BuildingType type, bool isNextBuilding);
  void TeachDone() {}
  /// The building the current building step waits for; None past the list.
  BuildingType currentBuildingType() const;

 private:
  void RunAction(int at);
  void Play(int at);
  void Sign(int at, bool on);
  void PointAt(Cell* cell);
};
