// JSON for saves and data assets: field order kept, records declared field by field, tolerant of absent fields.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/datetime.h"
#include "engine/ordered_map.h"

using Json = nlohmann::ordered_json;

// A record's fields, written in the order listed; on read an absent field keeps its default, so older
// files load into newer records.
#define CIV_JSON_TO_FIELD(f) j[#f] = t.f;
#define CIV_JSON_FROM_FIELD(f) \
  if (auto it__ = j.find(#f); it__ != j.end() && !it__->is_null()) it__->get_to(t.f);
#define CIV_RECORD(Type, ...)                                                                    \
  inline void to_json(Json& j, const Type& t) {                                                  \
    j = Json::object();                                                                          \
    NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(CIV_JSON_TO_FIELD, __VA_ARGS__))                    \
  }                                                                                              \
  inline void from_json(const Json& j, Type& t) {                                                \
    NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(CIV_JSON_FROM_FIELD, __VA_ARGS__))                  \
  }

namespace engine {

/// Bounds on JSON read from a file or a peer. The game's own documents nest a few levels deep; a text past
/// these is taken as damaged rather than read, since reading, copying or writing a value recurses once per
/// level and a hostile nesting would exhaust the stack.
struct JsonLimits {
  size_t maxBytes = size_t{16} << 20;
  int maxDepth = 256;
};

/// Throws Json::parse_error when text is longer than limits.maxBytes or nests objects and lists deeper than
/// limits.maxDepth. Anything else (malformed text included) is left to the parser.
void CheckJsonLimits(std::string_view text, const JsonLimits& limits = {});

/// Json::parse of text within limits (see CheckJsonLimits); throws Json::parse_error.
Json ParseJson(std::string_view text, const JsonLimits& limits = {});

/// Maps with string keys are objects; any other key type is written as a list of [key, value] pairs.
template <class K, class V, class H>
void to_json(Json& j, const OrderedMap<K, V, H>& m) {
  if constexpr (std::is_convertible_v<K, std::string>) {
    j = Json::object();
    for (const auto& [k, v] : m) j[k] = v;
  } else {
    j = Json::array();
    for (const auto& [k, v] : m) j.push_back(Json::array({Json(k), Json(v)}));
  }
}

template <class K, class V, class H>
void from_json(const Json& j, OrderedMap<K, V, H>& m) {
  m.clear();
  if (j.is_object()) {
    if constexpr (std::is_convertible_v<std::string, K>) {
      for (auto it = j.begin(); it != j.end(); ++it) m[K(it.key())] = it.value().template get<V>();
    } else {
      throw nlohmann::detail::type_error::create(302, "map with non-text keys written as an object", &j);
    }
  } else {
    for (const auto& kv : j) m[kv.at(0).template get<K>()] = kv.at(1).template get<V>();
  }
}

}  // namespace engine

inline void to_json(Json& j, const DateTime& d) {
  j = Json{{"ticks", d.Ticks()}, {"kind", static_cast<int>(d.Kind())}};
}
inline void from_json(const Json& j, DateTime& d) {
  d = DateTime(j.at("ticks").get<int64_t>(), static_cast<DateTimeKind>(j.value("kind", 0)));
}
