// Test entry point shared by every test binary: the whole process state is put back before and after every
// test, so no test sees what another left behind and no fixture lists what to reset.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "engine/process_state.h"

namespace {

class ResetAroundEveryTest : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { engine::ResetProcessState(); }
  void OnTestEnd(const ::testing::TestInfo&) override { engine::ResetProcessState(); }
};

}  // namespace

int main(int argc, char** argv) {
  // A test that re-runs this binary for one of its tests (under a virtual display) names it with a filter; a
  // share of a sharded run handed down through the environment would leave that child with no test to run.
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--gtest_filter=", 15) == 0) {
      unsetenv("GTEST_TOTAL_SHARDS");
      unsetenv("GTEST_SHARD_INDEX");
    }
  }
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new ResetAroundEveryTest);
  return RUN_ALL_TESTS();
}
