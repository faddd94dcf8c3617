// Colour text forms.
#include "engine/color.h"

#include <cmath>
#include <cstdio>

namespace {
int Byte(float v) {
  const float c = v < 0 ? 0 : (v > 1 ? 1 : v);
  // Rounding to nearest brings a FromBytes component back unchanged: 30 / 255 × 255 gives 30,
  // printed as 1E.
  return static_cast<int>(std::lround(c * 255.0f));
}
}  // namespace

std::string Color::ToHexRGB() const {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02X%02X%02X", Byte(r), Byte(g), Byte(b));
  return buf;
}
