// Short display text of amounts: the suffix table, the shortening rule and the general float text.
#include "core/format_ex.h"

#include <gmp.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

// The doubled-letter suffixes AA to ZZ, two characters each.
constexpr char kPairs[] = "AABBCCDDEEFFGGHHIIJJKKLLMMNNOOPPQQRRSSTTUUVVWWXXYYZZ";
constexpr std::string_view Pair(int i) { return std::string_view(kPairs + 2 * i, 2); }

// Suffixes by power of ten / 3: 0 (never reached), K M B T, doubled letters from 15 to 90, long names to 306.
constexpr std::array<std::string_view, 103> kScales = {
    "hundred", "K", "M", "B", "T",
    Pair(0), Pair(1), Pair(2), Pair(3), Pair(4), Pair(5), Pair(6), Pair(7), Pair(8), Pair(9), Pair(10),
    Pair(11), Pair(12), Pair(13), Pair(14), Pair(15), Pair(16), Pair(17), Pair(18), Pair(19), Pair(20),
    Pair(21), Pair(22), Pair(23), Pair(24), Pair(25),
    "trigintillion", "untrigintillion", "duotrigintillion", "tretrigintillion",
    "quattuortrigintillion", "quintrigintillion", "sextrigintillion", "septentrigintillion",
    "octotrigintillion", "novemtrigintillion", "quadragintillion", "unquadragintillion",
    "duoquadragintillion", "trequadragintillion", "quattuorquadragintillion", "quinquadragintillion",
    "sexquadragintillion", "septquadragintillion", "octoquadragintillion", "novemquadragintillion",
    "quinquagintillion", "unquinquagintillion", "duoquinquagintillion", "trequinquagintillion",
    "quattuorquinquagintillion", "quinquinquagintillion", "sexquinquagintillion", "septquinquagintillion",
    "octoquinquagintillion", "novemquinquagintillion", "sexagintillion", "unsexagintillion",
    "duosexagintillion", "tresexagintillion", "quattuorsexagintillion", "quinsexagintillion",
    "sexsexagintillion", "septsexagintillion", "octosexagintillion", "novemsexagintillion",
    "septuagintillion", "unseptuagintillion", "duoseptuagintillion", "treseptuagintillion",
    "quattuorseptuagintillion", "quinseptuagintillion", "sexseptuagintillion", "septseptuagintillion",
    "octoseptuagintillion", "novemseptuagintillion", "octogintillion", "unoctogintillion",
    "duooctogintillion", "treoctogintillion", "quattuoroctogintillion", "quinoctogintillion",
    "sexoctogintillion", "septoctogintillion", "octooctogintillion", "novemoctogintillion",
    "nonagintillion", "unnonagintillion", "duononagintillion", "trenonagintillion",
    "quattuornonagintillion", "quinnonagintillion", "sexnonagintillion", "septnonagintillion",
    "octononagintillion", "novemnonagintillion", "centillion", "uncentillion"};

static_assert(kScales[5] == "AA" && kScales[30] == "ZZ" && kScales[31] == "trigintillion" &&
              kScales[102] == "uncentillion");
static_assert(FormatEx::kMaxScaledDigits == 3 * static_cast<int>(kScales.size() - 1) + 3);

constexpr int kMaxDecimals = 2;

}  // namespace

const BigInteger& FormatEx::LargestAmount() {
  static const BigInteger kLargest = BigInteger::Pow(BigInteger(10), kMaxScaledDigits) - BigInteger(1);
  return kLargest;
}

bool FormatEx::CapAmount(BigInteger& value) {
  // Called for every money building of a pass: the bounds are made once, the check allocates nothing.
  const BigInteger& largest = LargestAmount();
  static const BigInteger kSmallest = -largest;
  if (value > largest) {
    value = largest;
    return true;
  }
  if (value < kSmallest) {
    value = kSmallest;
    return true;
  }
  return false;
}

namespace {

// Shortens a number's text: a sign, the leading group, ".", `decimals` more digits (cut) and the suffix.
std::string ShortenText(std::string_view text, int decimals) {
  std::string_view body = text;
  const bool negative = !body.empty() && body.front() == '-';
  if (negative) body.remove_prefix(1);
  const int d = FormatEx::DigitCount(body);
  if (d < 4) return std::string(text);
  const int g = (d - 1) % 3 + 1;
  const int need = g + decimals;
  // The digits in order, without the point, stopping at an exponent. An exponent form may hold fewer
  // significant digits than the group and decimals need ("1E+10"): the missing ones are zeros.
  char digits[3 + kMaxDecimals];
  int got = 0;
  for (const char c : body) {
    if (got == need || c == 'E' || c == 'e') break;
    if (c >= '0' && c <= '9') digits[got++] = c;
  }
  while (got < need) digits[got++] = '0';
  const std::string_view suffix = FormatEx::Scale(d - g);
  std::string out;
  out.reserve(static_cast<size_t>(negative) + static_cast<size_t>(need) + 1 + suffix.size());
  if (negative) out += '-';
  out.append(digits, static_cast<size_t>(g));
  out += '.';
  out.append(digits + g, static_cast<size_t>(decimals));
  out += suffix;
  return out;
}

std::string ShortenInteger(int64_t value, int negativeDecimals) {
  char buf[24];
  const auto res = std::to_chars(buf, buf + sizeof buf, value);
  return ShortenText(std::string_view(buf, static_cast<size_t>(res.ptr - buf)), value < 0 ? negativeDecimals : 2);
}

// General text with `precision` significant digits. `exactDigits` is enough digits after the point of
// the "%e" form for the decimal expansion of every value of the type to be exact, so that the rounding
// below sees the true digits (halves go away from zero, as the default text does).
std::string GeneralText(double v, int precision, int exactDigits) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  if (v == 0) return "0";  // negative zero too
  char buf[800];
  std::snprintf(buf, sizeof buf, "%.*e", exactDigits, std::fabs(v));
  // buf is "d.ddd...de[+-]XX".
  char dig[17];
  dig[0] = buf[0];
  for (int i = 1; i <= precision; ++i) dig[i] = buf[i + 1];
  const char* e = buf;
  while (*e != 'e') ++e;
  int exponent = std::atoi(e + 1);
  if (dig[precision] >= '5') {
    int i = precision - 1;
    while (i >= 0 && dig[i] == '9') dig[i--] = '0';
    if (i >= 0) {
      ++dig[i];
    } else {
      dig[0] = '1';
      ++exponent;
    }
  }
  int len = precision;
  while (len > 1 && dig[len - 1] == '0') --len;

