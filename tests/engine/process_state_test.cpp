// The process-state registry: every registered piece is put back by the one reset, stage by stage.
#include "engine/process_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/scene.h"

namespace {

std::vector<std::string> g_order;  ///< the pieces of this file, in the order the reset put them back

// Registered out of order on purpose: the stage decides, not the order of registration.
const bool kSettings = engine::RegisterReset(engine::ResetStage::Settings, "test: a setting",
                                             [] { g_order.push_back("settings"); });
const bool kState = engine::RegisterReset(engine::ResetStage::State, "test: a registry", [] {
  // The scenes went before: no object of the test's scene is left when the state is put back.
  g_order.push_back(engine::FindObjectOfType<engine::Component>() == nullptr ? "state" : "state, scene still there");
});
const bool kThreads =
    engine::RegisterReset(engine::ResetStage::Threads, "test: a thread", [] { g_order.push_back("threads"); });

}  // namespace

TEST(ProcessState, OneResetPutsEveryPieceBackStageByStage) {
  ASSERT_TRUE(kSettings && kState && kThreads);
  engine::CreateObject("left behind")->AddComponent<engine::Component>();
  g_order.clear();
  engine::ResetProcessState();
  EXPECT_EQ(g_order, (std::vector<std::string>{"threads", "state", "settings"}));

  const std::vector<std::string> listed = engine::RegisteredResets();
  const auto at = [&](const std::string& what) {
    return std::find(listed.begin(), listed.end(), what) - listed.begin();
  };
  EXPECT_LT(at("threads: test: a thread"), at("scenes: the scene, its routines and time"));
  EXPECT_LT(at("scenes: the scene, its routines and time"), at("state: test: a registry"));
  EXPECT_LT(at("state: test: a registry"), at("settings: test: a setting"));
  EXPECT_LT(at("settings: test: a setting"), static_cast<long>(listed.size()));
}
