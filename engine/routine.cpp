// The routine scheduler: game-time and real-time timer queues, next-frame and condition lists.
#include "engine/routine.h"

#include <queue>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "engine/log.h"
#include "engine/time.h"

namespace engine {

// Runs coroutines as tasks kept in one process-wide table keyed by id. Each wait stores the
// waiting coroutine and a fresh sequence number in the current task, then files the task id with
// that number in a timer queue or waiting list. The tick picks the entries whose wait is over and
// resumes a task only while its number still matches, so entries left by stopped tasks simply go
// stale. Waits work only inside a task being resumed, because they find it through the shared
// current id. An exception that escapes a routine is logged and ends it, and a routine awaiting it
// then goes on.
void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    Debug::LogException(e);
  } catch (...) {
    Debug::LogException(std::string("unknown exception in a routine"));
  }
}

namespace {

enum class WaitKind { None, GameTime, RealTime, Frame, Condition };

struct Task {
  Component* owner = nullptr;
  // Owns the outermost coroutine, while `leaf` only points at the one to resume; the two differ
  // when a routine awaits another.
  Routine routine;
  std::coroutine_handle<> leaf;  ///< the innermost routine that waits
  WaitKind kind = WaitKind::None;
  uint64_t waitSeq = 0;
  int64_t waitFrame = 0;  ///< frame in which the wait began; a wait never ends in that frame
  std::function<bool()> condition;
  // Set while the task is on the call stack: Resume then refuses to enter it again, and Stop only
  // leaves a request.
  bool running = false;
  bool stopRequested = false;
};

struct TimerEntry {
  double wake;
  uint64_t order;
  uint64_t task;
  uint64_t waitSeq;
  // Reversed order puts the earliest wake on top of the queue. Equal times fall back to filing
  // order: of two entries waking at 5.0 with orders 3 and 4, order 3 goes first.
  bool operator>(const TimerEntry& o) const { return wake != o.wake ? wake > o.wake : order > o.order; }
};

using TimerQueue = std::priority_queue<TimerEntry, std::vector<TimerEntry>, std::greater<TimerEntry>>;

struct State {
  std::unordered_map<uint64_t, Task> tasks;
  TimerQueue gameTimers;
  TimerQueue realTimers;
  std::vector<std::pair<uint64_t, uint64_t>> frameWaiters;  // task, waitSeq
  std::vector<std::pair<uint64_t, uint64_t>> conditionWaiters;
  uint64_t lastId = 0;
  uint64_t order = 0;
  uint64_t current = 0;  ///< task being resumed
};

State& S() {
  static State s;
  return s;
}

Task* CurrentTask() {
  auto& s = S();
  auto it = s.tasks.find(s.current);
  if (it == s.tasks.end()) throw std::logic_error("a routine waited outside a started routine");
  return &it->second;
}

uint64_t BeginWait(std::coroutine_handle<> h, WaitKind kind) {
  Task* t = CurrentTask();
  t->leaf = h;
  t->kind = kind;
  t->waitFrame = Time::frameCount();
  // Start sets the number to 1, so the first wait of a task gets 2. The caller must file this same
  // number, or the entry counts as stale.
  return ++t->waitSeq;
}

void Finish(uint64_t id) {
  auto& s = S();
  auto it = s.tasks.find(id);
  if (it == s.tasks.end()) return;
  Task& t = it->second;
  if (t.routine.done() || t.stopRequested) s.tasks.erase(it);
}

/// Resumes a task's waiting routine; false when the entry is stale.
void Resume(uint64_t id, uint64_t waitSeq) {
  auto& s = S();
  auto it = s.tasks.find(id);
  if (it == s.tasks.end()) return;
  Task& t = it->second;
  if (t.waitSeq != waitSeq || t.kind == WaitKind::None || t.running) return;
  t.kind = WaitKind::None;
  t.condition = nullptr;
  // Routines nest: when A starts B, `current` goes from A to B and back to A, so that A's next
  // wait is filed under A.
  const uint64_t saved = s.current;
  s.current = id;
  t.running = true;
  std::coroutine_handle<> leaf = t.leaf;
  leaf.resume();
  // The map may have grown while the routine ran: look the task up again.
  auto again = s.tasks.find(id);
  if (again != s.tasks.end()) again->second.running = false;
  s.current = saved;
  Finish(id);
}

// Works in two phases: entries are first popped and sorted, then resumed, so a timer filed by a
// resumed routine is not looked at in this pass.
void DrainTimers(TimerQueue& q, double now) {
  const int64_t frame = Time::frameCount();
  std::vector<TimerEntry> due;
  std::vector<TimerEntry> later;
  auto& s = S();
  while (!q.empty() && q.top().wake <= now + 1e-9) {
    TimerEntry e = q.top();
    q.pop();
    auto it = s.tasks.find(e.task);
    if (it == s.tasks.end() || it->second.waitSeq != e.waitSeq) continue;
    // A zero wait begun in frame 7 is already due in frame 7. It is held aside until the loop
    // ends, since pushing it back at once would pop it again without end, and it resumes in frame
    // 8.
    if (it->second.waitFrame >= frame) {
      later.push_back(e);
    } else {
      due.push_back(e);
    }
  }
  for (const auto& e : later) q.push(e);
  for (const auto& e : due) Resume(e.task, e.waitSeq);
}

}  // namespace

