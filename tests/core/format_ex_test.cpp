// Amount shortening: boundaries of every suffix, negatives, floats and their default text.
#include "core/format_ex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace {

// Feeds amounts to the shortener and compares the exact text, from zero and the int64 limits to
// powers of ten past the last suffix. Most tests walk a table and put the current row in a
// SCOPED_TRACE, so a failure names its input. The integer table needs two expected columns: for
// negatives, Format on int64 cuts to one decimal while the other integer calls keep two, so -2345
// gives -2.3K in one and -2.34K in the other. Later tests cover floats, their default text and the
// digit count that text yields.
struct IntegerCase {
  int64_t value;
  const char* format;    // Format(long): negatives keep one decimal
  const char* format_1;  // every other integer operation
};

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

const IntegerCase kIntegerCases[] = {
    {0, "0", "0"},
    {999, "999", "999"},
    {1000, "1.00K", "1.00K"},
    {1999, "1.99K", "1.99K"},
    {23456, "23.45K", "23.45K"},
    {51298, "51.29K", "51.29K"},
    {999999, "999.99K", "999.99K"},  // cut, not rounded up to 1.00M
    {1000000, "1.00M", "1.00M"},
    {26000000, "26.00M", "26.00M"},
    {300010000, "300.01M", "300.01M"},
    {999999999, "999.99M", "999.99M"},
    {1000000000, "1.00B", "1.00B"},
    {1000000000000, "1.00T", "1.00T"},
    {999999999999999, "999.99T", "999.99T"},
    {1000000000000000, "1.00AA", "1.00AA"},
    {1000000000000000000, "1.00BB", "1.00BB"},
    {kMax, "9.22BB", "9.22BB"},
    {-999, "-999", "-999"},
    {-1000, "-1.0K", "-1.00K"},
    {-2345, "-2.3K", "-2.34K"},
    {-999999, "-999.9K", "-999.99K"},
    {-300010000, "-300.0M", "-300.01M"},
    {kMin, "-9.2BB", "-9.22BB"},
};

TEST(FormatEx, IntegerTable) {
  for (const IntegerCase& c : kIntegerCases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(FormatEx::Format(c.value), c.format);
    EXPECT_EQ(FormatEx::Format_1(c.value), c.format_1);
    EXPECT_EQ(FormatEx::Format(BigInteger(c.value)), c.format_1);
    EXPECT_EQ(FormatEx::Format_1(BigInteger(c.value)), c.format_1);
    // The 32-bit overloads run just for rows that survive the cast; 1000000000000 would be
    // truncated to another number and fail for the wrong reason.
    if (c.value >= INT32_MIN && c.value <= INT32_MAX) {
      EXPECT_EQ(FormatEx::Format(static_cast<int32_t>(c.value)), c.format_1);
      EXPECT_EQ(FormatEx::Format_1(static_cast<int32_t>(c.value)), c.format_1);
    }
  }
  // The magnitude 2147483648 does not fit in int32, so negating the value in 32 bits would
  // overflow.
  EXPECT_EQ(FormatEx::Format(std::numeric_limits<int32_t>::min()), "-2.14B");
}

// Doubles one letter: 0 gives AA and 25 gives ZZ.
std::string LetterSuffix(int i) { return std::string(2, static_cast<char>('A' + i)); }

TEST(FormatEx, EverySuffixStartsAtItsPowerOfAThousand) {
  // The first value of each suffix and the last value of the one before it.
  for (int key = 3; key <= 306; key += 3) {
    SCOPED_TRACE(key);
    const BigInteger first = BigInteger::Pow(10, static_cast<unsigned long>(key));
    const std::string suffix(FormatEx::Scale(key));
    // An empty suffix would turn the expected texts below into plain numbers, so the test stops
    // here.
    ASSERT_FALSE(suffix.empty());
    EXPECT_EQ(FormatEx::Format(first), "1.00" + suffix);
    // One less than 1000 has no suffix before it and prints as 999. For key 6 the value is 999999,
    // which is cut to 999.99 and takes the K of key 3.
    EXPECT_EQ(FormatEx::Format(first - 1), key == 3 ? "999" : "999.99" + std::string(FormatEx::Scale(key - 3)));
    EXPECT_EQ(FormatEx::Format(-first), "-1.00" + suffix);
  }
  EXPECT_EQ(FormatEx::Scale(12), "T");
  // The letters end at key 15 + 3 * 25 = 90, which is ZZ; the long names follow from 93.
  for (int i = 0; i < 26; ++i) EXPECT_EQ(FormatEx::Scale(15 + 3 * i), LetterSuffix(i));
}

