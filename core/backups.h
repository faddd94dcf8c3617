// The backups a player can restore: downloaded cloud saves and the save files, listed, stored and restored.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/cloud_platform.h"
#include "engine/net/http.h"
#include "engine/routine.h"

/// One row of the backup list.
struct BackupEntry {
  std::string title;
  std::string path;  ///< full path of the file
};

/// The file side of the backup list; the list's window lives in the shell.
class BackupFiles {
 public:
  static constexpr const char* kCloudPrefix = "[云端]";
  static constexpr const char* kSaveExtension = ".sav";
  static constexpr long kDownloadTimeoutMs = 30000;
  /// Bytes of a summary kept in a file name (whole characters), so the name stays within the system's limit.
  static constexpr size_t kMaxSummaryBytes = 200;

  /// The summary as it may stand in a file name: path separators, control characters, characters other
  /// systems refuse in names and broken UTF-8 become "_", cut to whole characters within kMaxSummaryBytes.
  static std::string SafeSummary(const std::string& summary);
  /// "[云端]" + the safe summary + ".sav".
  static std::string CloudFileName(const std::string& summary);

  /// The rows, in order: the files of "cloudSave", newest first, titled by name without ".sav"; then, when the
  /// save folder holds two files or more, its files newest first titled "存档 yyyy/MM/dd HH:mm:ss" (local time,
  /// 24-hour clock). After a failed load a single save file is listed too: it is not the game in play.
  static std::vector<BackupEntry> List();

  /// Creates "cloudSave" when missing and deletes every file in it.
  static void ClearCloudFolder();
  /// Writes downloaded bytes as the slot's file in "cloudSave" (a file of the same name is replaced),
  /// stamped with stampUtcTicks. Bytes that do not read as a save are not kept: false, with a log line.
  static bool StoreCloudSave(const CloudSaveSlot& slot, const std::string& bytes, int64_t stampUtcTicks);
  /// Fetches an address on a worker thread; the routine ends (on the main thread) when the answer is in.
  static engine::Routine Fetch(std::string url, engine::http::Response& out);

  /// The confirmed restore: no more saves in this scene, the file becomes the next load's ("backUpAdd"),
  /// and the game scene is loaded anew.
  static void Restore(const std::string& path);
  /// The start decision's failure path: show the list.
  static void ShowList();
};
