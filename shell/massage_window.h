// Toasts: the toast window with its two message lists, one toast, and the tutorial tip box.
#pragma once

#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/event.h"
#include "engine/mono_singleton.h"
#include "engine/routine.h"
#include "engine/tween.h"
#include "engine/ui.h"

/// One toast: shown with a text, it waits delaySecond seconds, fades out (its tween "1") and goes back to
/// the object pool.
class MassageUI : public engine::Component {
 public:
  engine::Text* massageText = nullptr;
  engine::Event<> onShow;            ///< raised when the toast is shown
  engine::Tween* anim = nullptr;     ///< the fade-out; made on wake when missing
  int delaySecond = 2;               ///< real seconds before it fades

  void Awake() override;
  void OnShow(const std::string& msg);
  /// End of the fade-out: the toast returns to the pool.
  void OnFadeOut();

 private:
  engine::Routine WaitAndFade();
  engine::RoutineHandle waiting_;
};

/// What a tutorial tip box shows; the tutorial's own box implements it on the tip template.
class TeachTipView {
 public:
  virtual ~TeachTipView() = default;
  virtual void ShowTip(const std::string& title, const std::string& content, const std::string& teachClipId) = 0;
};

/// The plain tutorial tip box: title, text, the voice clip of its id (silent with sound off), a skip button
/// that returns it to the pool.
class TeachTipBox : public engine::Component, public TeachTipView {
 public:
  engine::Text* titleText = nullptr;
  engine::Text* contentText = nullptr;
  engine::Button* skip = nullptr;
  engine::audio::AudioSource* voice = nullptr;  ///< its own source, made on wake

  void Awake() override;
  void ShowTip(const std::string& title, const std::string& content, const std::string& teachClipId) override;
};

/// Shows toasts, directly or from two lists that any code on the main thread may fill: the window's `msgs`
/// and the class-wide `msg` (for code that holds no window). Both are shown and emptied every frame, the
/// window's list first, each in the order added; the newest toast is drawn on top.
class MassageWindow : public MonoSingleton<MassageWindow> {
 public:
  engine::SceneObject* msgText = nullptr;    ///< template of a toast
  engine::SceneObject* root = nullptr;       ///< where toasts are shown
  engine::SceneObject* msgTextUp = nullptr;  ///< template of an upper toast (tips)
  engine::SceneObject* upRoot = nullptr;
  engine::SceneObject* tipTemplate = nullptr;  ///< template of the tutorial tip box
  engine::SceneObject* tipRoot = nullptr;
  engine::SceneObject* currentTip = nullptr;   ///< the tip box on screen
  engine::SceneObject* reWinodows = nullptr;   ///< the coin reward window
  std::vector<std::string> msgs;
  static inline std::vector<std::string> msg;

  void Awake() override;
  void Update() override;

  void ShowMessage(const std::string& text);
  void ShowMessageUp(const std::string& text);
  void MarketRefresh() { ShowMessage("通知:市场价格更新了"); }
  void ShowMessageBox(const std::string& text);
  /// Replaces the tip box on screen (only one exists) by a new one with title, text and voice clip.
  void ShowTeachTip(const std::string& title, const std::string& content, const std::string& teachClipId);
  void Connet() {}
  void Disconnet() {}

  /// Posts a toast without a window at hand (shown on the next frame by the window of the scene).
  static void Post(const std::string& text) { msg.push_back(text); }

 private:
  void Build();
  engine::SceneObject* Toast(engine::SceneObject* templ, engine::SceneObject* parent, const std::string& text);
};
