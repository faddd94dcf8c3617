// The city's managers in the game scene, and the core links and boot steps the city answers.
#pragma once

#include "engine/scene.h"

/// Creates the city's managers in the game scene: the old-type map, the resource catalogue, the building
/// catalogue, the builder, the cell factory and the map.
void BuildCityObjects(engine::Scene& s);

/// Fills the core links the city answers (control force, manpower, money buildings, troops and technology
/// per minute, pass speed, resource names and ids) and the boot steps of the map and its cells.
void InstallCityHooks();

/// The start of every economy pass: the money buildings' profit moves to the last pass and the base prices
/// are read again.
void CityPassBegin();
