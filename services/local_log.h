// The debug switch: while it is on, every error of the log is reported to the game server with the save.
#pragma once

#include <string>
#include <thread>

#include "engine/log.h"
#include "engine/mono_singleton.h"

class LocalLog : public MonoSingleton<LocalLog> {
 public:
  bool openDebug = false;                     ///< read on wake from the settings file's "server" record
  engine::SceneObject* debugRoot = nullptr;  ///< the debug display, hidden while the switch is off

  void Awake() override;
  void OnDestroy() override;

  /// Turns the switch on and listens to the log.
  void OpenDebugMode();
  void CloseDebugMode();
  /// An error or exception logged on the main thread while the client is connected becomes a bug report
  /// with the message, a line break and the stack trace.
  void LogOut(const std::string& condition, const std::string& stackTrace, engine::LogType type);

 private:
  bool listening_ = false;
  std::thread::id mainThread_;
};
