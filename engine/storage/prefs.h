// The player's preferences: a small key-value store kept in the persistent data folder.
#pragma once

#include <string>

/// Keys are UTF-8 text. A value keeps its kind: reading a key with another kind's getter gives the default.
/// Every change is written at once (atomically) to PersistentDataPath()/"prefs.json"; a damaged file
/// is kept aside as "prefs.json.damaged" and the store starts empty.
class PlayerPrefs {
 public:
  static bool HasKey(const std::string& key);
  static int GetInt(const std::string& key, int defaultValue = 0);
  static void SetInt(const std::string& key, int value);
  static float GetFloat(const std::string& key, float defaultValue = 0.0f);
  static void SetFloat(const std::string& key, float value);
  static std::string GetString(const std::string& key, const std::string& defaultValue = "");
  static void SetString(const std::string& key, const std::string& value);
  static void DeleteKey(const std::string& key);
  static void DeleteAll();
  /// Writes the store; changes are already written as they are made, so this only retries a failed write.
  static void Save();
  /// Forgets what is in memory and reads the file again.
  static void ReloadForTest();
};
