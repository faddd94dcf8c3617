// The one seedable random source of the game (xoshiro256**), with the ranges the game draws from.
#pragma once

#include <cstdint>

namespace engine {

class Rng {
 public:
  explicit Rng(uint64_t seed = 0x5eed) { Seed(seed); }
  void Seed(uint64_t seed);
  uint64_t Next();
  /// Uniform in [min, maxExclusive); min when the range is empty.
  int Range(int min, int maxExclusive);
  int64_t Range64(int64_t min, int64_t maxExclusive);
  /// Uniform in [min, max] (both ends reachable), single precision.
  float Range(float min, float max);
  /// Uniform in [0, 1].
  float Value();
  /// Uniform in [0, 1) in double precision.
  double NextDouble();

 private:
  uint64_t s_[4];
};

}  // namespace engine

/// The game's draws; seeded once at start (--seed) and by tests.
namespace Random {
engine::Rng& Source();
void InitState(uint64_t seed);
inline int Range(int min, int maxExclusive) { return Source().Range(min, maxExclusive); }
inline float Range(float min, float max) { return Source().Range(min, max); }
inline float Value() { return Source().Value(); }
}  // namespace Random
