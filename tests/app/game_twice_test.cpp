// The whole game run twice in one process, the process state reset between: the same seeded run gives the
// same summary, so nothing of the first run leaks into the second.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/game/options.h"
#include "app/game/runner.h"
#include "core/get_time.h"
#include "engine/process_state.h"
#include "support/temp_dir.h"

namespace {

/// One seeded headless run of the game on a fresh data folder; its printed summary.
std::string SeededRun(const std::filesystem::path& dir) {
  engine::ResetProcessState();
  std::filesystem::remove_all(dir);
  GetTime::SetEndpoint("");
  game::Options o;
  o.headless = true;
  o.seconds = 600;
  o.seed = 1;
  o.dataDir = dir.string();
  o.summary = true;
  testing::internal::CaptureStdout();
  game::PrepareGame(o);
  const int status = game::RunHeadless(o);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 0);
  return out;
}

}  // namespace

TEST(GameTwice, TheSecondSeededRunInTheSameProcessPrintsTheSameSummary) {
  const std::filesystem::path dir = civtest::TempDir("game_twice");
  const std::string first = SeededRun(dir);
  ASSERT_NE(first.find("\"passes\":"), std::string::npos) << first;
  EXPECT_EQ(first.find("\"passes\":0,"), std::string::npos) << "the economy ran: " << first;
  const std::string second = SeededRun(dir);
  EXPECT_EQ(second, first);
  std::filesystem::remove_all(dir);
}
