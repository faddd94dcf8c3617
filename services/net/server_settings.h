// Where the game server is and how the game signs in: the defaults, the settings file, the command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/json.h"

/// The record under the key "server" of the settings file; an absent field keeps its default.
struct ServerSettings {
  std::string host = "127.0.0.1";
  int32_t port = 6666;
  std::string loginPassword = "69083";  ///< sent with "Login" and "Register"; one value for every player
  bool openDebug = false;               ///< report error log entries to the server with the save file

  static constexpr const char* kKey = "server";

  /// The settings file's record over the defaults; a record that cannot be read is logged and ignored.
  static ServerSettings Load();
};
CIV_RECORD(ServerSettings, host, port, loginPassword, openDebug)

/// "HOST:PORT" (an IPv6 address in brackets, "[::1]:6666"); nullopt unless the host is non-empty and the port
/// is 1 to 65535.
struct ServerAddress {
  std::string host;
  uint16_t port = 0;
  static std::optional<ServerAddress> Parse(const std::string& text);
};
