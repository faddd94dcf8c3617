// The online services' objects in the game scene.
#pragma once

#include <optional>
#include <string>

#include "engine/scene.h"
#include "services/net/server_settings.h"

struct ServicesOptions {
  std::optional<ServerAddress> server;  ///< the command line's server, over the settings file's
  std::string chatOnLogin;              ///< a chat line sent once, after the first successful login
};

/// Creates the client manager (the connection), the game-server client and the debug switch.
void BuildServicesObjects(engine::Scene& s, const ServicesOptions& options);
