// The picture table: the shipped asset, lookups, names without a picture and broken asset files.
#include "support/temp_dir.h"
#include "core/sprite_mgr.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/storage/assets.h"
#include "engine/storage/paths.h"

namespace {

namespace stdfs = std::filesystem;

/// Points the data path at a temporary folder holding SpriteMgr/*.json for the test's life.
class SpriteDataFolder {
 public:
  // The old path is read before anything changes it. Both the asset cache and the table are
  // dropped, since either could still hold what was loaded from the previous folder.
  SpriteDataFolder() : old_(engine::Paths::DataPath()) {
    root_ = civtest::TempDir("sprites");
    stdfs::remove_all(root_);
    stdfs::create_directories(root_ / "SpriteMgr");
    engine::Paths::SetDataPath(root_);
    engine::Assets::ClearCache();
    SpriteMgr::Reset();
  }
  // The path goes back before the caches are dropped, so the next lookup loads from the former
  // folder again.
  ~SpriteDataFolder() {
    engine::Paths::SetDataPath(old_);
    engine::Assets::ClearCache();
    SpriteMgr::Reset();
    stdfs::remove_all(root_);
  }
  // Call this before the first SpriteMgr::Instance(), which loads the table once and keeps it. The
  // temporary stream closes at the end of the statement, so the text is on disk on return.
  void Write(const std::string& file, const std::string& json) const {
    std::ofstream(root_ / "SpriteMgr" / file) << json;
  }

 private:
  stdfs::path old_;
  stdfs::path root_;
};

TEST(SpriteMgr, ShippedTableHoldsTheDefaultPictures) {
  SpriteMgr::Reset();
  const SpriteMgr table = SpriteMgr::Load("SpriteMgr");
  for (const char* name : {"立绘_默认兵种", "无"}) {
    const std::string* sprite = table.spriteList.find(name);
    ASSERT_NE(sprite, nullptr) << name;
    EXPECT_FALSE(sprite->empty()) << name;
  }
  SpriteMgr::Reset();
}

TEST(SpriteMgr, LooksUpByNameAndListsAMissingName) {
  SpriteDataFolder data;
  data.Write("a.json", R"({"spriteList": {"立绘_弓兵": "portrait/archer", "铁骑": "tactic/cavalry"}})");
  // A file may hold one record or an array of them, and the records of both files end up in one
  // table.
  data.Write("b.json", R"([{"spriteList": {"青铜时代": "age/bronze"}}])");
  SpriteMgr* mgr = SpriteMgr::Instance();
  EXPECT_EQ(mgr, SpriteMgr::Instance()) << "loaded once and kept";
  EXPECT_EQ(mgr->GetSprite("立绘_弓兵"), "portrait/archer");
  EXPECT_EQ(mgr->GetSprite("青铜时代"), "age/bronze");

  EXPECT_EQ(mgr->GetSprite("立绘_象兵"), "");
  ASSERT_NE(mgr->spriteList.find("立绘_象兵"), nullptr) << "a missing name is listed";
  EXPECT_EQ(*mgr->spriteList.find("立绘_象兵"), "");
  EXPECT_EQ(mgr->GetSprite("立绘_象兵"), "");
  // Three loaded names plus the missing one. The second lookup of that name adds no further entry.
  EXPECT_EQ(mgr->spriteList.size(), 4u);
}

TEST(SpriteMgr, BrokenRecordsNameTheFileAndLeaveAnEmptyTable) {
  // Each text breaks a different rule, and the message is the part of the error that must name it.
  const struct {
    const char* json;
    const char* message;
  } cases[] = {
      {R"({"spriteList": {"a": 3}})", "must be a text"},
      {R"({"sprites": {"a": "x"}})", "unknown key"},
      {R"({"spriteList": ["a"]})", "must be an object"},
      {R"([{"spriteList": {"a": "x"}}, {"spriteList": {"a": "y"}}])", "listed twice"},
  };
  for (const auto& c : cases) {
    SpriteDataFolder data;
    data.Write("bad.json", c.json);
    try {
      SpriteMgr::Load("SpriteMgr");
      ADD_FAILURE() << c.json << " loaded";
    } catch (const engine::AssetError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("bad.json"), std::string::npos) << e.what();
    }
    // Load throws to its caller, but Instance() on the same broken folder gives an empty table, so
    // lookups go on and return an empty name.
    EXPECT_TRUE(SpriteMgr::Instance()->spriteList.empty()) << c.json;
    EXPECT_EQ(SpriteMgr::Instance()->GetSprite("a"), "");
  }
}

}  // namespace
