// xoshiro256** with splitmix64 seeding; unbiased integer ranges by rejection.
#include "engine/random.h"

#include "engine/process_state.h"

namespace engine {

namespace {
// Seeding expands one 64-bit number into the generator's state words, and Next advances that state
// and yields 64 bits. The range and fraction methods all draw from Next, so each call moves the
// same sequence on. Random::Source holds the one shared generator.
uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}
uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

void Rng::Seed(uint64_t seed) {
  // SplitMix advances the local seed by reference, so each word gets a different value.
  for (auto& s : s_) s = SplitMix(seed);
}

uint64_t Rng::Next() {
  const uint64_t result = Rotl(s_[1] * 5, 7) * 9;
  const uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 45);
  return result;
}

int64_t Rng::Range64(int64_t min, int64_t maxExclusive) {
  if (maxExclusive <= min) return min;
  // Unsigned subtraction stays correct even when the span exceeds INT64_MAX.
  const uint64_t span = static_cast<uint64_t>(maxExclusive) - static_cast<uint64_t>(min);
  // This is a multiple of span, so every remainder is equally likely below it. For span 10 the
  // draws from 18446744073709551610 up are rejected and repeated.
  const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  uint64_t r;
  do {
    r = Next();
  } while (r >= limit);
  return static_cast<int64_t>(static_cast<uint64_t>(min) + r % span);
}

int Rng::Range(int min, int maxExclusive) { return static_cast<int>(Range64(min, maxExclusive)); }

float Rng::Value() {
  // 24 random bits over 2^24 - 1, so both 0 and 1 can come out.
  return static_cast<float>(Next() >> 40) / static_cast<float>((1u << 24) - 1);
}

// Value can return 1, so max itself can come out, unlike in the integer ranges.
float Rng::Range(float min, float max) { return min + (max - min) * Value(); }

// The top 53 bits fit a double exactly, giving 0 up to 1 - 2^-53, never 1.
double Rng::NextDouble() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }

}  // namespace engine

namespace Random {
engine::Rng& Source() {
  static engine::Rng rng;
  return rng;
}
void InitState(uint64_t seed) { Source().Seed(seed); }
}  // namespace Random

namespace {
const bool kReset = engine::RegisterReset(engine::ResetStage::State, "the game's random source",
                                          [] { Random::Source() = engine::Rng{}; });
}  // namespace
