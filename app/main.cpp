// The game's executable: the desktop window or, with --headless, the same game without one.
#include <iostream>
#include <string>
#include <vector>

#include "app/game/options.h"
#include "app/game/runner.h"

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
  if (!options->headless) {
    // No window yet: the same game runs in the terminal at wall-clock speed with a line per pass.
    std::cerr << "civ: the desktop window is not available in this build; running in the terminal\n";
    options->headless = true;
    if (options->speed == 0) options->speed = 1;
    options->status = true;
  }
  game::PrepareGame(*options);
  return game::RunHeadless(*options);
}
