// Arbitrary-precision integer over GMP.
#include "engine/big_integer.h"

#include <cmath>
#include <limits>
#include <stdexcept>

// Conversions, powers and division for BigInteger, each worked out by GMP on the one mpz_class the
// object holds. Parse goes through TryParse, so both accept the same text. Input GMP can't take is
// stopped first: non-finite doubles become 0, and a zero divisor throws before GMP can end the
// process.
BigInteger BigInteger::FromDouble(double d) {
  if (!std::isfinite(d)) return BigInteger();
  mpz_class r;
  mpz_set_d(r.get_mpz_t(), std::trunc(d));
  return BigInteger(r);
}

bool BigInteger::TryParse(std::string_view text, BigInteger& out) {
  size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  if (i == text.size()) return false;
  for (size_t k = i; k < text.size(); ++k) {
    if (text[k] < '0' || text[k] > '9') return false;
  }
  // GMP's set_str accepts a leading minus but no plus, so "+42" goes in as "42" and "-42"
  // unchanged.
  std::string digits(text.substr(text[0] == '+' ? 1 : 0));
  mpz_class v;
  if (v.set_str(digits, 10) != 0) return false;
  out.v_ = v;
  return true;
}

BigInteger BigInteger::Parse(std::string_view text) {
  BigInteger r;
  if (!TryParse(text, r)) throw std::invalid_argument("not a decimal integer: \"" + std::string(text) + "\"");
  return r;
}

BigInteger BigInteger::Pow(const BigInteger& base, unsigned long exponent) {
  mpz_class r;
  mpz_pow_ui(r.get_mpz_t(), base.v_.get_mpz_t(), exponent);
  return BigInteger(r);
}

int64_t BigInteger::ToInt64Saturated() const {
  if (mpz_fits_slong_p(v_.get_mpz_t())) return mpz_get_si(v_.get_mpz_t());
  return sgn(v_) > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

size_t BigInteger::DigitCount() const {
  if (sgn(v_) == 0) return 1;
  std::string s = v_.get_str(10);
  return s[0] == '-' ? s.size() - 1 : s.size();
}

BigInteger& BigInteger::operator/=(const BigInteger& o) {
  if (sgn(o.v_) == 0) throw std::domain_error("BigInteger division by zero");
  // Rounds toward zero: -7 / 2 gives -3.
  mpz_tdiv_q(v_.get_mpz_t(), v_.get_mpz_t(), o.v_.get_mpz_t());
  return *this;
}

BigInteger& BigInteger::operator%=(const BigInteger& o) {
  if (sgn(o.v_) == 0) throw std::domain_error("BigInteger division by zero");
  // The remainder takes the sign of the dividend, -7 % 2 = -1, so (a / b) * b + a % b gives a
  // back.
  mpz_tdiv_r(v_.get_mpz_t(), v_.get_mpz_t(), o.v_.get_mpz_t());
  return *this;
}
