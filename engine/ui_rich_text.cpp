// Parsing of the colour tags of interface texts.
#include "engine/ui_rich_text.h"

#include <cctype>

namespace engine {

namespace {

// Turns colour-tagged interface text into coloured runs and finds where a line may break.
// ParseRichText walks the bytes with a stack of colours whose bottom entry is the base colour;
// OpenTag recognises a tag through Hex, and StripRichText joins the text of the resulting runs.
// Separately, LineBreakUnits decodes characters with NextUtf8Char and sorts them with IsClosing,
// IsOpening and IsCjkChar. It knows nothing of colour tags, so a tag passed to it counts as
// ordinary characters.
int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

/// "<color=#RRGGBB>" or "<color=#RRGGBBAA>" at i: its length and colour; 0 when it is not one.
size_t OpenTag(const std::string& s, size_t i, Color base, Color& out) {
  static const std::string kOpen = "<color=#";
  if (s.compare(i, kOpen.size(), kOpen) != 0) return 0;
  size_t j = i + kOpen.size();
  size_t digits = 0;
  while (j + digits < s.size() && Hex(s[j + digits]) >= 0) ++digits;
  // Seven digits, or a missing ">", makes this no tag at all, and the caller then keeps the
  // characters as text.
  if ((digits != 6 && digits != 8) || j + digits >= s.size() || s[j + digits] != '>') return 0;
  // Hex cannot give -1 here, since the digits were counted first: "8F" gives 8 * 16 + 15 = 143.
  auto byte = [&](size_t k) { return static_cast<uint8_t>(Hex(s[j + k]) * 16 + Hex(s[j + k + 1])); };
  const uint8_t a = digits == 8 ? byte(6) : 255;
  out = Color::FromBytes(byte(0), byte(2), byte(4), a);
  out.a *= base.a;
  return kOpen.size() + digits + 1;
}

}  // namespace

std::vector<TextRun> ParseRichText(const std::string& s, Color base) {
  static const std::string kClose = "</color>";
  std::vector<TextRun> runs;
  std::vector<Color> stack{base};
  std::string current;
  // Text takes the colour on top of the stack at the time of the flush, so a flush has to come
  // before a push or a pop.
  auto flush = [&] {
    if (current.empty()) return;
    if (!runs.empty() && runs.back().color == stack.back()) {
      runs.back().text += current;
    } else {
      runs.push_back(TextRun{current, stack.back()});
    }
    current.clear();
  };
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] == '<') {
      Color c;
      if (size_t n = OpenTag(s, i, base, c); n != 0) {
        flush();
        stack.push_back(c);
        i += n;
        continue;
      }
      // The base colour is never popped, so stack.back() stays valid; a surplus closing tag falls
      // through and is kept as text.
      if (stack.size() > 1 && s.compare(i, kClose.size(), kClose) == 0) {
        flush();
        stack.pop_back();
        i += kClose.size();
        continue;
      }
    }
    current += s[i++];
  }
  flush();
  return runs;
}

std::string StripRichText(const std::string& text) {
  std::string out;
  for (const auto& r : ParseRichText(text, Color::white())) out += r.text;
  return out;
}

// Needs i < s.size(). For the bytes C3 A9 the lead gives length 2 and the bits 3, then 3 * 64 +
// 0x29 = 0xE9.
uint32_t NextUtf8Char(const std::string& s, size_t& i) {
  const auto c = static_cast<unsigned char>(s[i]);
  int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
  // A stray continuation byte or a sequence cut off by the end uses up one byte, so a caller's
  // loop still moves forward.
  if (len == 0 || i + static_cast<size_t>(len) > s.size()) {
    ++i;
    return 0xFFFD;
  }
  uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
  for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) & 0x3F);
  i += static_cast<size_t>(len);
  return cp;
}

bool IsCjkChar(uint32_t cp) {
  return (cp >= 0x3000 && cp <= 0x9FFF) || (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFF00 && cp <= 0xFFEF) ||
         (cp >= 0x20000 && cp <= 0x2FFFF);
}

namespace {

bool IsClosing(uint32_t cp) {
  switch (cp) {
    case 0x3001: case 0x3002: case 0xFF0C: case 0xFF0E: case 0xFF01: case 0xFF1F: case 0xFF1A: case 0xFF1B:
    case 0xFF09: case 0x3009: case 0x300B: case 0x300D: case 0x300F: case 0x3011: case 0x3015: case 0x201D:
    case 0x2019: case 0x2026: case 0x00B7: case 0x30FC: case ',': case '.': case '!': case '?': case ';':
    case ':': case ')': case ']': case '}': case '%':
      return true;
    default:
      return false;
  }
}

bool IsOpening(uint32_t cp) {
  switch (cp) {
    case 0xFF08: case 0x3008: case 0x300A: case 0x300C: case 0x300E: case 0x3010: case 0x3014: case 0x201C:
    case 0x2018:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Joined in order, the units give s back byte for byte. "Hi 「你」" becomes "Hi " and "「你」": the
// opening mark waits for 你, and the closing one is added to the finished unit.
std::vector<std::string> LineBreakUnits(const std::string& s) {
  std::vector<std::string> out;
  std::string word;     // a run of letters not yet closed
  std::string opening;  // opening punctuation waiting for the unit it opens
  auto push = [&](std::string unit) {
    out.push_back(opening + unit);
    opening.clear();
  };
  size_t i = 0;
  while (i < s.size()) {
    const size_t start = i;
    const uint32_t cp = NextUtf8Char(s, i);
    const std::string ch = s.substr(start, i - start);
    if (IsClosing(cp)) {
      if (!word.empty()) word += ch;
      else if (!out.empty() && opening.empty()) out.back() += ch;
      else push(ch);
    } else if (IsOpening(cp)) {
      if (!word.empty()) push(std::move(word)), word.clear();
      opening += ch;
    } else if (IsCjkChar(cp)) {
      if (!word.empty()) push(std::move(word)), word.clear();
      push(ch);
    } else if (cp == ' ') {
      word += ch;
      push(std::move(word));
      word.clear();
    } else {
      word += ch;
    }
  }
  // An opening mark at the very end has no unit to wait for and becomes one by itself.
  if (!word.empty() || !opening.empty()) push(std::move(word));
  return out;
}

}  // namespace engine
