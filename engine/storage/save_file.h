// The keyed save library: JSON values stored under keys of one file, plain with a checksum or encrypted.
#pragma once

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

#include "engine/json.h"

/// Where and how a file is kept. A relative path lies under the persistent data folder.
struct SaveSettings {
  std::string path = "SaveFile.sav";
  bool encrypt = false;  ///< AES-256-GCM with a key derived from password
  std::string password;
};

class SaveError : public std::runtime_error {
 public:
  enum class Kind {
    MissingFile,
    MissingKey,
    Damaged,                 ///< unreadable: cut short, altered, not a save file, or a value of another type
    WrongPasswordOrDamaged,  ///< an encrypted file that does not open with this password (or settings' mode)
    Io,                      ///< the file system refused to read or write
  };
  SaveError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

/// Every call reads (and a change rewrites) the whole file; a write replaces the file atomically, so a
/// crash leaves the old file or the new one. A file that cannot be read is reported as SaveError, and a
/// change to such a file first keeps it aside as <name>.damaged instead of overwriting it.
class SaveFile {
 public:
  template <class T>
  static void Save(const std::string& key, const T& value, const SaveSettings& s = Default()) {
    SaveJson(key, Json(value), s);
  }

  /// Throws SaveError; a stored value that does not convert to T is Damaged.
  template <class T>
  static T Load(const std::string& key, const SaveSettings& s = Default()) {
    const Json j = LoadJson(key, s);
    try {
      return j.get<T>();
    } catch (const nlohmann::json::exception& e) {
      throw SaveError(SaveError::Kind::Damaged,
                      "save key \"" + key + "\" in " + ResolvePath(s).string() + " has a value of another shape: " +
                          e.what());
    }
  }

  /// As Load, but a missing file or key gives fallback; other failures still throw.
  template <class T>
  static T Load(const std::string& key, T fallback, const SaveSettings& s = Default()) {
    try {
      return Load<T>(key, s);
    } catch (const SaveError& e) {
      if (e.kind() == SaveError::Kind::MissingFile || e.kind() == SaveError::Kind::MissingKey) return fallback;
      throw;
    }
  }

  /// False for a missing file; throws SaveError for one that cannot be read.
  static bool KeyExists(const std::string& key, const SaveSettings& s = Default());
  static bool FileExists(const SaveSettings& s = Default());
  /// Nothing happens when the file or the key is missing; throws SaveError for a file that cannot be read.
  static void DeleteKey(const std::string& key, const SaveSettings& s = Default());
  static void DeleteFile(const SaveSettings& s = Default());
  static Json LoadJson(const std::string& key, const SaveSettings& s = Default());
  static void SaveJson(const std::string& key, const Json& value, const SaveSettings& s = Default());
  /// As above without copying value.
  static void SaveJson(const std::string& key, Json&& value, const SaveSettings& s = Default());
  /// For a large value: as SaveJson, but write appends the value's JSON text to the file's content, so
  /// that no document of it is built. write must append exactly one JSON value (debug builds check it).
  static void SaveText(const std::string& key, const std::function<void(std::string&)>& write,
                       const SaveSettings& s = Default());
  /// For a large value: reads the value under key as events into sax, without building the document.
  /// The file is checked and parsed whole as for LoadJson, and the same SaveError is thrown for it (a
  /// JSON exception thrown by sax is reported as Damaged); sax sees a key written twice twice, the later
  /// value being the file's. False when sax stopped the read by returning false. edit, when given, may
  /// change the content after its size is checked and before it is parsed (a reader that takes part of it
  /// itself); the nesting limit applies to the content as edit leaves it.
  static bool LoadSax(const std::string& key, nlohmann::json_sax<Json>& sax, const SaveSettings& s = Default(),
                      const std::function<void(std::string&)>& edit = {});

  /// The settings used when a call names none.
  static SaveSettings& Default();
  /// s.path, under the persistent data folder when relative.
  static std::filesystem::path ResolvePath(const SaveSettings& s);
};
