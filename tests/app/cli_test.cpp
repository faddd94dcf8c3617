// The executable's contract: options, exit statuses and a reproducible summary.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "engine/json.h"

namespace {

struct Result {
  int status;
  std::string out;
};

/// Runs the executable with args; its standard output, and its standard error too when errors is set.
Result Exec(const std::string& args, bool errors = false) {
  const std::string cmd = std::string(CIV_EXE) + " " + args + (errors ? " 2>&1" : " 2>/dev/null");
  Result r{-1, {}};
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return r;
  std::array<char, 4096> buf{};
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  const int raw = pclose(p);
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return r;
}

std::string LastLine(const std::string& out) {
  std::string s = out;
  while (!s.empty() && s.back() == '\n') s.pop_back();
  const auto pos = s.rfind('\n');
  return pos == std::string::npos ? s : s.substr(pos + 1);
}

std::filesystem::path FreshDir(const std::string& name) {
  auto d = civtest::TempDir("cli_" + name);
  std::filesystem::remove_all(d);
  return d;
}

}  // namespace

TEST(Cli, BadOptionsExitWithTwoNamingTheOption) {
  // Values out of range would sleep for years a frame, make a step of no time, or never reach the end. (With
  // --help before them a value taken for good shows the usage instead of running the game; after them it could
  // be taken as the value of an option that wants one.)
  // A chat line is refused as the chat box refuses it: bytes that are no UTF-8, more than 40 units (an emoji
  // counts two).
  std::string emoji;
  for (int i = 0; i < 21; ++i) emoji += "\xF0\x9F\x98\x80";
  const std::vector<std::string> bads{"--bogus", "--seconds", "--seconds abc", "--seconds -1", "--seconds 1e300",
                                      "--seed x", "--speed 0", "--speed 1e-10", "--speed 1e-300", "--delta 1e-300",
                                      "--delta 2", "--server localhost", "--server 127.0.0.1:0", "--server :6666",
                                      "--server ::1:80", "--chat", "--chat 'a\xff" "b'",
                                      "--chat " + std::string(41, 'x'), "--chat " + emoji, "--open", "--open shop"};
  for (const std::string& bad : bads) {
    const Result r = Exec("--help " + bad, true);
    EXPECT_EQ(r.status, 2) << bad;
    const std::string option = bad.substr(0, bad.find(' '));
    EXPECT_NE(r.out.find(option), std::string::npos) << bad << ": " << r.out;
  }
  for (const std::string& good : {std::string(40, 'x'), std::string("你好")}) {
    EXPECT_EQ(Exec("--help --chat " + good).status, 0) << good;
  }
}

TEST(Cli, SeededHeadlessRunPrintsTheSameSummaryTwice) {
  const auto dir = FreshDir("summary");
  const std::string args = "--headless --seconds 20 --seed 1 --summary --data-dir " + dir.string();
  const Result first = Exec(args);
  ASSERT_EQ(first.status, 0);
  std::filesystem::remove_all(dir);
  const Result second = Exec(args);
  ASSERT_EQ(second.status, 0);
  std::filesystem::remove_all(dir);
  const std::string line = LastLine(first.out);
  EXPECT_EQ(line, LastLine(second.out));
  const Json j = Json::parse(line);
  for (const char* key : {"passes", "gameSeconds", "money", "gdp", "population", "age", "buildings", "saveFile", "troops",
                          "battleForce", "battlesWon", "techPoint", "techsResearched", "ordersDelivered", "dailyClaimed",
                          "rank", "prestige", "officials",
                          "guideStep"})
    EXPECT_TRUE(j.contains(key)) << key;
  EXPECT_GT(j["passes"].get<int64_t>(), 0);
  EXPECT_GE(j["gameSeconds"].get<double>(), 20.0);
  EXPECT_EQ(j["age"], "PrimitiveAge");
  EXPECT_EQ(j["techsResearched"], 0);
  EXPECT_EQ(j["ordersDelivered"], 0);
  EXPECT_EQ(j["dailyClaimed"], 0);
  EXPECT_EQ(j["rank"], "Nan") << "a new world's rank once the offices have loaded";
  EXPECT_EQ(j["prestige"], 0);
  EXPECT_EQ(j["officials"], 0);
  EXPECT_EQ(j["guideStep"], "guide_01") << "a new player starts the tutorial at its first step";
}

TEST(Cli, ADataFolderWhosePathIsNoUtf8IsShownReplacedInTheSummaryAndTheLog) {
  const auto base = FreshDir("bytes");
  std::filesystem::create_directories(base);
  const std::string folder = (base / "x\xff").string();
  // The second run reads the first one's save, and logs its path.
  ASSERT_EQ(Exec("--headless --seconds 2 --data-dir '" + folder + "'").status, 0);
  const Result r = Exec("--headless --seconds 2 --summary --log --data-dir '" + folder + "'", true);
  ASSERT_EQ(r.status, 0) << r.out;
  const size_t summary = r.out.rfind("{\"passes\"");
  ASSERT_NE(summary, std::string::npos) << r.out;
  const Json j = Json::parse(r.out.substr(summary, r.out.find('\n', summary) - summary));
  ASSERT_TRUE(j["saveFile"].is_string());
  const std::string shown = (base / "x\xEF\xBF\xBD").string();
  EXPECT_EQ(j["saveFile"].get<std::string>().rfind(shown, 0), 0u) << j["saveFile"];
  EXPECT_NE(r.out.find("[Log] 当前读取路径" + shown), std::string::npos) << r.out.substr(0, 2000);
  EXPECT_EQ(r.out.find(folder), std::string::npos) << "no byte that is no UTF-8 reaches the log";
  std::filesystem::remove_all(base);
}
