// Multicast events survive handlers that unsubscribe during the call.
#include "engine/event.h"

#include <gtest/gtest.h>

#include <vector>

TEST(Event, HandlerMayUnsubscribeItselfAndOthersDuringCall) {
  engine::Event<int> ev;
  std::vector<int> calls;
  engine::Event<int>::Token second = 0;
  engine::Event<int>::Token first = ev.Subscribe([&](int v) {
    calls.push_back(1 * v);
    ev.Unsubscribe(first);
    ev.Unsubscribe(second);
  });
  second = ev.Subscribe([&](int v) { calls.push_back(2 * v); });
  ev.Subscribe([&](int v) { calls.push_back(3 * v); });
  ev.Invoke(10);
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
  ev.Subscribe([&] { n += 10; });
  ev.UnsubscribeOwner(&owner);
  ev.Invoke();
  EXPECT_EQ(n, 10);
}
