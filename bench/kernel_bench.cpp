// A data-oriented reference for the economy pass: the same amount of work as a full 50 × 50 map (2,500
// buildings, two inputs and two outputs each) on flat arrays, with none of the game's objects. The city
// pass is read against it (BM_CityPass/50 over BM_PassKernel), both timed in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/sat_math.h"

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

// The same city and the same flat arrays with the game's rules of a work place on top: saturating figures,
// the adjacency bonus, manpower from a pool, every other building industrialised (workers and energy from
// pools), the kind's bonuses, the resource bonus and stability on the outputs, the per-entry records of the
// pass, the production, cost and net profit of each resource listed in the order first touched, and the
// base-price value consumed. It shows what the rules themselves cost once nothing is left but flat arrays.
struct RulesBuilding {
  uint8_t ins, outs;
  uint16_t in[4];
  uint16_t out[3];
  int64_t inAmount[4];
  int64_t outAmount[3];
  int64_t inRecord[4];
  int64_t outRecord[3];
  int64_t outFromStability[3];
  float adjoin;
  bool industrialised;
  bool working;
  float industry;
  int64_t manpower;
  int64_t manpowerTaken;
  int64_t workersTaken;
  int64_t energyTaken;
  int64_t gdp;
};

struct RulesCity {
  std::vector<RulesBuilding> buildings;
  std::vector<int64_t> stock, production, cost, profit, basePrice;
  std::vector<float> resourceRate, energyPerUnit, workerPerUnit;
  std::vector<uint8_t> seen;
  std::vector<uint16_t> productionOrder, costOrder, profitOrder;
  int64_t manpowerLeft = 0, workersLeft = 0, energyLeft = 0, energyNeed = 0;
  float profitFix = 1.1f, manpowerFix = 0.9f, stability = 0.95f;

  /// mix false: two inputs and two outputs a building, as the reference; true: the inputs and outputs of the
  /// city benchmark's 26 kinds in turn (about 1.4 and 0.8 a building).
  explicit RulesCity(bool mix)
      : stock(kResources), production(kResources), cost(kResources), profit(kResources), basePrice(kResources),
        resourceRate(kResources), energyPerUnit(kResources), workerPerUnit(kResources), seen(kResources) {
    uint32_t seed = 1;
    auto next = [&seed] {
      seed = seed * 1664525u + 1013904223u;
      return seed >> 8;
    };
    for (int r = 0; r < kResources; ++r) {
      basePrice[r] = 1 + next() % 100;
      resourceRate[r] = static_cast<float>(next() % 30) / 100.0f;
      energyPerUnit[r] = 0.5f + static_cast<float>(next() % 10) / 10.0f;
      workerPerUnit[r] = 0.2f + static_cast<float>(next() % 10) / 10.0f;
    }
    constexpr uint8_t kIns[26] = {1, 0, 0, 2, 1, 1, 1, 1, 2, 2, 2, 1, 1, 2, 2, 2, 1, 1, 2, 2, 2, 2, 1, 0, 0, 4};
    constexpr uint8_t kOuts[26] = {0, 1, 1, 1, 0, 0, 2, 1, 1, 0, 0, 0, 1, 1, 1, 1, 0, 0, 1, 1, 1, 0, 0, 0, 3, 1};
    buildings.resize(kBuildings);
    int k = 0;
    for (RulesBuilding& b : buildings) {
      b = {};
      b.ins = mix ? kIns[k % 26] : 2;
      b.outs = mix ? kOuts[k % 26] : 2;
      for (int i = 0; i < 4; ++i) {
        b.in[i] = static_cast<uint16_t>(next() % kResources);
        b.inAmount[i] = 1 + next() % 20;
      }
      for (int i = 0; i < 3; ++i) {
        b.out[i] = static_cast<uint16_t>(next() % kResources);
        b.outAmount[i] = 1 + next() % 30;
      }
      b.adjoin = static_cast<float>(next() % 50) / 100.0f;
      b.industrialised = ++k % 2 == 0;
      b.manpower = 1 + next() % 10;
    }
  }

  template <uint8_t figure>
  void Book(uint16_t h, int64_t amount) {
    if ((seen[h] & (figure | 4)) != (figure | 4)) {
      if ((seen[h] & figure) == 0) (figure == 1 ? productionOrder : costOrder).push_back(h);
      if ((seen[h] & 4) == 0) profitOrder.push_back(h);
      seen[h] |= figure | 4;
    }
    using namespace citymath;
    if (figure == 1) {
      production[h] = SatAdd(production[h], amount);
      profit[h] = SatAdd(profit[h], amount);
    } else {
      cost[h] = SatAdd(cost[h], amount);
      profit[h] = SatSub(profit[h], amount);
    }
  }

