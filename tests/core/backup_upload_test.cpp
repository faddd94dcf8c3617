// Cloud uploads: the fifth save's slot and counter, the trim to eleven slots, one upload at a time, failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/backups.h"
#include "core/cloud_platform.h"
#include "core/cloud_save.h"
#include "core/data_manager.h"
#include "core/game_saver.h"
#include "core/get_time.h"
#include "engine/frame_loop.h"
#include "engine/log.h"
#include "engine/net/http.h"
#include "engine/storage/fs.h"
#include "engine/storage/paths.h"
#include "engine/storage/prefs.h"
#include "shell/localization.h"
#include "support/small_world.h"
#include "support/temp_dir.h"

namespace stdfs = std::filesystem;

namespace {

/// The folder stand-in with calls that can be made to fail.
struct FlakyPlatform : CloudPlatform {
  // Open to the tests, which prepare and inspect slots through it without meeting the failure
  // flags.
  FolderCloudPlatform real;
  bool failList = false, failUpload = false, failDelete = false;
  int uploads = 0;
  std::optional<std::vector<CloudSaveSlot>> ListSaves(std::string* error) override {
    if (failList) {
      *error = "offline";
      return std::nullopt;
    }
    return real.ListSaves(error);
  }
  bool UploadSave(const CloudSaveSlot& slot, const stdfs::path& file, std::string* error) override {
    // Counted before the flag is looked at, so failed attempts are included.
    ++uploads;
    if (failUpload) {
      *error = "offline";
      return false;
    }
    return real.UploadSave(slot, file, error);
  }
  bool DeleteSave(const std::string& id, std::string* error) override {
    if (failDelete) {
      *error = "offline";
      return false;
    }
    return real.DeleteSave(id, error);
  }
};

// Fixture that boots a small world with the saver, the data manager and a cloud platform whose
// calls can fail. It ends after the new world's first save, with upLoadIndex at 1, and the tests
// count their saves from there. Uploads go on over several frames, so a test must step the frame
// loop before it looks at the result.
struct CloudUpload : ::testing::Test {
  stdfs::path dir;
  std::vector<std::string> logs;
  uint64_t logToken = 0;
  std::shared_ptr<engine::VirtualWallClock> clock;
  GameSaver* saver = nullptr;
  DataManager* manager = nullptr;
  // Does not own the platform; SetCloudPlatform takes it over.
  FlakyPlatform* platform = nullptr;

  void SetUp() override {
    dir = civtest::TempDir("backup_upload");
    stdfs::remove_all(dir);
    engine::Paths::SetPersistentDataPath(dir / "data");
    FolderCloudPlatform::folder = (dir / "cloud").string();
    auto p = std::make_unique<FlakyPlatform>();
    // Taken before the move, which leaves p empty.
    platform = p.get();
    SetCloudPlatform(std::move(p));
    GetTime::SetEndpoint("");
    clock = std::make_shared<engine::VirtualWallClock>(DateTime::FromCivil(2025, 3, 4, 9, 0, 0).Ticks());
    // Time stands still until a test advances it, so the times in names and slots can be compared
    // exactly.
    engine::SetWallClock(clock);
    logToken = engine::LogStream().Subscribe(
        [this](const std::string& m, const std::string&, engine::LogType) { logs.push_back(m); });
    civtest::BuildSmallWorld();
    engine::SceneObject* o = engine::CreateObject("GameSaver");
    saver = o->AddComponent<GameSaver>();
    manager = o->AddComponent<DataManager>();
    saver->dataManager = manager;
    // The boot finds no file and makes a new world, saved once: the record's first save.
    for (int i = 0; i < 3000 && !saver->bootDone; ++i) engine::FrameLoop::Step(1.0f / 60);
    ASSERT_TRUE(saver->bootDone);
    ASSERT_EQ(GameData::I().upLoadIndex, 1);
  }
  void TearDown() override {
    // The callback captures the fixture, so it must not outlive it.
    engine::LogStream().Unsubscribe(logToken);
    stdfs::remove_all(dir);
  }

  static void Frames(int n) {
    for (int i = 0; i < n; ++i) engine::FrameLoop::Step(1.0f / 60);
  }
  std::vector<CloudSaveSlot> Slots() {
    std::string error;
    // Asks the real folder, so the slots can be read even while failList is set.
    auto slots = platform->real.ListSaves(&error);
    // ASSERT returns without a value and cannot be used in a function that returns one, hence
    // EXPECT and the empty list as a fallback.
    EXPECT_TRUE(slots) << error;
    return slots ? *slots : std::vector<CloudSaveSlot>{};
  }
  int Count(const std::string& line) const { return static_cast<int>(std::count(logs.begin(), logs.end(), line)); }
  void SaveOnce() {
    ASSERT_TRUE(manager->Save());
    // Puts the next save one second later; the frames then give an upload time to finish.
    clock->Advance(1);
    Frames(6);
  }
};

}  // namespace

