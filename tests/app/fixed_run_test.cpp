// A fixed seeded run of the whole game on a city filled with the game's buildings: its summary and the
// record it saves are pinned, so that work on the speed of the economy or of the saves changes nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/game/options.h"
#include "app/game/runner.h"
#include "core/data_manager.h"
#include "core/get_time.h"
#include "core/save_codec.h"
#include "engine/json.h"
#include "engine/process_state.h"
#include "engine/storage/save_file.h"
#include "support/temp_dir.h"

namespace stdfs = std::filesystem;

namespace {

/// One seeded headless run in this process on the data folder; its last printed line.
std::string SeededRun(const stdfs::path& dir, double seconds) {
  engine::ResetProcessState();
  GetTime::SetEndpoint("");
  game::Options o;
  o.headless = true;
  o.seconds = seconds;
  o.seed = 3;
  o.dataDir = dir.string();
  o.summary = true;
  testing::internal::CaptureStdout();
  game::PrepareGame(o);
  const int status = game::RunHeadless(o);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 0);
  const size_t at = out.rfind("{\"passes\"");
  return at == std::string::npos ? out : out.substr(at, out.find('\n', at) - at);
}

uint64_t Fnv(const std::string& text) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
  return h;
}

/// The record of the newest save in the folder, as its document.
Json NewestRecord() {
  SaveSettings s;
  s.path = DataManager::NewestSaveFile();
  return SaveFile::LoadJson(SaveCodec::kRecordKey, s);
}

}  // namespace

TEST(FixedRun, ACityOfEveryKindRunsToTheSameSummaryAndSavesTheSameRecord) {
  const stdfs::path dir = civtest::TempDir("fixed_run");
  stdfs::remove_all(dir);
  SeededRun(dir, 5);  // a new world and its first save

  // Every free plain cell gets one of the game's buildings in turn, some of them upgraded or industrialised,
  // and the stock is made plenty of some resources and short of others.
  Json record = NewestRecord();
  const std::vector<std::string> kinds = {
      "帐篷", "采集营地", "伐木场", "石器坊", "长老会", "投石营", "屠宰场", "木板坊", "长矛工坊", "泥屋",
      "长矛兵营", "货摊", "制革坊", "皮甲坊", "炼铁坊", "铸剑坊", "图书馆", "钱庄", "精炼铁厂", "机械厂",
      "火炮厂", "工人宿舍", "蒸汽机房", "府邸", "种植园", "帆船厂", "采石场"};
  size_t k = 0;
  for (Json& cell : record["cellDataListNew"]) {
    if (!cell["buildingID"].get<std::string>().empty()) continue;
    const size_t i = k++;
    cell["buildingID"] = kinds[i % kinds.size()];
    cell["buildingLevel"] = 1 + static_cast<int>(i % 23);
    cell["isBuildingOpen"] = i % 11 != 4;
    cell["isIndustry"] = i % 4 == 1;
  }
  ASSERT_GT(k, 500u);
  size_t r = 0;
  for (const char* id : {"食物", "木材", "石头", "石器", "皮革", "铁", "木板", "工具", "长矛", "铁剑", "煤"})
    record["playerRes"][id] = ++r % 3 == 0 ? 40 : int64_t{1} << 36;
  record["money"] = "123456789";
  SaveSettings s;
  s.path = DataManager::NewestSaveFile();
  const auto stamp = stdfs::last_write_time(s.path);  // the game's own stamp keeps it the newest
  SaveFile::SaveJson(SaveCodec::kRecordKey, std::move(record), s);
  stdfs::last_write_time(s.path, stamp);

  Json summary = Json::parse(SeededRun(dir, 300));
  summary.erase("saveFile");  // the folder's own path
  Json saved = NewestRecord();
  const std::string text = saved.dump();
  engine::ResetProcessState();
  stdfs::remove_all(dir);

  // Recorded from the code before its economy and its saves were made faster: they may be faster, never
  // different. Fields a later summary gains are not part of it; the record's fingerprint was taken again
  // when later subsystems added their fields to the record.
  const Json expected = Json::parse(
      "{\"passes\":222,\"gameSeconds\":300.00001564621925,\"money\":\"126573669\",\"gdp\":\"0\","
      "\"population\":10679,\"age\":\"PrimitiveAge\",\"buildings\":2498,\"troops\":172,\"battleForce\":1016,"
      "\"battlesWon\":0,\"techPoint\":13332,\"techsResearched\":0,\"ordersDelivered\":0,\"dailyClaimed\":0,"
      "\"rank\":\"Nan\",\"prestige\":0,\"officials\":0}");
  for (const auto& [key, value] : expected.items()) EXPECT_EQ(summary[key].dump(), value.dump()) << key;
  EXPECT_EQ(Fnv(text), 0xa76ad02c1ac2343aull) << std::hex << Fnv(text) << "\n" << text.substr(0, 2000);
}
