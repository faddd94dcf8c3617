// The backup list window with its rows and the cloud download, and the file-list screen of the data folder.
#pragma once

#include <string>
#include <vector>

#include "core/cloud_platform.h"
#include "engine/routine.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "shell/window_controls.h"
#include "shell/window_ui.h"

/// One row of the backup list: a pressed row asks to confirm, then restores its file.
class FileButton : public engine::Component {
 public:
  engine::Button* button = nullptr;
  engine::Text* text = nullptr;  ///< the row's title
  std::string path;              ///< full path of the file

  void Show(const std::string& title, const std::string& path);
  /// The confirm box "确定回档吗，请检查文件时间"; on confirmation the file is restored.
  void OnClick();
  void OnDestroy() override;

 private:
  bool wired_ = false;
};

/// The backups a player can go back to: downloaded cloud saves and the save files. It stays on an active
/// object and shows or hides its `panel`, so that a download keeps running while the list is closed.
class BackupWindow : public WindowInstance<BackupWindow> {
 public:
  static constexpr float kRowHeight = 64;
  static constexpr float kRowSpacing = 8;

  engine::SceneObject* panel = nullptr;           ///< the visible part
  engine::SceneObject* fileButton = nullptr;      ///< row template (hidden)
  engine::SceneObject* fileButtonRoot = nullptr;  ///< parent of the rows
  engine::Button* cloudButton = nullptr;          ///< reads the cloud saves
  engine::Text* emptyText = nullptr;              ///< shown when there is nothing to list
  std::vector<engine::Ref<FileButton>> rows;      ///< the rows of the last listing, in order
  int firstRow = 0;                               ///< the first row in view
  bool readingCloud = false;                      ///< a download is under way

  void Awake() override;
  void WindowInit() override;
  void WindowOpen() override;
  void WindowClose() override;
  void OnDestroy() override;

  /// Opens the window with a fresh list (the start decision's failure path and the menu).
  void ShowBackups();
  /// Downloads the player's cloud saves, then lists the backups; a second press during a download is ignored.
  void ReadCloudSave();
  /// The download: waiting panel "读取云存档中", "cloudSave" emptied, each slot's file fetched and kept as
  /// "[云端]" + summary + ".sav", then the notice "读取云端存档完毕" and a fresh list.
  engine::Routine RefreshSaveFiles(std::vector<CloudSaveSlot> saves);
  /// Rebuilds the rows from the backup files.
  void GetBackUpFiles();
  /// Moves the rows in view by whole rows.
  void ScrollRows(int delta);
  /// Rows that fit in the list at once.
  int RowsInView() const;

 private:
  engine::Routine ReadCloudRoutine();
  void LayoutRows();
  void Build();
  bool wired_ = false;
};

/// A row of the file-list screen: pressed, it writes the preference "save" = savename and loads scencename.
class SaveFileButton : public WindowButton {
 public:
  engine::Text* filename = nullptr;
  std::string savename;
  std::string scencename;

  void Awake() override;
  void Load();
};

/// The file-list screen: when it wakes it clears the preferences (but the player's consent, the anti-addiction
/// results, the launch count and the account id) and lists every file of the persistent data folder.
class Loader : public engine::Component {
 public:
  engine::SceneObject* root = nullptr;            ///< parent of the rows
  engine::SceneObject* saveFileButton = nullptr;  ///< row template

  void Awake() override;
  /// Deletes every preference but those the player cannot give again here (see the source).
  static void DeletePreferences();
  /// Names of the files directly in the persistent data folder, by name.
  static std::vector<std::string> FileNames();
};

/// The backup list window on a canvas of its own (the backup list shows in it).
void BuildBackupObjects(engine::Scene& s);
