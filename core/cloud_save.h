// The cloud upload: every fifth save sends a copy of the newest save file to the player's cloud slots.
#pragma once

#include <cstddef>
#include <filesystem>

#include "core/cloud_platform.h"
#include "core/game_data.h"
#include "engine/datetime.h"
#include "engine/mono_singleton.h"
#include "engine/routine.h"

/// Uploads run one at a time, over several frames (each platform call answers on a later frame). After an
/// upload the platform keeps at most 11 slots: the oldest beyond ten are deleted from the list read before it.
class CloudSaveMgr : public MonoSingleton<CloudSaveMgr> {
 public:
  static constexpr const char* kUploadFolder = "cf";
  static constexpr const char* kUploadFile = "temp1.sav";
  /// Slots of the list read before an upload that may stay besides the new one.
  static constexpr size_t kKeptOldSlots = 10;

  bool isUploadingSaves = false;  ///< an upload is under way

  /// Starts an upload unless one is under way ("正在上传中").
  void UpLoadSave();
  /// The upload's steps; every failure ends it and clears isUploadingSaves, so later uploads still run.
  engine::Routine UpLoadRoutine();

  /// The slot for the record at that local time: the age's display name, name + "_" + the time as
  /// "yyyy年MM月dd日HH点mm分ss", the time, and the record's save counter.
  static CloudSaveSlot NewSlot(const GameData& record, const DateTime& localNow);
  /// "cf/temp1.sav" in the persistent data folder: the copy an upload sends.
  static std::filesystem::path UploadFile();
};
