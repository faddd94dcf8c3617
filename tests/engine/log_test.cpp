// The log stream: a listener that logs is not re-entered, and what it logs still reaches every listener.
#include "engine/log.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

TEST(LogStream, ListenersThatLogAreNotReenteredAndCannotLoopForEver) {
  std::vector<std::string> heard;
  int depth = 0, deepest = 0;
  // A listener that logs an error for every message it hears, as a careless reporter would.
  engine::LogStream().Subscribe([&](const std::string& m, const std::string& trace, engine::LogType t) {
    ++depth;
    deepest = std::max(deepest, depth);
    heard.push_back(m + (t == engine::LogType::Error && !trace.empty() ? " (trace)" : ""));
    if (m.rfind("report", 0) == 0 || m == "first") Debug::LogError("report of " + m);
    --depth;
  });
  Debug::Log("first");
  EXPECT_EQ(deepest, 1) << "never re-entered";
  ASSERT_GE(heard.size(), 3u);
  EXPECT_EQ(heard[0], "first");
  EXPECT_EQ(heard[1], "report of first (trace)") << "a line logged by a listener follows the line it heard";
  EXPECT_LT(heard.size(), 100u) << "a listener's chain of lines ends";

  // The next message is delivered as usual, and so are messages from other threads.
  heard.clear();
  std::thread([] { Debug::LogWarning("elsewhere"); }).join();
  Debug::LogWarning("after");
  EXPECT_EQ(heard, (std::vector<std::string>{"elsewhere", "after"}));
}

}  // namespace
