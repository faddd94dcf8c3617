// JSON for saves and data assets: field order kept, records declared field by field, tolerant of absent fields.
#pragma once

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/datetime.h"
#include "engine/json_object.h"
#include "engine/ordered_map.h"

using Json = nlohmann::basic_json<engine::JsonObjectMap>;

// A record's fields, written in the order listed; on read an absent field keeps its default, so older
// files load into newer records.
#define CIV_JSON_TO_FIELD(f) j[#f] = t.f;
#define CIV_JSON_FROM_FIELD(f) \
  if (auto it__ = j.find(#f); it__ != j.end() && !it__->is_null()) it__->get_to(t.f);
#define CIV_JSON_VISIT_FIELD(f) visit(std::string_view(#f), t.f);
// VisitFields(record, visit) calls visit(name, value) for each field in the saved order (engine::AppendJson
// writes a record through it).
#define CIV_RECORD(Type, ...)                                                                    \
  inline void to_json(Json& j, const Type& t) {                                                  \
    j = Json::object();                                                                          \
    NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(CIV_JSON_TO_FIELD, __VA_ARGS__))                    \
  }                                                                                              \
  inline void from_json(const Json& j, Type& t) {                                                \
    NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(CIV_JSON_FROM_FIELD, __VA_ARGS__))                  \
  }                                                                                              \
  template <class Visit>                                                                         \
  void VisitFields(const Type& t, Visit&& visit) {                                               \
    NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(CIV_JSON_VISIT_FIELD, __VA_ARGS__))                 \
  }

namespace engine {

/// Bounds on JSON read from a file or a peer. The game's own documents nest a few levels deep; a text past
/// these is taken as damaged rather than read, since reading, copying or writing a value recurses once per
/// level and a hostile nesting would exhaust the stack. No object the game writes holds more than a few
/// thousand members (generals by code, resources by id, settings by key); one of more than maxKeys is no
/// file of the game's.
struct JsonLimits {
  size_t maxBytes = size_t{16} << 20;
  int maxDepth = 256;
  size_t maxKeys = size_t{1} << 18;
};

/// Throws Json::parse_error when text is longer than limits.maxBytes, nests objects and lists deeper than
/// limits.maxDepth or has an object of more than limits.maxKeys members (a key written twice counts twice).
/// Anything else (malformed text included) is left to the parser.
void CheckJsonLimits(std::string_view text, const JsonLimits& limits = {});
/// The first half of CheckJsonLimits: throws Json::parse_error when text is longer than limits.maxBytes.
void CheckJsonSize(std::string_view text, const JsonLimits& limits = {});

/// text is one JSON value of the plain kind the game writes, nesting no deeper than maxDepth: texts whose only
/// escapes are the one-letter ones (no \u), integers within 64 bits, numbers with a fraction or an exponent
/// within the range of a double. Such a text is read by SaxParsePlain; any other is left to the parser, which
/// also reports what is wrong with it.
/// An object of more than maxKeys members makes the text not plain.
bool IsPlainJsonDocument(std::string_view text, int maxDepth, size_t maxKeys = SIZE_MAX);

/// Passes the events of a text IsPlainJsonDocument accepted to sax, exactly as Json::sax_parse does (the one
/// value, then only whitespace), without the parser's cost per character; false when sax stopped the read.
bool SaxParsePlain(std::string_view text, nlohmann::json_sax<Json>& sax);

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

// ---- the JSON text of a value without its document ----
//
// AppendJson(out, value) appends exactly the text Json(value).dump(-1, ' ', false, replace) gives, that is
// the text a save writes, without building the document: for a large record the document costs more than
// the text. A record is written through its VisitFields; the other types the records hold have a JsonText.

/// Whether s is well-formed UTF-8.
bool IsUtf8(std::string_view s);
/// s with every byte that starts no well-formed UTF-8 sequence replaced by U+FFFD: the text of bytes that
/// may be anything (a path, a peer's text) as a log line or a JSON string can carry it.
std::string Utf8Replaced(std::string_view s);

/// Text that goes into a JSON string as it is: well-formed UTF-8 without quotes, backslashes or control
/// characters. Anything else is escaped by the document's writer.
bool IsPlainJsonText(std::string_view s);

/// A JSON string of text, escaped as the document writes it (text that is not UTF-8 replaced).
void AppendJsonString(std::string& out, std::string_view text);

/// A number written as the document writes a float: the shortest text that reads back to the same double,
/// always with a fraction or an exponent; not finite is null.
void AppendJsonFloat(std::string& out, double v);

template <class T, class = void>
struct JsonText;

template <class T>
void AppendJson(std::string& out, const T& v) {
  JsonText<T>::Append(out, v);
}

/// A record's fields as an object, in their order, each value appended by write(out, value).
template <class T, class Write>
void AppendJsonRecord(std::string& out, const T& t, Write&& write) {
  out += '{';
  bool first = true;
  VisitFields(t, [&](std::string_view name, const auto& value) {
    out += first ? "\"" : ",\"";
    first = false;
    out += name;
    out += "\":";
    write(out, value);
  });
  out += '}';
}

/// A record: its fields as an object, in their order.
template <class T, class>
struct JsonText {
  static void Append(std::string& out, const T& t) {
    AppendJsonRecord(out, t, [](std::string& o, const auto& value) { AppendJson(o, value); });
  }
};

template <>
struct JsonText<bool> {
  static void Append(std::string& out, bool v) { out += v ? "true" : "false"; }
};

template <class T>
struct JsonText<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static_assert(!std::is_same_v<T, char>, "a char is no saved field");
  static void Append(std::string& out, T v) {
    char buf[24];
    out.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
  }
};

