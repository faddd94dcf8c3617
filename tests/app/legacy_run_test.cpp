// The executable's sale of the civilisation: a kill at any moment of the sale leaves either the old world or
// the new one with the sale counted, and the next run loads it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/json.h"
#include "support/game_process.h"
#include "support/temp_dir.h"

namespace stdfs = std::filesystem;

namespace {

Json Summary(const Game& game) { return Json::parse(game.output.substr(game.output.rfind("{\"passes\""))); }

}  // namespace

TEST(LegacyRun, AKillDuringTheSaleLeavesTheOldWorldOrTheNewOneWhole) {
  // Where the kill lands: as the sale starts, as the record is reset, and once the new world is saved.
  const struct {
    const char* after;
    bool sold;  ///< the new world must be the one loaded
  } kills[] = {{"出售文明，获得传承", false}, {"卖出文明", false}, {"保存成功", true}};
  for (const auto& k : kills) {
    const stdfs::path dir = civtest::TempDir("legacy_run");
    stdfs::remove_all(dir);
    {
      Game old({"--headless", "--seconds", "30", "--summary", "--data-dir", dir.string()});
      ASSERT_EQ(old.Wait(), 0) << old.output;
    }
    Game selling({"--headless", "--seconds", "1000000", "--speed", "50", "--sell-at", "5", "--log", "--data-dir",
                  dir.string()});
    const size_t sale = selling.WaitFor("出售文明，获得传承");
    ASSERT_NE(sale, std::string::npos) << selling.output;
    const int32_t points = std::stoi(selling.LineAt(sale));
    ASSERT_NE(selling.WaitFor(k.after, sale - std::string("出售文明，获得传承").size()), std::string::npos)
        << selling.output;
    selling.Kill();

    Game after({"--headless", "--seconds", "2", "--summary", "--log", "--data-dir", dir.string()});
    ASSERT_EQ(after.Wait(), 0) << after.output;
    EXPECT_NE(after.output.find("读取成功"), std::string::npos) << k.after << "\n" << after.output;
    const Json s = Summary(after);
    const int sales = s["sales"].get<int>();
    if (k.sold) {
      EXPECT_EQ(sales, 1) << k.after;
    }
    ASSERT_TRUE(sales == 0 || sales == 1) << k.after;
    EXPECT_EQ(s["legacyPoints"].get<int64_t>(), sales == 1 ? points : 0) << k.after;
    // Either world is whole: its start buildings on their cells, in the first age.
    EXPECT_EQ(s["buildings"], 2) << k.after;
    EXPECT_EQ(s["age"], "PrimitiveAge") << k.after;
    stdfs::remove_all(dir);
  }
}
