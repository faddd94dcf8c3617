// Saturating float-to-integer conversions, halves-to-even rounding and saturating integer products (the city's
// economy and the save code, the offline reward and the load's mending alike).
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/big_integer.h"

namespace citymath {

// Every conversion below saturates instead of overflowing; a NaN becomes 0.

// The in-range test comes first: it is the case of nearly every call, and a NaN fails it too.
inline int64_t SatI64(double v) {
  if (v > -9223372036854775808.0 && v < 9223372036854775808.0) [[likely]] return static_cast<int64_t>(v);
  if (std::isnan(v)) return 0;
  return v > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}
inline int64_t SatI64(float v) {
  if (v > -9223372036854775808.0f && v < 9223372036854775808.0f) [[likely]] return static_cast<int64_t>(v);
  if (std::isnan(v)) return 0;
  return v > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

inline int32_t SatI32(double v) {
  if (v > -2147483648.0 && v < 2147483647.0) [[likely]] return static_cast<int32_t>(v);
  if (std::isnan(v)) return 0;
  return v > 0 ? std::numeric_limits<int32_t>::max() : std::numeric_limits<int32_t>::min();
}
inline int32_t SatI32(float v) {
  // Every float below 2^31 is below 2147483647 too (the float just under 2^31 is 2^31 - 128).
  if (v > -2147483648.0f && v < 2147483648.0f) [[likely]] return static_cast<int32_t>(v);
  if (std::isnan(v)) return 0;
  return v > 0 ? std::numeric_limits<int32_t>::max() : std::numeric_limits<int32_t>::min();
}

inline int32_t SatI32(int64_t v) {
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

/// Nearest integer, halves to even (the default rounding mode).
inline int64_t RoundI64(float v) { return SatI64(std::nearbyint(v)); }
inline int64_t RoundI64(double v) { return SatI64(std::nearbyint(v)); }
inline int32_t RoundI32(float v) { return SatI32(std::nearbyint(v)); }
inline int32_t RoundI32(double v) { return SatI32(std::nearbyint(v)); }

inline int64_t SatMul(int64_t a, int64_t b) {
  int64_t r;
  if (!__builtin_mul_overflow(a, b, &r)) return r;
  return ((a < 0) != (b < 0)) ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
}
inline int64_t SatAdd(int64_t a, int64_t b) {
  int64_t r;
  if (!__builtin_add_overflow(a, b, &r)) return r;
  return b < 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
}
inline int64_t SatSub(int64_t a, int64_t b) {
  int64_t r;
  if (!__builtin_sub_overflow(a, b, &r)) return r;
  return b > 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
}
inline int32_t SatMul32(int32_t a, int32_t b) { return SatI32(SatMul(a, b)); }

/// A float power that never leaves the finite range: an overflow gives the largest float, a NaN 0.
inline float FinitePow(float base, float exponent) {
  const float p = std::pow(base, exponent);
  if (std::isnan(p)) return 0.0f;
  if (std::isinf(p)) return p > 0 ? FLT_MAX : -FLT_MAX;
  return p;
}

/// A finite double truncated toward zero into a big integer; a value that is not finite never gets there.
inline BigInteger BigTrunc(double v) {
  if (std::isnan(v)) return BigInteger(0);
  if (std::isinf(v)) v = v > 0 ? DBL_MAX : -DBL_MAX;
  return BigInteger::FromDouble(v);
}

}  // namespace citymath
