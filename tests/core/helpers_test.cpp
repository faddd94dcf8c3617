// List sort rules (order of equal keys), searches, uniform picks, chance rolls and the palette.
#include "core/helpers.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/big_integer.h"

namespace {

// The tests pin down the sorting, searching, list, random and colour helpers, above all the order
// in which equal keys come out. Items carry a short name and a key; Names joins the names after a
// sort, so one string comparison shows the whole order. The container type chooses the sorting
// rule: a vector passed as it is gets the list rule, while a span gets the stable array rule.
struct Item {
  std::string name;
  float key;
};

std::vector<Item> Items(std::initializer_list<std::pair<const char*, float>> list) {
  std::vector<Item> out;
  for (const auto& [n, k] : list) out.push_back({n, k});
  return out;
}

// Taking a span lets the same function read vectors, arrays and the result of FindAll.
std::string Names(std::span<const Item> items) {
  std::string out;
  for (const Item& i : items) out += i.name;
  return out;
}

const auto kKey = [](const Item& i) { return i.key; };
// The cast drops fractions, which changes no order here because the keys used with it are whole
// numbers.
const auto kIntKey = [](const Item& i) { return static_cast<int>(i.key); };

TEST(ArrayHelper, ListSortSwapsEqualNeighbours) {
  // The order of equal keys is part of the contract: two equal items swap, and three come out as
  // c, a, b. A stable sort would give "ab", "abc" and "abx" and fail the first three rows.
  struct Case {
    std::vector<Item> in;
    const char* out;
  };
  const Case cases[] = {
      {Items({{"a", 1}, {"b", 1}}), "ba"},
      {Items({{"a", 1}, {"b", 1}, {"c", 1}}), "cab"},
      {Items({{"x", 3}, {"a", 1}, {"b", 1}}), "bax"},
      {Items({{"c", 3}, {"b", 2}, {"a", 1}}), "abc"},
      {Items({{"d", 4}, {"a", 1}, {"c", 3}, {"b", 2}, {"e", 5}}), "abcde"},
      {Items({{"s", 7}}), "s"},
      {Items({}), ""},
  };
  // Each case is copied because Sort works in place and the table is const.
  for (Case c : cases) {
    ArrayHelper::Sort(c.in, kIntKey);
    EXPECT_EQ(Names(c.in), c.out);
  }
}

TEST(ArrayHelper, ArraySortAndReSortAreStable) {
  std::vector<Item> v = Items({{"a", 2}, {"b", 1}, {"c", 2}, {"d", 1}});
  // The span selects the array rule: b and d share key 1, a and c share key 2, and each pair keeps
  // its input order.
  ArrayHelper::Sort(std::span(v), kKey);
  EXPECT_EQ(Names(v), "bdac");

  std::array<Item, 3> arr = {Item{"a", 1}, Item{"b", 1}, Item{"c", 1}};
  ArrayHelper::Sort(std::span(arr), kKey);
  EXPECT_EQ(Names(arr), "abc");

  // ReSort sorts from high to low and still keeps equal keys in input order. Reversing a stable
  // ascending sort would give "bax" instead of "abx".
  std::vector<Item> r = Items({{"x", 1}, {"a", 3}, {"b", 3}});
  ArrayHelper::ReSort(r, kKey);
  EXPECT_EQ(Names(r), "abx");
  r = Items({{"a", 1}, {"b", 2}, {"c", 1}, {"d", 2}, {"e", 0.5f}});
  ArrayHelper::ReSort(r, kKey);
  EXPECT_EQ(Names(r), "bdace");
}

TEST(ArrayHelper, SortObIsSortThenReverse) {
  std::vector<Item> v = Items({{"a", 1}, {"b", 2}, {"c", 3}});
  ArrayHelper::SortOb(v, kKey);
  EXPECT_EQ(Names(v), "cba");
  // Equal keys: the list rule gives c, a, b before the reverse; the array rule keeps a, b, c.
  v = Items({{"a", 1}, {"b", 1}, {"c", 1}});
  ArrayHelper::SortOb(v, kKey);
  EXPECT_EQ(Names(v), "bac");
  v = Items({{"a", 1}, {"b", 1}, {"c", 1}});
  ArrayHelper::SortOb(std::span(v), kKey);
  EXPECT_EQ(Names(v), "cba");
}

TEST(ArrayHelper, KeysReadOncePerElementAndNaNSortsLowest) {
  // Comparisons with NaN are false both ways, so a plain less-than would not give a consistent
  // order. Ranking NaN below all numbers puts n last in the descending result.
  std::vector<Item> v = Items({{"a", 2}, {"n", NAN}, {"b", 3}, {"c", 1}});
  int calls = 0;
  ArrayHelper::ReSort(v, [&](const Item& i) {
    ++calls;
    return i.key;
  });
  // One call for each of the four elements: the keys are read up front and not again for every
  // comparison.
  EXPECT_EQ(calls, 4);
  EXPECT_EQ(Names(v), "bacn");
}

TEST(ArrayHelper, MaxMinAndSearches) {
  std::vector<Item> v = Items({{"a", 1}, {"b", 3}, {"c", 3}, {"d", 1}});
  ASSERT_NE(ArrayHelper::Max(v, kKey), nullptr);
  EXPECT_EQ(ArrayHelper::Max(v, kKey)->name, "b");  // the first of the greatest
  EXPECT_EQ(ArrayHelper::Min(v, kKey)->name, "a");
  const std::vector<Item> empty;
  EXPECT_EQ(ArrayHelper::Max(empty, kKey), nullptr);
  EXPECT_EQ(ArrayHelper::Min(empty, kKey), nullptr);

  // Max hands back the element itself, so a caller can change it.
  ArrayHelper::Max(v, kKey)->name = "B";
  EXPECT_EQ(v[1].name, "B");

  const auto isThree = [](const Item& i) { return i.key == 3; };
  // Comparing addresses shows that Find returns the element inside the list and not a copy.
  EXPECT_EQ(ArrayHelper::Find(v, isThree), &v[1]);
  EXPECT_EQ(ArrayHelper::Find(empty, isThree), nullptr);
  EXPECT_EQ(Names(ArrayHelper::FindAll(v, isThree)), "Bc");
  EXPECT_EQ(ArrayHelper::Select(v, kIntKey), (std::vector<int>{1, 3, 3, 1}));
}

TEST(ExList, AddDoAndCombien) {
  std::vector<int> a = {1, 2};
  ExList::Add(a, std::vector<int>{3});
  ExList::Add(a, std::array<int, 2>{4, 5});
  // Growing the vector may move its storage while the source is being read, so adding a list to
  // itself is a case of its own.
  ExList::Add(a, a);  // adding a list to itself doubles it
  EXPECT_EQ(a, (std::vector<int>{1, 2, 3, 4, 5, 1, 2, 3, 4, 5}));

  std::vector<int> b = {1, 2, 3};
  int sum = 0;
  // A callable that returns nothing only visits the elements. In the second call below the
  // returned value is written back, turning 1, 2, 3 into 10, 20, 30.
  ExList::Do(b, [&](int& x) { sum += x; });
  EXPECT_EQ(sum, 6);
  ExList::Do(b, [](const int& x) { return x * 10; });
  EXPECT_EQ(b, (std::vector<int>{10, 20, 30}));

  // Combien appends only values not yet present: 20 is skipped, and 40 goes in once although it is
  // listed twice.
  ExList::Combien(b, std::vector<int>{20, 40, 40, 50});
  EXPECT_EQ(b, (std::vector<int>{10, 20, 30, 40, 50}));
  EXPECT_TRUE(ExList::IsEmpty(""));
  EXPECT_FALSE(ExList::IsEmpty("x"));
}

TEST(GetRandom, PicksEveryIndexAndNullWhenEmpty) {
  engine::Rng rng(7);
  std::vector<std::string> tips;
  EXPECT_EQ(GetRandom::GetRan(tips, rng), nullptr);
  tips = {"a", "b", "c"};
  std::set<std::string> seen;
  // With a fair pick, the odds of missing one of three entries in 200 draws are negligible, and
  // the fixed seed makes each run repeat the last.
  for (int i = 0; i < 200; ++i) {
    const std::string* p = GetRandom::GetRan(tips, rng);
    ASSERT_NE(p, nullptr);
    ASSERT_GE(p, tips.data());
    ASSERT_LT(p, tips.data() + tips.size());
    seen.insert(*p);
  }
  EXPECT_EQ(seen.size(), 3u);
}

TEST(Helper, ChanceEndsAndCode) {
  engine::Rng rng(11);
  // The ends of the range must be certain. GetChance counts out of 100 and GetChanceT out of 1000,
  // and the many rolls are there to catch a comparison that is off by one.
  for (int i = 0; i < 300; ++i) {
    ASSERT_FALSE(Helper::GetChance(0, rng));
    ASSERT_TRUE(Helper::GetChance(100, rng));
    ASSERT_FALSE(Helper::GetChanceT(0, rng));
    ASSERT_TRUE(Helper::GetChanceT(1000, rng));
  }
  const std::string code = Helper::GetSNCCode(rng);
  EXPECT_EQ(code.size(), 11u);
  // The cast is needed because isalnum is undefined for negative char values.
  for (const char c : code) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << code;
  EXPECT_NE(code, Helper::GetSNCCode(rng));
}

TEST(ColorMgr, GainColoursAndTags) {
  const ColorMgr* c = ColorMgr::Instance();
  // Zero counts as a gain. The calls below repeat the sign rule for several number types, which
  // must agree.
  EXPECT_EQ(c->GainColor(0), c->textGreen);
  EXPECT_EQ(c->GainColor(int64_t{5}), c->textGreen);
  EXPECT_EQ(c->GainColor(-1), c->textRed);
  EXPECT_EQ(c->GainColor(-0.5f), c->textRed);
  EXPECT_EQ(c->GainColor(BigInteger(-3)), c->textRed);
  EXPECT_EQ(c->GainColor(BigInteger(0)), c->textGreen);
  EXPECT_NE(c->textGreen, c->textRed);
  EXPECT_EQ(ColorMgr::Colored("进入了", Color::FromBytes(0xBA, 0xDC, 0x58)), "<color=#BADC58>进入了</color>");
}

}  // namespace
