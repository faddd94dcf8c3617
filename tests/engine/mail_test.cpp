// SMTP client against a loopback mail server: STARTTLS first, login, headers, body, attachments, refusals.
#include "engine/net/mail.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/loopback_smtp_server.h"

namespace {

using engine::mail::Message;
using engine::mail::Server;
using namespace std::chrono_literals;

LoopbackSmtpServer::Options Peer(bool startTls = true, std::string host = "127.0.0.1", std::string password = "",
                                 int dataReply = 250) {
  LoopbackSmtpServer::Options o;
  o.offerStartTls = startTls;
  o.certificateHost = std::move(host);
  if (!password.empty()) {
    o.user = "reporter@example.org";
    o.password = std::move(password);
  }
  o.dataReply = dataReply;
  return o;
}

// Builds settings that match a default peer. The host must equal the name in the peer's
// certificate, and caFile lets the client verify a certificate that the system's store does not
// know.
Server ServerFor(const LoopbackSmtpServer& smtp) {
  Server s;
  s.host = "127.0.0.1";
  s.port = smtp.Port();
  s.user = "reporter@example.org";
  s.password = "code-1234";
  s.caFile = smtp.CaFile();
  s.timeoutMs = 10000;
  return s;
}

Message SimpleMessage() {
  Message m;
  m.from = "reporter@example.org";
  m.to = {"makers@example.org"};
  m.subject = "report";
  m.body = "hello";
  return m;
}

// Looks for a command by its prefix among the lines received outside TLS, so "AUTH" matches
// whatever mechanism or argument follows. The match is case-sensitive.
bool SaidInClear(const LoopbackSmtpServer& smtp, const std::string& command) {
  for (const auto& [tls, line] : smtp.Commands())
    if (!tls && line.rfind(command, 0) == 0) return true;
  return false;
}

TEST(Mail, SendsInsideTlsWithLoginHeadersBodyAndAttachment) {
  LoopbackSmtpServer smtp(Peer(true, "127.0.0.1", "code-1234"));
  const std::filesystem::path file = testing::TempDir() + "mail_test_attachment.sav";
  // An array rather than a pointer, so that sizeof gives the full length despite the leading null;
  // the subtracted 1 is the literal's own terminator. The data holds a dot alone on a line, the
  // sequence that ends a message in SMTP, and must still arrive complete.
  static constexpr char kBytes[] = "\x00\x01\xFF binary\r\n.\r\nrest";
  const std::string bytes(kBytes, sizeof kBytes - 1);
  // The temporary stream is closed at the end of this statement, so the file is fully written
  // before Send reads it.
  std::ofstream(file, std::ios::binary) << bytes;

  Message m;
  m.from = "reporter@example.org";
  m.to = {"makers@example.org", "qa@example.org"};
  // Long enough to need several encoded words, with characters of every UTF-8 length.
  m.subject = "AndriodHestra错误日志  版本号：1.11 ✓ 𝄞 " + std::string(40, 'x') + "終";
  // Lines that start with a dot, a lone dot and Chinese text must all arrive unchanged.
  m.body = "错误信息：,boom\n\n\n.\n.hidden\n详细日志：,\r\nend";
  // The second field is left empty, and the attachment then arrives under the file's own name, as
  // checked below.
  m.attachments = {{file, ""}};
  // A fixed UTC time makes the Date header predictable, with offset +0000 whatever the zone of the
  // machine.
  m.date = DateTime::FromCivil(2024, 3, 9, 8, 5, 7, 0, DateTimeKind::Utc);

  // Send reports by its return value: an empty string is success, any other text is the error.
  EXPECT_EQ(engine::mail::Send(ServerFor(smtp), m), "");
  ASSERT_EQ(smtp.Mails().size(), 1u);
  const LoopbackSmtpServer::Mail got = smtp.Mails()[0];
  EXPECT_TRUE(got.tls);
  EXPECT_EQ(got.authUser, "reporter@example.org");
  EXPECT_EQ(got.authPassword, "code-1234");
  EXPECT_EQ(got.from, "reporter@example.org");
  EXPECT_EQ(got.to, (std::vector<std::string>{"makers@example.org", "qa@example.org"}));
  // Nothing but the greeting and the switch to TLS is said in clear.
  for (const auto& [tls, line] : smtp.Commands())
    if (!tls) {
      EXPECT_TRUE(line.rfind("EHLO", 0) == 0 || line == "STARTTLS") << line;
    }

  const ParsedMail parsed = ParseMail(got.data);
  EXPECT_EQ(parsed.subject, m.subject);
  EXPECT_EQ(parsed.headers.at("from"), "<reporter@example.org>");
  EXPECT_EQ(parsed.headers.at("to"), "<makers@example.org>, <qa@example.org>");
  EXPECT_EQ(parsed.headers.at("date"), "Sat, 09 Mar 2024 08:05:07 +0000");
  EXPECT_EQ(parsed.text, m.body);
  ASSERT_EQ(parsed.attachments.size(), 1u);
  EXPECT_EQ(parsed.attachments[0].first, "mail_test_attachment.sav");
  EXPECT_EQ(parsed.attachments[0].second, bytes);
  for (const auto& [name, value] : parsed.headers) {
    // No control character, line breaks included, may be left in a parsed header value. The cast
    // matters where char is signed: bytes of UTF-8 text would be negative there and fail the
    // comparison.
    for (const char c : value) EXPECT_GE(static_cast<unsigned char>(c), 0x20) << name;
  }
  std::filesystem::remove(file);
}

TEST(Mail, RefusesAnythingButVerifiedTls) {
  struct Case {
    const char* name;
    LoopbackSmtpServer::Options peer;
    bool trustPeer;
  };
  const Case cases[] = {
      {"server without STARTTLS", Peer(false), true},
      {"certificate of an unknown authority", Peer(), false},
      {"certificate made for another host", Peer(true, "mail.example.org"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackSmtpServer smtp(c.peer);
    Server server = ServerFor(smtp);
    if (!c.trustPeer) server.caFile.clear();  // the system's store knows nothing of the test's authority
    EXPECT_NE(engine::mail::Send(server, SimpleMessage()), "");
    EXPECT_TRUE(smtp.Mails().empty());
    // One connection shows that the client did reach the peer and gave up there, without a second
    // attempt. The next two checks show that neither login nor sender went out in clear before it
    // stopped.
    EXPECT_EQ(smtp.Connections(), 1);
    EXPECT_FALSE(SaidInClear(smtp, "AUTH"));
    EXPECT_FALSE(SaidInClear(smtp, "MAIL"));
  }
}

TEST(Mail, ReportsFailuresWithoutThePassword) {
  // The peer expects "other" while ServerFor supplies "code-1234", so the login fails. The error
  // text must not repeat the password that was sent.
  LoopbackSmtpServer wrongLogin(Peer(true, "127.0.0.1", "other"));
  const std::string loginError = engine::mail::Send(ServerFor(wrongLogin), SimpleMessage());
  EXPECT_NE(loginError, "");
  EXPECT_EQ(loginError.find("code-1234"), std::string::npos);

  // This peer is given no password and answers the message data with 554, so the failure comes at
  // the last step and no mail is kept.
  LoopbackSmtpServer refusing(Peer(true, "127.0.0.1", "", 554));
  EXPECT_NE(engine::mail::Send(ServerFor(refusing), SimpleMessage()), "");
  EXPECT_TRUE(refusing.Mails().empty());

  // Addresses that would smuggle header lines, and a missing attachment, are refused before connecting.
  LoopbackSmtpServer unused;
  Message injected = SimpleMessage();
  // The line break would end the From header and turn the rest into a Bcc header of its own.
  injected.from = "reporter@example.org\r\nBcc: someone@example.org";
  Message smuggledRecipient = SimpleMessage();
  // The closing bracket would end the first address early and add a second recipient inside one
  // entry.
  smuggledRecipient.to = {"makers@example.org>, <x@example.org"};
  Message missingFile = SimpleMessage();
  missingFile.attachments = {{testing::TempDir() + "no_such_file.sav", ""}};
  for (const Message& m : {injected, smuggledRecipient, missingFile}) EXPECT_NE(engine::mail::Send(ServerFor(unused), m), "");
  EXPECT_EQ(unused.Connections(), 0);
}

TEST(Mail, OutboxSendsInOrderOffTheCallingThread) {
  LoopbackSmtpServer smtp;
  // Guards results and threads, which the callbacks fill from another thread.
  std::mutex mutex;
  std::vector<std::string> results;
  std::vector<std::thread::id> threads;
  for (const char* subject : {"first", "second"}) {
    Message m = SimpleMessage();
    m.subject = subject;
    engine::mail::Outbox::Instance().Post(ServerFor(smtp), m, [&](const std::string& error) {
      std::lock_guard<std::mutex> lock(mutex);
      results.push_back(error);
      threads.push_back(std::this_thread::get_id());
    });
  }
  // The callbacks hold references to this test's locals, so the outbox must be idle before the
  // vectors are read and before the test returns.
  ASSERT_TRUE(engine::mail::Outbox::Instance().WaitIdle(20s));
  ASSERT_EQ(smtp.Mails().size(), 2u);
  EXPECT_EQ(ParseMail(smtp.Mails()[0].data).subject, "first");
  EXPECT_EQ(ParseMail(smtp.Mails()[1].data).subject, "second");
  EXPECT_EQ(results, (std::vector<std::string>{"", ""}));
  for (const auto& id : threads) EXPECT_NE(id, std::this_thread::get_id());
}

}  // namespace
