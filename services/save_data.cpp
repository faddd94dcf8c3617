// The remote settings' getters.
#include "services/save_data.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

// Reads typed values out of a text map and falls back to a default when the key is missing or the
// text does not parse. Numbers must use up the whole text apart from surrounding white space: "
// +12 " reads as 12, while "12abc" gives 0. The getters leave the map unchanged, so they can be
// called in any order.
int32_t SaveData::GetInt(const std::string& key) const {
  const std::string* v = dataMap.find(key);
  if (v == nullptr) return 0;
  size_t b = 0, e = v->size();
  while (b < e && std::isspace(static_cast<unsigned char>((*v)[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>((*v)[e - 1]))) --e;
  if (b < e && (*v)[b] == '+') ++b;
  int32_t out = 0;
  const auto r = std::from_chars(v->data() + b, v->data() + e, out);
  return r.ec == std::errc() && r.ptr == v->data() + e ? out : 0;
}

float SaveData::GetFloat(const std::string& key) const {
  const std::string* v = dataMap.find(key);
  if (v == nullptr || v->empty()) return 0.0f;
  char* end = nullptr;
  const float f = std::strtof(v->c_str(), &end);
  while (end != nullptr && *end != '\0' && std::isspace(static_cast<unsigned char>(*end))) ++end;
  // Text left over after the number, as in "1.5x", gives 0, and so does a value too large for a
  // float, such as "1e99".
  return end != nullptr && *end == '\0' && std::isfinite(f) ? f : 0.0f;
}

std::string SaveData::GetString(const std::string& key) const {
  const std::string* v = dataMap.find(key);
  return v == nullptr ? std::string() : *v;
}

bool SaveData::GetBool(const std::string& key) const {
  const std::string* v = dataMap.find(key);
  if (v == nullptr) return false;
  std::string word;
  for (char c : *v)
    if (!std::isspace(static_cast<unsigned char>(c))) word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Inner white space is not surrounding white space: "tr ue" is no boolean word.
  const size_t first = v->find_first_not_of(" \t\r\n\v\f");
  const size_t last = v->find_last_not_of(" \t\r\n\v\f");
  // " True " spans four characters and word holds four, so it passes; "tr ue" spans five against
  // four and fails.
  if (first == std::string::npos || last - first + 1 != word.size()) return false;
  return word == "true";
}
