// The scripted player: plays the game headless from a new world (or a save) through the player's commands
// and reports how far it got. The strategy is described in app/game/auto_play.h and the README.
//
//   autoplay [--hours H] [--seed N] [--data-dir DIR] [--until AGE]
//
// One line per game hour; the last line is the summary JSON. Exit 0 when AGE was reached, 1 when not, 2 for a
// bad option.
#include <iostream>
#include <string>
#include <vector>

#include "app/game/auto_play.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  const auto options = game::ParseAutoplayOptions(args, error);
  if (!options) {
    std::cerr << "autoplay: " << error << "\n";
    return 2;
  }
  return game::RunAutoplay(*options, std::cout);
}
