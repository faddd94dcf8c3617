// The store platform's cloud save slots of the signed-in player, and the folder-backed stand-in that serves them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/datetime.h"

/// One cloud save slot as the game fills it.
struct CloudSaveSlot {
  std::string id;            ///< the platform's identifier; set by the platform on upload
  std::string name;          ///< the age's display name
  std::string summary;       ///< age name + "_" + local time; text from outside, never a file name as it is
  DateTime modifiedAt;       ///< local time of the upload
  int64_t progressValue = 0; ///< the save counter before the upload
  std::string gameFileUrl;   ///< address of the slot's file; "" when it has none
};

/// The calls the game makes on the platform's cloud saves. Calls answer on the calling thread; a failed call
/// returns false or nullopt and says why in *error.
class CloudPlatform {
 public:
  virtual ~CloudPlatform() = default;
  /// The signed-in player's slots, oldest first (the trim after an upload deletes from the front).
  virtual std::optional<std::vector<CloudSaveSlot>> ListSaves(std::string* error) = 0;
  /// Stores a new slot with these fields (its id and address are the platform's) and a copy of the file.
  virtual bool UploadSave(const CloudSaveSlot& slot, const std::filesystem::path& gameFile, std::string* error) = 0;
  virtual bool DeleteSave(const std::string& id, std::string* error) = 0;
};

/// The platform the game uses: the folder stand-in unless a test or a front end installed another.
CloudPlatform& Cloud();
/// Installs a platform; null puts the folder stand-in back.
void SetCloudPlatform(std::unique_ptr<CloudPlatform> platform);

/// Stand-in for the store platform: each player's slots live in a folder of their own under one root, with an
/// index file ("slots.json", oldest slot first) and one file per slot, whose address is a file:// URL.
class FolderCloudPlatform : public CloudPlatform {
 public:
  /// The root folder (a setting); "" means beside the persistent data folder: <data folder>-cloud, so that
  /// the slots outlive the data folder as a real cloud would.
  static inline std::string folder;

  std::optional<std::vector<CloudSaveSlot>> ListSaves(std::string* error) override;
  bool UploadSave(const CloudSaveSlot& slot, const std::filesystem::path& gameFile, std::string* error) override;
  bool DeleteSave(const std::string& id, std::string* error) override;

  /// The root in use.
  static std::filesystem::path Root();
  /// The signed-in player's folder: the account id (preference "OpenID") made safe for a folder name, or
  /// "player" when no account is signed in.
  static std::filesystem::path PlayerFolder();
  /// A file:// address of an absolute path, percent-encoded.
  static std::string FileUrl(const std::filesystem::path& path);
};
