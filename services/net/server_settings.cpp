// The server settings: settings-file record and address parsing.
#include "services/net/server_settings.h"

#include <charconv>

#include "core/game_saver.h"
#include "engine/log.h"
#include "engine/storage/save_file.h"

// Loads the server settings and, independently of that, parses a host and port from text. Loading
// logs its failures instead of passing them on: a port outside 1 to 65535 is replaced alone, the
// other fields staying as read, while a std::exception from the read gives a full set of defaults.
ServerSettings ServerSettings::Load() {
  try {
    ServerSettings s = SaveFile::Load<ServerSettings>(kKey, ServerSettings{}, GameSaver::ConfigSettings());
    if (s.port < 1 || s.port > 65535) {
      Debug::LogWarning("设置文件的服务器端口无效: " + std::to_string(s.port));
      s.port = ServerSettings{}.port;
    }
    return s;
  } catch (const std::exception& e) {
    Debug::LogWarning(std::string("设置文件的服务器设置无法读取: ") + e.what());
    return ServerSettings{};
  }
}

std::optional<ServerAddress> ServerAddress::Parse(const std::string& text) {
  // Split at the last colon, since a bracketed host holds colons of its own: "[::1]:6666" gives
  // "[::1]" and "6666".
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size()) return std::nullopt;
  std::string host = text.substr(0, colon);
  if (host.front() == '[') {
    if (host.size() < 3 || host.back() != ']') return std::nullopt;
    host = host.substr(1, host.size() - 2);
  } else if (host.find(':') != std::string::npos) {
    return std::nullopt;  // an IPv6 address needs its brackets
  }
  unsigned port = 0;
  const char* b = text.data() + colon + 1;
  const char* e = text.data() + text.size();
  const auto r = std::from_chars(b, e, port);
  // r.ptr must reach the end, or "6666x" would pass as 6666.
  if (r.ec != std::errc() || r.ptr != e || port < 1 || port > 65535) return std::nullopt;
  return ServerAddress{host, static_cast<uint16_t>(port)};
}
