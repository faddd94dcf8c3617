// The mail reporter against a loopback mail server: report body and headers, spacing of error mails, the
// player's problem report, bounds, failures and the reporter switched off.
#include "services/devtools/send_mail.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/game_saver.h"
#include "engine/frame_loop.h"
#include "engine/log.h"
#include "engine/net/mail.h"
#include "engine/scene.h"
#include "engine/storage/paths.h"
#include "engine/storage/save_file.h"
#include "engine/system_info.h"
#include "support/loopback_smtp_server.h"
#include "support/temp_dir.h"

namespace {

using namespace std::chrono_literals;

class SendMailTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = civtest::TempDir("send_mail");
    std::filesystem::remove_all(dir);
    engine::Paths::SetPersistentDataPath(dir);
    logToken = engine::LogStream().Subscribe([this](const std::string& m, const std::string&, engine::LogType t) {
      logged.emplace_back(t, m);
    });
    engine::SceneManager::RegisterScene("MailTest", [](engine::Scene& s) {
      s.CreateObject("SendMail")->AddComponent<SendMail>();
    });
    engine::SceneManager::LoadSceneNow("MailTest");
  }
  /// The mails of the test are out (their failures logged here) before the log stops coming here.
  void TearDown() override {
    engine::mail::Outbox::Instance().WaitIdle(30s);
    engine::LogStream().Unsubscribe(logToken);
    std::filesystem::remove_all(dir);
  }

  // Runs after the reporter has woken, so a test depends on the static settings being looked at
  // when a mail is sent. The CA file lets the client verify the loopback server's certificate.
  static void Configure(const LoopbackSmtpServer& smtp) {
    MailSettings& s = SendMail::settings;
    s.host = "127.0.0.1";
    s.port = smtp.Port();
    s.account = "reporter@example.org";
    s.authorizationCode = "auth-code-42";
    s.feedbackRecipient = "feedback@example.org";
    s.caFile = smtp.CaFile();
  }
  /// Real seconds of frames, one second each.
  static void Run(int seconds) {
    for (int i = 0; i < seconds; ++i) engine::FrameLoop::Step(1.0f);
  }
  /// Lets the outbox finish, so the server's count of mails is final.
  static size_t Delivered(const LoopbackSmtpServer& smtp) {
    // Without this wait, a check that no further mail came could pass while one was still on its
    // way.
    EXPECT_TRUE(engine::mail::Outbox::Instance().WaitIdle(30s));
    return smtp.Mails().size();
  }
  static std::string Text(const LoopbackSmtpServer& smtp, size_t i) { return ParseMail(smtp.Mails().at(i).data).text; }
  int Count(engine::LogType type) const {
    int n = 0;
    for (const auto& [t, m] : logged) n += t == type ? 1 : 0;
    return n;
  }

  std::filesystem::path dir;
  std::vector<std::pair<engine::LogType, std::string>> logged;
  engine::Event<const std::string&, const std::string&, engine::LogType>::Token logToken = 0;
};

TEST_F(SendMailTest, AnErrorMailsTheRecentLinesTheExtraLogAndTheDevice) {
  LoopbackSmtpServer smtp;
  Configure(smtp);
  for (int i = 1; i <= 6; ++i) Debug::Log("line" + std::to_string(i));
  Debug::LogWarning("ignored warning");
  SendMail::Instance()->AddLog("离线时间为 = 12");
  Debug::LogError("建筑为空");
  ASSERT_TRUE(smtp.WaitForMails(1, 30s));

  const LoopbackSmtpServer::Mail mail = smtp.Mails()[0];
  EXPECT_TRUE(mail.tls);
  EXPECT_EQ(mail.authUser, "reporter@example.org");
  EXPECT_EQ(mail.authPassword, "auth-code-42");
  EXPECT_EQ(mail.from, "reporter@example.org");
  EXPECT_EQ(mail.to, std::vector<std::string>{"reporter@example.org"});  // the account reports to itself
  const ParsedMail parsed = ParseMail(mail.data);
  EXPECT_EQ(parsed.subject, "AndriodHestra错误日志  版本号：1.11.0");  // the application version, set by nobody
  EXPECT_TRUE(parsed.attachments.empty());

  // The five newest ordinary lines, then the error with its stack trace, each followed by two empty lines.
  const std::string& body = parsed.text;
  const std::string lines = "错误信息：,line2\n\n\n错误信息：,line3\n\n\n错误信息：,line4\n\n\n错误信息：,line5\n\n\n"
                            "错误信息：,line6\n\n\n错误信息：,建筑为空\n";
  EXPECT_EQ(body.rfind(lines, 0), 0u) << body;
  EXPECT_EQ(body.find("ignored warning"), std::string::npos);
  const size_t log = body.find("\n\n\n详细日志：,\r\n离线时间为 = 12\n发送时间：,");
  EXPECT_NE(log, std::string::npos);
  size_t at = log;
  const std::vector<std::string> device = {
      "设备模型：,", "设备名称：,", "设备类型：,Desktop\n", "设备唯一标识符：," + SystemInfo::deviceUniqueIdentifier() + "\n",
      "显卡名称：,Null Device\n", "显存大小（单位：MB）：,0\n", "是否支持多线程渲染：,False\n", "支持的渲染目标数量：,1\n",
      "系统内存大小（单位：MB）：,", "操作系统：,"};
  for (const std::string& label : device) {
    const size_t next = body.find(label, at);
    EXPECT_NE(next, std::string::npos) << label;
    at = next == std::string::npos ? at : next;
  }
  EXPECT_EQ(body.back(), '\n');
  EXPECT_EQ(body.find("auth-code-42"), std::string::npos);
}

