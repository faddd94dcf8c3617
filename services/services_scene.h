// The online services' objects in the game scene.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene.h"
#include "services/net/server_settings.h"

struct ServicesOptions {
  std::optional<ServerAddress> server;  ///< the command line's server, over the settings file's
  std::string chatOnLogin;              ///< a chat line sent once, after the first successful login
  std::vector<std::string> open;        ///< windows opened once the game has loaded: "chat", "ranks", "version"
  bool headless = true;                 ///< no window: an ad's reward is granted without the countdown panel
};

/// Creates the notifications, the mail reporter, the client manager (the connection), the game-server client,
/// the debug switch and the services' windows, and hands the version button to the boot. Call after the
/// GameSaver is made.
void BuildServicesObjects(engine::Scene& s, const ServicesOptions& options);
