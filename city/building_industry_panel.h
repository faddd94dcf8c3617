// Stand-in for the industrialisation panel of the building window until it is built: the window's calls of
// it, in this one place. The industrialisation panel's issue replaces this file with the panel itself.
#pragma once

#include "engine/scene.h"

class Building;

class BuildingIndustryPanel {
 public:
  /// The window opened on a building, and the panel shown from the Steam age on: nothing to fill yet.
  static void Refresh(Building* /*building*/) {}
  static void Show(Building* /*building*/, engine::SceneObject* /*panel*/) {}
};
