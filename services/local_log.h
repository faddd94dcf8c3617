// The debug switch: while it is on, every error of the log is reported to the game server with the save.
// Also the logging conveniences of the game: the labelled value lines and the kept error lines.
#pragma once

#include <deque>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/log.h"
#include "engine/mono_singleton.h"

class LocalLog : public MonoSingleton<LocalLog> {
 public:
  bool openDebug = false;                     ///< read on wake from the settings file's "server" record
  engine::SceneObject* debugRoot = nullptr;  ///< the debug display, hidden while the switch is off

  void Awake() override;
  void OnDestroy() override;
  /// Reports the errors other threads logged since the last frame.
  void Update() override;

  /// Turns the switch on and listens to the log.
  void OpenDebugMode();
  void CloseDebugMode();
  /// An error or exception logged while the client is connected becomes a bug report with the message, a
  /// line break and the stack trace. One logged on another thread is reported from the main thread at the
  /// next frame.
  void LogOut(const std::string& condition, const std::string& stackTrace, engine::LogType type);

  /// With the switch on: writes text to the log and makes sure "log.txt" exists in the persistent data
  /// folder (it stays empty: the log itself goes to the front end's output).
  static void Log(const std::string& text);

 private:
  struct Handoff;
  void Report(const std::string& condition, const std::string& stackTrace);

  bool listening_ = false;
  std::thread::id mainThread_;
  std::shared_ptr<Handoff> handoff_;
};

/// Writes a value to the log, with or without a label ("label:value").
namespace ExtraDebug {
inline std::string Text(const std::string& v) { return v; }
inline std::string Text(const char* v) { return v; }
inline std::string Text(bool v) { return v ? "True" : "False"; }
template <class T>
std::string Text(const T& v) {
  std::ostringstream out;
  out << v;
  return out.str();
}
template <class T>
std::string Text(const std::vector<T>& list) {
  std::string out;
  for (const T& v : list) out += (out.empty() ? "" : ",") + Text(v);
  return out;
}
template <class T>
void Log(const T& value) {
  Debug::Log(Text(value));
}
template <class T>
void Log(const std::string& label, const T& value) {
  Debug::Log(label + ":" + Text(value));
}
}  // namespace ExtraDebug

/// Lines worth keeping apart from the log: each is kept (the newest kMaxLines) and written to the log.
class ErrorLog {
 public:
  static constexpr size_t kMaxLines = 256;
  static inline std::deque<std::string> allLog;
  static void AddLog(const std::string& str);
};
