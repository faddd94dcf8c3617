// The error mails of the real game against a loopback mail server: the application version in the subject,
// the time away in the detail log, and an error held back by the spacing in the next mail.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "core/get_time.h"
#include "engine/frame_loop.h"
#include "engine/log.h"
#include "engine/net/mail.h"
#include "play_fixture.h"
#include "services/devtools/send_mail.h"
#include "support/loopback_smtp_server.h"

namespace {

using namespace std::chrono_literals;

struct ErrorMailPlay : PlayFixture {
  ErrorMailPlay() { prefix = "error_mail_play"; }
  void TearDown() override {
    engine::mail::Outbox::Instance().WaitIdle(30s);
    PlayFixture::TearDown();
  }
  static size_t Delivered(const LoopbackSmtpServer& smtp) {
    EXPECT_TRUE(engine::mail::Outbox::Instance().WaitIdle(30s));
    return smtp.Mails().size();
  }
};

}  // namespace

TEST_F(ErrorMailPlay, AMailCarriesTheVersionTheTimeAwayAndTheErrorHeldBackBeforeIt) {
  LoopbackSmtpServer smtp;
  MailSettings& s = SendMail::settings;
  s.host = "127.0.0.1";
  s.port = smtp.Port();
  s.account = "reporter@example.org";
  s.authorizationCode = "code";
  s.caFile = smtp.CaFile();
  ASSERT_TRUE(BootGame());

  // Two hours away: sent away (which saves the leave time), then started again on the network clock's
  // later time (a restore of a window that kept running is no time away).
  const DateTime left = DateTime::FromCivil(2026, 5, 1, 8, 0, 0);
  GetTime::StopForTest();
  GetTime::PublishForTest(true, left);
  engine::FrameLoop::SendApplicationPause(true);
  engine::SceneManager::LoadSceneNow(game::kGameScene);
  GetTime::StopForTest();
  GetTime::PublishForTest(true, left.AddTicks(7200 * DateTime::kTicksPerSecond));
  ASSERT_TRUE(WaitBoot());
  Frames(1);

  const size_t before = Delivered(smtp);
  Debug::LogError("第一个错误");
  ASSERT_EQ(Delivered(smtp), before + 1);
  const ParsedMail first = ParseMail(smtp.Mails().back().data);
  EXPECT_EQ(first.subject, "AndriodHestra错误日志  版本号：1.11.0");
  EXPECT_NE(first.text.find("详细日志：,\r\n离线时间为 = 120"), std::string::npos) << first.text;

  // Held back by the spacing while the game logs on: it comes with the next mail.
  Debug::LogError("第二个错误");
  for (int i = 0; i < 20; ++i) Debug::Log("一行 " + std::to_string(i));
  EXPECT_EQ(Delivered(smtp), before + 1);
  Frames(static_cast<int>(SendMail::kErrorMailSpacing) + 2, 1.0f);
  ASSERT_GE(Delivered(smtp), before + 2);
  bool carried = false;
  for (size_t m = before + 1; m < smtp.Mails().size(); ++m)
    carried = carried || ParseMail(smtp.Mails()[m].data).text.find("错误信息：,第二个错误\n") != std::string::npos;
  EXPECT_TRUE(carried);
}
