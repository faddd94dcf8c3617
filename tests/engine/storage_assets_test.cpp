// Tests of the data-asset loader: record and array files, file order, caching, errors naming the file.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/json.h"
#include "engine/storage/assets.h"
#include "engine/storage/paths.h"

namespace {

namespace stdfs = std::filesystem;

struct Squad {
  std::string name;
  int level = 0;
  std::vector<int> members;
};
CIV_RECORD(Squad, name, level, members)

class AssetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The data path is shared by the whole process, so it is saved here and put back in TearDown
    // for the tests that follow.
    oldData_ = engine::Paths::DataPath();
    engine::Paths::SetDataPath(stdfs::path(CIV_TEST_DATA_DIR) / "assets");
  }
  void TearDown() override {
    engine::Paths::SetDataPath(oldData_);
  }

  /// The message of the AssetError f throws, or "" when it throws none.
  template <class F>
  static std::string ErrorOf(F f) {
    // Only AssetError is caught. Another exception type leaves this function and fails the test
    // instead of passing as a message.
    try {
      f();
    } catch (const engine::AssetError& e) {
      return e.what();
    }
    return "";
  }

  stdfs::path oldData_;
};

TEST_F(AssetsTest, FilesGiveRecordsInFileNameOrder) {
  const auto squads = engine::Assets::LoadRecords<Squad>("Squads");
  std::vector<std::string> names;
  for (const auto& s : squads) names.push_back(s.name);
  // a_single.json holds one object, b_list.json an array of two, c_more.json an array of one.
  EXPECT_EQ(names, (std::vector<std::string>{"战车", "弓手", "骑兵", "步兵"}));
  EXPECT_EQ(squads[0].members, (std::vector<int>{1, 2}));
  EXPECT_EQ(squads[2].level, 2);
  // Index 2 counts across the whole folder. Index 0 is the single object of a_single.json and
  // index 1 is record 0 of b_list.json, so index 2 is that file's record 1: records are numbered
  // from zero within their file.
  EXPECT_EQ(engine::Assets::DescribeRecord("Squads", 2),
            "file " + (engine::Paths::DataPath() / "Squads" / "b_list.json").string() + " record 1");
  // A folder that does not exist gives an empty list, not an error.
  EXPECT_TRUE(engine::Assets::LoadFolder("NoSuchFolder").empty());
}

TEST_F(AssetsTest, AFolderIsReadOnce) {
  std::string pattern = (stdfs::temp_directory_path() / "civ_storage_assets_XXXXXX").string();
  // mkdtemp replaces the X characters inside the buffer it is given, so it needs writable memory,
  // and the path is taken from pattern only afterwards.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const stdfs::path dir = pattern;
  engine::Paths::SetDataPath(dir);
  stdfs::create_directory(dir / "Tech");
  std::ofstream(dir / "Tech" / "t.json") << R"({"name": "铁器"})";

  const std::vector<Json>& first = engine::Assets::LoadFolder("Tech");
  // Rewrites the file with two records behind the loader's back. The same address and the old size
  // of 1 below show that the folder was not read again.
  std::ofstream(dir / "Tech" / "t.json") << R"([{"name": "a"}, {"name": "b"}])";
  EXPECT_EQ(&engine::Assets::LoadFolder("Tech"), &first);
  EXPECT_EQ(first.size(), 1u);
  // After this the folder is read anew and gives 2 records. The reference first belongs to the
  // earlier load and is not used again.
  engine::Assets::ClearCache();
  EXPECT_EQ(engine::Assets::LoadFolder("Tech").size(), 2u);
  engine::Assets::ClearCache();
  stdfs::remove_all(dir);
}

TEST_F(AssetsTest, ErrorsNameTheFileAndTheRecord) {
  const std::string parse = ErrorOf([] { engine::Assets::LoadFolder("Broken"); });
  EXPECT_NE(parse.find("b_bad.json"), std::string::npos) << parse;
  EXPECT_NE(parse.find("parse_error"), std::string::npos) << parse;

  const std::string record = ErrorOf([] { engine::Assets::LoadRecords<Squad>("BadRecord"); });
  // Record numbers in errors start at zero too, so this names the second entry of squads.json.
  EXPECT_NE(record.find("squads.json record 1"), std::string::npos) << record;
  EXPECT_NE(record.find("string"), std::string::npos) << record;  // the type error's own words
}

TEST_F(AssetsTest, StreamingTextLosesItsByteOrderMark) {
  // The path works with or without a leading slash. The expected text starts directly with "key",
  // and its tab and final newline are kept.
  EXPECT_EQ(engine::Assets::ReadStreamingText("/local_test.txt"), "key\t值\n");
  EXPECT_EQ(engine::Assets::ReadStreamingText("local_test.txt"), "key\t值\n");
  // A missing streaming file gives an empty optional, so callers can tell it from an empty file.
  EXPECT_FALSE(engine::Assets::ReadStreamingText("/builidngKEy.txt").has_value());
}

}  // namespace
