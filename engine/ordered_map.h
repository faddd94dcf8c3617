// Map that keeps its entries in insertion order, for every map whose order the game makes visible.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

/// The next layout number of any ordered map (shared by all of them, so no two maps ever show one number).
inline uint64_t NextMapLayout() {
  static std::atomic<uint64_t> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

template <class K, class V, class Hash = std::hash<K>>
class OrderedMap {
 public:
  using value_type = std::pair<K, V>;
  using iterator = typename std::vector<value_type>::iterator;
  using const_iterator = typename std::vector<value_type>::const_iterator;

  OrderedMap() = default;
  OrderedMap(std::initializer_list<value_type> init) {
    // A repeated key keeps its first place but takes the last value: {a,1}, {b,2}, {a,3} gives
    // a=3, b=2.
    for (const auto& kv : init) (*this)[kv.first] = kv.second;
  }

  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  /// Empties the map; the index's nodes are kept for the next insertions (the per-pass tables are
  /// cleared and refilled every pass, and would otherwise free and allocate every node each time).
  void clear() {
    layout_.Renew();
    entries_.clear();
    while (!index_.empty()) spare_.push_back(index_.extract(index_.begin()));
  }
  bool contains(const K& key) const { return index_.find(key) != index_.end(); }

  /// Inserts a default value at the end when absent.
  V& operator[](const K& key) {
    auto it = index_.find(key);
    if (it != index_.end()) return entries_[it->second].second;
    layout_.Renew();
    Index(key);
    entries_.emplace_back(key, V{});
    return entries_.back().second;
  }
  V& at(const K& key) {
    auto it = index_.find(key);
    if (it == index_.end()) throw std::out_of_range("OrderedMap: missing key");
    return entries_[it->second].second;
  }
  const V& at(const K& key) const {
    auto it = index_.find(key);
    if (it == index_.end()) throw std::out_of_range("OrderedMap: missing key");
    return entries_[it->second].second;
  }
  V* find(const K& key) {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
  }
  const V* find(const K& key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
  }
  /// Adds the entry when absent; returns whether it was added.
  bool insert(const K& key, V value) {
    if (contains(key)) return false;
    layout_.Renew();
    Index(key);
    entries_.emplace_back(key, std::move(value));
    return true;
  }
  /// Removes the entry, keeping the order of the others.
  bool erase(const K& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return false;
    const size_t pos = it->second;
    layout_.Renew();
    index_.erase(it);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(pos));
    for (size_t i = pos; i < entries_.size(); ++i) index_[entries_[i].first] = i;
    return true;
  }

  /// Removes every entry for which pred(key, value) holds, keeping the order of the others, in one pass
  /// (erase moves the entries behind the one removed: erasing many one by one would cost their square).
  template <class Pred>
  size_t erase_if(Pred pred) {
    const size_t before = entries_.size();
    std::erase_if(entries_, [&](const value_type& e) { return pred(e.first, e.second); });
    if (entries_.size() == before) return 0;
    layout_.Renew();
    index_.clear();
    for (size_t i = 0; i < entries_.size(); ++i) index_[entries_[i].first] = i;
    return before - entries_.size();
  }

  iterator begin() { return entries_.begin(); }
  iterator end() { return entries_.end(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }

  /// A number that changes whenever an entry may have moved or a key changed place (an insertion, a
  /// removal, a clear, a copy or a move), never twice the same in a process: a pointer to a value taken
  /// under one number stays valid while the map shows the same number.
  uint64_t Layout() const { return layout_.value; }

  // Order counts: the same pairs inserted in another order compare unequal.
  friend bool operator==(const OrderedMap& a, const OrderedMap& b) { return a.entries_ == b.entries_; }

 private:
  using Index_ = std::unordered_map<K, size_t, Hash>;
  /// Indexes the next entry under key, in a kept node when there is one.
  void Index(const K& key) {
    if (spare_.empty()) {
      index_.emplace(key, entries_.size());
      return;
    }
    typename Index_::node_type node = std::move(spare_.back());
    spare_.pop_back();
    node.key() = key;
    node.mapped() = entries_.size();
    index_.insert(std::move(node));
  }

  /// Nodes of entries cleared away; a copy of the map starts without any.
  struct Spare : std::vector<typename Index_::node_type> {
    Spare() = default;
    Spare(const Spare&) : std::vector<typename Index_::node_type>() {}
    Spare& operator=(const Spare&) { return *this; }
    Spare(Spare&&) noexcept = default;
    Spare& operator=(Spare&&) noexcept = default;
  };

  /// The layout number; a copied or moved-into map takes a new one, and so does a moved-from map.
  struct LayoutNumber {
    uint64_t value = Next();
    LayoutNumber() = default;
    LayoutNumber(const LayoutNumber&) {}
    LayoutNumber(LayoutNumber&& o) noexcept { o.Renew(); }
    LayoutNumber& operator=(const LayoutNumber&) {
      Renew();
      return *this;
    }
    LayoutNumber& operator=(LayoutNumber&& o) noexcept {
      Renew();
      o.Renew();
      return *this;
    }
    void Renew() { value = Next(); }
    static uint64_t Next() { return NextMapLayout(); }
  };

  std::vector<value_type> entries_;
  Index_ index_;
  Spare spare_;
  LayoutNumber layout_;
};

}  // namespace engine
