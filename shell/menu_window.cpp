// The in-game menu's operations.
#include "shell/menu_window.h"

#include "core/game_data.h"
#include "core/game_saver.h"
#include "core/store_platform.h"
#include "engine/log.h"
#include "engine/time.h"
#include "shell/sound_manager.h"

// Runs the in-game menu. Opening it fills the account line, the group button and the sound label;
// the sound switch writes its flag through the sound manager, then redraws the label from what the
// manager holds. Both ways out end in Leave, which marks the leave as decided before it loads the
// menu scene or quits.
void MenuWindow::WindowOpen() {
  WindowUI::WindowOpen();
  MoveToLastSibling(gameObject());
  // With no account reader the default Account applies: an empty nickname shows the not-logged-in
  // text, and inMainland false hides the group button.
  const Account store = account != nullptr ? account() : Account{};
  const std::string& nick = store.nickname;
  if (currentStoreZhanghu != nullptr) currentStoreZhanghu->text = nick.empty() ? std::string(kNotLoggedIn) : nick;
  const bool cn = store.inMainland;
  const int32_t saves = GameData::I().upLoadIndex;
  // Both conditions must hold: at 9 saves the button is still hidden, at 10 it shows, and outside
  // the mainland it stays hidden.
  if (groupJoinBtn != nullptr) groupJoinBtn->SetActive(cn && saves > kGroupAfterSaves);
  ShowSoundState();
  Debug::Log(std::string("isCN:") + (cn ? "True" : "False") + ",upLoadIndex:" + std::to_string(saves));
}

void MenuWindow::NoSound() {
  SoundManager* s = SoundManager::Instance();
  s->SetIsSoundOff(!s->isSoundOff());
  ShowSoundState();
}

void MenuWindow::ShowSoundState() {
  if (soundState == nullptr) return;
  const bool off = SoundManager::Instance()->isSoundOff();
  soundState->text = off ? "关" : "开";
  soundState->color = off ? Color::FromBytes(0xC0, 0xC4, 0xCC) : Color::FromBytes(0x7B, 0xED, 0x9F);
}

void MenuWindow::YesSound() {
  SoundManager* s = SoundManager::Instance();
  s->SetIsSoundOff(s->isSoundOff());
}

void MenuWindow::SaveBackToMenu() {
  GameSaver::Instance()->Save();
  Leave();
}

void MenuWindow::BackToMenu() { Leave(); }

void MenuWindow::OpenGroup() {
  if (!groupUrl.empty()) StorePlatform::Current().OpenUrl(groupUrl);
}

void MenuWindow::Leave() {
  // The menu decided whether this leave saves: the way out must not save again.
  if (GameSaver* saver = GameSaver::InstanceIfAny()) saver->leaveDecided = true;
  if (engine::SceneManager::HasScene(kMenuScene)) {
    engine::SceneManager::LoadSceneAsync(kMenuScene);
  } else {
    Application::Quit();
  }
}