  void Pass() {
    using namespace citymath;
    std::fill(stock.begin(), stock.end(), int64_t{1} << 40);
    for (uint16_t h : profitOrder) production[h] = cost[h] = profit[h] = seen[h] = 0;
    productionOrder.clear();
    costOrder.clear();
    profitOrder.clear();
    manpowerLeft = workersLeft = energyLeft = int64_t{1} << 40;
    energyNeed = 0;
    for (RulesBuilding& b : buildings) {
      const float a = b.adjoin;
      float rate = 1.0f;
      for (int i = 0; i < b.ins; ++i) {
        const int64_t held = stock[b.in[i]];
        const float full = (1.0f + a) * static_cast<float>(b.inAmount[i]);
        if (held < SatI64(full)) rate = std::min(rate, static_cast<float>(held) / full);
      }
      if (rate < 0) rate = 0;
      b.working = rate != 0;
      float ind = 1.0f;
      if (b.industrialised) {
        int64_t energy = 0, workers = 0;
        for (int i = 0; i < b.outs; ++i) {
          energy = SatAdd(energy, SatI64(energyPerUnit[b.out[i]] * static_cast<float>(b.outAmount[i])));
          workers = SatAdd(workers, SatI64(workerPerUnit[b.out[i]] * static_cast<float>(b.outAmount[i])));
        }
        energy = std::max<int64_t>(energy, 1);
        workers = std::max<int64_t>(workers, 1);
        energyNeed = SatAdd(energyNeed, energy);
        float r = 1.0f;
        if (workersLeft >= workers) b.workersTaken = workers;
        else r = workersLeft < 1 ? 0.0f : static_cast<float>(workersLeft) / static_cast<float>(workers);
        workersLeft = SatSub(workersLeft, workers);
        const int64_t e = SatI64(r * static_cast<float>(energy));
        if (energyLeft >= e) b.energyTaken = e;
        else r = energyLeft < 1 ? 0.0f : r * static_cast<float>(energyLeft) / static_cast<float>(e);
        energyLeft = SatSub(energyLeft, e);
        ind += r;
      }
      b.industry = ind;
      const int64_t need = SatI64(manpowerFix * static_cast<float>(b.manpower));
      float wp = 1.0f;
      if (manpowerLeft >= need) b.manpowerTaken = need;
      else wp = manpowerLeft < 1 ? 0.0f : static_cast<float>(manpowerLeft) / static_cast<float>(need);
      manpowerLeft = SatSub(manpowerLeft, need);
      b.working = b.working && wp > 0;
      const float pe = ind * (profitFix * (wp * ((1.0f + a) * rate)));
      const float unfed = profitFix * (wp * (1.0f + a));
      int64_t sum = 0;
      for (int i = 0; i < b.ins; ++i) {
        const int32_t c = SatI32(pe * static_cast<float>(b.inAmount[i]));
        b.inRecord[i] = c;
        int64_t& held = stock[b.in[i]];
        held = std::max<int64_t>(0, held - c);
        Book<2>(b.in[i], c != 0 ? c : SatI64(unfed * static_cast<float>(b.inAmount[i])));
        sum = SatAdd(sum, SatMul(basePrice[b.in[i]], c));
      }
      for (int i = 0; i < b.outs; ++i) {
        const uint16_t h = b.out[i];
        const int32_t c = SatI32((resourceRate[h] + 1.0f) * (static_cast<float>(b.outAmount[i]) * pe));
        const int32_t f = SatI32(static_cast<float>(c) * stability);
        b.outRecord[i] = f;
        b.outFromStability[i] = static_cast<int64_t>(f) - c;
        if (f <= 0) break;
        Book<1>(h, f);
        stock[h] = SatAdd(stock[h], f);
      }
      b.gdp = sum;
    }
  }
};

void BM_PassKernelWithTheRules(benchmark::State& state) {
  RulesCity city(state.range(0) != 0);
  for (auto _ : state) {
    city.Pass();
    benchmark::DoNotOptimize(city.profit.data());
    benchmark::ClobberMemory();
  }
  state.counters["buildings"] = kBuildings;
}
// 0: the reference's two inputs and two outputs; 1: the city benchmark's mix of kinds.
BENCHMARK(BM_PassKernelWithTheRules)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
