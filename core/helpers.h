// Shared list helpers with the game's own sort rules, uniform picks, chance rolls and the colour palette.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <ranges>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/color.h"
#include "engine/random.h"

// Callback types of the helpers (any callable of the same shape is accepted by the templates below).
template <class T, class TKey>
using GetPropHandler = std::function<TKey(const T&)>;  ///< element to sort key
template <class T>
using FindHandler = std::function<bool(const T&)>;
template <class T>
using liseHandler = std::function<T(const T&)>;  ///< element to its replacement
template <class T>
using liseVoidHandler = std::function<void(T&)>;
using VoidHanadler = std::function<void()>;

/// The top edge of the windows that fill the screen under the bars: below the status bar and the row of
/// buttons under it (y 186 to 230), which stay in view beside them (a taller window covers them).
constexpr float kWindowTop = 236;

namespace helpers_detail {

/// -1, 0 or 1. A NaN key counts as below every number and equal to another NaN, so that one NaN cannot
/// make the passes order the rest at random.
template <class K>
int CompareKeys(const K& a, const K& b) {
  if constexpr (std::is_floating_point_v<K>) {
    if (a < b) return -1;
    if (b < a) return 1;
    if (a == b) return 0;
    return std::isnan(a) ? (std::isnan(b) ? 0 : -1) : 1;
  } else {
    if (a < b) return -1;
    if (b < a) return 1;
    return 0;
  }
}

/// Count - 1 passes over every neighbour pair from the front; swaps a pair when swapWhen(compare(left,
/// right)) holds. Each key is read once, so a key may be costly.
template <class T, class Key, class SwapWhen>
void BubblePasses(std::span<T> items, Key& key, SwapWhen swapWhen) {
  using K = std::decay_t<std::invoke_result_t<Key&, const T&>>;
  const size_t n = items.size();
  if (n < 2) return;
  std::vector<K> keys;
  keys.reserve(n);
  for (const T& item : items) keys.push_back(std::invoke(key, item));
  for (size_t pass = 0; pass + 1 < n; ++pass) {
    for (size_t j = 0; j + 1 < n; ++j) {
      if (!swapWhen(CompareKeys<K>(keys[j], keys[j + 1]))) continue;
      K k = std::move(keys[j]);
      keys[j] = std::move(keys[j + 1]);
      keys[j + 1] = std::move(k);
      using std::swap;
      swap(items[j], items[j + 1]);
    }
  }
}

/// Index of the first element whose key compares `want` (1: greatest, -1: smallest) against all others.
template <class T, class Key>
T* Extreme(std::span<T> items, Key& key, int want) {
  if (items.empty()) return nullptr;
  using K = std::decay_t<std::invoke_result_t<Key&, const T&>>;
  size_t best = 0;
  K bestKey = std::invoke(key, std::as_const(items[0]));
  for (size_t i = 1; i < items.size(); ++i) {
    K k = std::invoke(key, std::as_const(items[i]));
    if (CompareKeys<K>(k, bestKey) == want) {
      best = i;
      bestKey = std::move(k);
    }
  }
  return &items[best];
}

template <class R>
concept Contiguous = std::ranges::contiguous_range<R> && std::ranges::borrowed_range<R>;

template <class R>
auto AsSpan(R&& r) {
  return std::span(std::ranges::data(r), std::ranges::size(r));
}

}  // namespace helpers_detail

/// List functions.
class ExList {
 public:
  /// Appends every item of target to element, in order (target may be element itself: it doubles).
  template <class T, std::ranges::input_range R>
  static void Add(std::vector<T>& element, const R& target) {
    if constexpr (std::is_same_v<R, std::vector<T>>) {
      if (&target == &element) {
        const size_t n = element.size();
        element.reserve(2 * n);
        for (size_t i = 0; i < n; ++i) element.push_back(element[i]);
        return;
      }
    }
    element.insert(element.end(), std::ranges::begin(target), std::ranges::end(target));
  }

  /// With a handler that returns nothing, calls it on each element in order; with one that returns an
  /// element, replaces each element by its result.
  template <std::ranges::range R, class F>
  static void Do(R&& items, F&& handler) {
    for (auto& item : items) {
      if constexpr (std::is_void_v<std::invoke_result_t<F&, decltype(item)>>) {
        std::invoke(handler, item);
      } else {
        item = std::invoke(handler, item);
      }
    }
  }

  static bool IsEmpty(std::string_view tar) { return tar.empty(); }

  /// Appends each item of target that element does not hold yet (a repeat inside target is added once).
  template <class T, std::ranges::input_range R>
  static void Combien(std::vector<T>& element, const R& target) {
    std::vector<T> add(std::ranges::begin(target), std::ranges::end(target));
    for (T& item : add) {
      if (std::find(element.begin(), element.end(), item) == element.end()) element.push_back(std::move(item));
    }
  }
};