void WaitForSeconds::await_suspend(std::coroutine_handle<> h) const {
  const uint64_t seq = BeginWait(h, WaitKind::GameTime);
  auto& s = S();
  s.gameTimers.push(TimerEntry{Time::time() + seconds, ++s.order, s.current, seq});
}

void WaitForSecondsRealtime::await_suspend(std::coroutine_handle<> h) const {
  const uint64_t seq = BeginWait(h, WaitKind::RealTime);
  auto& s = S();
  s.realTimers.push(TimerEntry{Time::realtimeSinceStartup() + seconds, ++s.order, s.current, seq});
}

void NextFrame::await_suspend(std::coroutine_handle<> h) const {
  const uint64_t seq = BeginWait(h, WaitKind::Frame);
  S().frameWaiters.emplace_back(S().current, seq);
}

void WaitUntil::await_suspend(std::coroutine_handle<> h) {
  const uint64_t seq = BeginWait(h, WaitKind::Condition);
  CurrentTask()->condition = std::move(condition);
  S().conditionWaiters.emplace_back(S().current, seq);
}

RoutineHandle Scheduler::Start(Component* owner, Routine routine) {
  if (!routine.valid() || routine.done()) return {};
  auto& s = S();
  // Ids begin at 1, which leaves 0 free to mean no routine.
  const uint64_t id = ++s.lastId;
  Task& t = s.tasks[id];
  t.owner = owner;
  t.routine = std::move(routine);
  t.leaf = t.routine.h_;
  t.kind = WaitKind::Frame;  // so Resume accepts the first step
  t.waitSeq = 1;
  Resume(id, 1);
  // The task may have ended and been erased during Resume, so it is looked up by id and `t` is not
  // touched. A routine that ended without waiting yields an empty handle.
  return RoutineHandle{IsRunning(RoutineHandle{id}) ? id : 0};
}

void Scheduler::Stop(RoutineHandle handle) {
  auto& s = S();
  auto it = s.tasks.find(handle.id);
  if (it == s.tasks.end()) return;
  if (it->second.running) {
    // Stopping itself (or an ancestor of the current step): end it as soon as it suspends.
    it->second.stopRequested = true;
    it->second.kind = WaitKind::None;
    ++it->second.waitSeq;
    return;
  }
  // Moved out before the erase so that destructors of the routine's locals that call the scheduler
  // find the task already gone.
  Routine dying = std::move(it->second.routine);
  s.tasks.erase(it);
  // `dying` is destroyed here, with every routine it was awaiting.
}

void Scheduler::StopOwnedBy(Component* owner) {
  // Ids are gathered first because Stop erases from the map being walked.
  std::vector<uint64_t> ids;
  for (const auto& [id, t] : S().tasks)
    if (t.owner == owner) ids.push_back(id);
  for (uint64_t id : ids) Stop(RoutineHandle{id});
}

bool Scheduler::IsRunning(RoutineHandle handle) {
  auto it = S().tasks.find(handle.id);
  return it != S().tasks.end() && !it->second.stopRequested && !it->second.routine.done();
}

void Scheduler::Tick() {
  auto& s = S();
  const int64_t frame = Time::frameCount();
  {
    std::vector<std::pair<uint64_t, uint64_t>> waiting;
    // Swapping the list out sends waits filed during this loop to a fresh list, read by the next
    // tick.
    waiting.swap(s.frameWaiters);
    for (const auto& [id, seq] : waiting) {
      auto it = s.tasks.find(id);
      if (it == s.tasks.end() || it->second.waitSeq != seq) continue;
      if (it->second.waitFrame >= frame) {
        s.frameWaiters.emplace_back(id, seq);
        continue;
      }
      Resume(id, seq);
    }
  }
  DrainTimers(s.gameTimers, Time::time());
  DrainTimers(s.realTimers, Time::realtimeSinceStartup());
  {
    std::vector<std::pair<uint64_t, uint64_t>> waiting;
    waiting.swap(s.conditionWaiters);
    for (const auto& [id, seq] : waiting) {
      auto it = s.tasks.find(id);
      if (it == s.tasks.end() || it->second.waitSeq != seq) continue;
      bool ready = false;
      if (it->second.waitFrame < frame) {
        try {
          ready = !it->second.condition || it->second.condition();
        } catch (const std::exception& e) {
          Debug::LogException(e);
          // A condition that throws counts as met, so the routine goes on instead of logging the
          // same error every frame.
          ready = true;
        }
      }
      if (ready) {
        Resume(id, seq);
      } else {
        s.conditionWaiters.emplace_back(id, seq);
      }
    }
  }
}

void Scheduler::StopAll() {
  auto& s = S();
  std::vector<uint64_t> ids;
  for (const auto& [id, t] : s.tasks) ids.push_back(id);
  for (uint64_t id : ids) Stop(RoutineHandle{id});
  // A task that is running now survives the loop with a stop request, and the queues are then left
  // as they are. `lastId` is not reset, so an old handle cannot match a later task.
  if (s.tasks.empty()) {
    s.gameTimers = TimerQueue();
    s.realTimers = TimerQueue();
    s.frameWaiters.clear();
    s.conditionWaiters.clear();
  }
}

size_t Scheduler::Count() { return S().tasks.size(); }

}  // namespace engine
