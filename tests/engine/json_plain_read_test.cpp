// The quick reading of plain JSON: it reads only what the parser reads, and passes on the parser's events.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/json.h"

namespace {

/// Every event as a line of text; stops the read (returns false) at event stopAt.
class Recorder final : public nlohmann::json_sax<Json> {
 public:
  explicit Recorder(size_t stopAt = SIZE_MAX) : stopAt_(stopAt) {}
  std::vector<std::string> events;

  bool null() override { return Add("null"); }
  bool boolean(bool v) override { return Add(v ? "true" : "false"); }
  bool number_integer(number_integer_t v) override { return Add("int " + std::to_string(v)); }
  bool number_unsigned(number_unsigned_t v) override { return Add("unsigned " + std::to_string(v)); }
  bool number_float(number_float_t v, const string_t& text) override {
    // The value's bits, so that two doubles that print alike still differ.
    return Add("float " + Json(v).dump() + " " + text);
  }
  bool string(string_t& v) override {
    const std::string s = "string " + v;
    v = "taken";  // a handler may take the text: the next one must not be affected
    return Add(s);
  }
  bool binary(binary_t&) override { return Add("binary"); }
  bool start_object(std::size_t n) override { return Add("{ " + std::to_string(n)); }
  bool end_object() override { return Add("}"); }
  bool start_array(std::size_t n) override { return Add("[ " + std::to_string(n)); }
  bool end_array() override { return Add("]"); }
  bool key(string_t& k) override {
    const std::string s = "key " + k;
    k.clear();
    return Add(s);
  }
  bool parse_error(std::size_t, const std::string&, const Json::exception&) override { return Add("error"); }

 private:
  bool Add(std::string e) {
    events.push_back(std::move(e));
    return events.size() < stopAt_;
  }
  size_t stopAt_;
};

/// When the quick reading takes text, the parser reads it whole, and both give the same events and result,
/// also when the handler stops the read at any event.
void ExpectReadAsByTheParser(const std::string& text) {
  SCOPED_TRACE(text);
  if (!engine::IsPlainJsonDocument(text, 256)) return;
  ASSERT_TRUE(Json::accept(text)) << "plain text the parser refuses";
  Recorder parsed;
  ASSERT_TRUE(Json::sax_parse(text, &parsed));
  Recorder quick;
  ASSERT_TRUE(engine::SaxParsePlain(text, quick));
  ASSERT_EQ(quick.events, parsed.events);
  for (size_t stop = 1; stop <= parsed.events.size() && stop < 40; ++stop) {
    Recorder a(stop);
    Recorder b(stop);
    EXPECT_EQ(engine::SaxParsePlain(text, a), Json::sax_parse(text, &b));
    EXPECT_EQ(a.events, b.events);
  }
}

const char* const kTexts[] = {
    R"({})",
    R"([])",
    R"( { "a" : [ 1 , -2 , 3.5 , -0 , 0 , -0.0 , 1e3 , 1E-3 , 2.5e+10 ] , "b" : { } , "c" : [ ] } )",
    "{\"t\":true,\"f\":false,\"n\":null}\r\n\t",
    R"({"s":"农田","e":"a\"b\\c\/d\b\f\n\r\t","k\n":"x"})",
    R"({"u":"\u0041","v":"\ud83d\ude00"})",
    R"({"big":18446744073709551615,"over":18446744073709551616,"min":-9223372036854775808,)"
    R"("under":-9223372036854775809})",
    R"({"f":1.7976931348623157e308,"inf":1e400,"tiny":1e-400,"sub":4.9e-324,"p":0.1})",
    R"({"a":01})",
    R"({"a":1.})",
    R"({"a":.5})",
    R"({"a":+1})",
    R"({"a":1e})",
    R"({"a":-})",
    R"({"a":[1,]})",
    R"({"a":1,})",
    R"({,})",
    R"({"a" 1})",
    R"({"a":1 "b":2})",
    R"({"a":tru})",
    R"({"a":nul})",
    R"({"a":truex})",
    R"([1 2])",
    R"({"a":1}})",
    R"({"a":1} x)",
    R"({"a":"b)",
    R"({"a":"\x"})",
    R"({"a":"\u12"})",
    "{\"a\":\"\x01\"}",
    "{\"a\":\"\xff\"}",
    "{\"a\":\"\xe5\x86\"}",
    "{\"a\":\"\xed\xa0\x80\"}",
    "{\"a\":\"\x7f\"}",
    "\xef\xbb\xbf{}",
    "",
    "   ",
    "5",
    "\"text\"",
    "[[[[[]]]]]",
    "{\"a\":{\"b\":{\"c\":[{\"d\":[null]}]}}}",
};

}  // namespace

TEST(JsonPlainRead, TheQuickReadingTakesWhatTheGameWritesAndPassesTheParsersEvents) {
  EXPECT_TRUE(engine::IsPlainJsonDocument(kTexts[2], 256));
  EXPECT_TRUE(engine::IsPlainJsonDocument(kTexts[4], 256));
  for (const char* t : kTexts) ExpectReadAsByTheParser(t);
}

