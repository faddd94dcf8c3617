// Command-line options of the game's executable.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace game {

struct Options {
  bool headless = false;
  std::optional<double> seconds;   ///< game seconds to run, then leave as a player closing the game would
  std::string dataDir;             ///< persistent data folder; empty = the user's XDG data folder
  std::optional<uint64_t> seed;
  bool summary = false;
  double speed = 0;                ///< headless: 0 = as fast as possible, else × wall-clock speed
  float delta = 1.0f / 60.0f;      ///< headless: seconds per frame
  bool log = false;                ///< print the log stream to standard error
  bool status = false;             ///< print one status line per economy pass
  std::string screenshot;          ///< window: write a picture of the window to this file, then leave
  std::string server;              ///< the game server as HOST:PORT, over the settings file's; empty = that
  std::string timeUrl;             ///< the network clock's address, over the built-in one
  std::string chat;                ///< a chat line sent once the game has logged in to the server
  bool autoWar = false;            ///< headless: accept war offers, fight them and take their rewards
  std::optional<double> sellAt;    ///< headless: sell the civilisation once, at this game second
  std::vector<std::string> open;   ///< windows opened once the game has loaded (may be given more than once)
  bool help = false;
};

/// Parses argv; on a bad option or value returns nullopt and sets error to a one-line message naming it.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);
std::string Usage();

}  // namespace game
