// The data checker over the game's data, and one case per rule over broken copies of it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <unistd.h>

#include "city/all_buildings.h"
#include "city/data_check.h"
#include "city/data_checks.h"
#include "military/conquest_sail_check.h"
#include "military/data_check.h"
#include "progression/daily_mission_data.h"
#include "progression/guide_data.h"
#include "progression/official_data.h"
#include "progression/support_reward.h"
#include "progression/tech_data.h"
#include "progression/age_data.h"
#include "progression/ky_data.h"
#include "engine/frame_loop.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/storage/assets.h"
#include "engine/storage/paths.h"

namespace stdfs = std::filesystem;

namespace {

// Every test reads this tree directly or copies it and breaks the copy; nothing here writes to it.
// The path climbs two levels from the test data folder, so moving either folder breaks it.
const stdfs::path kGameData = stdfs::path(CIV_TEST_DATA_DIR) / ".." / ".." / "data";

// The data path is process-wide, so the fixture saves it in SetUp and restores it in TearDown,
// whatever the test did with it in between. Broken data lives in dir, whose name carries the
// process id so that test processes running side by side do not overwrite each other's copies.
struct DataCheckTest : ::testing::Test {
  stdfs::path old;
  stdfs::path dir;
  void SetUp() override {
    old = engine::Paths::DataPath();
    dir = stdfs::temp_directory_path() / ("civ_city_data_" + std::to_string(::getpid()));
    // CopyWith needs this folder gone: a leftover from an earlier run with the same process id
    // would make the copy fail. Removing a path that does not exist is no error.
    stdfs::remove_all(dir);
  }
  void TearDown() override {
    engine::Paths::SetDataPath(old);
    stdfs::remove_all(dir);
  }
  citydata::DataCheckReport Check(const stdfs::path& data) {
    engine::Paths::SetDataPath(data);
    // The cases reuse one folder with changed contents, so a cached file from the previous case
    // could otherwise answer for the new one. The path is set first, then the cache is emptied,
    // then the check reads.
    engine::Assets::ClearCache();
    return citydata::CheckCityData();
  }
  // A file that cannot be opened gives an empty string here, so a mistyped name shows up only in
  // what the caller does with the text.
  static std::string Read(const stdfs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The stream is a temporary: it truncates the old file and closes at the end of the statement,
  // so the text is on disk before the next check reads it.
  static void Write(const stdfs::path& p, const std::string& text) { std::ofstream(p) << text; }
  /// A copy of the game's data with one file's JSON changed.
  void CopyWith(const std::string& file, const std::function<void(Json&)>& change) {
    // Without an overwrite option the copy throws on files that already exist, so dir must be
    // absent or empty on each call.
    stdfs::copy(kGameData, dir, stdfs::copy_options::recursive);
    Json j = Json::parse(Read(dir / file));
    // The change gets the whole document by reference, so it may edit one field, drop a record or
    // replace the root.
    change(j);
    Write(dir / file, j.dump(1));
  }
  static std::string All(const citydata::DataCheckReport& r) {
    std::string s;
    for (const auto& e : r.errors) s += e + "\n";
    return s;
  }
};

TEST_F(DataCheckTest, TheGamesDataPasses) {
  const auto report = Check(kGameData);
  // An empty load could also pass without errors; the two counts below rule that out.
  EXPECT_TRUE(report.ok()) << All(report);
  EXPECT_GT(report.resources, 50u);
  EXPECT_GT(report.buildings, 100u);
}

// Each case breaks one file and looks for two fragments separately, so they may come from
// different errors. Record numbers count from 0: changing j[3] in 03_copper.json must be reported
// as "03_copper.json record 3".
TEST_F(DataCheckTest, EachRuleNamesTheFileAndTheField) {
  struct Case {
    const char* what;
    const char* file;
    std::function<void(Json&)> change;
    const char* expect1;
    const char* expect2;
  } cases[] = {
      {"unknown field", "Building/02_stone.json", [](Json& j) { j[0]["baseIncome"] = Json::array(); },
       "02_stone.json record 0", "field \"baseIncome\": is not a field"},
      {"wrong type", "Building/02_stone.json", [](Json& j) { j[0]["baseIncomes"][0]["amount"] = "12"; },
       "02_stone.json record 0", "\"baseIncomes[0]\": field \"amount\": expected an integer"},
      {"unknown resource", "Building/03_copper.json",
       [](Json& j) { j[3]["baseMaintainCosts"][0]["resID"] = "不存在"; }, "03_copper.json record 3",
       "baseMaintainCosts[0].resID\": unknown resource \"不存在\""},
      {"input made later", "Building/01_primitive.json",
       [](Json& j) { j[4]["baseMaintainCosts"][0]["resID"] = "精铁"; }, "01_primitive.json record 4",
       "\"精铁\" is first made in SteamAge, after PrimitiveAge"},
      {"duplicate id", "Building/04_iron.json", [](Json& j) { j[1]["bulidngID"] = j[0]["bulidngID"]; },
       "04_iron.json record 1", "is already defined by"},
      {"duplicate resource", "ResourceSo/04_iron.json", [](Json& j) { j[1]["resID"] = "铁矿"; },
       "04_iron.json record 1", "resource \"铁矿\" is already defined"},
      {"falling prices", "ResourceSo/08_electric.json",
       [](Json& j) {
         // The rule compares a mean, so every record is lowered: with all at 1 the file's mean is
         // 1 however many records it has.
         for (Json& r : j) r["pirce"] = 1;
       },
       "the mean base value of ElectrictAge", "is not above"},
      {"no build-list tab", "Building/02_stone.json", [](Json& j) { j[2].erase("buildingSortType"); },
       "02_stone.json record 2", "field \"buildingSortType\": every building needs its build-list tab"},
      {"kind and function", "Building/05_empire.json", [](Json& j) { j[4]["functionType"] = "Tech"; },
       "05_empire.json record 4", "a work place cannot be Tech"},
      {"no mechanical parts", "ResourceSo/07_steam.json",
       [](Json& j) {
         // Renaming keeps the record but takes its id away, which causes two errors: the required
         // id is missing, and whatever still names it refers to an unknown resource.
         for (Json& r : j)
           if (r["resID"] == "工业机械") r["resID"] = "机械零件";
       },
       "\"工业机械\" (mechanical parts) is missing", "unknown resource \"工业机械\""},
  };
  for (const Case& c : cases) {
    stdfs::remove_all(dir);
    CopyWith(c.file, c.change);
    const auto report = Check(dir);
    const std::string all = All(report);
    EXPECT_NE(all.find(c.expect1), std::string::npos) << c.what << ":\n" << all;
    EXPECT_NE(all.find(c.expect2), std::string::npos) << c.what << ":\n" << all;
  }
}

TEST_F(DataCheckTest, TheAgeMissionsLeadToTheSteamAgeAndTheCivilisationsAreComplete) {
  engine::Paths::SetDataPath(kGameData);
  const agedata::AgeCheckReport games = agedata::CheckAgeMissionData();
  // The message is evaluated only when the expectation fails, so front() is not called on the
  // empty list of a passing report.
  EXPECT_TRUE(games.ok()) << games.errors.front();
  const kydata::KyCheckReport boards = kydata::CheckKyData();
  EXPECT_TRUE(boards.ok()) << boards.errors.front();
  EXPECT_EQ(boards.boards, 5u);

  struct Case {
    const char* what;
    const char* file;
    std::function<void(Json&)> change;
    const char* expect;
  } cases[] = {
      {"amount 0", "AgeMission/01_stone.json", [](Json& j) { j[1]["amount"] = 0; },
       "01_stone.json record 1: field \"amount\": the amount to hand in must be above 0"},
      {"made later", "AgeMission/00_primitive.json", [](Json& j) { j[0]["resID"] = "精铁"; },
       "\"精铁\" is first made in SteamAge, after PrimitiveAge"},
      {"made by nobody", "AgeMission/00_primitive.json", [](Json& j) { j[0]["resID"] = "金子"; },
       "\"金子\" is made by no ordinary building"},
      {"an age without missions", "AgeMission/03_iron.json", [](Json& j) { j = Json::array(); },
       "IronAge has none"},
  };
  // Check() runs the city rules, so this loop repeats its path and cache steps around the age
  // mission check instead.
  for (const Case& c : cases) {
    stdfs::remove_all(dir);
    CopyWith(c.file, c.change);
    engine::Paths::SetDataPath(dir);
    engine::Assets::ClearCache();
    std::string all;
    for (const std::string& e : agedata::CheckAgeMissionData().errors) all += e + "\n";
    EXPECT_NE(all.find(c.expect), std::string::npos) << c.what << ":\n" << all;
  }
}

TEST_F(DataCheckTest, TheOldTypeMapAndUnreadableFiles) {
  stdfs::copy(kGameData, dir, stdfs::copy_options::recursive);
  Json keys = Json::parse(Read(dir / "streaming" / "builidngKEy.txt"));
  // Two faults go into one copy, a missing key and a key naming no building; both must be
  // reported, so the check may not stop at the first.
  keys.erase("Farm");
  keys["WoodCamp"] = "没有这个建筑";
  Write(dir / "streaming" / "builidngKEy.txt", keys.dump());
  std::string all = All(Check(dir));
  EXPECT_NE(all.find("key \"Farm\" is missing"), std::string::npos) << all;
  EXPECT_NE(all.find("key \"WoodCamp\": no building \"没有这个建筑\""), std::string::npos) << all;

  Write(dir / "streaming" / "builidngKEy.txt", "{\"Farm\": ");
  all = All(Check(dir));
  EXPECT_NE(all.find("builidngKEy.txt"), std::string::npos) << all;

  const std::string text = Read(dir / "Building" / "06_sail.json");
  // Half the text leaves the JSON array unclosed, so the file cannot be parsed at all. The key
  // file stays broken from the step above, which the last expectation relies on.
  Write(dir / "Building" / "06_sail.json", text.substr(0, text.size() / 2));
  all = All(Check(dir));
  EXPECT_NE(all.find("06_sail.json"), std::string::npos) << all;

  // The game itself reports the same file and goes on with an empty catalogue.
  std::string logged;
  // The handler captures a local string by reference, so it has to be unsubscribed before the test
  // returns.
  const uint64_t token = engine::LogStream().Subscribe([&](const std::string& m, const std::string&, engine::LogType t) {
    if (t == engine::LogType::Error) logged += m;
  });
  engine::FrameLoop::Reset();
  // No frame is stepped, so the catalogue must read its files and log the error while the
  // component is being added. The data path still points at the broken copy from the last Check.
  AllBuildings* catalogue = engine::CreateObject("AllBuildings")->AddComponent<AllBuildings>();
  engine::LogStream().Unsubscribe(token);
  EXPECT_NE(logged.find("06_sail.json"), std::string::npos) << logged;
  // One unreadable file empties the whole catalogue, not just that file's buildings.
  EXPECT_TRUE(catalogue->allbuilding.empty());
  EXPECT_TRUE(BuildingTypeToString::Load() == false);  // the broken key file leaves the map
}

// The tool's path: every subsystem's check, in the tool's order, over one read of the building catalogue; a
// broken building record is named with its file and field by each check that reads the catalogue.
TEST_F(DataCheckTest, TheRegistryRunsEveryCheckOverOneCatalogue) {
  std::vector<std::string> names;
  for (const citydata::RegisteredDataCheck& c : citydata::RegisteredDataChecks()) names.push_back(c.name);
  // The comparison covers names and order, so adding, renaming or moving a registered check means
  // changing this list too.
  EXPECT_EQ(names, (std::vector<std::string>{"city", "technologies", "officials", "military", "daily missions",
                                             "age missions", "civilisations", "conquest and sailing", "tutorial",
                                             "support rewards"}));
  auto run = [&](const stdfs::path& data) {
    engine::Paths::SetDataPath(data);
    engine::Assets::ClearCache();
    // Loaded once per run and handed to every check, after the path and cache are set.
    const citydata::BuildingCatalogue catalogue = citydata::LoadCatalogue();
    std::string all;
    for (const citydata::RegisteredDataCheck& c : citydata::RegisteredDataChecks()) {
      const citydata::DataCheckResult r = c.run(catalogue);
      for (const std::string& e : r.errors) all += std::string(c.name) + ": " + e + "\n";
      for (const auto& [n, what] : r.counts) {
        // Only checks that report this count are compared; theirs must equal the size of the
        // shared catalogue.
        if (std::string(what) == "building templates") {
          EXPECT_EQ(n, catalogue.buildings.size());
        }
      }
    }
    return all;
  };
  // Each error adds its check's name and a line break, so an empty string means that no check
  // reported anything.
  EXPECT_EQ(run(kGameData), "");

  CopyWith("Building/02_stone.json", [](Json& j) { j[0]["baseIncomes"][0]["amount"] = "12"; });
  const std::string all = run(dir);
  for (const char* check : {"city", "technologies", "military", "age missions", "civilisations", "tutorial"}) {
    // The check's name must start the line and the record must be named on that same line; a match
    // spread over two checks' errors does not count.
    std::istringstream lines(all);
    bool named = false;
    for (std::string l; std::getline(lines, l);)
      named |= l.rfind(std::string(check) + ": ", 0) == 0 && l.find("02_stone.json record 0") != std::string::npos;
    EXPECT_TRUE(named) << check << "\n" << all;
  }
  EXPECT_NE(all.find("field \"amount\": expected an integer"), std::string::npos) << all;
  // The support rewards' buildings are not checked against a catalogue that could not be read.
  EXPECT_EQ(all.find("support rewards: "), std::string::npos) << all;
}

}  // namespace
