// What a player's command answers: done, or why not.
#pragma once

#include <string>

struct CommandResult {
  bool ok = false;
  std::string reason;  ///< why it was refused (one of the command's reason constants); empty when done

  static CommandResult Done() { return {true, {}}; }
  static CommandResult Refused(std::string why) { return {false, std::move(why)}; }
};
