// Parsing of the colour tags of interface texts.
#include "engine/ui_rich_text.h"

#include <cctype>

namespace engine {

namespace {

// Splits a text with colour tags into runs of one colour, and strips the tags by joining those
// runs again. ParseRichText scans once from left to right; OpenTag recognises an opening tag, and
// a stack holds the colours of the open tags with the base colour at the bottom. Hex returns -1
// for anything but a hex digit, which is what ends OpenTag's digit count.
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
  if ((digits != 6 && digits != 8) || j + digits >= s.size() || s[j + digits] != '>') return 0;
  // Joins two hex digits into a byte: "4A" gives 4 * 16 + 10 = 74.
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
  // Must run before the stack changes, because the collected text takes the colour that is on top
  // at that moment.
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
      // The size check keeps the base colour on the stack, so back() stays valid and a stray
      // closing tag is copied as text.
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

}  // namespace engine
