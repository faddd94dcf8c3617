// The remote settings the game server sends: a text-to-text map with typed getters.
#pragma once

#include <cstdint>
#include <string>

#include "engine/json.h"
#include "engine/ordered_map.h"

/// Keys are compared exactly; every getter gives its default for a missing key or a value that does not parse.
class SaveData {
 public:
  engine::OrderedMap<std::string, std::string> dataMap;

  /// The value read as a 32-bit decimal integer; else 0.
  int32_t GetInt(const std::string& key) const;
  /// The value read as a decimal number; else 0.
  float GetFloat(const std::string& key) const;
  /// The value; else "".
  std::string GetString(const std::string& key) const;
  /// True only for the word "true" (letter case and surrounding white space ignored).
  bool GetBool(const std::string& key) const;
  void Set(const std::string& key, const std::string& v) { dataMap[key] = v; }
};
CIV_RECORD(SaveData, dataMap)
