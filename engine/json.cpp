// The bounds on JSON read from files and peers.
#include "engine/json.h"

namespace engine {

void CheckJsonLimits(std::string_view text, const JsonLimits& limits) {
  if (text.size() > limits.maxBytes)
    throw Json::parse_error::create(
        101, limits.maxBytes + 1, "the text is longer than " + std::to_string(limits.maxBytes) + " bytes", nullptr);
  // Brackets outside strings; an escape inside a string skips the character after it.
  int depth = 0;
  bool inString = false;
  const size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    switch (c) {
      case '"': inString = true; break;
      case '[':
      case '{':
        if (++depth > limits.maxDepth)
          throw Json::parse_error::create(
              101, i + 1, "values nested deeper than " + std::to_string(limits.maxDepth) + " levels", nullptr);
        break;
      case ']':
      case '}': --depth; break;
      default: break;
    }
  }
}

bool IsPlainJsonText(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      if (c < 0x20 || c == '"' || c == '\\') return false;
      ++i;
      continue;
    }
    // The well-formed sequences: the second byte's range depends on the first, the others are 80-BF.
    size_t more = 0;
    unsigned char lo = 0x80;
    unsigned char hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      more = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      more = 2;
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
      more = 3;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;  // nothing past U+10FFFF
    } else {
      return false;
    }
    if (s.size() - i <= more) return false;
    for (size_t k = 1; k <= more; ++k) {
      const auto b = static_cast<unsigned char>(s[i + k]);
      if (b < (k == 1 ? lo : 0x80) || b > (k == 1 ? hi : 0xBF)) return false;
    }
    i += more + 1;
  }
  return true;
}

void AppendJsonString(std::string& out, std::string_view text) {
  if (!IsPlainJsonText(text)) {
    out += Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
    return;
  }
  out += '"';
  out += text;
  out += '"';
}

void AppendJsonFloat(std::string& out, double v) {
  if (!std::isfinite(v)) {
    out += "null";
    return;
  }
  // The document's own conversion, so that the text is the one its writer gives.
  char buf[64];
  out.append(buf, nlohmann::detail::to_chars(buf, buf + sizeof buf, v));
}

Json ParseJson(std::string_view text, const JsonLimits& limits) {
  CheckJsonLimits(text, limits);
  return Json::parse(text);
}

}  // namespace engine
