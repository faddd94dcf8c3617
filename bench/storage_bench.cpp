// Save-library speed: writing and reading a record of about 1 MB, plain and encrypted.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/json.h"
#include "engine/storage/paths.h"
#include "engine/storage/save_file.h"

namespace {

/// A late-game-sized record: many small objects with text, numbers and nested lists.
const Json& BigRecord() {
  static const Json record = [] {
    Json cells = Json::array();
    size_t bytes = 0;
    for (int i = 0; bytes < 1'000'000; ++i) {
      Json cell{{"id", "建筑_" + std::to_string(i)},
                {"level", i % 37},
                {"money", std::to_string(1234567890123LL * (i + 1))},
                {"pos", Json::array({i % 120, i / 120})},
                {"stock", Json{{"木材", i * 3}, {"石头", i * 5}, {"粮食", 0.25 * i}}}};
      bytes += cell.dump().size() + 1;
      cells.push_back(std::move(cell));
    }
    return Json{{"cellDataListNew", std::move(cells)}, {"upLoadIndex", 42}};
  }();
  return record;
}

/// A private persistent folder for the run, removed at exit.
const std::filesystem::path& BenchFolder() {
  // Never destroyed, so the exit handler can still read it.
  static const auto* folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "civ_storage_bench_XXXXXX").string();
    const char* made = mkdtemp(pattern.data());
    auto* p = new std::filesystem::path(made != nullptr ? made : pattern);
    engine::Paths::SetPersistentDataPath(*p);
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(BenchFolder(), ec);
    });
    return p;
  }();
  return *folder;
}

SaveSettings Settings(bool encrypt) {
  BenchFolder();
  SaveSettings s;
  s.path = encrypt ? "bench_aes.sav" : "bench_plain.sav";
  s.encrypt = encrypt;
  s.password = encrypt ? "bench password" : "";
  return s;
}

void BM_SaveRecord(benchmark::State& state) {
  const SaveSettings s = Settings(state.range(0) != 0);
  const Json& record = BigRecord();
  for (auto _ : state) SaveFile::SaveJson("kyData", record, s);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(record.dump().size()));
}

void BM_LoadRecord(benchmark::State& state) {
  const SaveSettings s = Settings(state.range(0) != 0);
  const Json& record = BigRecord();
  SaveFile::SaveJson("kyData", record, s);
  for (auto _ : state) benchmark::DoNotOptimize(SaveFile::LoadJson("kyData", s));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(record.dump().size()));
}

}  // namespace

// Argument: 0 plain with checksum, 1 AES-256-GCM.
BENCHMARK(BM_SaveRecord)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadRecord)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