TEST_F(SendMailTest, AnErrorStormSendsOneMailPerSpacingWithTheErrorsGathered) {
  LoopbackSmtpServer smtp;
  Configure(smtp);
  Debug::LogError("first");
  EXPECT_EQ(Delivered(smtp), 1u);

  // A storm of errors inside the spacing is held back, frames going on as usual.
  for (int i = 0; i < 200; ++i) {
    Debug::LogError("storm " + std::to_string(i));
    if (i % 4 == 0) engine::FrameLoop::Step(1.0f);
  }
  Run(static_cast<int>(SendMail::kErrorMailSpacing) - 52);
  EXPECT_EQ(Delivered(smtp), 1u);

  Run(2);  // the spacing is over: one mail gathers what came meanwhile, the oldest first
  ASSERT_EQ(Delivered(smtp), 2u);
  const std::string second = Text(smtp, 1);
  EXPECT_NE(second.find("错误信息：,storm 0\n"), std::string::npos);
  EXPECT_LE(second.size(), SendMail::kMaxReportBytes);

  // What one mail had no room for follows in the next ones, one per spacing, until every error went.
  size_t mails = 2;
  for (int k = 0; k < 10; ++k) {
    Run(static_cast<int>(SendMail::kErrorMailSpacing));
    const size_t now = Delivered(smtp);
    EXPECT_LE(now, mails + 1) << "one mail per spacing";
    if (now == mails) break;
    mails = now;
  }
  EXPECT_GT(mails, 2u);
  for (int i = 0; i < 200; ++i) {
    bool found = false;
    for (size_t m = 1; m < mails && !found; ++m)
      found = Text(smtp, m).find("错误信息：,storm " + std::to_string(i) + "\n") != std::string::npos;
    EXPECT_TRUE(found) << i;
  }
  EXPECT_LE(SendMail::Instance()->temp.size(), SendMail::kMaxEntries);

  Run(static_cast<int>(SendMail::kErrorMailSpacing) * 2);  // quiet: nothing more
  EXPECT_EQ(Delivered(smtp), mails);

  Debug::LogError("later");  // the next error after a quiet spell goes at once and repeats the history
  ASSERT_EQ(Delivered(smtp), mails + 1);
  const std::string last = Text(smtp, mails);
  EXPECT_NE(last.find("错误信息：,storm 199\n"), std::string::npos);
  EXPECT_NE(last.find("错误信息：,later\n"), std::string::npos);
}

