// The error-log window and the problem-report form.
#include "services/bug_reporter.h"

#include "core/game_data.h"
#include "engine/log.h"
#include "services/devtools/send_mail.h"
#include "services/net_work_plyaer_mgr.h"
#include "shell/massage_window.h"
#include "shell/warning_window.h"

// Decides when a typed report can be sent, passes it on and shows the outcome. A change of the
// text runs CheckContent, which sets `contentTrue` and, through CheckButton, the state of the send
// button. SendButton then tries the server and the mail reporter, and either clears and hides the
// form or leaves it as it was.
void BugLogWindow::SetLog(const std::string& text) {
  gameObject()->SetActive(true);
  if (t != nullptr) t->text = text;
}

void BugLogWindow::WindowClose() {
  WindowUI::WindowClose();
  gameObject()->SetActive(false);
}

void BugReporter::Awake() {
  if (content != nullptr) content->onValueChanged.Subscribe([this](const std::string& s) { CheckContent(s); }, this);
  if (sendButton != nullptr) sendButton->onClick.Subscribe([this] { SendButton(); }, this);
  // The subscription covers later changes only; this first call sets the button for the text
  // already there.
  CheckContent(content != nullptr ? content->text() : std::string());
}

void BugReporter::CheckContent(const std::string& str) {
  contentTrue = !str.empty();
  CheckButton();
}

void BugReporter::CheckButton() {
  if (sendButton != nullptr) sendButton->interactable = contentTrue;
}

std::string BugReporter::SenderName() {
  const GameData& data = GameData::I();
  return data.legacyData.playerName.empty() ? data.playerID : data.legacyData.playerName;
}

void BugReporter::SendButton() {
  if (content == nullptr || content->text().empty()) return;
  const std::string text = content->text();
  bool sent = false;
  if (NetWork::NetWorkPlyaerMgr* net = NetWork::NetWorkPlyaerMgr::I()) sent = net->SendFeedBack(SenderName(), text);
  // The mail call stands left of `||`, so it is made even when the server took the report; the
  // other way round it would be skipped.
  if (SendMail* mail = SendMail::InstanceIfAny()) sent = mail->GetErrorInfoButton("", text) || sent;
  if (!sent) {
    // Nothing took the report: the player is told so and keeps the text.
    MassageWindow::Post(kNotSent);
    return;
  }
  ResetPanel();
  Debug::Log("反馈发送成功");
  WarningUI::Instance()->Show(nullptr, kThanks);
}

void BugReporter::ResetPanel() {
  if (content != nullptr) content->SetText("");
  // Set by hand, so the state is right whether or not SetText raises the change event.
  contentTrue = false;
  CheckButton();
  if (panel != nullptr) panel->SetActive(false);
}
