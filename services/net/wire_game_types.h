// The game's own values on the stream: conversions of texts, numbers, rank lists, settings, generals and
// officials to and from wire values, and the binding of typed handlers to remote methods.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/game_records.h"
#include "core/game_types.h"
#include "services/net/wire_frames.h"
#include "services/net/wire_types.h"
#include "services/save_data.h"

namespace net {

/// Type(), To(value) and From(wire value) for each type a request sends or a handler takes. From reads an
/// absent member as its default ("" for a text, 0 for a number, an empty list).
template <class T>
struct WireTraits;

template <>
struct WireTraits<bool> {
  static const WireType* Type() { return WireTypes::Game().boolean; }
  static WireValue To(bool v) { return WireValue::Bits(v ? 1 : 0); }
  static bool From(const WireValue& v) { return !v.absent && v.bits != 0; }
};

template <>
struct WireTraits<int32_t> {
  static const WireType* Type() { return WireTypes::Game().int32; }
  static WireValue To(int32_t v) { return WireValue::Bits(static_cast<uint32_t>(v)); }
  static int32_t From(const WireValue& v) { return v.absent ? 0 : static_cast<int32_t>(static_cast<uint32_t>(v.bits)); }
};

template <>
struct WireTraits<int64_t> {
  static const WireType* Type() { return WireTypes::Game().int64; }
  static WireValue To(int64_t v) { return WireValue::Bits(static_cast<uint64_t>(v)); }
  static int64_t From(const WireValue& v) { return v.absent ? 0 : static_cast<int64_t>(v.bits); }
};

template <>
struct WireTraits<std::string> {
  static const WireType* Type() { return WireTypes::Game().string; }
  static WireValue To(const std::string& v) { return WireValue::Text(v); }
  static std::string From(const WireValue& v) { return v.absent ? std::string() : v.text; }
};

template <>
struct WireTraits<RankListType> {
  static const WireType* Type() { return WireTypes::Game().rankListType; }
  static WireValue To(RankListType v) { return WireValue::Bits(static_cast<uint32_t>(v)); }
  static RankListType From(const WireValue& v) {
    return static_cast<RankListType>(static_cast<int32_t>(static_cast<uint32_t>(v.bits)));
  }
};

template <>
struct WireTraits<RankListData> {
  static const WireType* Type() { return WireTypes::Game().rankListData; }
  static WireValue To(const RankListData& v);
  static RankListData From(const WireValue& v);
};

template <>
struct WireTraits<SaveData> {
  static const WireType* Type() { return WireTypes::Game().saveData; }
  static WireValue To(const SaveData& v);
  static SaveData From(const WireValue& v);
};

template <>
struct WireTraits<General> {
  static const WireType* Type() { return WireTypes::Game().general; }
  static WireValue To(const General& v);
  static General From(const WireValue& v);
};

template <>
struct WireTraits<Character> {
  static const WireType* Type() { return WireTypes::Game().character; }
  static WireValue To(const Character& v);
  static Character From(const WireValue& v);
};

/// A list that may arrive absent: an empty list and an absent one are written alike (bitmap 0), and both
/// arrive as nullopt. Absent elements are left out.
template <class T>
struct WireTraits<std::optional<std::vector<T>>> {
  static const WireType* Type() { return WireTypes::Game().ListOf(WireTraits<T>::Type()); }
  static WireValue To(const std::optional<std::vector<T>>& v) {
    if (!v) return WireValue::Absent();
    WireValue out;
    for (const T& e : *v) out.items.push_back(WireTraits<T>::To(e));
    return out;
  }
  static std::optional<std::vector<T>> From(const WireValue& v) {
    if (v.absent) return std::nullopt;
    std::vector<T> out;
    out.reserve(v.items.size());
    for (const WireValue& e : v.items)
      if (!e.absent) out.push_back(WireTraits<T>::From(e));
    return out;
  }
};

/// A request parameter.
template <class T>
WireParam Param(const T& value) {
  return WireParam{WireTraits<T>::Type(), WireTraits<T>::To(value)};
}

/// A method the server may call by name: its parameter types and the code that runs it with decoded values.
struct RemoteMethod {
  std::string name;
  std::vector<const WireType*> params;
  std::function<void(const std::vector<WireParam>&)> run;
};

namespace detail {
template <class... A, class F, size_t... I>
void InvokeWith(const F& fn, const std::vector<WireParam>& p, std::index_sequence<I...>) {
  fn(WireTraits<A>::From(p[I].value)...);
}
}  // namespace detail

/// A remote method taking parameters of types A..., run by fn.
template <class... A, class F>
RemoteMethod Bind(std::string name, F fn) {
  RemoteMethod m;
  m.name = std::move(name);
  m.params = {WireTraits<A>::Type()...};
  m.run = [fn = std::move(fn)](const std::vector<WireParam>& p) {
    detail::InvokeWith<A...>(fn, p, std::index_sequence_for<A...>{});
  };
  return m;
}

}  // namespace net
