// The log stream: messages with a stack trace and a kind, delivered to every subscriber.
#pragma once

#include <exception>
#include <string>

#include "engine/event.h"

namespace engine {

enum class LogType : int { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

const char* LogTypeName(LogType t);

/// Subscribers receive (message, stack trace, kind); the front ends print, the reporters mail.
Event<const std::string&, const std::string&, LogType>& LogStream();

}  // namespace engine

namespace Debug {
void Log(const std::string& message);
void LogWarning(const std::string& message);
void LogError(const std::string& message);
void LogException(const std::exception& e);
void LogException(const std::string& what);
}  // namespace Debug
