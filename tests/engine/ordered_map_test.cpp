// The insertion-ordered map: a map cleared and refilled (as the per-pass tables are) behaves as a new one.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/ordered_map.h"

using engine::OrderedMap;

namespace {

std::vector<std::pair<std::string, int>> Entries(const OrderedMap<std::string, int>& m) {
  return {m.begin(), m.end()};
}

}  // namespace

TEST(OrderedMapTest, ARefilledMapKeepsTheNewOrderAndFindsOnlyTheNewKeys) {
  OrderedMap<std::string, int> m;
  for (const char* k : {"食物", "木材", "石头", "石器"}) m[k] = 1;
  m.clear();
  EXPECT_TRUE(m.empty());
  EXPECT_FALSE(m.contains("食物"));

  // Fewer keys than before, in another order, one of them new: the kept index nodes take new keys.
  m["石头"] = 3;
  m["铜"] = 4;
  m["食物"] = 5;
  EXPECT_EQ(Entries(m), (std::vector<std::pair<std::string, int>>{{"石头", 3}, {"铜", 4}, {"食物", 5}}));
  EXPECT_FALSE(m.contains("木材"));
  EXPECT_FALSE(m.insert("铜", 9));
  EXPECT_EQ(m.at("铜"), 4);

  OrderedMap<std::string, int> copy = m;  // a copy holds the entries, not the kept nodes
  EXPECT_TRUE(copy == m);
  ASSERT_TRUE(m.erase("石头"));
  EXPECT_EQ(*m.find("食物"), 5);
  EXPECT_EQ(copy.at("石头"), 3);
  copy.clear();
  copy = m;
  EXPECT_EQ(Entries(copy), (std::vector<std::pair<std::string, int>>{{"铜", 4}, {"食物", 5}}));
  m.clear();
  for (int i = 0; i < 100; ++i) m[std::to_string(i)] = i;  // more keys than nodes were kept
  EXPECT_EQ(m.size(), 100u);
  EXPECT_EQ(m.at("42"), 42);
  EXPECT_EQ(m.begin()->first, "0");
}

TEST(OrderedMapTest, RemovingByAConditionKeepsTheOrderOfTheRestAndFindsThemAtTheirNewPlaces) {
  OrderedMap<std::string, int> m;
  for (int i = 0; i < 10; ++i) m["k" + std::to_string(i)] = i;
  EXPECT_EQ(m.erase_if([](const std::string&, int v) { return v % 3 != 0; }), 6u);
  EXPECT_EQ(Entries(m), (std::vector<std::pair<std::string, int>>{{"k0", 0}, {"k3", 3}, {"k6", 6}, {"k9", 9}}));
  EXPECT_FALSE(m.contains("k1"));
  EXPECT_EQ(m.at("k9"), 9);
  m["k1"] = 1;
  EXPECT_EQ(Entries(m).back(), (std::pair<std::string, int>{"k1", 1}));
  EXPECT_EQ(m.erase_if([](const std::string&, int) { return false; }), 0u);
  EXPECT_EQ(m.size(), 5u);
}

// The pass keeps pointers to entries under the layout number: every change that may move an entry or give
// its place to another key must change the number, and nothing else may (else the pass looks up again).
TEST(OrderedMapTest, TheLayoutNumberChangesExactlyWhenAnEntryMayHaveMoved) {
  using Map = OrderedMap<std::string, int>;
  auto filled = [] {
    Map m;
    m["食物"] = 1;
    m["木材"] = 2;
    m["石头"] = 3;
    return m;
  };
  struct Case {
    const char* what;
    void (*change)(Map&);
    bool moves;
  } cases[] = {
      {"a new key by []", [](Map& m) { m["铜"]; }, true},
      {"a new key by insert", [](Map& m) { m.insert("铜", 4); }, true},
      {"erase", [](Map& m) { m.erase("食物"); }, true},
      {"erase_if that removes", [](Map& m) { m.erase_if([](const std::string&, int v) { return v == 2; }); }, true},
      {"clear", [](Map& m) { m.clear(); }, true},
      {"copy assignment", [](Map& m) { const Map other{{"石头", 3}}; m = other; }, true},
      {"move assignment", [](Map& m) { Map other{{"铜", 4}}; m = std::move(other); }, true},
      {"moved from", [](Map& m) { Map taken(std::move(m)); }, true},
      {"a present key by []", [](Map& m) { m["木材"] = 7; }, false},
      {"a value through find", [](Map& m) { *m.find("石头") = 8; }, false},
      {"insert of a present key", [](Map& m) { m.insert("食物", 9); }, false},
      {"erase of an absent key", [](Map& m) { m.erase("铜"); }, false},
      {"erase_if that removes nothing", [](Map& m) { m.erase_if([](const std::string&, int) { return false; }); }, false},
  };
  for (const Case& c : cases) {
    Map m = filled();
    const uint64_t before = m.Layout();
    c.change(m);
    EXPECT_EQ(m.Layout() != before, c.moves) << c.what;
  }
  const Map a = filled();
  const Map b = a;  // a copy's entries are elsewhere
  EXPECT_NE(a.Layout(), b.Layout());
}