  std::string out;
  if (v < 0) out += '-';
  if (exponent >= precision || exponent < -4) {
    out += dig[0];
    if (len > 1) {
      out += '.';
      out.append(dig + 1, static_cast<size_t>(len - 1));
    }
    out += 'E';
    out += exponent < 0 ? '-' : '+';
    const int a = exponent < 0 ? -exponent : exponent;
    if (a < 10) out += '0';
    out += std::to_string(a);
  } else if (exponent >= 0) {
    const int whole = exponent + 1;
    for (int i = 0; i < whole; ++i) out += i < len ? dig[i] : '0';
    if (len > whole) {
      out += '.';
      out.append(dig + whole, static_cast<size_t>(len - whole));
    }
  } else {
    out += "0.";
    out.append(static_cast<size_t>(-exponent - 1), '0');
    out.append(dig, static_cast<size_t>(len));
  }
  return out;
}

}  // namespace

std::string_view FormatEx::Scale(int key) {
  if (key < 0 || key % 3 != 0 || key / 3 >= static_cast<int>(kScales.size())) return {};
  return kScales[static_cast<size_t>(key / 3)];
}

int FormatEx::DigitCount(std::string_view sNum) {
  if (!sNum.empty() && (sNum.front() == '-' || sNum.front() == '+')) sNum.remove_prefix(1);
  const size_t e = sNum.find_first_of("Ee");
  if (e != std::string_view::npos && e > 0) {
    std::string_view ex = sNum.substr(e + 1);
    bool negative = false;
    if (!ex.empty() && (ex.front() == '+' || ex.front() == '-')) {
      negative = ex.front() == '-';
      ex.remove_prefix(1);
    }
    // A number below one has a single whole digit, the zero.
    if (negative) return 1;
    int value = 0;
    for (const char c : ex) {
      if (c < '0' || c > '9') break;
      value = value > 100000000 ? value : value * 10 + (c - '0');
    }
    return value + 1;
  }
  const size_t point = sNum.find('.');
  if (point != std::string_view::npos && point > 0) return static_cast<int>(point);
  return static_cast<int>(sNum.size());
}

std::string FormatEx::FloatText(float value) { return GeneralText(value, 7, 120); }
std::string FormatEx::DoubleText(double value) { return GeneralText(value, 15, 780); }

std::string FormatEx::Format(int64_t value) { return ShortenInteger(value, 1); }
std::string FormatEx::Format(int32_t value) { return ShortenInteger(value, 2); }

std::string FormatEx::Format(float value) {
  // "Infinity" is no number's digits: shown as it is.
  if (!std::isfinite(value)) return FloatText(value);
  return ShortenText(FloatText(value), 2);
}

std::string FormatEx::Format(double value) {
  if (!std::isfinite(value)) return DoubleText(value);
  return ShortenText(DoubleText(value), 2);
}

std::string FormatEx::Format(const BigInteger& value) {
  const mpz_srcptr z = value.mpz().get_mpz_t();
  const size_t size = mpz_sizeinbase(z, 10) + 2;  // may be one more than the digits, plus sign and end
  char local[128];
  if (size <= sizeof local) return ShortenText(mpz_get_str(local, 10, z), 2);
  std::string text(size, '\0');
  mpz_get_str(text.data(), 10, z);
  text.resize(std::char_traits<char>::length(text.c_str()));
  return ShortenText(text, 2);
}

std::string FormatEx::Format_1(int64_t value) { return ShortenInteger(value, 2); }
std::string FormatEx::Format_1(int32_t value) { return ShortenInteger(value, 2); }

std::string FormatEx::Format_1(float value) {
  const float r = std::nearbyint(value);
  int64_t i = 0;  // NaN
  if (r >= 0x1p63f) {
    i = std::numeric_limits<int64_t>::max();
  } else if (r < -0x1p63f) {
    i = std::numeric_limits<int64_t>::min();
  } else if (!std::isnan(r)) {
    i = static_cast<int64_t>(r);
  }
  return ShortenInteger(i, 2);
}

std::string FormatEx::Format_1(const BigInteger& value) { return Format(value); }
