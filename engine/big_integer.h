// Arbitrary-precision integer for money, GDP and costs, over GMP, with truncating division.
#pragma once

#include <gmpxx.h>

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

class BigInteger {
 public:
  BigInteger() = default;
  BigInteger(int v) : v_(static_cast<long>(v)) {}             // NOLINT: implicit like the integers it stands for
  BigInteger(long v) : v_(v) {}                                // NOLINT
  BigInteger(long long v) : v_(static_cast<long>(v)) {}        // NOLINT
  BigInteger(unsigned long long v) : v_(static_cast<unsigned long>(v)) {}  // NOLINT
  explicit BigInteger(const mpz_class& v) : v_(v) {}

  /// Truncates toward zero; a NaN or infinite value gives 0 (callers that can meet one must guard).
  static BigInteger FromDouble(double d);
  /// Decimal text with an optional leading sign; false (and out untouched) on anything else.
  static bool TryParse(std::string_view text, BigInteger& out);
  /// Decimal text; throws std::invalid_argument naming the text when it is not a decimal integer.
  static BigInteger Parse(std::string_view text);
  static BigInteger Pow(const BigInteger& base, unsigned long exponent);

  std::string ToString() const { return v_.get_str(10); }
  int Sign() const { return sgn(v_); }
  bool IsZero() const { return sgn(v_) == 0; }
  /// Clamped to the 64-bit range.
  int64_t ToInt64Saturated() const;
  double ToDouble() const { return v_.get_d(); }
  /// Number of decimal digits of the magnitude (1 for 0).
  size_t DigitCount() const;
  const mpz_class& mpz() const { return v_; }

  BigInteger operator-() const { return BigInteger(mpz_class(-v_)); }
  BigInteger& operator+=(const BigInteger& o) { v_ += o.v_; return *this; }
  BigInteger& operator-=(const BigInteger& o) { v_ -= o.v_; return *this; }
  BigInteger& operator*=(const BigInteger& o) { v_ *= o.v_; return *this; }
  /// Truncating division, like the integer division of the language (throws on division by zero).
  BigInteger& operator/=(const BigInteger& o);
  BigInteger& operator%=(const BigInteger& o);

  friend BigInteger operator+(BigInteger a, const BigInteger& b) { return a += b; }
  friend BigInteger operator-(BigInteger a, const BigInteger& b) { return a -= b; }
  friend BigInteger operator*(BigInteger a, const BigInteger& b) { return a *= b; }
  friend BigInteger operator/(BigInteger a, const BigInteger& b) { return a /= b; }
  friend BigInteger operator%(BigInteger a, const BigInteger& b) { return a %= b; }
  friend bool operator==(const BigInteger& a, const BigInteger& b) { return cmp(a.v_, b.v_) == 0; }
  friend std::strong_ordering operator<=>(const BigInteger& a, const BigInteger& b) {
    const int c = cmp(a.v_, b.v_);
    return c < 0 ? std::strong_ordering::less : c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
  }

 private:
  mpz_class v_;
};

inline BigInteger Max(const BigInteger& a, const BigInteger& b) { return a < b ? b : a; }
inline BigInteger Min(const BigInteger& a, const BigInteger& b) { return b < a ? b : a; }
