// The version notice.
#include "services/update_detial_window.h"

#include "core/game_saver.h"

// Fills the version notice from this build's constants on wake, then shows or hides its window and
// marker on request. Show joins whatever lines content holds, so Awake has to run first for the
// default notes to appear. Null widgets are skipped.
std::vector<std::string> UpdateDetialWindow::BuildNotes() {
  return {
      "新增世界聊天：全部、成就、聊天三个频道",
      "新增排行榜：文明度、内阁、战胜、订单",
      "新增社区奖励与口令兑换",
      "服务器可开关公告，并提示新版本",
  };
}

void UpdateDetialWindow::Awake() {
  MonoSingleton<UpdateDetialWindow>::Awake();
  versionIndex = GameSaver::VersionIndex();
  staticVersionIndex = versionIndex;
  // A version or notes set before waking are kept; only empty ones get defaults.
  if (version.empty()) version = std::string("版本 ") + kAppVersion;
  if (content.empty()) content = BuildNotes();
  if (versionNum != nullptr) versionNum->text = std::string("版本") + kAppVersion;
}

void UpdateDetialWindow::SetHasNewVersion(bool has) {
  if (newVersionGo != nullptr) newVersionGo->SetActive(has);
}

void UpdateDetialWindow::Show() {
  if (mask != nullptr) mask->SetActive(true);
  std::string notes;
  for (const std::string& line : content) notes += line + "\r\n";
  if (detial != nullptr) detial->text = notes;
  if (versionText != nullptr) versionText->text = version;
}

void UpdateDetialWindow::Hide() {
  if (mask != nullptr) mask->SetActive(false);
}
