// Multicast event: handlers run in subscription order; a handler may unsubscribe itself or others during a call.
#pragma once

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

}  // namespace engine
