// Chance rolls, random codes and the colour palette.
#include "core/helpers.h"

// Turns draws from the given generator into chance rolls and random codes, and wraps text in
// colour tags. A roll uses up one draw even when its count is 0 or below and it cannot succeed.
bool Helper::GetChance(int count, engine::Rng& rng) { return rng.Range(0, 100) < count; }

bool Helper::GetChanceT(int count, engine::Rng& rng) { return rng.Range(0, 1000) < count; }

std::string Helper::GetSNCCode(engine::Rng& rng) {
  static constexpr std::string_view kChars = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string code(11, '0');
  for (char& c : code) c = kChars[static_cast<size_t>(rng.Range(0, static_cast<int>(kChars.size())))];
  return code;
}

const ColorMgr* ColorMgr::Instance() {
  // Built on the first call and kept until the program ends, so callers may keep the pointer.
  static const ColorMgr palette;
  return &palette;
}

std::string ColorMgr::ToHex(const Color& color) { return "#" + color.ToHexRGB(); }

std::string ColorMgr::Colored(std::string_view text, const Color& color) {
  std::string out = "<color=" + ToHex(color) + ">";
  out += text;
  out += "</color>";
  return out;
}
