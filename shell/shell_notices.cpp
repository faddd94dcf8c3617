// The shell's notices.
#include "shell/shell_notices.h"

#include <utility>

#include "shell/backup_window.h"
#include "shell/info_panel.h"
#include "shell/massage_window.h"
#include "shell/sound_manager.h"
#include "shell/warning_window.h"

namespace shell {
namespace {

// Carries notices from core code to the toast window, the sound manager, the dialogs and the
// status bar. The object holds no state and finds its target anew on each call, so one instance
// serves successive scenes. Where a target may be absent, the call falls back to a toast, does
// nothing or returns false.
class ShellNotices : public notice::Notices {
 public:
  void Toast(const std::string& text) override { MassageWindow::Post(text); }

  // A scene without a sound manager stays silent.
  void Play(notice::Sound id) override {
    SoundManager* s = SoundManager::InstanceIfAny();
    if (s == nullptr) return;
    switch (id) {
      case notice::Sound::ButtonClick: s->PlayButtonClick(); break;
      case notice::Sound::CellClick: s->PlayCellClick(); break;
      case notice::Sound::Upgrade: s->PlayUpgradeSound(); break;
      case notice::Sound::Reward: s->PlayReward(); break;
      case notice::Sound::Lose: s->PlayLose(); break;
      case notice::Sound::MissionComplete: s->PlayMissionComplet(); break;
      case notice::Sound::Tip: s->PlayTip(); break;
      case notice::Sound::Industry: s->PlayerIndustry(); break;
      case notice::Sound::SwordSwing: s->PlaySowrdSwing(); break;
      case notice::Sound::BattleOut: s->PlayBattleOut(); break;
      case notice::Sound::Recruit: s->PlayRecrew(); break;
      case notice::Sound::LegacyClick: s->PlayerLegecyClick(); break;
    }
  }

  // A scene without a sound manager keeps the flag as it is.
  void SetSoundOff(bool off) override {
    if (SoundManager* s = SoundManager::InstanceIfAny()) s->SetIsSoundOff(off);
  }

  // Without a manager this answers false, whatever flag is saved.
  bool SoundOff() override {
    const SoundManager* s = SoundManager::InstanceIfAny();
    return s != nullptr && s->isSoundOff();
  }

  void Message(const std::string& text) override {
    if (MassageWindow* w = MassageWindow::InstanceIfAny()) {
      w->ShowMessageBox(text);
    } else {
      // With no window the text joins the class-wide list, which keeps it until a toast window's
      // next Update.
      MassageWindow::Post(text);
    }
  }

  void TeachTip(const std::string& title, const std::string& content, const std::string& clipId) override {
    // Unlike Message, a tip has no fallback: without a window it is dropped.
    if (MassageWindow* w = MassageWindow::InstanceIfAny()) w->ShowTeachTip(title, content, clipId);
  }

  void Confirm(const std::string& title, std::function<void()> onConfirm) override {
    WarningUI::Instance()->Show(std::move(onConfirm), title);
  }

  // True means the window was found and told to show; an unknown name or a missing window gives
  // false.
  bool Open(const std::string& window) override {
    if (window == "BackupWindow") {
      if (BackupWindow* w = BackupWindow::I) {
        w->ShowBackups();
        return true;
      }
    }
    return false;
  }

  void Refresh(notice::Status part) override {
    InfoPanel* bar = InfoPanel::InstanceIfAny();
    if (bar == nullptr) return;
    switch (part) {
      case notice::Status::All: bar->Refresh(); break;
      case notice::Status::Money: bar->RefreshMoney(); break;
      case notice::Status::ControlPower: bar->RefreshControlPower(); break;
      case notice::Status::Industry: bar->OnIndustry(); break;
    }
  }
};

}  // namespace

notice::Notices& Notices() {
  // Built on the first call, so the file-scope initialiser in massage_window.cpp can register it
  // whatever order the files initialise in.
  static ShellNotices notices;
  return notices;
}

}  // namespace shell
