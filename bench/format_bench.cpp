// Cost of shortening amounts for display: 64-bit values and big integers up to the long suffixes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "core/format_ex.h"
#include "engine/big_integer.h"

namespace {

// Values from three to nineteen digits, both signs, as the status bar and the lists show them.
std::vector<int64_t> LongSpread() {
  std::vector<int64_t> v;
  int64_t x = 7;
  for (int i = 0; i < 64; ++i) {
    v.push_back(i % 5 == 0 ? -x : x);
    x = x > (INT64_MAX - 64) / 3 ? 7 + i : x * 3 + i;
  }
  return v;
}

// Money and GDP from a few thousand to past the last suffix.
std::vector<BigInteger> BigSpread(unsigned long maxPower) {
  std::vector<BigInteger> v;
  for (unsigned long p = 3; p <= maxPower; p += maxPower / 32 + 1) {
    v.push_back(BigInteger::Pow(10, p) * BigInteger(123457) + BigInteger(static_cast<long>(p)));
  }
  return v;
}

void BM_FormatLong(benchmark::State& state) {
  const std::vector<int64_t> values = LongSpread();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(FormatEx::Format(values[i]));
    i = (i + 1) % values.size();
  }
}
BENCHMARK(BM_FormatLong);

void BM_FormatBigInteger(benchmark::State& state) {
  const std::vector<BigInteger> values = BigSpread(static_cast<unsigned long>(state.range(0)));
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(FormatEx::Format(values[i]));
    i = (i + 1) % values.size();
  }
}
BENCHMARK(BM_FormatBigInteger)->Arg(18)->Arg(90)->Arg(320);

void BM_FormatFloat(benchmark::State& state) {
  float f = 1.5f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(FormatEx::Format(f));
    f = f > 1e30f ? 1.5f : f * 7.3f;
  }
}
BENCHMARK(BM_FormatFloat);

}  // namespace
