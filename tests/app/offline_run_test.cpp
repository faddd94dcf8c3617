// The offline reward end to end: runs of the executable on one data folder, the network clock served from a
// loopback server and moved between them. Headless, the plain choice is taken through the window's button.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/save_codec.h"
#include "engine/big_integer.h"
#include "engine/json.h"
#include "support/game_process.h"
#include "support/loopback_http_server.h"
#include "support/temp_dir.h"

namespace stdfs = std::filesystem;

namespace {

LoopbackHttpServer::Response DateIs(const std::string& date) { return {200, {{"Date", date}}, ""}; }

constexpr const char* kEight = "Fri, 01 May 2026 08:00:00 GMT";
constexpr const char* kTen = "Fri, 01 May 2026 10:00:00 GMT";
constexpr int64_t kIncome = 10;  ///< money a pass, written into the save before each start

struct OfflineRun : ::testing::Test {
  stdfs::path dir;
  LoopbackHttpServer clock;

  void SetUp() override {
    dir = civtest::TempDir("offline_run");
    stdfs::remove_all(dir);
  }
  void TearDown() override { stdfs::remove_all(dir); }

  /// A run at the clock's date; its output (the log and the summary).
  std::string Run(const char* date, int seconds = 10) {
    clock.Route("/", DateIs(date));
    // Real-time frames, so that the clock's first answer is in before the load measures the time away.
    Game game({"--headless", "--seconds", std::to_string(seconds), "--speed", "20", "--log", "--summary",
               "--data-dir", dir.string(), "--time-url", clock.Url("/")});
    EXPECT_EQ(game.Wait(), 0) << game.output;
    return game.output;
  }
  static Json Summary(const std::string& output) {
    const size_t at = output.rfind("{\"passes\"");
    return at == std::string::npos ? Json() : Json::parse(output.substr(at, output.find('\n', at) - at));
  }
  stdfs::path Newest() const {
    stdfs::path best;
    stdfs::file_time_type bestTime{};
    std::error_code ec;
    for (const auto& e : stdfs::directory_iterator(dir / "Files", ec))
      if (e.path().extension() == ".sav" && e.path().filename().string()[0] != '.' &&
          (best.empty() || e.last_write_time() > bestTime)) {
        best = e.path();
        bestTime = e.last_write_time();
      }
    return best;
  }
  /// The newest save's record, changed by edit and written back under the game's own stamp.
  Json EditNewest(const std::function<void(Json&)>& edit) {
    SaveSettings s;
    s.path = Newest().string();
    Json record = SaveFile::LoadJson(SaveCodec::kRecordKey, s);
    if (edit) {
      edit(record);
      const auto stamp = stdfs::last_write_time(s.path);
      SaveFile::SaveJson(SaveCodec::kRecordKey, record, s);
      stdfs::last_write_time(s.path, stamp);
    }
    return record;
  }
  /// The money a pass the record says the city earned: what the time away pays for.
  Json SetIncome() {
    return EditNewest([](Json& r) { r["moneyIncome"] = kIncome; });
  }
};

TEST(NetworkClockRun, AFailingNetworkClockIsLoggedOnceWithItsAddressAndReason) {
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

TEST_F(OfflineRun, TwoHoursAwayPayThePlainChoiceOnceAndAClockSetBackPaysNothing) {
  const std::string first = Run(kEight, 60);
  EXPECT_EQ(first.find("[Log] 离线收益"), std::string::npos) << "a new world has no time away";
  ASSERT_FALSE(Newest().empty()) << first;
  const Json left = SetIncome();
  ASSERT_FALSE(left["leaveTime"].is_null());

  // Two hours later: 7,200 s × the income, offered plain and threefold, taken plain, once.
  const std::string back = Run(kTen);
  ASSERT_NE(back.find("[Log] 离线收益72000,216000"), std::string::npos) << back;
  const BigInteger paid = BigInteger::Parse(Summary(back)["money"].get<std::string>());
  EXPECT_EQ(paid, BigInteger::Parse(left["money"].get<std::string>()) + BigInteger(7200 * kIncome)) << back;

  // A second start at the same clock time: no time away, nothing more.
  SetIncome();
  const std::string again = Run(kTen);
  EXPECT_EQ(again.find("[Log] 离线收益"), std::string::npos) << again;
  EXPECT_EQ(BigInteger::Parse(Summary(again)["money"].get<std::string>()), paid);

  // The clock moved back two hours: nothing paid, and no countdown moved on (only the run's own seconds).
  const Json before = SetIncome();
  const std::string early = Run(kEight);
  EXPECT_NE(early.find("检测离线收益"), std::string::npos) << early;
  EXPECT_EQ(early.find("[Log] 离线收益"), std::string::npos) << early;
  EXPECT_EQ(BigInteger::Parse(Summary(early)["money"].get<std::string>()), paid);
  // Two hours on would have let every war offer run out; each one with time to spare is still there.
  const Json after = EditNewest(nullptr);
  ASSERT_FALSE(before["warMissions"].empty());
  for (const Json& was : before["warMissions"]) {
    if (was["timeLefe"].get<int64_t>() <= 20) continue;
    const auto& now = after["warMissions"];
    const auto it = std::find_if(now.begin(), now.end(), [&](const Json& o) {
      return o["missionName"] == was["missionName"] && o["battleforce"] == was["battleforce"] &&
             o["amountStr"] == was["amountStr"];
    });
    ASSERT_NE(it, now.end()) << was.dump();
    EXPECT_GE((*it)["timeLefe"].get<int64_t>(), was["timeLefe"].get<int64_t>() - 20) << was.dump();
  }
}
