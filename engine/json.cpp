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

Json ParseJson(std::string_view text, const JsonLimits& limits) {
  CheckJsonLimits(text, limits);
  return Json::parse(text);
}

}  // namespace engine
