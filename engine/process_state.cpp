// The registry of resettable process state.
#include "engine/process_state.h"

#include <algorithm>

namespace engine {

namespace {

// Registrations collect in one shared list, and both the reset and the listing work on a sorted
// copy of it, so they agree on the order.
struct Entry {
  ResetStage stage;
  const char* what;
  void (*reset)();
};

std::vector<Entry>& Entries() {
  // A function-local static is built on first use, so initialisers in other source files can
  // register whatever order they run in.
  static std::vector<Entry> entries;
  return entries;
}

const char* StageName(ResetStage s) {
  switch (s) {
    case ResetStage::Threads: return "threads";
    case ResetStage::Scenes: return "scenes";
    case ResetStage::State: return "state";
    case ResetStage::Settings: return "settings";
  }
  return "?";
}

/// The entries in reset order: by stage, registration order kept within one.
std::vector<Entry> InOrder() {
  std::vector<Entry> sorted = Entries();
  // The sort must be stable: State A, Threads B, State C becomes B, A, C, with A still ahead of C.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const Entry& a, const Entry& b) { return static_cast<int>(a.stage) < static_cast<int>(b.stage); });
  return sorted;
}

}  // namespace

bool RegisterReset(ResetStage stage, const char* what, void (*reset)()) {
  Entries().push_back(Entry{stage, what, reset});
  return true;
}

void ResetProcessState() {
  for (const Entry& e : InOrder()) e.reset();
}

std::vector<std::string> RegisteredResets() {
  std::vector<std::string> out;
  for (const Entry& e : InOrder()) out.push_back(std::string(StageName(e.stage)) + ": " + e.what);
  return out;
}

}  // namespace engine
