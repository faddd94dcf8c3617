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
};

/// Creates the client manager (the connection), the game-server client, the debug switch and the services'
/// windows, and points the boot's community-reward and version-button steps at them.
void BuildServicesObjects(engine::Scene& s, const ServicesOptions& options);

/// The army's total battle force, for the chat box's statistics line (0 until the army answers).
int64_t ArmyBattleForce();
