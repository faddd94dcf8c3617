// The JSON text of values written without their document: exactly the text the document's writer gives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/datetime.h"
#include "engine/json.h"
#include "engine/ordered_map.h"

namespace {

// Compares two ways of getting a value's JSON: engine::AppendJson writing straight into a string,
// and a Json document built from the value and then dumped. Appended gives the first text and
// Dumped the second. The float and text tables feed the scalar test and are used again inside
// records, maps and lists. IsPlainJsonText is checked apart, against fixed answers.
enum class Colour : int32_t { Red = 1, Blue = 2 };

struct Inner {
  float share = 0.0f;
  std::string label;
};
CIV_RECORD(Inner, share, label)

struct Outer {
  bool open = false;
  int32_t small = 0;
  int64_t big = 0;
  uint64_t unsignedBig = 0;
  double ratio = 0.0;
  Colour colour = Colour::Red;
  std::string name;
  std::vector<std::string> names;
  std::vector<Inner> inners;
  engine::OrderedMap<std::string, Inner> byName;
  engine::OrderedMap<Colour, std::vector<int32_t>> byColour;
  DateTime when;
  Inner single;
};
CIV_RECORD(Outer, open, small, big, unsignedBig, ratio, colour, name, names, inners, byName, byColour, when,
           single)

std::string Dumped(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

// Starts from a non-empty string so that an append which cleared or overwrote its target is
// caught, then cuts those six characters off. The check is an EXPECT because gtest's ASSERT macros
// need a function returning void.
template <class T>
std::string Appended(const T& v) {
  std::string out = "prefix";
  engine::AppendJson(out, v);
  EXPECT_EQ(out.substr(0, 6), "prefix") << "what was there before is kept";
  return out.substr(6);
}

// Holds both zeros, the largest finite float and the values JSON has no number for, NaN and the
// infinities. 123456789.0f does not fit a float exactly and is held as 123456792.
const float kFloats[] = {0.0f, -0.0f, 1.0f, 0.1f, 0.15f, 1e-45f, 5e-5f, 5e-4f, 123456789.0f, 1e15f, 1e16f, 1e30f,
                         3.4028235e38f, -2.5e9f, std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
// Well-formed and malformed UTF-8 stand side by side. The explicit length 3 keeps the NUL in
// "a\0b", which would otherwise end the string after "a".
const std::string kTexts[] = {"", "农田", "a\"b\\c\n\t", std::string("\x01\x1f\x7f", 3), std::string("a\0b", 3),
                              "\xff\xfe", "\xc0\xaf", "\xed\xa0\x80", "\xf0\x9f\x98\x80", "\xf4\x90\x80\x80",
                              "\xe5\x86", "建筑_12\xe5", "/\b\f\r"};

}  // namespace

TEST(JsonText, ScalarsAreWrittenAsTheDocumentWritesThem) {
  // Comparing texts rather than numbers lets NaN take part, since NaN never equals itself.
  for (float f : kFloats) EXPECT_EQ(Appended(f), Dumped(Json(f))) << f;
  for (double d : {0.1, 1e300, -1e-300, 2.0 / 3.0, 1e21, 123456789012345678.0})
    EXPECT_EQ(Appended(d), Dumped(Json(d))) << d;
  for (const std::string& t : kTexts) EXPECT_EQ(Appended(t), Dumped(Json(t))) << t;
  // The minimum has no positive counterpart in int64_t, so a writer that negated it before
  // printing its digits would overflow.
  for (int64_t n : {int64_t{0}, int64_t{-1}, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()})
    EXPECT_EQ(Appended(n), Dumped(Json(n)));
  for (int32_t n : {0, -7, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()})
    EXPECT_EQ(Appended(n), Dumped(Json(n)));
  EXPECT_EQ(Appended(std::numeric_limits<uint64_t>::max()), Dumped(Json(std::numeric_limits<uint64_t>::max())));
  EXPECT_EQ(Appended(true), "true");
  EXPECT_EQ(Appended(false), "false");
  EXPECT_EQ(Appended(Colour::Blue), Dumped(Json(Colour::Blue)));
  // No enumerator has this value, but the fixed underlying type int32_t makes the cast well
  // defined.
  EXPECT_EQ(Appended(static_cast<Colour>(-99)), Dumped(Json(static_cast<Colour>(-99))));
  EXPECT_EQ(Appended(DateTime(637'000'000'000'000'000, DateTimeKind::Utc)),
            Dumped(Json(DateTime(637'000'000'000'000'000, DateTimeKind::Utc))));
}

TEST(JsonText, RecordsAndContainersAreWrittenAsTheirDocument) {
  const Outer empty;
  EXPECT_EQ(Appended(empty), Dumped(Json(empty)));
  EXPECT_EQ(Appended(std::vector<Outer>{}), "[]");

  Outer o;
  o.open = true;
  o.small = -3;
  o.big = std::numeric_limits<int64_t>::min();
  o.unsignedBig = std::numeric_limits<uint64_t>::max();
  o.ratio = 0.3;
  o.colour = Colour::Blue;
  o.name = "将军";
  // There are 13 texts and 17 floats, so neither index wraps: inners takes floats 0 to 12 and
  // byName floats 3 to 15, which brings NaN and positive infinity into the map.
  for (size_t i = 0; i < std::size(kTexts); ++i) {
    o.names.push_back(kTexts[i]);
    o.inners.push_back(Inner{kFloats[i % std::size(kFloats)], kTexts[i]});
    o.byName[kTexts[i]] = Inner{kFloats[(i + 3) % std::size(kFloats)], "x"};
  }
  // The keys go in as 2, 1, 7, so a key order unlike the document's would show.
  o.byColour[Colour::Blue] = {1, 2, 3};
  o.byColour[Colour::Red] = {};
  o.byColour[static_cast<Colour>(7)] = {-1};
  o.when = DateTime(42, DateTimeKind::Local);
  o.single = Inner{std::numeric_limits<float>::infinity(), "\xff"};
  EXPECT_EQ(Appended(o), Dumped(Json(o)));

  // A list of shared records with none among them, and a record in a list of records.
  const std::vector<std::shared_ptr<Inner>> shared{std::make_shared<Inner>(Inner{0.5f, "共享"}), nullptr,
                                                  std::make_shared<Inner>()};
  Json sharedDocument = Json::array();
  for (const auto& p : shared) sharedDocument.push_back(p ? Json(*p) : Json(nullptr));
  EXPECT_EQ(Appended(shared), Dumped(sharedDocument));
  EXPECT_EQ(Appended(std::vector<Outer>{o, empty}), Dumped(Json(std::vector<Outer>{o, empty})));
}

TEST(JsonText, PlainTextIsExactlyWellFormedUtf8WithoutEscapes) {
  EXPECT_TRUE(engine::IsPlainJsonText(""));
  EXPECT_TRUE(engine::IsPlainJsonText("建筑_12 \x7f"));
  EXPECT_TRUE(engine::IsPlainJsonText("\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf"));
  // These are escapes, a stray byte, overlong forms, a surrogate, a code point above U+10FFFF and
  // a cut-off sequence.
  for (const char* t : {"a\"b", "a\\b", "\n", "\xff", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xe5\x86",
                        "\xe0\x80\x80", "\xf0\x80\x80\x80"})
    EXPECT_FALSE(engine::IsPlainJsonText(t)) << t;
  EXPECT_FALSE(engine::IsPlainJsonText(std::string("a\0b", 3)));
}
