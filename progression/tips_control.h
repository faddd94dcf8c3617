// Tips: a random tip from the list at random intervals of game time, as a rising message.
#pragma once

#include <string>
#include <vector>

#include "engine/random.h"
#include "engine/routine.h"
#include "engine/scene.h"

class MassageWindow;

class TipsControl : public engine::Component {
 public:
  std::vector<std::string> alltips;
  float delay = 5;  ///< the shortest wait; the longest is 1.5 times it
  MassageWindow* massage = nullptr;  ///< the toasts' window; the scene's when not set
  std::string lastTip;               ///< the tip shown last

  void Start() override;
  /// The next wait, uniform in [delay, 1.5 × delay] game seconds.
  float NextWait();
  /// "提示：" and a random tip; nothing for an empty list.
  void ShowTip();
  /// Cosmetic draws, apart from the game's random source.
  engine::Rng rng{0x7195};

 private:
  engine::Routine Loop();
};
