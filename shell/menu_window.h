// The in-game menu: the store account line, the sound switch, the community button, save and leave.
#pragma once

#include <string>

#include "engine/ui.h"
#include "shell/window_ui.h"

class MenuWindow : public WindowInstance<MenuWindow> {
 public:
  static constexpr const char* kMenuScene = "MainMenu";
  static constexpr const char* kNotLoggedIn = "未登录";
  static constexpr int kGroupAfterSaves = 9;  ///< the community button shows once saved more often than this

  engine::Text* currentStoreZhanghu = nullptr;
  engine::Text* soundState = nullptr;  ///< "开" or "关" on the sound switch
  engine::SceneObject* groupJoinBtn = nullptr;
  std::string groupUrl;  ///< the game's forum topic page (a setting; empty opens nothing)

  /// The store account as the menu shows it.
  struct Account {
    std::string nickname;     ///< "" when nobody is signed in
    bool inMainland = false;  ///< the region check put the player in mainland China
  };
  /// Reads the store account; the account's room sets it once, before any scene is built (null: a program
  /// without it, where nobody is signed in).
  static inline Account (*account)() = nullptr;

  void WindowOpen() override;
  void NoSound();
  /// The sound switch's state as the sound manager holds it.
  void ShowSoundState();
  void YesSound();
  /// Saves, then leaves for the menu scene.
  void SaveBackToMenu();
  /// Leaves for the menu scene without saving.
  void BackToMenu();
  void OpenGroup();

 private:
  /// The menu scene when the game has one; else the game ends, as leaving it from the desktop does.
  static void Leave();
};
