// The military's data checker over the game's data, and one case per rule over broken copies of it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "engine/storage/assets.h"
#include "engine/storage/paths.h"
#include "military/data_check.h"

namespace stdfs = std::filesystem;

namespace {

// Runs the data checker on the game's own data, then on temporary copies that each carry one edit,
// and searches the joined error text for the expected fragments. CopyWith rebuilds the whole tree
// for each case, so no damage carries over to the next. Check then points the global data path at
// that tree and empties the asset cache before the checker runs.
const stdfs::path kGameData = stdfs::path(CIV_TEST_DATA_DIR) / ".." / ".." / "data";

struct MilitaryData : ::testing::Test {
  // The process id in the name keeps test processes that run at the same time out of each other's
  // copies.
  stdfs::path dir = stdfs::temp_directory_path() / ("civ_military_data_" + std::to_string(::getpid()));
  void SetUp() override { stdfs::remove_all(dir); }
  void TearDown() override { stdfs::remove_all(dir); }
  militarydata::MilitaryCheckReport Check(const stdfs::path& data) {
    engine::Paths::SetDataPath(data);
    // The cache must be emptied after the path changes, or assets loaded from the tree before
    // could answer for this one.
    engine::Assets::ClearCache();
    return militarydata::CheckMilitaryData();
  }
  static std::string Read(const stdfs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void CopyWith(const std::string& file, const std::function<void(Json&)>& change) {
    // The old copy has to go first: a recursive copy without an overwrite option fails on files
    // that already exist.
    stdfs::remove_all(dir);
    stdfs::copy(kGameData, dir, stdfs::copy_options::recursive);
    Json j = Json::parse(Read(dir / file));
    change(j);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the checker opens the file.
    std::ofstream(dir / file) << j.dump(1);
  }
  static std::string All(const militarydata::MilitaryCheckReport& r) {
    std::string s;
    for (const auto& e : r.errors) s += e + "\n";
    return s;
  }
};

}  // namespace

TEST_F(MilitaryData, TheGamesDataPasses) {
  const auto report = Check(kGameData);
  EXPECT_TRUE(report.ok()) << All(report);
  // The number of troops is exact, so adding or removing a kind means changing it here; the two
  // counts below are lower bounds and leave room for more.
  EXPECT_EQ(report.troops, 28u);
  EXPECT_GE(report.tactics, 10u);
  EXPECT_GE(report.missionNames, 10u);
}

TEST_F(MilitaryData, EachRuleNamesTheFileAndTheField) {
  // Both fragments are searched for in the whole report, so they may come from different errors.
  // Record numbers count from zero, as the JSON index does: an edit of j[1] is reported as record
  // 1.
  struct Case {
    const char* file;
    std::function<void(Json&)> change;
    const char* expect1;
    const char* expect2;
  } cases[] = {
      {"TroopSO/02_stone.json", [](Json& j) { j[1]["troop"]["troopType"] = "SpearMan"; }, "02_stone.json record 1",
       "\"SpearMan\" is already defined by"},
      {"TroopSO/02_stone.json", [](Json& j) { j[0]["troop"]["hp"] = 0; }, "02_stone.json record 0",
       "field \"troop.hp\": a unit has hit points"},
      {"TroopSO/02_stone.json", [](Json& j) { j[0]["troop"]["hitPoints"] = 5; }, "02_stone.json record 0",
       "\"hitPoints\": is not a field"},
      {"TroopSO/08_electric.json", [](Json& j) { j[0]["ageType"] = "WorldWarAge"; }, "08_electric.json record 0",
       "would take no damage"},
      {"TroopSO/07_steam.json", [](Json& j) { j.erase(0); }, "the kind \"GunShip\" has no asset",
       "\"GunShip\" has no troop asset"},
      {"TroopSO/02_stone.json", [](Json& j) { j[0]["ageType"] = "IronAge"; }, "record 7: field \"troopType\"",
       "belongs to IronAge, after the building's StoneAge"},
      {"Tactic/tactics.json",
       [](Json& j) {
         // Every tactic of rarity 4 is moved down, since a single one left would satisfy the rule.
         for (Json& t : j)
           if (t["rarity"] == 4) t["rarity"] = 3;
       },
       "no tactic of rarity 4", "no tactic of rarity 4"},
      {"Tactic/tactics.json", [](Json& j) { j[0]["id"] = "Tactic_Unnamed"; }, "tactics.json record 0",
       "\"Tactic_Unnamed\" has no name"},
      {"Tactic/tactics.json", [](Json& j) { j[0]["allDefence"] = 1.5; }, "tactics.json record 0",
       "field \"allDefence\": a modifier is a fraction"},
      {"WarMission/missions.json", [](Json& j) { j["missionNames"] = Json::array(); }, "no mission names",
       "no mission names"},
  };
  for (const Case& c : cases) {
    CopyWith(c.file, c.change);
    const std::string all = All(Check(dir));
    EXPECT_NE(all.find(c.expect1), std::string::npos) << c.file << ":\n" << all;
    EXPECT_NE(all.find(c.expect2), std::string::npos) << c.file << ":\n" << all;
  }
}
