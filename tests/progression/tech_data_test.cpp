// The technology records: the game's own pass the checker, and each rule names the file and the field.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "engine/storage/assets.h"
#include "engine/storage/paths.h"
#include "progression/tech_data.h"

namespace stdfs = std::filesystem;

namespace {

// Runs the technology checker over the game's own data, then over copies of it that each carry one
// deliberate mistake. For a mistake, the whole data folder is copied to a temporary directory, one
// JSON file is parsed, changed and written back, and the joined error text is searched for the
// expected message. The checker takes no path, so each run first redirects the process-wide data
// path and empties the asset cache.
const stdfs::path kGameData = stdfs::path(CIV_TEST_DATA_DIR) / ".." / ".." / "data";

struct TechDataTest : ::testing::Test {
  // The process ID keeps test programs running side by side apart. Tests in one process share the
  // path, so it is removed both before and after each test.
  stdfs::path dir = stdfs::temp_directory_path() / ("civ_tech_data_" + std::to_string(::getpid()));
  void SetUp() override { stdfs::remove_all(dir); }
  void TearDown() override { stdfs::remove_all(dir); }
  static techdata::TechCheckReport Check(const stdfs::path& data) {
    engine::Paths::SetDataPath(data);
    // The cases rewrite the same file under the same path, so content cached by an earlier case
    // must not answer for the new one.
    engine::Assets::ClearCache();
    return techdata::CheckTechData();
  }
  static std::string Read(const stdfs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static std::string All(const techdata::TechCheckReport& r) {
    std::string s;
    for (const auto& e : r.errors) s += e + "\n";
    return s;
  }
};

}  // namespace

TEST_F(TechDataTest, TheGamesTechnologiesPass) {
  const auto report = Check(kGameData);
  EXPECT_TRUE(report.ok()) << All(report);
  // The minimum count keeps an empty or barely loaded set from passing as free of errors.
  EXPECT_GT(report.technologies, 20u);
  const auto techs = techdata::LoadTechnologies();
  // A new world's first discovery needs no more than the start buildings make.
  ASSERT_FALSE(techs.empty());
  EXPECT_EQ(techs[0].neededTechName, "无");
  EXPECT_EQ(techs[0].resourcesCheck.resourceNeed.at(0).resID, "食物");
}

TEST_F(TechDataTest, EachRuleNamesTheFileAndTheField) {
  const std::string file = "Technology/03_copper.json";
  struct Case {
    const char* what;
    std::function<void(Json&)> change;
    // Searched for as a substring, so other errors that the same change sets off do not fail the
    // case. The index in the change is the record number in the message: editing j[1] gives
    // "record 1".
    const char* expect;
    bool inTheFile = true;  ///< the message names the changed file
  } cases[] = {
      {"unknown field", [](Json& j) { j[0]["costs"] = 1; }, "record 0: field \"costs\": is not a field"},
      {"unknown condition resource", [](Json& j) { j[1]["resourcesCheck"]["resourceNeed"][0]["resID"] = "不存在"; },
       "record 1: field \"resourcesCheck.resourceNeed[0].resID\": unknown resource \"不存在\""},
      {"condition amount of 0", [](Json& j) { j[2]["resourcesCheck"]["resourceNeed"][0]["amount"] = 0; },
       "record 2: field \"resourcesCheck.resourceNeed[0].amount\": a condition amount must be above 0"},
      {"unknown bonus resource", [](Json& j) { j[0]["productFixes"][0]["resID"] = "不存在"; },
       "record 0: field \"productFixes[0].resID\": unknown resource"},
      {"unknown prerequisite", [](Json& j) { j[3]["neededTechName"] = "不存在"; },
       "record 3: field \"neededTechName\": unknown technology \"不存在\""},
      {"a cycle", [](Json& j) { j[0]["neededTechName"] = j[4]["techNanme"]; },
       "the prerequisites of \"冶铜\" lead back to it"},
      {"a later prerequisite", [](Json& j) { j[0]["neededTechName"] = "炼焦"; },
       "\"炼焦\" belongs to SteamAge, after CopperAge"},
      {"a condition made later", [](Json& j) { j[1]["resourcesCheck"]["resourceNeed"][0]["resID"] = "精铁"; },
       "\"精铁\" is first made in SteamAge, after CopperAge"},
      {"a repeated name", [](Json& j) { j[1]["techNanme"] = j[0]["techNanme"]; }, "is already defined by"},
      {"no condition", [](Json& j) { j[1].erase("conditionType"); }, "a technology without a condition is never discovered"},
      {"an age without technologies",
       [](Json& j) {
         // Every record has to move, since one left behind would still populate CopperAge. The
         // message is then about an age, not a file.
         for (Json& t : j) t["age"] = "IronAge";
       },
       "technologies: none in CopperAge", false},
  };
  for (const Case& c : cases) {
    // A fresh copy per case keeps changes from piling up, and the copy would fail on files that
    // already exist.
    stdfs::remove_all(dir);
    stdfs::copy(kGameData, dir, stdfs::copy_options::recursive);
    Json j = Json::parse(Read(dir / file));
    c.change(j);
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // check reads it.
    std::ofstream(dir / file) << j.dump(1);
    const std::string all = All(Check(dir));
    EXPECT_NE(all.find(c.expect), std::string::npos) << c.what << ":\n" << all;
    if (c.inTheFile) {
      EXPECT_NE(all.find("03_copper.json"), std::string::npos) << c.what << ":\n" << all;
    }
  }
}