TEST(JsonPlainRead, NestingPastTheLimitIsLeftToTheParser) {
  const std::string deep = std::string(10, '[') + std::string(10, ']');
  EXPECT_TRUE(engine::IsPlainJsonDocument(deep, 10));
  EXPECT_FALSE(engine::IsPlainJsonDocument(deep, 9));
  const std::string deepEmpty = "{\"a\":[[{}]]}";
  EXPECT_TRUE(engine::IsPlainJsonDocument(deepEmpty, 4));
  EXPECT_FALSE(engine::IsPlainJsonDocument(deepEmpty, 3));
  // The limit counts as CheckJsonLimits counts.
  for (int limit = 1; limit <= 5; ++limit) {
    bool checked = true;
    try {
      engine::CheckJsonLimits(deepEmpty, {1024, limit});
    } catch (const Json::parse_error&) {
      checked = false;
    }
    EXPECT_EQ(engine::IsPlainJsonDocument(deepEmpty, limit), checked) << limit;
  }
}

TEST(JsonPlainRead, AnObjectOfMoreKeysThanTheLimitIsNoPlainTextAndIsRefused) {
  // Keys counted per object, a key written twice twice, keys of inner objects and texts that look like keys
  // not at all.
  const std::string text = R"({"a":1,"a":2,"b":{"x":1,"y":2,"z":3},"c":[{"p":":"},"q:"]})";
  for (size_t limit = 1; limit <= 4; ++limit) {
    bool checked = true;
    try {
      engine::CheckJsonLimits(text, {1024, 16, limit});
    } catch (const Json::parse_error& e) {
      checked = false;
      EXPECT_NE(std::string(e.what()).find("more than " + std::to_string(limit) + " keys"), std::string::npos);
    }
    EXPECT_EQ(checked, limit >= 4) << limit;
    EXPECT_EQ(engine::IsPlainJsonDocument(text, 16, limit), checked) << limit;
  }
}

TEST(JsonPlainRead, ALargeObjectKeepsItsOrderAndFindsEveryKey) {
  // Past a few keys an object is found through its index: it must answer as the plain ordered object does,
  // through reading, lookups, a key written twice, removals and copies.
  std::string text = "{";
  constexpr int kKeys = 5000;
  for (int i = 0; i < kKeys; ++i) text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  text += "\"k7\":-7}";
  Json j = Json::parse(text);
  ASSERT_EQ(j.size(), static_cast<size_t>(kKeys));
  EXPECT_EQ(j.begin().key(), "k0");
  EXPECT_EQ(j["k7"], -7) << "a key written twice keeps its first place and its last value";
  EXPECT_EQ(std::next(j.begin(), 7).key(), "k7");
  const Json& c = j;
  for (int i : {0, 1, 15, 16, 17, 4999}) EXPECT_EQ(c.at("k" + std::to_string(i)), i == 7 ? -7 : i);
  EXPECT_FALSE(c.contains("k5000"));
  EXPECT_EQ(j.erase("k3"), 1u);
  EXPECT_FALSE(j.contains("k3"));
  EXPECT_EQ(j["k4999"], 4999) << "after a removal every later key is found at its new place";
  j["k3"] = 3;
  EXPECT_EQ(std::prev(j.end()).key(), "k3");
  const Json copy = j;
  EXPECT_EQ(copy, j);
  EXPECT_EQ(copy.at("k3"), 3);
  j.erase(j.begin(), std::next(j.begin(), kKeys - 10));
  EXPECT_EQ(j.size(), 10u);
  EXPECT_EQ(j.at("k3"), 3);
  EXPECT_EQ(j.dump().substr(0, 10), "{\"k4991\":4");
}

TEST(JsonPlainRead, MutatedTextsAreEitherLeftToTheParserOrReadAsItReadsThem) {
  const std::string base =
      R"({"kyData":{"money":"123","list":[1,-2,3.25,true,false,null,"农田\n"],"map":{"a":{"b":[]},"c":{}},)"
      R"("f":-1.5e-7,"u":18446744073709551615}})";
  const std::string alphabet = "{}[]\",:\\-+.eE0123456789 \ntfnul\x01\xff\xe5";
  std::mt19937 random(20250104);
  for (int i = 0; i < 3000; ++i) {
    std::string text = base;
    const int edits = 1 + static_cast<int>(random() % 3);
    for (int e = 0; e < edits; ++e) {
      const size_t at = random() % text.size();
      const char c = alphabet[random() % alphabet.size()];
      switch (random() % 3) {
        case 0: text[at] = c; break;
        case 1: text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), c); break;
        default: text.erase(at, 1); break;
      }
    }
    ExpectReadAsByTheParser(text);
    if (HasFailure()) return;
  }
}
