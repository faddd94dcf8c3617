// The log stream.
#include "engine/log.h"

#include <execinfo.h>

#include <vector>

#include "engine/json.h"
#include "engine/process_state.h"

namespace engine {

const char* LogTypeName(LogType t) {
  switch (t) {
    case LogType::Error: return "Error";
    case LogType::Assert: return "Assert";
    case LogType::Warning: return "Warning";
    case LogType::Log: return "Log";
    case LogType::Exception: return "Exception";
  }
  return "Log";
}

Event<const std::string&, const std::string&, LogType>& LogStream() {
  static Event<const std::string&, const std::string&, LogType> stream;
  return stream;
}

namespace {

std::string StackTrace() {
  void* frames[32];
  const int n = backtrace(frames, 32);
  char** names = backtrace_symbols(frames, n);
  std::string out;
  for (int i = 2; names != nullptr && i < n; ++i) {
    out += names[i];
    out += '\n';
  }
  free(names);
  return out;
}

struct Entry {
  std::string message, stackTrace;
  LogType type;
};

// What a listener logs while the stream is delivering on the same thread waits until that delivery has
// ended: no listener is re-entered, and a listener that logs for every message it hears cannot loop for ever.
constexpr size_t kMaxFollowing = 64;  // messages logged by listeners during one outer message

thread_local bool tDelivering = false;
thread_local std::vector<Entry> tFollowing;

void Emit(const std::string& text, LogType type) {
  // Messages carry paths and peers' texts, which are bytes: every listener gets UTF-8 (what is no UTF-8
  // shown replaced), which a JSON record of the log or a terminal can carry.
  const bool utf8 = IsUtf8(text);
  const std::string replaced = utf8 ? std::string() : Utf8Replaced(text);
  const std::string& message = utf8 ? text : replaced;
  const bool serious = type == LogType::Error || type == LogType::Exception || type == LogType::Assert;
  if (tDelivering) {
    if (tFollowing.size() < kMaxFollowing) tFollowing.push_back({message, serious ? StackTrace() : std::string(), type});
    return;
  }
  struct Guard {
    Guard() { tDelivering = true; }
    ~Guard() {
      tDelivering = false;
      tFollowing.clear();
    }
  } guard;
  LogStream().Invoke(message, serious ? StackTrace() : std::string(), type);
  for (size_t i = 0; i < tFollowing.size(); ++i) {
    const Entry e = tFollowing[i];  // a copy: delivering it may add to the list
    LogStream().Invoke(e.message, e.stackTrace, e.type);
  }
}

}  // namespace
}  // namespace engine

namespace Debug {
void Log(const std::string& message) { engine::Emit(message, engine::LogType::Log); }
void LogWarning(const std::string& message) { engine::Emit(message, engine::LogType::Warning); }
void LogError(const std::string& message) { engine::Emit(message, engine::LogType::Error); }
void LogException(const std::exception& e) { engine::Emit(e.what(), engine::LogType::Exception); }
void LogException(const std::string& what) { engine::Emit(what, engine::LogType::Exception); }
}  // namespace Debug

namespace {
const bool kReset =
    engine::RegisterReset(engine::ResetStage::Settings, "the log stream's listeners", [] { engine::LogStream().Clear(); });
}  // namespace
