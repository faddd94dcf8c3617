// The error-log window that shows a bug report as it is sent, and the player's problem-report form.
#pragma once

#include <string>

#include "engine/scene.h"
#include "engine/ui.h"
#include "shell/window_ui.h"

class BugLogWindow : public WindowUI {
 public:
  engine::Text* t = nullptr;
  /// Shows the window with the text.
  void SetLog(const std::string& text);
  void WindowClose() override;
};

/// The problem-report form. A report goes to the game server while it is connected and by mail when the mail
/// reporter is set up (with the save library's file attached); thanks are shown only when one of them took
/// it, else the text stays for another try.
class BugReporter : public engine::Component {
 public:
  static constexpr const char* kThanks = "感谢您提出的宝贵建议！";
  static constexpr const char* kNotSent = "反馈发送失败，请联网后再试";

  engine::InputField* content = nullptr;
  engine::Button* sendButton = nullptr;
  engine::SceneObject* panel = nullptr;  ///< the form, hidden after a report
  bool contentTrue = false;

  void Awake() override;
  void CheckContent(const std::string& str);
  void CheckButton();
  void SendButton();
  void ResetPanel();
  /// The name a report is sent under: the legacy record's player name, or the player id when it is empty.
  static std::string SenderName();
};
