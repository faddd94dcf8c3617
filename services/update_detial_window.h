// The version notice: this build's number and change notes, and the marker the server switches on when a
// newer build exists.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/game_saver.h"
#include "engine/mono_singleton.h"
#include "engine/scene.h"
#include "engine/ui.h"

class UpdateDetialWindow : public MonoSingleton<UpdateDetialWindow> {
 public:
  /// This build's version text, shown in the window and after "版本" on the build label.
  static constexpr const char* kAppVersion = GameSaver::kAppVersion;

  int32_t versionIndex = 0;  ///< this build's number (the one saves are stamped with), set on wake
  static inline int32_t staticVersionIndex = 0;
  std::string version;               ///< the version line of the window
  std::vector<std::string> content;  ///< the change notes, one per line
  engine::Text* versionText = nullptr;
  engine::Text* detial = nullptr;
  engine::Text* versionNum = nullptr;  ///< the build label
  engine::SceneObject* mask = nullptr;  ///< the window
  engine::SceneObject* newVersionGo = nullptr;  ///< the new-version marker

  void Awake() override;
  /// Shows or hides the new-version marker.
  void SetHasNewVersion(bool has);
  /// Opens the window with the change notes.
  void Show();
  void Hide();

  /// This build's change notes.
  static std::vector<std::string> BuildNotes();
};
