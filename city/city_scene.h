// The city's managers in the game scene, and the start of every economy pass.
#pragma once

#include "engine/scene.h"

/// Creates the city's managers in the game scene: the old-type map, the resource catalogue, the building
/// catalogue, the builder, the cell factory and the map.
void BuildCityObjects(engine::Scene& s);

/// The start of every economy pass: the money buildings' profit moves to the last pass and the base prices
/// are read again.
void CityPassBegin();
