// The localisation table: the file format as a table of cases, lookups, a missing file, the shipped table.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>

#include "core/game_types.h"
#include "core/player_info.h"
#include "engine/frame_loop.h"
#include "engine/storage/paths.h"
#include "shell/localization.h"

namespace {

namespace stdfs = std::filesystem;
using Table = std::map<std::string, std::string>;

// Checks the localisation table at three levels: the parser on texts in memory, lookups through a
// table file in a temporary data folder, and the shipped table against the names of the
// enumerations. A parser case is a name, an input and the full table expected, so a stray entry
// fails as surely as a lost one. The lookup tests swap the data path for their own folder and put
// it back afterwards. A table is read once and then kept, so the file has to be written before the
// first lookup.
struct FormatCase {
  const char* name;
  std::string text;
  Table expected;
};

class LocalizationFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(LocalizationFormat, Parses) {
  Table t;
  Localization::Parse(GetParam().text, t);
  EXPECT_EQ(t, GetParam().expected);
}

// The last argument turns each case's name into its test name, so names must be unique and hold
// just letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, LocalizationFormat,
    ::testing::Values(
        FormatCase{"TwoEntriesTrimmed", " a = 甲 , b=乙 ", {{"a", "甲"}, {"b", "乙"}}},
        FormatCase{"OnePerLine", "StoneAge=石器时代,\r\nIronAge=铁器时代,\n", {{"StoneAge", "石器时代"}, {"IronAge", "铁器时代"}}},
        FormatCase{"SecondEqualsEndsText", "k=a=b,", {{"k", "a"}}},
        FormatCase{"LaterKeyWins", "k=一,k=二", {{"k", "二"}}},
        FormatCase{"PieceWithoutEqualsSkipped", "noise,,k=v,  ,", {{"k", "v"}}},
        FormatCase{"EmptyTextKept", "k= ,", {{"k", ""}}},
        FormatCase{"IdeographicSpaceTrimmed", "\u3000k\u3000=\u3000文\u3000,", {{"k", "文"}}},
        FormatCase{"ByteOrderMarkTrimmed", "\xEF\xBB\xBFk=v", {{"k", "v"}}},
        FormatCase{"InnerSpacesKept", "a b=c  d", {{"a b", "c  d"}}},
        FormatCase{"EmptyFile", "", {}}),
    [](const ::testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

/// Points the data path at a folder of its own with the given table, and forgets any table read before.
class LocalizationFile : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = engine::Paths::DataPath();
    // The process id keeps test processes that run side by side out of each other's folder.
    dir_ = stdfs::temp_directory_path() / ("civ_loc_test_" + std::to_string(::getpid()));
    stdfs::create_directories(dir_ / "streaming");
    engine::Paths::SetDataPath(dir_);
  }
  void TearDown() override {
    engine::Paths::SetDataPath(old_);
    stdfs::remove_all(dir_);
  }
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // next lookup. Binary mode keeps the byte order mark and line ends as given.
  void Write(const std::string& text) { std::ofstream(dir_ / "streaming" / "local_cn.txt", std::ios::binary) << text; }

  stdfs::path old_, dir_;
};

TEST_F(LocalizationFile, LookupsTrimTheKeyAndFallBackToIt) {
  // The literal is split after the byte order mark because a hex escape takes every hex digit that
  // follows, and the a of the key is one.
  Write("\xEF\xBB\xBF" "a=甲,StoneAge=石器时代,");
  EXPECT_EQ(Localization::GetStr(" a "), "甲");
  EXPECT_EQ(Localization::GetStr("StoneAge"), "石器时代");
  // The fallback is the trimmed key, not the argument as it was passed.
  EXPECT_EQ(Localization::GetStr(" unknown "), "unknown");
  EXPECT_TRUE(Localization::isInited);
}

TEST_F(LocalizationFile, ReadOnceWhateverTheLookupsAndWakes) {
  Write("a=一,");
  engine::CreateObject("loc")->AddComponent<Localization>();
  EXPECT_EQ(Localization::GetStr("a"), "一");
  // A changed file is not read again in this process: the table is filled once.
  Write("a=二,");
  engine::CreateObject("loc2")->AddComponent<Localization>();
  EXPECT_EQ(Localization::GetStr("a"), "一");
}

TEST_F(LocalizationFile, MissingFileGivesKeys) {
  EXPECT_EQ(Localization::GetStr("IronAge"), "IronAge");
  // A missing file counts as read, with an empty table.
  EXPECT_TRUE(Localization::isInited);
  EXPECT_TRUE(Localization::GetData().empty());
}

/// Every enumeration name the game shows through the table has a text in the shipped file.
TEST(LocalizationShipped, EveryShownNameHasAText) {
  // Drops a table left by an earlier test so that the shipped file is read; the reset at the end
  // does the same for later tests.
  Localization::ResetForTests();
  std::vector<std::string> keys;
  // The bounds are written by hand. A value added past the end of an enumeration goes unchecked
  // until its bound is raised, and the loops from 1 leave out the value 0.
  for (int v = 0; v <= 12; ++v) keys.push_back(ToString(static_cast<AgeType>(v)));
  for (int v = 0; v <= 6; ++v) keys.push_back(ToString(static_cast<CiviliztionType>(v)));
  for (int v = 1; v <= 7; ++v) keys.push_back(ToString(static_cast<CellType>(v)));
  for (int v = 0; v <= 28; ++v) keys.push_back(ToString(static_cast<TroopType>(v)));
  for (int v = 0; v <= 3; ++v) keys.push_back(ToString(static_cast<AttackType>(v)));
  for (int v = 1; v <= 3; ++v) keys.push_back(ToString(static_cast<TroopAttributeType>(v)));
  for (int v = 1; v <= 108; ++v) keys.push_back(ToString(static_cast<BuildingType>(v)));
  for (int v = 1; v <= 9; ++v) keys.push_back(ToString(static_cast<ResidenceLevel>(v)));
  for (const std::string& k : keys) {
    ASSERT_FALSE(k.empty());
    // An unknown key comes back as itself, so a different result proves there is an entry. A text
    // equal to its key would fail here too.
    EXPECT_NE(Localization::GetStr(k), k) << k;
  }
  EXPECT_EQ(Localization::GetStr("R_Tribe"), "小型部落");
  EXPECT_EQ(Localization::GetStr("SteamAge"), "蒸汽时代");
  Localization::ResetForTests();
}

}  // namespace
