// A small world for the tests of the boot and the saves: the city's managers on a scene, from the game's own
// data, their map a few cells a side (the boot generates it).
#pragma once

#include "city/city_scene.h"
#include "city/map.h"
#include "engine/scene.h"

namespace civtest {

inline Map* BuildSmallWorld(engine::Scene& s, int size = 4) {
  BuildCityObjects(s);
  Map* map = s.Find("Map")->GetComponent<Map>();
  map->size = size;
  return map;
}

inline Map* BuildSmallWorld(int size = 4) { return BuildSmallWorld(engine::CurrentScene(), size); }

}  // namespace civtest
