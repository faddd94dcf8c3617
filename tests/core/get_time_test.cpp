// Network clock: the "Date" header read from a loopback server, the date parser, the thread and the pair.
#include "core/get_time.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/process_state.h"
#include "support/loopback_http_server.h"

namespace {

// The tests drive the network clock through its whole path: a header from the loopback server, the
// parser, and the pair of flag and time that readers see. A test points the clock at a route with
// SetEndpoint, then either calls Get and has the result at once, or calls Start and polls until
// the thread has published. The endpoint and the pair are static, so they outlive a single
// fixture. The text here and the instant below name the same moment and must change together.
const char* const kRfcDate = "Sun, 06 Nov 1994 08:49:37 GMT";
const DateTime kInstant = DateTime::FromCivil(1994, 11, 6, 8, 49, 37, 0, DateTimeKind::Utc);

// Sets the process's time zone for one scope (no clock thread may run meanwhile).
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* tz) {
    // The value is copied into a string because setenv may invalidate the pointer that getenv
    // returned.
    if (const char* old = std::getenv("TZ")) saved_ = old;
    setenv("TZ", tz, 1);
    tzset();
  }
  // A variable that was unset is removed again, not set to empty, because the C library treats the
  // two differently. The second tzset makes the restored zone take effect.
  ~ScopedTimeZone() {
    if (saved_) setenv("TZ", saved_->c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

 private:
  std::optional<std::string> saved_;
};

class GetTimeTest : public testing::Test {
 protected:
  LoopbackHttpServer server_;
};

TEST_F(GetTimeTest, DateHeaderGivesTheInstantInLocalTime) {
  // In POSIX zone strings the sign is reversed: the offset is what must be added to local time to
  // reach UTC. So 08:49:37 UTC becomes 17:19:37 here.
  ScopedTimeZone zone("XST-08:30");  // 8 h 30 min east of UTC, no summer time
  server_.Route("/", {200, {{"Date", kRfcDate}}, "page"});
  // Header names are case-insensitive, and the last "Date" header wins.
  server_.Route("/two", {200, {{"Date", "Mon, 07 Nov 1994 00:00:00 GMT"}, {"date", kRfcDate}}, ""});

  for (const char* path : {"/", "/two"}) {
    GetTime::SetEndpoint(server_.Url(path));
    DateTime t;
    ASSERT_TRUE(GetTime::Get(t)) << path;
    EXPECT_EQ(t.Kind(), DateTimeKind::Local);
    EXPECT_EQ(t.ToString(), "1994/11/06 17:19:37") << path;
    EXPECT_EQ(t.ToUniversalTime(), kInstant) << path;
    EXPECT_EQ(GetTime::sr(), kRfcDate);
  }
  // The endpoint is still "/two" from the loop's last round, and the text overload must format the
  // same local time.
  std::string text;
  EXPECT_TRUE(GetTime::Get(text));
  EXPECT_EQ(text, "1994/11/06 17:19:37");
}

TEST_F(GetTimeTest, FailedFetchGivesFalseAndTheMinimum) {
  server_.Route("/nodate", {200, {{"X-Other", kRfcDate}}, "page"});
  server_.Route("/error", {500, {{"Date", kRfcDate}}, "oops"});
  server_.Route("/garbled", {200, {{"Date", "yesterday"}}, ""});
  // This reply is valid but late, so the expected failure can only come from the fetch giving up
  // before 3.5 s have passed.
  server_.Route("/slow", {200, {{"Date", kRfcDate}}, "", std::chrono::milliseconds(3500)});

  for (const std::string& endpoint :
       {server_.Url("/nodate"), server_.Url("/error"), server_.Url("/garbled"), std::string(), server_.Url("/slow")}) {
    GetTime::SetEndpoint(endpoint);
    // Starting from a real instant shows that a failed Get overwrites its argument with the
    // minimum.
    DateTime t = kInstant;
    EXPECT_FALSE(GetTime::Get(t)) << endpoint;
    EXPECT_TRUE(t.IsMin()) << endpoint;
  }
  // Four requests for four routes: a failed fetch is not repeated within the same Get.
  EXPECT_EQ(server_.Hits("/nodate") + server_.Hits("/error") + server_.Hits("/garbled") + server_.Hits("/slow"), 4);
}

TEST(GetTimeParse, HttpDates) {
  struct Case {
    const char* text;
    bool ok;
  };
  // Each accepted text names the same instant: 10:19:37 less 1 h 30 min is 08:49:37, and 23:49:37
  // on the 5th plus 9 h is 08:49:37 on the 6th.
  const std::vector<Case> cases = {
      {"Sun, 06 Nov 1994 08:49:37 GMT", true},
      {"  Sun,  6 Nov 1994 08:49:37 GMT ", true},
      {"06 Nov 1994 08:49:37 UTC", true},
      {"Sun, 06 Nov 1994 10:19:37 +0130", true},
      {"Sat, 05 Nov 1994 23:49:37 -0900", true},
      {"", false},
      {"Sun, 06 Nov 1994 08:49:37", false},  // no zone: the instant would be a guess
      {"Sun, 06 Nov 1994 08:49:37 EST", false},
      {"Sun, 06 Nov 1994 08:49:37 +2500", false},
      {"Sun, 06 Nov 94 08:49:37 GMT", false},
      {"Sun, 31 Feb 1994 08:49:37 GMT", false},
      {"Sun, 06 Foo 1994 08:49:37 GMT", false},
      {"Sun, 06 Nov 1994 24:00:00 GMT", false},
      {"Sun, 06 Nov 1994 8:49:37 GMT", false},
      {"Sunday, 06 Nov 1994 08:49:37 GMT", false},
      {"Sun, 06 Nov 1994 08:49:37 GMT trailing", false},
      {"Mon, 01 Jan 0001 00:00:00 GMT", false},  // the minimum means "no time"
  };
  for (const Case& c : cases) {
    // The year 2000 is a marker: unlike Get, the parser must leave its output untouched when it
    // fails.
    DateTime t = DateTime::FromCivil(2000, 1, 1);
    EXPECT_EQ(GetTime::ParseHttpDate(c.text, t), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(t, kInstant.ToLocalTime()) << c.text;
      EXPECT_EQ(t.Kind(), DateTimeKind::Local) << c.text;
    } else {
      EXPECT_EQ(t, DateTime::FromCivil(2000, 1, 1)) << c.text;
    }
  }
}

TEST_F(GetTimeTest, ThreadStartsOnceAndPublishes) {
  server_.Route("/", {200, {{"Date", kRfcDate}}, ""});
  GetTime::SetEndpoint(server_.Url("/"));
  EXPECT_FALSE(GetTime::canGetNetTime());
  EXPECT_TRUE(GetTime::dateTime().IsMin());

  EXPECT_TRUE(GetTime::Start());
  EXPECT_FALSE(GetTime::Start());  // a scene reload starts nothing
  // Both waits below share this one deadline, so a thread that never publishes leads to a failed
  // check and not to a hang.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!GetTime::canGetNetTime() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const auto [can, time] = GetTime::Snapshot();
  ASSERT_TRUE(can);
  EXPECT_EQ(time, kInstant.ToLocalTime());

  // A failing endpoint turns the pair back to (false, minimum) on a later fetch.
  GetTime::SetEndpoint("");
  while (GetTime::canGetNetTime() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(GetTime::Snapshot(), std::make_pair(false, DateTime::MinValue()));

  // The process reset stops the thread: the next start starts a new one, as in a new process.
  GetTime::PublishForTest(true, kInstant.ToLocalTime());
  // The pair was published as true just before, since after the failed fetch it already held
  // (false, minimum) and the check below would pass without any reset.
  engine::ResetProcessState();
  EXPECT_EQ(GetTime::Snapshot(), std::make_pair(false, DateTime::MinValue()));
  GetTime::SetEndpoint("");
  EXPECT_TRUE(GetTime::Start());
}

TEST_F(GetTimeTest, ReadersNeverSeeAMixedPair) {
  const DateTime t = kInstant.ToLocalTime();
  // Publishing false drops the time that is passed along, so a reader never finds a usable time
  // beside a false flag.
  GetTime::PublishForTest(false, t);
  EXPECT_EQ(GetTime::Snapshot(), std::make_pair(false, DateTime::MinValue()));

  std::atomic<bool> done{false};
  std::thread writer([&] {
    // Even rounds publish (true, t) and odd ones (false, minimum); a reader that took the flag
    // from one round and the time from another would see a mismatch.
    for (int i = 0; i < 20000; ++i) GetTime::PublishForTest(i % 2 == 0, t);
    done = true;
  });
  // Mismatches are counted and checked after the join. A fatal assertion in the loop would return
  // while the thread is still joinable, and its destructor would then terminate the process.
  int mixed = 0;
  while (!done) {
    const auto [can, time] = GetTime::Snapshot();
    if (can ? time != t || time.Kind() != DateTimeKind::Local : !time.IsMin()) ++mixed;
  }
  writer.join();
  EXPECT_EQ(mixed, 0);
}

}  // namespace