TEST_F(SendMailTest, AnErrorHeldBackByTheSpacingIsKeptUntilTheNextMailCarriesIt) {
  LoopbackSmtpServer smtp;
  Configure(smtp);
  Debug::LogError("first");
  ASSERT_EQ(Delivered(smtp), 1u);
  // Held back by the spacing, then many ordinary lines, and the same error again: the next mail still
  // carries it, once, with its count.
  for (int k = 0; k < 2; ++k) {
    Debug::LogError("held back");
    for (int i = 0; i < 20; ++i) Debug::Log("ordinary " + std::to_string(k * 20 + i));
  }
  Run(static_cast<int>(SendMail::kErrorMailSpacing) + 1);
  ASSERT_EQ(Delivered(smtp), 2u);
  const std::string second = Text(smtp, 1);
  EXPECT_NE(second.find("错误信息：,held back\n"), std::string::npos) << second;
  EXPECT_NE(second.find("（共2次）\n\n\n"), std::string::npos) << second;
  EXPECT_EQ(second.find("held back", second.find("held back") + 1), std::string::npos) << "listed once";
  EXPECT_NE(second.find("错误信息：,ordinary 39\n"), std::string::npos);
  EXPECT_EQ(second.find("错误信息：,ordinary 30\n"), std::string::npos) << "five ordinary lines, as ever";

  // Errors more than one report holds go in the mails after it: none is lost.
  std::string big(SendMail::kMaxEntryBytes - 64, 'x');
  for (int i = 0; i < 12; ++i) Debug::LogError(std::to_string(i) + big);
  Run(static_cast<int>(SendMail::kErrorMailSpacing) * 3 + 3);
  const size_t mails = Delivered(smtp);
  ASSERT_GE(mails, 4u);
  for (int i = 0; i < 12; ++i) {
    bool found = false;
    for (size_t m = 2; m < mails; ++m) found = found || Text(smtp, m).find("错误信息：," + std::to_string(i) + "xxx") != std::string::npos;
    EXPECT_TRUE(found) << i;
  }
}

// A failed send is logged as a warning, because an error would itself be mailed, fail again and go
// round forever.
TEST_F(SendMailTest, AFailedSendIsAWarningAndNeverReportsItself) {
  LoopbackSmtpServer::Options plain;
  // Without STARTTLS on offer the client must give up before handing over a mail or its login, so
  // the server sees a connection but no mail.
  plain.offerStartTls = false;
  LoopbackSmtpServer smtp(plain);
  Configure(smtp);
  Debug::LogError("boom");
  ASSERT_TRUE(engine::mail::Outbox::Instance().WaitIdle(30s));
  // Three spacings leave room for a retry or a follow-up report to show itself; the single
  // connection below proves there was none.
  Run(static_cast<int>(SendMail::kErrorMailSpacing) * 3);

  // The one error is the test's own "boom"; the failure adds just the warning.
  EXPECT_EQ(Count(engine::LogType::Error), 1);
  EXPECT_EQ(Count(engine::LogType::Warning), 1);
  for (const auto& [t, m] : logged) {
    if (t == engine::LogType::Warning) {
      EXPECT_EQ(m.rfind("邮件发送失败: ", 0), 0u) << m;
    }
    EXPECT_EQ(m.find("auth-code-42"), std::string::npos);
  }
  EXPECT_EQ(smtp.Connections(), 1);
  EXPECT_TRUE(smtp.Mails().empty());
}

TEST_F(SendMailTest, ErrorsFromAnotherThreadAreReportedFromTheMainThread) {
  LoopbackSmtpServer smtp;
  Configure(smtp);
  // Joined at once, so the exception is certainly logged before the next check. It must stay
  // unsent until the main thread runs a frame.
  std::thread([] { Debug::LogException("worker failed"); }).join();
  EXPECT_EQ(Delivered(smtp), 0u);
  engine::FrameLoop::Step(1.0f);
  ASSERT_EQ(Delivered(smtp), 1u);
  EXPECT_NE(Text(smtp, 0).find("错误信息：,worker failed\n"), std::string::npos);
}

TEST_F(SendMailTest, TheProblemReportAttachesTheSaveLibraryFileWhenThereIsOne) {
  LoopbackSmtpServer smtp;
  Configure(smtp);
  Debug::Log("opened the market");
  EXPECT_TRUE(SendMail::Instance()->GetErrorInfoButton("player@example.org", "存档\n读不出来"));
  SaveFile::Save("text", std::string("cells"));
  const std::filesystem::path file = SaveFile::ResolvePath(SaveFile::Default());
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(SendMail::Instance()->GetErrorInfoButton("player@example.org", "又坏了"));
  ASSERT_EQ(Delivered(smtp), 2u);

  for (size_t i = 0; i < 2; ++i) {
    const ParsedMail m = ParseMail(smtp.Mails()[i].data);
    EXPECT_EQ(smtp.Mails()[i].to, std::vector<std::string>{"feedback@example.org"});
    EXPECT_EQ(m.subject, "Hestra玩家BUG反馈  版本号：1.11.0");
    EXPECT_NE(m.text.find("错误信息：,opened the market\n\n\n"), std::string::npos);
  }
  const ParsedMail without = ParseMail(smtp.Mails()[0].data);
  EXPECT_EQ(without.text.rfind("玩家邮箱：,player@example.org\n玩家备注：,存档\n读不出来\n错误信息：", 0), 0u);
  EXPECT_TRUE(without.attachments.empty());
  const ParsedMail with = ParseMail(smtp.Mails()[1].data);
  ASSERT_EQ(with.attachments.size(), 1u);
  EXPECT_EQ(with.attachments[0].first, file.filename().string());
  EXPECT_EQ(with.attachments[0].second, bytes);
}

