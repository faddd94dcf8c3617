// The problem-report form and the error-log window, in the services' scene against the loopback server.
#include "services/bug_reporter.h"

#include <algorithm>

#include "services/services_fixture.h"
#include "shell/warning_window.h"

namespace {

// Sends problem reports through the form as a player would and checks what reaches the loopback
// server, what the player sees and what stays in the form. A report that was taken clears and
// closes the form with thanks; one that was not keeps its text for another try. OpenForm has to
// run before a test touches the form, since it builds the scene and sets the pointer.
struct BugReporterTest : ServicesFixture {
  BugReporter* form = nullptr;
  void OpenForm(bool connect) {
    Open(connect);
    ASSERT_TRUE(engine::UiQuery::Press("FeedbackButton"));
    Step();
    form = ui.feedback;
    ASSERT_TRUE(form->panel->activeSelf());
  }
  // Compares whole texts among those visible, so part of a longer text does not count.
  static bool Shown(const std::string& text) {
    const auto texts = engine::UiQuery::VisibleTexts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }
};

TEST_F(BugReporterTest, SendIsClickableExactlyWhileThereIsText) {
  OpenForm(false);
  EXPECT_FALSE(form->sendButton->interactable);
  form->content->SetText("卡住了");
  EXPECT_TRUE(form->sendButton->interactable);
  // One step per character: the three characters take three steps, although each is several bytes
  // long in UTF-8.
  form->content->Backspace();
  form->content->Backspace();
  form->content->Backspace();
  EXPECT_EQ(form->content->text(), "");
  EXPECT_FALSE(form->sendButton->interactable);
}

TEST_F(BugReporterTest, ReportGoesOutUnderTheLegacyNameElseThePlayerIdAndIsThanked) {
  record->playerID = "p-9";
  OpenForm(true);
  struct Case {
    std::string legacyName, sender;
  };
  for (const Case& c : {Case{"", "p-9"}, Case{"甲", "甲"}}) {
    record->legacyData.playerName = c.legacyName;
    // The send before closed the panel, so the second round has to open it again.
    form->panel->SetActive(true);
    form->content->SetText("按钮没反应");
    form->sendButton->Click();
    Step();
    EXPECT_TRUE(Shown(BugReporter::kThanks));
    EXPECT_FALSE(form->panel->activeSelf());
    EXPECT_EQ(form->content->text(), "");
    EXPECT_FALSE(form->sendButton->interactable);
    EXPECT_TRUE(Logged("反馈发送成功"));
    // Hides the thanks, so the next round cannot pass on the message left from this one.
    WarningUI::Instance()->Hide();
  }
  // The reports travel to the server while frames run, so the test waits for both before reading
  // their arguments.
  ASSERT_TRUE(FramesUntil([&] { return Calls("AddFeedBack").size() == 2; }));
  const auto calls = Calls("AddFeedBack");
  EXPECT_EQ(calls[0].at(0).value.text, "p-9");
  EXPECT_EQ(calls[0].at(1).value.text, "按钮没反应");
  EXPECT_EQ(calls[1].at(0).value.text, "甲");
}

TEST_F(BugReporterTest, AReportNothingTookIsNotThankedAndKeepsItsText) {
  OpenForm(false);  // no connection, and the mail reporter is not set up
  form->content->SetText("存档丢了");
  form->sendButton->Click();
  Step();
  EXPECT_FALSE(Shown(BugReporter::kThanks));
  EXPECT_TRUE(Shown(BugReporter::kNotSent));
  EXPECT_TRUE(form->panel->activeSelf());
  EXPECT_EQ(form->content->text(), "存档丢了");
  EXPECT_FALSE(Logged("反馈发送成功"));
}

TEST_F(BugReporterTest, ABugReportIsShownInTheErrorLogWindowOnlyWithDebugOn) {
  Open(true);
  Debug::LogError("无调试");
  Step();
  EXPECT_FALSE(ui.bugLog->gameObject()->activeSelf());
  LocalLog::Instance()->OpenDebugMode();
  Debug::LogError("空引用");
  Step();
  ASSERT_TRUE(ui.bugLog->gameObject()->activeSelf());
  // rfind from position 0 tests for a prefix: the window starts with the message, and whatever
  // follows the line break is left open.
  EXPECT_EQ(ui.bugLog->t->text.rfind("空引用\n", 0), 0u);
  ASSERT_TRUE(engine::UiQuery::Press("BugLogWindow/Panel/Exit"));
  Step();
  EXPECT_FALSE(ui.bugLog->gameObject()->activeSelf());
}

}  // namespace