TEST_F(CloudUpload, TheFifthSaveUploadsWithProgressFiveAndTheNextFollowsTheNinth) {
  Localization::allStr = {{"PrimitiveAge", "原始时代"}};
  // Marks the table as loaded, so the single entry above is the text in use.
  Localization::isInited = true;
  for (int save = 2; save <= 4; ++save) SaveOnce();
  EXPECT_TRUE(Slots().empty());

  // Written out instead of SaveOnce, because the clock must not move before the upload time has
  // been noted.
  ASSERT_TRUE(manager->Save());
  const DateTime uploadTime = DateTime::Now();
  // Noted before the frames run, so it names the file this save has just written.
  const std::string newest = DataManager::NewestSaveFile();
  Frames(6);
  auto slots = Slots();
  ASSERT_EQ(slots.size(), 1u);
  EXPECT_EQ(slots[0].progressValue, 5);
  // The save raised the counter to 5, which started the upload, and the finished upload raised it
  // once more.
  EXPECT_EQ(GameData::I().upLoadIndex, 6);
  EXPECT_EQ(slots[0].name, "原始时代");
  EXPECT_EQ(slots[0].summary, "原始时代_" + uploadTime.ToString("yyyy年MM月dd日HH点mm分ss"));
  EXPECT_EQ(slots[0].modifiedAt, uploadTime);
  // The slot's address serves the save file just written.
  const engine::http::Response r = engine::http::Download(slots[0].gameFileUrl, 5000);
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.body, *engine::fs::ReadFile(newest));
  EXPECT_FALSE(stdfs::exists(CloudSaveMgr::UploadFile())) << "the copy sent is not left behind";
  EXPECT_FALSE(CloudSaveMgr::Instance()->isUploadingSaves);
  EXPECT_EQ(Count("云端上传成功"), 1);

  clock->Advance(1);
  // The counter goes from 6 to 9 here, and no upload starts on the way.
  for (int save = 6; save <= 8; ++save) SaveOnce();
  EXPECT_EQ(Slots().size(), 1u);
  SaveOnce();  // the 9th save brings the counter to 10
  slots = Slots();
  ASSERT_EQ(slots.size(), 2u);
  EXPECT_EQ(slots[1].progressValue, 10);
  EXPECT_EQ(GameData::I().upLoadIndex, 11);
}

TEST_F(CloudUpload, TwelveSlotsBeforeAnUploadLeaveElevenWithoutTheTwoOldest) {
  std::string error;
  for (int i = 0; i < 12; ++i) {
    CloudSaveSlot s;
    s.summary = "old" + std::to_string(i);
    ASSERT_TRUE(platform->real.UploadSave(s, DataManager::NewestSaveFile(), &error)) << error;
  }
  const auto before = Slots();
  // Called directly, without a save, so the counter is still 1 and becomes the new slot's
  // progress.
  CloudSaveMgr::Instance()->UpLoadSave();
  Frames(10);
  const auto after = Slots();
  // Twelve old slots and the new one make 13; the two oldest go.
  ASSERT_EQ(after.size(), 11u);
  // The list runs from oldest to newest: with old0 and old1 gone, old2 is first, old11 has index 9
  // and the new slot index 10.
  EXPECT_EQ(after.front().id, before[2].id);
  EXPECT_EQ(after[9].summary, "old11");
  EXPECT_EQ(after.back().progressValue, 1) << "the new slot is kept";
  EXPECT_EQ(Count("清除旧的"), 2);
  EXPECT_EQ(platform->real.ListSaves(&error)->size(), 11u);
}

TEST_F(CloudUpload, OneUploadAtATimeAndAFailedCallReleasesTheGuard) {
  CloudSaveMgr* mgr = CloudSaveMgr::Instance();
  mgr->UpLoadSave();
  // No frame runs between the two calls, so the first is still under way and the second is turned
  // away with a log line.
  mgr->UpLoadSave();  // while the first waits for the platform
  Frames(6);
  EXPECT_EQ(Count("正在上传中"), 1);
  EXPECT_EQ(Slots().size(), 1u);

  // Each failing call ends its upload; the next upload runs.
  struct Case {
    const char* name;
    // A pointer to member lets one loop switch on a different failure in each case.
    bool FlakyPlatform::*flag;
    int slotsAfter;  // slots the failed upload leaves (11 to start with)
  } cases[] = {
      {"list", &FlakyPlatform::failList, 11},
      {"upload", &FlakyPlatform::failUpload, 11},
      {"delete", &FlakyPlatform::failDelete, 12},  // the new slot is in, the trim stopped
  };
  std::string error;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Brings the count to exactly 11 from either side; the platform's real part is used so that
    // these calls do not fail.
    while (Slots().size() < 11)
      ASSERT_TRUE(platform->real.UploadSave(CloudSaveSlot{}, DataManager::NewestSaveFile(), &error));
    while (Slots().size() > 11) ASSERT_TRUE(platform->real.DeleteSave(Slots().front().id, &error));
    platform->*c.flag = true;
    // The counts below then cover this case alone.
    logs.clear();
    mgr->UpLoadSave();
    Frames(10);
    // A guard left set after a failure would block later uploads.
    EXPECT_FALSE(mgr->isUploadingSaves);
    EXPECT_EQ(Count("云端上传成功"), 0);
    EXPECT_EQ(static_cast<int>(Slots().size()), c.slotsAfter);
    platform->*c.flag = false;
    mgr->UpLoadSave();
    Frames(10);
    EXPECT_EQ(Count("云端上传成功"), 1);
    // After the failed trim there are 12 slots; this upload makes 13 and removes two, catching up
    // on what was left undone.
    EXPECT_EQ(Slots().size(), 11u);
  }
}

TEST_F(CloudUpload, WithNoSaveFileNothingIsUploadedAndTheCounterStays) {
  // The boot has already written one save, which has to go too.
  for (const auto& f : DataManager::ListSaveFiles()) stdfs::remove(f.path);
  GameData::I().upLoadIndex = 5;
  CloudSaveMgr::Instance()->UpLoadSave();
  Frames(6);
  // Attempts are counted, so this also rules out an upload that was tried and failed.
  EXPECT_EQ(platform->uploads, 0);
  // The number stays free for the next upload that does go through.
  EXPECT_EQ(GameData::I().upLoadIndex, 5);
  EXPECT_FALSE(CloudSaveMgr::Instance()->isUploadingSaves);
}