TEST(FormatEx, LongNamesAndPastTheLastSuffix) {
  struct Case {
    unsigned long power;
    const char* text;
  };
  const Case cases[] = {
      {93, "1.00trigintillion"},        {96, "1.00untrigintillion"},
      {150, "1.00novemquadragintillion"}, {213, "1.00septuagintillion"},
      {303, "1.00centillion"},          {306, "1.00uncentillion"},
      {308, "100.00uncentillion"},      {309, "1.00"},  // 310 digits: no suffix
      {310, "10.00"},                   {500, "100.00"},
  };
  // Digits still group in threes without a suffix: 10^500 has 501 digits, 166 full groups with
  // three in front, hence 100.00.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.power);
    EXPECT_EQ(FormatEx::Format(BigInteger::Pow(10, c.power)), c.text);
  }
  // This equals 123.456789 times 10^306, so three digits stay before the point and the rest is cut
  // to .45.
  const BigInteger big = BigInteger(123456789) * BigInteger::Pow(10, 300);
  EXPECT_EQ(FormatEx::Format(big), "123.45uncentillion");
  EXPECT_EQ(FormatEx::Format(-big), "-123.45uncentillion");
  EXPECT_EQ(FormatEx::Format(-BigInteger::Pow(10, 400)), "-10.00");
}

TEST(FormatEx, FloatUsesItsDefaultText) {
  struct Case {
    float value;
    const char* text;
  };
  const Case cases[] = {
      {0.0f, "0"},           {-0.0f, "0"},           {1.5f, "1.5"},
      {0.1f, "0.1"},         {12.5f, "12.5"},        {-12.5f, "-12.5"},
      {999.9f, "999.9"},     {1.1f * 1.1f, "1.21"},  {0.0001f, "0.0001"},
      {1e-5f, "1E-05"},      {1234.5f, "1.23K"},     {-2345.0f, "-2.34K"},
      {999999.94f, "999.99K"}, {9999999.0f, "9.99M"}, {12345678.0f, "12.34M"},
      {1e10f, "10.00B"},     {-1e10f, "-10.00B"},    {std::numeric_limits<float>::max(), "340.28HH"},
      {std::nanf(""), "NaN"}, {INFINITY, "Infinity"}, {-INFINITY, "-Infinity"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FormatEx::Format(c.value), c.text);
  }
  // These literals are doubles, and -1e300 is far outside the range of float.
  EXPECT_EQ(FormatEx::Format(1234.5), "1.23K");
  EXPECT_EQ(FormatEx::Format(0.1), "0.1");
  EXPECT_EQ(FormatEx::Format(-1e300), "-1.00novemnonagintillion");
}

TEST(FormatEx, FloatAndDoubleText) {
  // Float text keeps seven significant digits: 12345678 needs eight, so it switches to an
  // exponent, while 9999999 still prints in full.
  EXPECT_EQ(FormatEx::FloatText(12345678.0f), "1.234568E+07");
  EXPECT_EQ(FormatEx::FloatText(1e7f), "1E+07");
  EXPECT_EQ(FormatEx::FloatText(9999999.0f), "9999999");
  EXPECT_EQ(FormatEx::FloatText(123456.7f), "123456.7");
  EXPECT_EQ(FormatEx::FloatText(1.0f / 3.0f), "0.3333333");
  EXPECT_EQ(FormatEx::FloatText(100.0f), "100");
  EXPECT_EQ(FormatEx::FloatText(0.00048828125f), "0.0004882813");  // an exact half goes away from zero
  EXPECT_EQ(FormatEx::FloatText(-3e-20f), "-3E-20");
  EXPECT_EQ(FormatEx::DoubleText(1.0 / 3.0), "0.333333333333333");
  EXPECT_EQ(FormatEx::DoubleText(123456789012345.0), "123456789012345");
  // Double text works the same way with 15 digits, so 1e15, a 16-digit number, is the first power
  // of ten written with an exponent.
  EXPECT_EQ(FormatEx::DoubleText(1e15), "1E+15");
  EXPECT_EQ(FormatEx::DoubleText(1e-300), "1E-300");
}

TEST(FormatEx, Format1OfFloatRoundsHalvesToEvenAndSaturates) {
  struct Case {
    float value;
    const char* text;
  };
  const Case cases[] = {
      {2.5f, "2"},        {3.5f, "4"},       {-2.5f, "-2"},          {1234.5f, "1.23K"},
      {2147483648.0f, "2.14B"},  // past the 32-bit range
      {-3e9f, "-3.00B"},  {1e19f, "9.22BB"}, {-1e19f, "-9.22BB"},    {3e38f, "9.22BB"},
      {INFINITY, "9.22BB"}, {std::nanf(""), "0"},
  };
  // Rounding comes before shortening, so 1234.5 becomes 1234 and then 1.23K. Values beyond int64
  // stop at its limits, which gives 9.22BB, and NaN counts as 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FormatEx::Format_1(c.value), c.text);
  }
}

TEST(FormatEx, DigitCount) {
  // A positive exponent gives the digits of the written-out number, 7 + 1 = 8 here. Otherwise the
  // digits before the point count, without the minus sign.
  EXPECT_EQ(FormatEx::DigitCount("1.234568E+07"), 8);
  EXPECT_EQ(FormatEx::DigitCount("1E+10"), 11);
  EXPECT_EQ(FormatEx::DigitCount("1E-05"), 1);
  EXPECT_EQ(FormatEx::DigitCount("12.5"), 2);
  EXPECT_EQ(FormatEx::DigitCount("-12345"), 5);
  EXPECT_EQ(FormatEx::DigitCount("1000"), 4);
}

}  // namespace
