// The game's executable: the desktop window or, with --headless, the same game without one.
#include <iostream>
#include <string>
#include <vector>

#include "app/game/options.h"
#include "app/game/runner.h"
#include "app/game/window_runner.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto options = game::ParseOptions(args, error);
  if (!options) {
    std::cerr << "civ: " << error << "\n";
    return 2;
  }
  if (options->help) {
    std::cout << game::Usage();
    return 0;
  }
  if (!game::PrepareGame(*options)) return 2;
  if (options->headless) return game::RunHeadless(*options);
  return game::RunWindow(*options);
}
