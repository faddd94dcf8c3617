// The benchmarks' entry point: Google Benchmark's usual run, then the economy pass against its references
// (the flat-array kernel and the kernel with the game's rules) when those ran, as ratios timed in one run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

/// The console's report, keeping each benchmark's real time per iteration (the median of repetitions where
/// there are some).
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  using benchmark::ConsoleReporter::ConsoleReporter;

  void ReportRuns(const std::vector<Run>& runs) override {
    benchmark::ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
      if (r.run_type == Run::RT_Aggregate && !median) continue;
      const std::string name = r.run_name.str();
      const double seconds = r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
      auto& kept = times_[name];
      if (median || !kept.median) kept = {seconds, median};
    }
  }

  /// The time of a benchmark by name, or 0 when it did not run.
  double Seconds(const std::string& name) const {
    auto it = times_.find(name);
    return it == times_.end() ? 0 : it->second.seconds;
  }

 private:
  struct Kept {
    double seconds = 0;
    bool median = false;
  };
  std::map<std::string, Kept> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Coloured on a terminal, plain into a file or pipe, as the library's own report.
  RatioReporter reporter(isatty(fileno(stdout)) ? benchmark::ConsoleReporter::OO_Color
                                                : benchmark::ConsoleReporter::OO_None);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const double pass = reporter.Seconds("BM_CityPass/50");
  const double kernel = reporter.Seconds("BM_PassKernel");
  const double rules = reporter.Seconds("BM_PassKernelWithTheRules/1");
  if (pass > 0 && kernel > 0) {
    std::printf("\nThe economy pass (BM_CityPass/50) takes %.1f times the flat-array kernel (BM_PassKernel)", pass / kernel);
    if (rules > 0) std::printf(" and %.1f times the kernel with the game's rules (BM_PassKernelWithTheRules/1)", pass / rules);
    std::printf(".\n");
    if (rules > 0) std::printf("The kernel with the game's rules takes %.1f times the flat-array kernel.\n", rules / kernel);
  }
  return 0;
}
