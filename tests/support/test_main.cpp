// Test entry point shared by every test binary: the whole process state is put back before and after every
// test, so no test sees what another left behind and no fixture lists what to reset.
#include <gtest/gtest.h>

#include "engine/process_state.h"

namespace {

class ResetAroundEveryTest : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { engine::ResetProcessState(); }
  void OnTestEnd(const ::testing::TestInfo&) override { engine::ResetProcessState(); }
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new ResetAroundEveryTest);
  return RUN_ALL_TESTS();
}