/// An enumeration is written as its number.
template <class T>
struct JsonText<T, std::enable_if_t<std::is_enum_v<T>>> {
  static void Append(std::string& out, T v) { AppendJson(out, static_cast<std::underlying_type_t<T>>(v)); }
};

template <class T>
struct JsonText<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static void Append(std::string& out, T v) { AppendJsonFloat(out, static_cast<double>(v)); }
};

template <>
struct JsonText<std::string> {
  static void Append(std::string& out, const std::string& v) { AppendJsonString(out, v); }
};

template <class T>
struct JsonText<std::vector<T>> {
  static void Append(std::string& out, const std::vector<T>& list) {
    out += '[';
    for (size_t i = 0; i < list.size(); ++i) {
      if (i > 0) out += ',';
      AppendJson(out, list[i]);
    }
    out += ']';
  }
};

/// A shared record is the record, or null for none.
template <class T>
struct JsonText<std::shared_ptr<T>> {
  static void Append(std::string& out, const std::shared_ptr<T>& p) {
    if (p) {
      AppendJson(out, *p);
    } else {
      out += "null";
    }
  }
};

/// As to_json of the map: an object for text keys, else a list of [key, value] pairs.
template <class K, class V, class H>
struct JsonText<OrderedMap<K, V, H>> {
  static void Append(std::string& out, const OrderedMap<K, V, H>& m) {
    constexpr bool kTextKeys = std::is_convertible_v<K, std::string>;
    out += kTextKeys ? '{' : '[';
    bool first = true;
    for (const auto& [k, v] : m) {
      if (!first) out += ',';
      first = false;
      if constexpr (kTextKeys) {
        AppendJsonString(out, k);
        out += ':';
      } else {
        out += '[';
        AppendJson(out, k);
        out += ',';
      }
      AppendJson(out, v);
      if constexpr (!kTextKeys) out += ']';
    }
    out += kTextKeys ? '}' : ']';
  }
};

template <>
struct JsonText<DateTime> {
  static void Append(std::string& out, const DateTime& d) {
    out += "{\"ticks\":";
    AppendJson(out, d.Ticks());
    out += ",\"kind\":";
    AppendJson(out, static_cast<int>(d.Kind()));
    out += '}';
  }
};

}  // namespace engine

inline void to_json(Json& j, const DateTime& d) {
  j = Json{{"ticks", d.Ticks()}, {"kind", static_cast<int>(d.Kind())}};
}
inline void from_json(const Json& j, DateTime& d) {
  d = DateTime(j.at("ticks").get<int64_t>(), static_cast<DateTimeKind>(j.value("kind", 0)));
}
