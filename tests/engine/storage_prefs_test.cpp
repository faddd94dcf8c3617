// Tests of the preference store: values survive a restart, and a damaged file is survived.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/storage/fs.h"
#include "engine/storage/paths.h"
#include "engine/storage/prefs.h"

namespace {

namespace stdfs = std::filesystem;

// Points the persistent data path at a private temporary folder, so PlayerPrefs reads and writes
// its prefs.json there, and collects logged warnings so a test can tell a quiet load from one that
// met damage.
class PlayerPrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (stdfs::temp_directory_path() / "civ_storage_prefs_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    // The path is shared by the whole process, so the old one is read before the override and put
    // back in TearDown.
    oldPersistent_ = engine::Paths::PersistentDataPath();
    engine::Paths::SetPersistentDataPath(dir_);
    // The handler captures this, so it must be unsubscribed before the fixture is destroyed.
    logToken_ = engine::LogStream().Subscribe([this](const std::string& m, const std::string&, engine::LogType t) {
      if (t == engine::LogType::Warning) warnings_.push_back(m);
    });
  }
  void TearDown() override {
    engine::LogStream().Unsubscribe(logToken_);
    engine::Paths::SetPersistentDataPath(oldPersistent_);
    std::error_code ec;
    stdfs::remove_all(dir_, ec);
  }

  stdfs::path dir_;
  stdfs::path oldPersistent_;
  engine::Event<const std::string&, const std::string&, engine::LogType>::Token logToken_ = 0;
  std::vector<std::string> warnings_;
};

TEST_F(PlayerPrefsTest, ValuesPersistAcrossReloadWithTheirKinds) {
  PlayerPrefs::SetInt("loginTime", 1);
  PlayerPrefs::SetInt("重开", 5);
  PlayerPrefs::SetFloat("volume", 0.1f);
  PlayerPrefs::SetString("backUpAdd", "/存档/kyfile_1.sav");
  PlayerPrefs::SetString("OpenID", "");
  PlayerPrefs::ReloadForTest();  // no Save(): every change is already on disk

  EXPECT_TRUE(PlayerPrefs::HasKey("重开"));
  EXPECT_EQ(PlayerPrefs::GetInt("重开"), 5);
  EXPECT_EQ(PlayerPrefs::GetInt("loginTime"), 1);
  // 0.1f has no exact binary form, so exact equality here requires the stored text to lead back to
  // the very same float.
  EXPECT_EQ(PlayerPrefs::GetFloat("volume"), 0.1f);
  EXPECT_EQ(PlayerPrefs::GetString("backUpAdd"), "/存档/kyfile_1.sav");
  EXPECT_TRUE(PlayerPrefs::HasKey("OpenID"));
  // A getter of another kind, or a missing key, gives the default.
  EXPECT_EQ(PlayerPrefs::GetString("重开", "none"), "none");
  EXPECT_EQ(PlayerPrefs::GetInt("backUpAdd", -1), -1);
  // The stored integer 1 is not converted to 1.0; a getter of another kind treats the key as
  // absent.
  EXPECT_EQ(PlayerPrefs::GetFloat("loginTime", 2.5f), 2.5f);
  EXPECT_EQ(PlayerPrefs::GetInt("防沉迷", 7), 7);
  // Reading with a default must not create the key.
  EXPECT_FALSE(PlayerPrefs::HasKey("防沉迷"));
  EXPECT_TRUE(warnings_.empty());
}

TEST_F(PlayerPrefsTest, DeletionsPersist) {
  PlayerPrefs::SetInt("yinsi", 1);
  PlayerPrefs::SetInt("fangchenmi", 1);
  PlayerPrefs::DeleteKey("yinsi");
  // Reloading before the checks makes them see what is on disk, not what is in memory.
  PlayerPrefs::ReloadForTest();
  EXPECT_FALSE(PlayerPrefs::HasKey("yinsi"));
  EXPECT_TRUE(PlayerPrefs::HasKey("fangchenmi"));
  PlayerPrefs::DeleteAll();
  PlayerPrefs::ReloadForTest();
  EXPECT_FALSE(PlayerPrefs::HasKey("fangchenmi"));
}

TEST_F(PlayerPrefsTest, DamagedFileIsKeptAsideAndTheStoreStartsEmpty) {
  // In order: an object cut before its end, valid JSON that is not an object, a file of no bytes,
  // and a string that is not valid UTF-8.
  const std::vector<std::string> damaged = {"{\"loginTime\": 1,", "[1, 2]", "", "{\"bad\": \"\xff\xfe\"}"};
  for (const std::string& bytes : damaged) {
    SCOPED_TRACE(bytes);
    std::error_code ec;
    // Each round expects the plain ".damaged" name, so the copy kept by the round before is
    // cleared first.
    stdfs::remove(dir_ / "prefs.json.damaged", ec);
    warnings_.clear();
    std::ofstream(dir_ / "prefs.json", std::ios::binary | std::ios::trunc) << bytes;
    PlayerPrefs::ReloadForTest();

    // The first case contains this key in readable form; nothing is salvaged from a cut file.
    EXPECT_FALSE(PlayerPrefs::HasKey("loginTime"));
    EXPECT_EQ(warnings_.size(), 1u);
    EXPECT_EQ(engine::fs::ReadFile(dir_ / "prefs.json.damaged"), bytes);
    // The store must stay usable after damage: a new value is written and survives another reload.
    PlayerPrefs::SetInt("lllllcount", 3);
    PlayerPrefs::ReloadForTest();
    EXPECT_EQ(PlayerPrefs::GetInt("lllllcount"), 3);
  }
}

}  // namespace