// Tells whether a text was cut in the middle of a character: the lead byte gives the length, and
// the bytes after it must be there and be continuation bytes. "错" is E9 94 99; cut after two
// bytes, it needs three where two are left, and the result is false.
bool ValidUtf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The shifts compare the lead byte's top bits: 110 means two bytes, 1110 three, 11110 four. A
    // stray continuation byte such as 0x94 matches none of them and gives 0.
    const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

TEST_F(SendMailTest, ReportsAndTheExtraLogStayBounded) {
  LoopbackSmtpServer smtp;
  Configure(smtp);
  SendMail* mail = SendMail::Instance();
  std::string huge;
  for (int i = 0; i < 30000; ++i) huge += "错";  // 90,000 bytes of three-byte characters
  for (int i = 0; i < 5000; ++i) mail->AddLog("offline " + std::to_string(i));
  EXPECT_LE(mail->log_.size(), SendMail::kMaxLogBytes);
  // The line break and "offline 4999" make 14 bytes, so the newest line must end the log: trimming
  // takes from the front.
  EXPECT_EQ(mail->log_.rfind("\r\noffline 4999"), mail->log_.size() - 14);
  EXPECT_EQ(mail->log_.rfind("\r\n", 0), 0u);  // whole lines only

  // The first of these errors is mailed at once and the other nine wait for the spacing. The
  // player's report is not held back, so three mails arrive in all.
  for (int i = 0; i < 10; ++i) Debug::LogError(huge);
  EXPECT_TRUE(mail->GetErrorInfoButton("player@example.org", huge));
  Run(static_cast<int>(SendMail::kErrorMailSpacing) + 1);
  ASSERT_EQ(Delivered(smtp), 3u);
  for (size_t i = 0; i < 3; ++i) {
    const std::string text = Text(smtp, i);
    EXPECT_LE(text.size(), SendMail::kMaxReportBytes);
    EXPECT_TRUE(ValidUtf8(text));
    EXPECT_NE(text.find("错误信息：,错错"), std::string::npos);  // the newest entries that fit are kept
    EXPECT_NE(text.find("\n操作系统：,"), std::string::npos);   // and the device's details always
  }
}

TEST_F(SendMailTest, NothingIsSentUntilHostAndAccountAreSet) {
  LoopbackSmtpServer smtp;
  struct Case {
    const char* name;
    bool host, account;
  };
  // Configure restores both values in every round, since the round before may have cleared one.
  // Running past the spacing gives a held-back mail its chance to leave.
  for (const Case c : {Case{"nothing set", false, false}, Case{"host only", true, false}, Case{"account only", false, true}}) {
    SCOPED_TRACE(c.name);
    Configure(smtp);
    if (!c.host) SendMail::settings.host.clear();
    if (!c.account) SendMail::settings.account.clear();
    Debug::LogError("boom");
    EXPECT_FALSE(SendMail::Instance()->GetErrorInfoButton("player@example.org", "remark"));
    Run(static_cast<int>(SendMail::kErrorMailSpacing) + 1);
  }
  EXPECT_EQ(Delivered(smtp), 0u);
  // No connection and no warning: an unconfigured reporter does not even try, rather than trying
  // and failing.
  EXPECT_EQ(smtp.Connections(), 0);
  EXPECT_EQ(Count(engine::LogType::Warning), 0);
}

TEST_F(SendMailTest, TheSettingsFileSetsTheReporterUpAndNoLineShowsItsCode) {
  LoopbackSmtpServer smtp;
  Configure(smtp);
  SaveFile::Save(MailSettings::kKey, SendMail::settings, GameSaver::ConfigSettings());
  // Clearing the static settings first proves that the values checked below come from the file.
  SendMail::settings = MailSettings{};
  engine::SceneManager::LoadSceneNow("MailTest");  // a new reporter wakes and reads the file
  EXPECT_EQ(SendMail::settings.host, "127.0.0.1");
  Debug::LogError("boom");
  ASSERT_EQ(Delivered(smtp), 1u);
  EXPECT_NE(Text(smtp, 0).find("错误信息：,boom\n"), std::string::npos);
  for (const auto& [t, m] : logged) EXPECT_EQ(m.find("auth-code-42"), std::string::npos) << m;
}

}  // namespace
