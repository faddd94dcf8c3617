// The offline reward end to end: two runs of the executable on one data folder, the network clock served
// from a loopback server and moved on between them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/game_process.h"
#include "support/loopback_http_server.h"
#include "support/temp_dir.h"

namespace {

LoopbackHttpServer::Response DateIs(const std::string& date) { return {200, {{"Date", date}}, ""}; }

TEST(OfflineRun, TimeAwayBetweenTwoRunsIsPaidInTheOfflineRewardWindow) {
  const std::filesystem::path dir = civtest::TempDir("offline_run");
  std::filesystem::remove_all(dir);
  LoopbackHttpServer clock;
  clock.Route("/", DateIs("Fri, 01 May 2026 08:00:00 GMT"));
  // Real-time frames, so that the clock's first answer is in before the leaving save stamps the time.
  const std::vector<std::string> args{"--headless", "--seconds", "400", "--speed", "100", "--log",
                                      "--data-dir", dir.string(), "--time-url", clock.Url("/")};
  Game first(args);
  ASSERT_EQ(first.Wait(), 0) << first.output;
  EXPECT_EQ(first.output.find("[Log] 离线收益"), std::string::npos) << "a new world has no time away";

  clock.Route("/", DateIs("Fri, 01 May 2026 10:00:00 GMT"));
  Game second(args);
  ASSERT_EQ(second.Wait(), 0) << second.output;
  EXPECT_NE(second.output.find("检测离线收益"), std::string::npos) << second.output;
  const size_t at = second.output.find("[Log] 离线收益");
  ASSERT_NE(at, std::string::npos) << "two hours away open the window\n" << second.output;
  std::filesystem::remove_all(dir);
}

TEST(OfflineRun, AFailingNetworkClockIsLoggedOnceWithItsAddressAndReason) {
  const std::filesystem::path dir = civtest::TempDir("clock_fails");
  std::filesystem::remove_all(dir);
  LoopbackHttpServer clock;
  clock.Route("/", {503, {{"Date", "Fri, 01 May 2026 08:00:00 GMT"}}, ""});
  // Real-time frames for some seconds: the clock is asked every second and fails every time.
  Game game({"--headless", "--seconds", "400", "--speed", "100", "--log", "--data-dir", dir.string(), "--time-url",
             clock.Url("/")});
  ASSERT_EQ(game.Wait(), 0) << game.output;
  EXPECT_GE(clock.Hits("/"), 2);
  const std::string line = "[Warning] network clock " + clock.Url("/") + " failed: HTTP status 503\n";
  size_t lines = 0;
  for (size_t at = game.output.find(line); at != std::string::npos; at = game.output.find(line, at + 1)) ++lines;
  EXPECT_EQ(lines, 1u) << game.output;
  std::filesystem::remove_all(dir);
}

}  // namespace
