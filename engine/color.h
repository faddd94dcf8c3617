// RGBA colour with components from 0 to 1, as the interface toolkit takes it.
#pragma once

#include <cstdint>
#include <string>

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  /// From 0-255 components.
  static constexpr Color FromBytes(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    return Color(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
  }
  static constexpr Color white() { return Color(1, 1, 1, 1); }
  static constexpr Color black() { return Color(0, 0, 0, 1); }
  static constexpr Color clear() { return Color(0, 0, 0, 0); }
  /// "RRGGBB" in upper-case hex, for rich-text colour tags.
  std::string ToHexRGB() const;
  friend constexpr bool operator==(const Color& x, const Color& y) {
    return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
  }
};
