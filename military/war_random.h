// The draws of the military: offers, enemy armies, dice and tactic picks go through one replaceable source.
#pragma once

#include "engine/process_state.h"
#include "engine/random.h"

/// The source every draw of the offers and the battles is taken from; by default the game's seeded
/// random source. Tests put a scripted source in its place to pin each draw.
class WarRandom {
 public:
  virtual ~WarRandom() = default;
  /// Uniform integer in [min, maxExclusive); min when the range is empty.
  virtual int Range(int min, int maxExclusive) { return Random::Range(min, maxExclusive); }
  /// Uniform real in [min, max], both ends possible.
  virtual float Range(float min, float max) { return Random::Range(min, max); }

  /// The source in use.
  static WarRandom& Source() { return current_ != nullptr ? *current_ : Default(); }
  /// Puts a source in place (the caller keeps it alive); null puts the game's own back.
  static void Use(WarRandom* source) { current_ = source; }

 private:
  static WarRandom& Default() {
    static WarRandom game;
    return game;
  }
  static inline WarRandom* current_ = nullptr;
};

inline const bool kWarRandomReset =
    engine::RegisterReset(engine::ResetStage::State, "the military's draw source", [] { WarRandom::Use(nullptr); });
