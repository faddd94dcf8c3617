// The first scene: the once-per-process gates (crash reporter, anti-addiction check, privacy consent) and the
// launch counter, then the asynchronous load of the game scene.
#pragma once

#include <string>

#include "engine/event.h"
#include "engine/scene.h"
#include "engine/ui.h"

/// A check the first scene waits on before it loads the game (the platform's anti-addiction check): it
/// answers once, with OnSuccess or OnFail, after its object is shown.
class FirstSceneCheck : public engine::Component {
 public:
  engine::Event<> OnSuccess;
  engine::Event<> OnFail;
};

class LoadScence : public engine::Component {
 public:
  std::string scenceName = "KyGameScene";
  engine::SceneObject* loading = nullptr;
  FirstSceneCheck* _fangChenMiFirstOnly = nullptr;
  engine::SceneObject* failNotice = nullptr;
  engine::SceneObject* protical = nullptr;
  engine::Button* enterBtn = nullptr;
  static inline bool inited = false;
  /// Headless runs have nobody to press the consent button: consent is given as if pressed.
  static inline bool autoConsent = false;

  void Awake() override;
  void Start() override;
  void OnFangChenMiPass();
  void OnAccecpt();
  void OnLoadScene();
  void Quit();
};

/// The scene a sale of the civilisation passes through: it loads the game scene again, which boots the new
/// world from its save (the once-per-process gates of the first scene are behind the player already).
class StartScence : public engine::Component {
 public:
  std::string scenceName = "KyGameScene";
  void Start() override { engine::SceneManager::LoadSceneAsync(scenceName); }
};

/// An object of the first scene whose steps do nothing.
class FirstScene : public engine::Component {};
