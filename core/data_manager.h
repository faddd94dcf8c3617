// The save-file manager: the save folder, saving and loading, the start decision, legacy conversion.
#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/game_data.h"
#include "core/save_codec.h"
#include "engine/event.h"
#include "engine/mono_singleton.h"
#include "engine/routine.h"
#include "engine/storage/fs.h"
#include "engine/storage/save_file.h"
#include "engine/ui.h"

/// One new file per save in the folder "Files", each holding the whole record under "kyData"; the newest is
/// loaded at start and the ten newest are kept. Files are ordered by their stamp (the file's modification
/// time, which every save sets strictly later than any file already there), not by their names: the names
/// use a 12-hour clock and can repeat.
class DataManager : public MonoSingleton<DataManager> {
 public:
  static constexpr const char* kSaveFolder = "Files";
  static constexpr const char* kCloudFolder = "cloudSave";
  static constexpr const char* kDamagedSuffix = ".damaged";  ///< an unreadable file is kept aside under this
  static constexpr size_t kKeptFiles = 10;
  /// Password of the legacy record of old builds (a setting; used for that one read only).
  static constexpr const char* kDefaultLegacyPassword = "kyLegacySave";
  static inline std::string legacyPassword = kDefaultLegacyPassword;

  std::string saveFileDirctory;  ///< the save folder
  std::string currentDataPath;   ///< the file last loaded
  const std::string& CurrentDataPath() const { return currentDataPath; }
  /// The backup chosen for this load; "" when none.
  static inline std::string targetFilePath;
  static GameData::CellMap& CellDataMap() { return GameData::CellDataMap(); }
  bool isSaving = false;  ///< re-entry guard of Save
  /// Runs once after the next successful save.
  std::function<void()> OnSaveSuccessAction;
  std::vector<engine::SceneObject*> fileRoot;  ///< the backup list's objects, shown when the load fails
  engine::Button* lunTanBtn = nullptr;         ///< forum button
  engine::SceneObject* redPoint = nullptr;     ///< forum notice dot
  engine::Button* reStrat = nullptr;           ///< restart button

  /// The start decision produced a record: loaded, converted or a new world.
  bool haveRecord = false;
  /// The folder held no save file at all: the world was made for a new player (the first-run teaching).
  bool firstRun = false;
  /// A save file could not be read: this scene saves nothing, so the empty record never covers the files.
  /// A new world (the player's restart) lifts it.
  bool loadFailed = false;
  /// After a failed start, the name the unreadable file was kept aside under ("" when it was not moved).
  std::string keptAsideAs;
  /// After a failed start, what happened and what the next start does, for the player.
  std::string StartFailureNotice() const;

  // What the saves of this process came to, for the front ends (reset with the process state).
  /// The file the last successful save wrote; "" while none was written.
  static inline std::string writtenFile;
  /// Saves that could not be written.
  static inline int64_t failedSaves = 0;
  /// Raised with one line whenever a save file cannot be written (the save folder and the reason), and when a
  /// start cannot read its save, so that this run saves nothing (the file, where it was kept, the reason).
  static engine::Event<const std::string&>& SaveFailures();

  void Awake() override;

  /// The start decision: convert a legacy save, start a new world, or load the newest save file.
  void OnStart();
  /// The library's default file holds "gameData" or "gameDataBack". Throws SaveError when the file cannot be
  /// read as a save file (it is then kept aside).
  bool HasOldSave();
  /// Converts the legacy record into a save file; false when there was nothing to convert. Throws SaveError,
  /// having written nothing, when the record does not read whole.
  bool CheckOldSave();
  /// Reads the newest save file or the chosen backup; throws SaveError when it cannot be read.
  void Load();
  /// Writes a new save file; false when it was refused or failed (reported in the log).
  bool Save();
  void OnSaveSuccess();
  void OnSaveFailed();
  void OnLoadSuccess();
  void OnLoadFailed();
  /// Debugging aid: the live cell records as a list under "text" in the library's default file.
  void TestSave();

  /// The restart button: a new world at the next load of the game scene.
  void ReStart();
  void OnLunTanClick();
  /// The forum's answer: 30100 gives the sound back, 20000 shows the notice dot unless message is "0".
  void OnForumCallback(int code, const std::string& message);

  // ---- the files ----
  static std::filesystem::path SaveFolder();
  static std::filesystem::path CloudFolder();
  /// "kyfile_" + local time as "yy_MM_dd_hh_mm_sss" + ".sav".
  static std::string SaveFileName(const DateTime& localTime);
  /// The save files, newest first by stamp (ties: by the name's time, then its repeat number).
  static std::vector<engine::fs::FileInfo> ListSaveFiles();
  /// Full path of the newest save file; "" when there is none.
  static std::string NewestSaveFile();
  /// Stamp (UTC ticks) of the newest save file; 0 when there is none.
  static int64_t NewestSaveTicks();
  /// A chosen backup is used only when it is a file directly inside the save or the cloud folder.
  static bool IsAcceptedBackup(const std::string& path);

 private:
  engine::Routine NotificationRoutine();
  std::filesystem::path NewSavePath() const;
  void StampFile(const std::filesystem::path& path);
  /// Removes what interrupted saves left in the save folder.
  static void RemoveLeftovers();
  /// The settings that open the library's default file (the legacy ones first), or false when there is no
  /// file or it cannot be read now. A file that is not a readable save file is kept aside and SaveError thrown.
  static bool OpenLegacy(SaveSettings& settings);
  /// The failure path of the start decision: nothing is saved in this scene and the backups are offered.
  void FailStart(const std::exception& e);

  int64_t lastStamp_ = -1;  ///< stamp given to the last file written; -1 until first needed
};
