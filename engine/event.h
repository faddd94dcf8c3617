// Multicast events: handlers run in subscription order, and a handler may unsubscribe itself or others during
// a call; a phased event groups its handlers under named phases raised in a fixed order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;
  using Token = uint64_t;

  /// Adds a handler; owner (any address) lets a whole object unsubscribe at once.
  Token Subscribe(Handler fn, const void* owner = nullptr) {
    slots_.push_back(Slot{++lastToken_, owner, std::move(fn), true});
    return lastToken_;
  }
  void Unsubscribe(Token token) {
    for (auto& s : slots_)
      if (s.token == token) Kill(s);
    Compact();
  }
  void UnsubscribeOwner(const void* owner) {
    if (owner == nullptr) return;
    for (auto& s : slots_)
      if (s.owner == owner) Kill(s);
    Compact();
  }
  void Clear() {
    for (auto& s : slots_) Kill(s);
    Compact();
  }
  size_t Count() const {
    size_t n = 0;
    for (const auto& s : slots_) n += s.alive ? 1 : 0;
    return n;
  }
  bool Empty() const { return Count() == 0; }

  /// Calls every handler subscribed before the call began and still subscribed when its turn comes.
  void Invoke(Args... args) {
    ++depth_;
    const size_t n = slots_.size();
    for (size_t i = 0; i < n; ++i) {
      if (!slots_[i].alive) continue;
      Handler fn = slots_[i].fn;  // the slot may be removed while fn runs
      fn(args...);
    }
    --depth_;
    Compact();
  }
  void operator()(Args... args) { Invoke(args...); }

 private:
  struct Slot {
    Token token;
    const void* owner;
    Handler fn;
    bool alive;
  };
  void Kill(Slot& s) { s.alive = false; }
  void Compact() {
    if (depth_ != 0) return;
    std::erase_if(slots_, [](const Slot& s) { return !s.alive; });
  }

  std::vector<Slot> slots_;
  Token lastToken_ = 0;
  int depth_ = 0;
};

/// A broadcast with named phases: each handler joins one phase, and the raiser calls the phases one by one
/// where they belong (or all, in the enumeration's order). Phase is an enumeration whose last value is
/// Count; a subsystem that only listens joins its phase and edits nothing of the raiser.
template <class Phase, class... Args>
class PhasedEvent {
 public:
  using Handler = typename Event<Args...>::Handler;
  static constexpr size_t kPhases = static_cast<size_t>(Phase::Count);

  void Subscribe(Phase phase, Handler fn, const void* owner = nullptr) {
    phases_[static_cast<size_t>(phase)].Subscribe(std::move(fn), owner);
  }
  void UnsubscribeOwner(const void* owner) {
    for (auto& e : phases_) e.UnsubscribeOwner(owner);
  }
  void Clear() {
    for (auto& e : phases_) e.Clear();
  }
  size_t Count(Phase phase) const { return phases_[static_cast<size_t>(phase)].Count(); }

  /// The handlers of one phase.
  void Invoke(Phase phase, Args... args) { phases_[static_cast<size_t>(phase)].Invoke(args...); }
  /// Every phase, in order.
  void InvokeAll(Args... args) {
    for (auto& e : phases_) e.Invoke(args...);
  }

 private:
  std::array<Event<Args...>, kPhases> phases_;
};

}  // namespace engine
