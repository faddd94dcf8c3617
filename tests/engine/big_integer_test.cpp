// Big integers: parse, text, truncating division, saturation.
#include "engine/big_integer.h"

#include <gtest/gtest.h>

#include <limits>

TEST(BigInteger, ParseAndText) {
  BigInteger v;
  EXPECT_TRUE(BigInteger::TryParse("-123456789012345678901234567890", v));
  EXPECT_EQ(v.ToString(), "-123456789012345678901234567890");
  EXPECT_TRUE(BigInteger::TryParse("+7", v));
  EXPECT_EQ(v, BigInteger(7));
  // Rejected texts are the empty one, a sign with no digits, a trailing letter, a leading space
  // and a fraction. A failed parse must leave the output alone, so keep starts at 42 and is
  // compared with 42 again.
  for (const char* bad : {"", "-", "12a", " 1", "1.5"}) {
    BigInteger keep(42);
    EXPECT_FALSE(BigInteger::TryParse(bad, keep)) << bad;
    EXPECT_EQ(keep, BigInteger(42));
  }
  EXPECT_THROW(BigInteger::Parse("x"), std::invalid_argument);
}

TEST(BigInteger, DivisionTruncatesTowardZero) {
  // -7 / 2 is -3.5, which truncates to -3 where flooring would give -4. The remainder takes the
  // dividend's sign, so that -3 * 2 + -1 gives -7 again.
  EXPECT_EQ(BigInteger(-7) / BigInteger(2), BigInteger(-3));
  EXPECT_EQ(BigInteger(7) / BigInteger(-2), BigInteger(-3));
  EXPECT_EQ(BigInteger(-7) % BigInteger(2), BigInteger(-1));
  EXPECT_THROW(BigInteger(1) / BigInteger(0), std::domain_error);
}

TEST(BigInteger, DoubleAndSaturation) {
  EXPECT_EQ(BigInteger::FromDouble(-2.9), BigInteger(-2));
  EXPECT_EQ(BigInteger::FromDouble(std::numeric_limits<double>::quiet_NaN()), BigInteger(0));
  EXPECT_EQ(BigInteger::FromDouble(1e20).ToString(), "100000000000000000000");
  // Ten to the thirtieth lies far outside 64 bits, so the conversion clamps to the nearer limit
  // instead of wrapping.
  EXPECT_EQ(BigInteger::Pow(10, 30).ToInt64Saturated(), std::numeric_limits<int64_t>::max());
  EXPECT_EQ((-BigInteger::Pow(10, 30)).ToInt64Saturated(), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(BigInteger(-5).ToInt64Saturated(), -5);
  EXPECT_EQ(BigInteger::Pow(10, 30).DigitCount(), 31u);
}
