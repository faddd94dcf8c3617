// Multicast events survive handlers that unsubscribe during the call; phased events keep their phase order.
#include "engine/event.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(Event, HandlerMayUnsubscribeItselfAndOthersDuringCall) {
  engine::Event<int> ev;
  std::vector<int> calls;
  // Declared ahead of the first handler because that handler's body names it. Both tokens are
  // captured by reference and read only when the event is invoked, after the Subscribe calls have
  // filled them in.
  engine::Event<int>::Token second = 0;
  engine::Event<int>::Token first = ev.Subscribe([&](int v) {
    calls.push_back(1 * v);
    ev.Unsubscribe(first);
    ev.Unsubscribe(second);
  });
  second = ev.Subscribe([&](int v) { calls.push_back(2 * v); });
  ev.Subscribe([&](int v) { calls.push_back(3 * v); });
  ev.Invoke(10);
  // The second handler was still subscribed when the call began, yet its 20 is absent: a handler
  // removed during a call is skipped in that same call, while the third still runs.
  EXPECT_EQ(calls, (std::vector<int>{10, 30}));
  ev.Invoke(1);
  EXPECT_EQ(calls, (std::vector<int>{10, 30, 3}));
  EXPECT_EQ(ev.Count(), 1u);
}

TEST(Event, OwnerUnsubscribesAllItsHandlers) {
  engine::Event<> ev;
  int n = 0;
  int owner = 0;
  ev.Subscribe([&] { ++n; }, &owner);
  ev.Subscribe([&] { ++n; }, &owner);
  // This handler has no owner and adds 10 instead of 1, so a total of exactly 10 shows that it ran
  // once and neither owned handler ran.
  ev.Subscribe([&] { n += 10; });
  ev.UnsubscribeOwner(&owner);
  ev.Invoke();
  EXPECT_EQ(n, 10);
}

TEST(PhasedEvent, PhasesRunInTheirOrderWhateverTheOrderOfJoining) {
  enum class Step { First, Second, Third, Count };
  engine::PhasedEvent<Step, int> e;
  std::vector<std::string> order;
  int owner = 0;
  e.Subscribe(Step::Third, [&](int v) { order.push_back("third " + std::to_string(v)); });
  // Joins after the Third handler but must run before it. Within one phase the order of joining
  // still counts, so "first again" follows this one.
  e.Subscribe(Step::First, [&](int v) { order.push_back("first " + std::to_string(v)); }, &owner);
  e.Subscribe(Step::First, [&](int v) { order.push_back("first again " + std::to_string(v)); });
  e.InvokeAll(1);
  EXPECT_EQ(order, (std::vector<std::string>{"first 1", "first again 1", "third 1"}));

  order.clear();
  e.Invoke(Step::Second, 2);  // nobody joined it
  e.UnsubscribeOwner(&owner);
  e.Invoke(Step::First, 3);
  EXPECT_EQ(order, (std::vector<std::string>{"first again 3"}));
  EXPECT_EQ(e.Count(Step::Third), 1u);
}