/// In-place sorts over keys taken from each element, and searches. A std::vector is a list; pass a
/// std::span for the array rules (`Sort` and `SortOb` differ between the two in the order of equal keys).
class ArrayHelper {
 public:
  /// Ascending; a pair is swapped when the left key is greater than or equal to the right, so equal
  /// keys move on every meeting: a, b, c with one key end c, a, b; two equal end swapped.
  template <class T, class Key>
  static void Sort(std::vector<T>& list, Key key) {
    helpers_detail::BubblePasses(std::span<T>(list), key, [](int c) { return c >= 0; });
  }
  /// Ascending and stable: swaps only when the left key is greater.
  template <class T, size_t N, class Key>
  static void Sort(std::span<T, N> array, Key key) {
    helpers_detail::BubblePasses(std::span<T>(array), key, [](int c) { return c > 0; });
  }
  /// Descending and stable: swaps when the left key is smaller.
  template <class T, class Key>
  static void ReSort(std::vector<T>& list, Key key) {
    helpers_detail::BubblePasses(std::span<T>(list), key, [](int c) { return c < 0; });
  }
  /// Descending: `Sort`, then `Reverse` (for a list, equal keys end in the reverse of the list rule).
  template <class T, class Key>
  static void SortOb(std::vector<T>& list, Key key) {
    Sort(list, std::move(key));
    Reverse(list);
  }
  template <class T, size_t N, class Key>
  static void SortOb(std::span<T, N> array, Key key) {
    Sort(array, std::move(key));
    Reverse(array);
  }
  template <std::ranges::bidirectional_range R>
  static void Reverse(R&& items) {
    std::ranges::reverse(items);
  }

  /// The first element with the greatest key; null for an empty list.
  template <helpers_detail::Contiguous R, class Key>
  static auto Max(R&& items, Key key) {
    return helpers_detail::Extreme(helpers_detail::AsSpan(items), key, 1);
  }
  /// The first element with the smallest key; null for an empty list.
  template <helpers_detail::Contiguous R, class Key>
  static auto Min(R&& items, Key key) {
    return helpers_detail::Extreme(helpers_detail::AsSpan(items), key, -1);
  }

  /// The first match, or null.
  template <helpers_detail::Contiguous R, class Pred>
  static auto Find(R&& items, Pred match) {
    auto span = helpers_detail::AsSpan(items);
    for (auto& item : span) {
      if (std::invoke(match, std::as_const(item))) return &item;
    }
    return static_cast<decltype(&span[0])>(nullptr);
  }
  /// Every match, in order.
  template <std::ranges::input_range R, class Pred>
  static auto FindAll(const R& items, Pred match) {
    std::vector<std::ranges::range_value_t<R>> out;
    for (const auto& item : items) {
      if (std::invoke(match, item)) out.push_back(item);
    }
    return out;
  }
  /// A new list of the mapped elements.
  template <std::ranges::input_range R, class F>
  static auto Select(const R& items, F map) {
    std::vector<std::decay_t<std::invoke_result_t<F&, const std::ranges::range_value_t<R>&>>> out;
    for (const auto& item : items) out.push_back(std::invoke(map, item));
    return out;
  }
};

/// Uniform picks.
class GetRandom {
 public:
  /// The element at an index drawn uniformly from 0 to Count - 1; null (and no draw) for an empty list.
  template <helpers_detail::Contiguous R>
  static auto GetRan(R&& items, engine::Rng& rng = Random::Source()) {
    auto span = helpers_detail::AsSpan(items);
    using Ptr = decltype(&span[0]);
    if (span.empty()) return static_cast<Ptr>(nullptr);
    return &span[static_cast<size_t>(rng.Range(0, static_cast<int>(span.size())))];
  }
};

class Helper {
 public:
  /// True with a chance of count in 100: a draw from 0 to 99 below count.
  static bool GetChance(int count, engine::Rng& rng = Random::Source());
  /// True with a chance of count in 1000.
  static bool GetChanceT(int count, engine::Rng& rng = Random::Source());
  /// 11 characters drawn uniformly from the ASCII letters and digits.
  static std::string GetSNCCode(engine::Rng& rng = Random::Source());
};

/// The colour palette of the interface.
class ColorMgr {
 public:
  Color lineGreen = Color::FromBytes(0x44, 0xBD, 0x32);   ///< supply lines to suppliers
  Color lineRed = Color::FromBytes(0xE8, 0x41, 0x18);     ///< supply lines to consumers
  Color textGreen = Color::FromBytes(0x7B, 0xED, 0x9F);   ///< gains: values from 0 up
  Color textRed = Color::FromBytes(0xFF, 0x6B, 0x6B);     ///< losses: values below 0
  Color grayText = Color::FromBytes(0xA4, 0xB0, 0xBE);
  Color whiteText = Color::FromBytes(0xFF, 0xFF, 0xFF);
  Color blueText = Color::FromBytes(0x48, 0xDB, 0xFB);
  Color goldText = Color::FromBytes(0xF9, 0xCA, 0x24);
  Color selectColor = Color::FromBytes(0xA0, 0xFF, 0xA0);  ///< tint of a selected building's sprites
  Color textOrange = Color::FromBytes(0xF0, 0x93, 0x2B);

  /// The palette (shared, read-only).
  static const ColorMgr* Instance();

  /// `textGreen` for a value from 0 up, `textRed` below 0 (a NaN counts as not below 0).
  template <class N>
  const Color& GainColor(const N& value) const {
    if constexpr (std::is_unsigned_v<N>) {
      return textGreen;
    } else {
      return value < N{} ? textRed : textGreen;
    }
  }

  /// "#RRGGBB" of a colour, for a rich-text colour tag.
  static std::string ToHex(const Color& color);
  /// The text inside a colour tag: "<color=#RRGGBB>text</color>".
  static std::string Colored(std::string_view text, const Color& color);
};
