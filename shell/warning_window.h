// The warning dialog with its queue of pending dialogs, the confirm box, and the small message boxes.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/mono_singleton.h"
#include "engine/ui.h"
#include "shell/window_ui.h"

/// The shared dialog: title, text, a confirm button and an optional cancel button, each with an optional
/// action. A dialog with actions asked for while one is showing waits in `lines` until the shown one closes;
/// a plain Show(title, content) replaces what is on screen.
class WarningWindow : public WindowUI {
 public:
  static inline WarningWindow* I = nullptr;  ///< set by WindowInit

  engine::Text* title = nullptr;
  engine::Text* content = nullptr;
  engine::Text* comfirmText = nullptr;
  engine::Text* cancelText = nullptr;
  engine::Button* comfirmBtn = nullptr;
  engine::Button* cancelBtn = nullptr;
  engine::SceneObject* root = nullptr;     ///< the dialog's visible part
  engine::RectTransform* rect = nullptr;   ///< the laid-out body
  std::function<void()> OnConfirm, OnCancel;
  bool showen = false;  ///< a dialog is on screen, from its display until WindowClose
  std::vector<std::function<void()>> lines;  ///< pending dialogs, first in first out

  /// The shared dialog; made (on a canvas of its own) when the scene has none, so game code can always ask.
  static WarningWindow* Get();

  ~WarningWindow() override;
  void Awake() override;
  void OnDestroy() override;
  void WindowInit() override;
  void WindowClose() override;

  void Init();
  void Show(const std::string& title, const std::string& content);
  void Show(const std::string& title, const std::string& content, std::function<void()> confirm);
  void Show(const std::string& title, const std::string& content, std::function<void()> confirm,
            const std::string& confirmText);
  void Show(const std::string& title, const std::string& content, std::function<void()> confirm,
            const std::string& confirmText, std::function<void()> cancel, const std::string& cancelText);
  /// Close, then the confirm action. Only the first press of a shown dialog counts.
  void OnConfirmBtn();
  void OnCancelBtn();

 private:
  void Build();
  bool wired_ = false;
  bool answered_ = false;  ///< a button of the shown dialog was pressed
};

/// The confirm box: a title and an action that runs on confirm, once.
class WarningUI : public MonoSingleton<WarningUI> {
 public:
  engine::Text* title = nullptr;
  std::function<void()> action;
  engine::Button* enter = nullptr;
  engine::Button* cancel = nullptr;

  /// Builds the box, hidden; the registered box closes when the boot's load is done (for a record not banned).
  void Awake() override;
  void OnDestroy() override;
  ~WarningUI() override;
  /// On top, with the title and the action, shown.
  void Show(std::function<void()> action, const std::string& title);
  /// Runs the stored action (taken out first, so that it runs once and may show a new box), then hides.
  void OnClick();
  /// Hides the box; the action stays until the next Show.
  void Hide();

 private:
  void Build();
  bool wired_ = false;
};

/// A pooled box with a message and a button that returns it to the pool.
class MessageBox : public engine::Component {
 public:
  engine::Text* msg = nullptr;
  engine::Button* button = nullptr;
  void Awake() override;
  void Show(const std::string& message);
  void OnClick();
};

/// A plain window with no behaviour of its own.
class MassageBox : public WindowUI {};
