// The picture table: the sprite the front end draws for each picture name of ages, troops, generals and tactics.
#pragma once

#include <memory>
#include <string>

#include "engine/ordered_map.h"

class SpriteMgr {
 public:
  /// Sprite id by picture name, in file order; "" for a name listed without a picture yet.
  engine::OrderedMap<std::string, std::string> spriteList;

  /// The table, loaded from the data asset "SpriteMgr" on first use and kept. A broken asset is logged
  /// as an error and leaves the table empty.
  static SpriteMgr* Instance();
  /// Forgets the loaded table, so that the next Instance() reads the asset again (tests).
  static void Reset();
  /// The table of a data folder: every record an object {"spriteList": {name: sprite id}}; a name in
  /// two records is an error. Throws engine::AssetError naming the file and record.
  static SpriteMgr Load(const std::string& folder);

  /// The sprite id stored under the name; "" (no picture) for a name not in the table, which is then
  /// listed with no picture so that the missing names can be found.
  std::string GetSprite(const std::string& str);

 private:
  static inline std::unique_ptr<SpriteMgr> instance;
};
