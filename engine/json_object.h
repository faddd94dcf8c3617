// The object type of the game's JSON documents: members in the order written, found through a hash index.
#pragma once

#include <nlohmann/ordered_map.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

/// nlohmann's ordered_map, whose every lookup and insert scans the members before it, with an index of the
/// members' positions by hash once an object holds more than a few: reading an object of n keys costs O(n),
/// not O(n²), so a file of many keys reads in time linear in its size.
///
/// The index is kept by every insert this type makes. Const lookups never write it (documents are read by
/// several threads at once): they use it while it covers every member and scan otherwise; a removal drops
/// it and the next insert or non-const lookup rebuilds it.
template <class Key, class T, class IgnoredLess = std::less<Key>,
          class Allocator = std::allocator<std::pair<const Key, T>>>
struct JsonObjectMap : nlohmann::ordered_map<Key, T, IgnoredLess, Allocator> {
  using Base = nlohmann::ordered_map<Key, T, IgnoredLess, Allocator>;
  using Container = typename Base::Container;
  using typename Base::const_iterator;
  using typename Base::iterator;
  using typename Base::key_compare;
  using typename Base::key_type;
  using typename Base::mapped_type;
  using typename Base::size_type;
  using typename Base::value_type;
  using Base::Base;

  template <class K>
  static constexpr bool kKey = nlohmann::detail::is_usable_as_key_type<key_compare, key_type, K>::value;

  std::pair<iterator, bool> emplace(const key_type& key, T&& t) { return EmplaceKey(key, std::move(t)); }
  template <class K, std::enable_if_t<kKey<K>, int> = 0>
  std::pair<iterator, bool> emplace(K&& key, T&& t) {
    return EmplaceKey(std::forward<K>(key), std::move(t));
  }

  T& operator[](const key_type& key) { return emplace(key, T{}).first->second; }
  template <class K, std::enable_if_t<kKey<K>, int> = 0>
  T& operator[](K&& key) {
    return emplace(std::forward<K>(key), T{}).first->second;
  }
  const T& operator[](const key_type& key) const { return at(key); }
  template <class K, std::enable_if_t<kKey<K>, int> = 0>
  const T& operator[](K&& key) const {
    return at(std::forward<K>(key));
  }

  T& at(const key_type& key) { return AtKey(*this, key); }
  template <class K, std::enable_if_t<kKey<K>, int> = 0>
  T& at(K&& key) {
    return AtKey(*this, key);
  }
  const T& at(const key_type& key) const { return AtKey(*this, key); }
  template <class K, std::enable_if_t<kKey<K>, int> = 0>
  const T& at(K&& key) const {
    return AtKey(*this, key);
  }

  iterator find(const key_type& key) { return this->begin() + static_cast<std::ptrdiff_t>(Position(key)); }
  template <class K, std::enable_if_t<kKey<K>, int> = 0>
  iterator find(K&& key) {
    return this->begin() + static_cast<std::ptrdiff_t>(Position(key));
  }
  const_iterator find(const key_type& key) const {
    return this->begin() + static_cast<std::ptrdiff_t>(Position(key));
  }
  template <class K, std::enable_if_t<kKey<K>, int> = 0>
  const_iterator find(K&& key) const {
    return this->begin() + static_cast<std::ptrdiff_t>(Position(key));
  }

  size_type count(const key_type& key) const { return Position(key) < this->size() ? 1 : 0; }
  template <class K, std::enable_if_t<kKey<K>, int> = 0>
  size_type count(K&& key) const {
    return Position(key) < this->size() ? 1 : 0;
  }

  size_type erase(const key_type& key) {
    DropIndex();
    return Base::erase(key);
  }
  template <class K, std::enable_if_t<kKey<K>, int> = 0>
  size_type erase(K&& key) {
    DropIndex();
    return Base::erase(std::forward<K>(key));
  }
  iterator erase(iterator pos) {
    DropIndex();
    return Base::erase(pos);
  }
  iterator erase(iterator first, iterator last) {
    DropIndex();
    return Base::erase(first, last);
  }
  void clear() noexcept {
    DropIndex();
    Container::clear();
  }

  std::pair<iterator, bool> insert(value_type&& value) { return emplace(value.first, std::move(value.second)); }
  std::pair<iterator, bool> insert(const value_type& value) { return EmplaceKey(value.first, T(value.second)); }
  template <typename InputIt, typename = typename Base::template require_input_iter<InputIt>>
  void insert(InputIt first, InputIt last) {
    for (auto it = first; it != last; ++it) insert(*it);
  }

 private:
  /// Objects this small are scanned: an index would cost more than it saves.
  static constexpr size_t kIndexFrom = 16;

  static size_t Hash(std::string_view key) { return std::hash<std::string_view>{}(key); }

  template <class Self, class K>
  static auto& AtKey(Self& self, const K& key) {
    const size_t at = self.Position(key);
    if (at == self.size()) throw std::out_of_range("key not found");
    return (self.begin() + static_cast<std::ptrdiff_t>(at))->second;
  }

  template <class K>
  std::pair<iterator, bool> EmplaceKey(K&& key, T&& t) {
    const size_t at = Position(key);
    if (at < this->size()) return {this->begin() + static_cast<std::ptrdiff_t>(at), false};
    Container::emplace_back(std::forward<K>(key), std::move(t));
    if (indexed_ + 1 == this->size() && !slots_.empty()) {
      Add(indexed_);
    } else {
      Reindex();
    }
    return {std::prev(this->end()), true};
  }

  /// The member's position, or size() when absent; a non-const call first brings the index up to date.
  template <class K>
  size_t Position(const K& key) {
    Reindex();
    return std::as_const(*this).Position(key);
  }
  template <class K>
  size_t Position(const K& key) const {
    const std::string_view k(key);
    const size_t n = this->size();
    if (n < kIndexFrom || indexed_ != n || slots_.empty()) {
      for (size_t i = 0; i < n; ++i)
        if (std::string_view(Container::operator[](i).first) == k) return i;
      return n;
    }
    const size_t mask = slots_.size() - 1;
    for (size_t s = Hash(k) & mask;; s = (s + 1) & mask) {
      const uint32_t slot = slots_[s];
      if (slot == 0) return n;
      if (std::string_view(Container::operator[](slot - 1).first) == k) return slot - 1;
    }
  }

  /// Makes the index cover every member, when the object is large enough to have one.
  void Reindex() {
    const size_t n = this->size();
    if (n < kIndexFrom || (indexed_ == n && !slots_.empty())) return;
    if (indexed_ > n || slots_.size() < 2 * n) {
      size_t cap = 64;
      while (cap < 4 * n) cap *= 2;
      slots_.assign(cap, 0);
      indexed_ = 0;
    }
    while (indexed_ < n) Add(indexed_);
  }
  /// Indexes the member at position i (== indexed_), growing the table past half full.
  void Add(size_t i) {
    if (2 * (i + 1) > slots_.size()) {
      indexed_ = 0;
      slots_.clear();
      Reindex();
      return;
    }
    const size_t mask = slots_.size() - 1;
    size_t s = Hash(std::string_view(Container::operator[](i).first)) & mask;
    while (slots_[s] != 0) s = (s + 1) & mask;
    slots_[s] = static_cast<uint32_t>(i + 1);
    indexed_ = i + 1;
  }
  void DropIndex() {
    slots_.clear();
    indexed_ = 0;
  }

  std::vector<uint32_t> slots_;  ///< position + 1 of a member, 0 for a free slot
  size_t indexed_ = 0;           ///< the members [0, indexed_) are in slots_
};

}  // namespace engine
