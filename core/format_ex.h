// Short display text of amounts: a leading group of digits, cut decimals and a power-of-a-thousand suffix.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/big_integer.h"

/// Numbers of fewer than four whole digits keep their own text (999, -999, 12.5); longer ones show the
/// leading group of one to three digits, a point, the next digits cut (never rounded) and the suffix of
/// their power of a thousand: 1.00K, 999.99K, 9.22BB, 1.00trigintillion. Past the last suffix
/// (310 digits and more) the suffix is empty.
class FormatEx {
 public:
  /// The most whole digits a number can have and still be shown with a suffix (the last one is 10^306).
  static constexpr int kMaxScaledDigits = 309;
  /// The largest amount of at most kMaxScaledDigits digits (309 nines): money, GDP and every big amount
  /// that is saved stop here, since a save holding a longer one is refused by the loader.
  static const BigInteger& LargestAmount();
  /// value brought within ±LargestAmount(); true when it had to be.
  static bool CapAmount(BigInteger& value);

  /// Negative numbers keep one decimal here (-2.3K), positive ones two.
  static std::string Format(int64_t value);
  static std::string Format(int32_t value);
  /// From the float's default text (seven significant digits, exponent form from ten million up).
  static std::string Format(float value);
  /// From the double's default text (fifteen significant digits).
  static std::string Format(double value);
  static std::string Format(const BigInteger& value);

  static std::string Format_1(int64_t value);
  static std::string Format_1(int32_t value);
  /// Rounded to the nearest integer (halves to even) and shown as an integer. Values beyond the 64-bit
  /// range saturate (9.22BB); NaN counts as 0.
  static std::string Format_1(float value);
  static std::string Format_1(const BigInteger& value);

  /// Whole digits of a number's text, without its sign: the exponent + 1 of an exponent form ("1E+10"
  /// gives 11, a negative exponent gives 1), else the characters before the point, else the length.
  static int DigitCount(std::string_view sNum);

  /// The suffix for a power of ten (0, 3, 6 ... 306); empty for any other key.
  static std::string_view Scale(int key);

  /// The general text of a float: up to seven significant digits (halves away from zero), trailing
  /// zeros dropped, exponent form ("1.234568E+07", "1E-05") when the exponent is 7 or more or below -4;
  /// "NaN", "Infinity", "-Infinity".
  static std::string FloatText(float value);
  /// The same with fifteen significant digits.
  static std::string DoubleText(double value);
};
