// The officials' data: the game's own passes the checker, and each rule names the file and the field.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "engine/storage/assets.h"
#include "engine/storage/paths.h"
#include "progression/official_data.h"

namespace stdfs = std::filesystem;

namespace {

// Runs the officials' data checker first over the game's own data, which must pass, then over
// temporary copies that each carry one deliberate mistake. For a broken copy, a case's function
// edits one parsed JSON file, the result is written back, and the report must contain the expected
// message. The data path and the asset cache are process-wide, so the fixture switches them for a
// check and puts the path back after the test.
const stdfs::path kGameData = stdfs::path(CIV_TEST_DATA_DIR) / ".." / ".." / "data";

// SetUp remembers the data path in use and picks a scratch directory named after the process id,
// so test processes running at once don't share one. It only removes leftovers there; the
// directory itself appears when a case copies the data into it.
struct OfficialDataTest : ::testing::Test {
  stdfs::path old;
  stdfs::path dir;
  void SetUp() override {
    old = engine::Paths::DataPath();
    dir = stdfs::temp_directory_path() / ("civ_official_data_" + std::to_string(::getpid()));
    stdfs::remove_all(dir);
  }
  // The path goes back before the cache is cleared, so whatever loads next comes from the earlier
  // data and not from the scratch copy deleted here.
  void TearDown() override {
    engine::Paths::SetDataPath(old);
    engine::Assets::ClearCache();
    stdfs::remove_all(dir);
  }
  // Clearing the cache after the switch matters because the cases reuse one directory: a file
  // cached from the previous case would hide the new change.
  static officialdata::OfficialCheckReport Check(const stdfs::path& data) {
    engine::Paths::SetDataPath(data);
    engine::Assets::ClearCache();
    return officialdata::CheckOfficialData();
  }
  static std::string All(const officialdata::OfficialCheckReport& r) {
    std::string s;
    for (const auto& e : r.errors) s += e + "\n";
    return s;
  }
};

}  // namespace

TEST_F(OfficialDataTest, TheGamesDataPasses) {
  const auto report = Check(kGameData);
  EXPECT_TRUE(report.ok()) << All(report);
  EXPECT_GT(report.offices, 14u);
  EXPECT_GE(report.names, 30u);
  EXPECT_GE(report.portraits, 4u);
}

TEST_F(OfficialDataTest, EachRuleNamesTheFileAndTheField) {
  // The expected text is a part of the message, not the whole. For example, erasing entry 2 of
  // rarityRatios must give "no ratio for rarity 2".
  struct Case {
    const char* what;
    const char* file;
    std::function<void(Json&)> change;
    const char* expect;
  } cases[] = {
      {"unknown field", "Off/offices.json", [](Json& j) { j[0]["offices"] = 1; },
       "offices.json record 0: field \"offices\": is not a field"},
      {"unknown rank", "Off/offices.json", [](Json& j) { j[1]["allUnlockList"][0]["target"] = "Duke"; },
       "record 1: field \"allUnlockList[0]\": field \"target\": \"Duke\" is not a known value"},
      {"an office twice", "Off/offices.json", [](Json& j) { j[2]["allUnlockList"][0]["targetOff"][0] = "管家"; },
       "field \"allUnlockList[0].targetOff\": office \"管家\" already opens at"},
      {"a rank without offices", "Off/offices.json", [](Json& j) { j.erase(j.begin() + 3); }, "offices: none opens at Hou"},
      {"an empty office id", "Off/offices.json", [](Json& j) { j[0]["allUnlockList"][0]["targetOff"][1] = ""; },
       "field \"targetOff[1]\": is empty"},
      {"a rarity without a ratio", "CharacterCongif/config.json",
       [](Json& j) { j["rarityRatios"].erase(j["rarityRatios"].begin() + 2); }, "officials: no ratio for rarity 2"},
      {"a ratio of 0", "CharacterCongif/config.json", [](Json& j) { j["rarityRatios"][1]["ratio"] = 0; },
       "field \"rarityRatios[1].ratio\": an official of this rarity would add nothing"},
      {"a rarity twice", "CharacterCongif/config.json", [](Json& j) { j["rarityRatios"][1]["level"] = 0; },
       "field \"rarityRatios[1].level\": rarity 0 is already given"},
      {"a rarity past the tables", "CharacterCongif/config.json", [](Json& j) { j["rarityRatios"][1]["level"] = 6; },
       "field \"rarityRatios[1]\": field \"level\": must be from 0 to 5"},
      {"a name twice", "CharacterName/names.json", [](Json& j) { j["allCharacterNameM"][1] = j["allCharacterNameM"][0]; },
       "field \"allCharacterNameM\": \"萧何\" is listed twice"},
      {"no names", "CharacterName/names.json", [](Json& j) { j["allCharacterNameM"] = Json::array(); },
       "officials: no names to give"},
      {"a portrait without a picture", "CharacterSpiteAsset/portraits.json",
       [](Json& j) { j["allCharacterSprite"][0] = "立绘_无"; }, "\"立绘_无\" has no picture in the picture table"},
      {"a tactic without an icon", "Tactic/tactics.json", [](Json& j) { j[0]["id"] = "Tactic_New"; },
       "tactics.json record 0: field \"id\": \"Tactic_New\" has no icon"},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh copy, so changes don't pile up; without the removal, the copy
    // would also fail on files that already exist.
    stdfs::remove_all(dir);
    stdfs::copy(kGameData, dir, stdfs::copy_options::recursive);
    std::ifstream in(dir / c.file);
    std::stringstream text;
    text << in.rdbuf();
    Json j = Json::parse(text.str());
    c.change(j);
    // The unnamed stream closes at the end of this statement, so the file is fully written before
    // the check reads it.
    std::ofstream(dir / c.file) << j.dump(1);
    const std::string all = All(Check(dir));
    // A search rather than an exact match, since one change may raise further errors too.
    EXPECT_NE(all.find(c.expect), std::string::npos) << c.what << ":\n" << all;
  }
}
