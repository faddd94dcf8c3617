// A data-oriented reference for the economy pass: the same amount of work as a full 50 × 50 map (2,500
// buildings, two inputs and two outputs each) on flat arrays, with none of the game's objects. The city
// pass is read against it (BM_CityPass/50 over BM_PassKernel), both timed in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr int kResources = 64;
constexpr int kBuildings = 2500;

struct KernelBuilding {
  uint16_t in[2];
  uint16_t out[2];
  int32_t inAmount[2];
  int32_t outAmount[2];
  float bonus;
};

struct KernelCity {
  std::vector<KernelBuilding> buildings;
  std::vector<int64_t> stock, production, cost, profit;

  KernelCity() : stock(kResources), production(kResources), cost(kResources), profit(kResources) {
    uint32_t seed = 1;
    auto next = [&seed] {
      seed = seed * 1664525u + 1013904223u;
      return seed >> 8;
    };
    buildings.resize(kBuildings);
    for (KernelBuilding& b : buildings) {
      for (int i = 0; i < 2; ++i) {
        b.in[i] = static_cast<uint16_t>(next() % kResources);
        b.out[i] = static_cast<uint16_t>(next() % kResources);
        b.inAmount[i] = static_cast<int32_t>(1 + next() % 20);
        b.outAmount[i] = static_cast<int32_t>(1 + next() % 30);
      }
      b.bonus = 1.0f + static_cast<float>(next() % 50) / 100.0f;
    }
  }

  void Pass() {
    std::fill(stock.begin(), stock.end(), int64_t{1} << 40);
    std::fill(production.begin(), production.end(), 0);
    std::fill(cost.begin(), cost.end(), 0);
    std::fill(profit.begin(), profit.end(), 0);
    for (const KernelBuilding& b : buildings) {
      // The rate the inputs allow, then the inputs consumed and the outputs made at that rate.
      float rate = 1.0f;
      for (int i = 0; i < 2; ++i) {
        const int64_t held = stock[b.in[i]];
        if (held < b.inAmount[i]) rate = std::min(rate, static_cast<float>(held) / static_cast<float>(b.inAmount[i]));
      }
      for (int i = 0; i < 2; ++i) {
        const auto c = static_cast<int64_t>(rate * static_cast<float>(b.inAmount[i]));
        stock[b.in[i]] = std::max<int64_t>(0, stock[b.in[i]] - c);
        cost[b.in[i]] += c;
        profit[b.in[i]] -= c;
      }
      for (int i = 0; i < 2; ++i) {
        const auto p = static_cast<int64_t>(rate * b.bonus * static_cast<float>(b.outAmount[i]));
        stock[b.out[i]] += p;
        production[b.out[i]] += p;
        profit[b.out[i]] += p;
      }
    }
  }
};

void BM_PassKernel(benchmark::State& state) {
  KernelCity city;
  for (auto _ : state) {
    city.Pass();
    benchmark::DoNotOptimize(city.profit.data());
    benchmark::ClobberMemory();
  }
  state.counters["buildings"] = kBuildings;
}
BENCHMARK(BM_PassKernel)->Unit(benchmark::kMicrosecond);

}  // namespace
