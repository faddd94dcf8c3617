// Backup files: safe names for cloud saves, the rows of the list, downloaded bytes kept or refused, the stand-in.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/backups.h"
#include "core/cloud_platform.h"
#include "core/data_manager.h"
#include "core/notice.h"
#include "core/save_codec.h"
#include "engine/frame_loop.h"
#include "engine/json.h"
#include "engine/net/http.h"
#include "engine/storage/fs.h"
#include "engine/storage/paths.h"
#include "engine/storage/prefs.h"
#include "support/temp_dir.h"

namespace stdfs = std::filesystem;

namespace {

// Changes TZ for the whole process while it lives, so that titles shown in local time can be
// compared with fixed text on any machine.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* tz) {
    // Copied into a string at once, because the pointer getenv returns may not survive the setenv
    // that follows.
    if (const char* old = std::getenv("TZ")) saved_ = old;
    setenv("TZ", tz, 1);
    // The C library keeps its own parsed copy of the zone, and tzset makes it read TZ again.
    tzset();
  }
  ~ScopedTimeZone() {
    // An unset TZ is restored as unset, not as an empty string, which would select UTC instead of
    // the system's zone.
    if (saved_) setenv("TZ", saved_->c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

 private:
  std::optional<std::string> saved_;
};

struct BackupFilesTest : ::testing::Test {
  stdfs::path dir;

  void SetUp() override {
    dir = civtest::TempDir("backup_files");
    // Clears what a run that ended before TearDown may have left, since the tests count files
    // exactly.
    stdfs::remove_all(dir);
    engine::Paths::SetPersistentDataPath(dir / "data");
    FolderCloudPlatform::folder = (dir / "cloud").string();
    engine::fs::EnsureDir(DataManager::SaveFolder());
  }
  void TearDown() override {
    stdfs::remove_all(dir);
  }

  // Ticks are units of 100 ns: one second past the Unix epoch is 10,000,000 ticks, times 100 gives
  // 1,000,000,000 ns. The conversion through file_clock is needed because its epoch may differ
  // from the system clock's.
  static void Stamp(const stdfs::path& p, const DateTime& utc) {
    const auto ns = std::chrono::nanoseconds((utc.Ticks() - DateTime::kUnixEpochTicks) * 100);
    stdfs::last_write_time(p, std::chrono::file_clock::from_sys(std::chrono::sys_time<std::chrono::nanoseconds>(ns)));
  }
  // Gets real save bytes by writing a record through the codec and reading the file back. The
  // index serves as a marker: after a store, reading it tells which upload the file holds.
  static std::string Bytes(int32_t index) {
    GameData d;
    d.upLoadIndex = index;
    const stdfs::path tmp = engine::Paths::PersistentDataPath() / ("record_" + std::to_string(index) + ".sav");
    SaveCodec::WriteFile(tmp, d);
    std::string bytes = *engine::fs::ReadFile(tmp);
    stdfs::remove(tmp);
    return bytes;
  }
  static stdfs::path SaveFile(const std::string& name, const DateTime& utc) {
    const stdfs::path p = DataManager::SaveFolder() / name;
    SaveCodec::WriteFile(p, GameData{});
    // Stamped after the write, which would otherwise set the time to now.
    Stamp(p, utc);
    return p;
  }
  static std::vector<std::string> Titles() {
    std::vector<std::string> out;
    for (const auto& row : BackupFiles::List()) out.push_back(row.title);
    return out;
  }
};

DateTime Utc(int hour, int minute, int second) {
  return DateTime::FromCivil(2025, 1, 1, hour, minute, second, 0, DateTimeKind::Utc);
}

}  // namespace

TEST(BackupNames, TheSummaryBecomesASafeFileName) {
  const std::string longName(300, 'x');
  std::string chinese;
  for (int i = 0; i < 100; ++i) chinese += "时";
  struct Case {
    // Each replaced byte gives one underscore, so a three-byte surrogate becomes three and the
    // two-byte C1 character two. Dots and spaces stay; only the separators between them go. The
    // case with a NUL passes its length, since a plain literal would end there.
    std::string summary, expected;
  } cases[] = {
      {"原始时代_2025年03月04日09点00分05", "原始时代_2025年03月04日09点00分05"},
      {"../../etc/passwd", ".._.._etc_passwd"},
      {"a\\b:c*d?e\"f<g>h|i", "a_b_c_d_e_f_g_h_i"},
      {std::string("x\0y", 3) + "\n\x7f", "x_y__"},
      {"\xff\xfe ok \xc0\xaf \xed\xa0\x80", "__ ok __ ___"},  // broken, overlong and surrogate bytes
      {"\xc2\x85", "__"},                                      // a C1 control character
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(BackupFiles::SafeSummary(c.summary), c.expected) << c.summary;
  EXPECT_EQ(BackupFiles::SafeSummary(longName).size(), BackupFiles::kMaxSummaryBytes);
  // The text is 100 characters of 3 bytes. 66 of them take 198 bytes, and a 67th would end at 201,
  // past the limit.
  EXPECT_EQ(BackupFiles::SafeSummary(chinese).size(), 198u) << "cut at a whole character";
  EXPECT_EQ(BackupFiles::CloudFileName("../a"), "[云端].._a.sav");
}

TEST_F(BackupFilesTest, RowsListCloudFilesThenSaveFilesNewestFirstAndASingleSaveFileIsNotABackup) {
  // POSIX offsets count westwards, so CST-8 lies eight hours ahead of UTC, with no daylight
  // saving.
  const ScopedTimeZone china("CST-8");
  engine::fs::EnsureDir(DataManager::CloudFolder());
  for (const char* name : {"[云端]a", "[云端]b"}) {
    const stdfs::path p = DataManager::CloudFolder() / (std::string(name) + ".sav");
    ASSERT_TRUE(engine::fs::WriteFileAtomic(p, Bytes(1)));
    // The prefix takes 8 bytes in UTF-8 (two brackets and two characters of 3), so name[8] is the
    // letter after it. File a gets the later time and must come first.
    Stamp(p, name[8] == 'a' ? Utc(5, 0, 0) : Utc(4, 0, 0));
  }
  // Lies in the cloud folder but does not end in .sav, so it must add no row.
  ASSERT_TRUE(engine::fs::WriteFileAtomic(DataManager::CloudFolder() / "[云端]c.sav.damaged", "x"));
  SaveFile("kyfile_1.sav", Utc(7, 7, 9));

  EXPECT_EQ(Titles(), (std::vector<std::string>{"[云端]a", "[云端]b"})) << "one save file: cloud rows only";

  SaveFile("kyfile_2.sav", Utc(1, 2, 3));
  const auto rows = BackupFiles::List();
  ASSERT_EQ(rows.size(), 4u);
  // 07:07:09 UTC plus eight hours. This file is newer than both cloud files and still comes after
  // them: the order by time holds within each group, not across the two.
  EXPECT_EQ(rows[2].title, "存档 2025/01/01 15:07:09") << "local time with the date, on the 24-hour clock";
  EXPECT_EQ(rows[2].path, (DataManager::SaveFolder() / "kyfile_1.sav").string());
  EXPECT_EQ(rows[3].title, "存档 2025/01/01 09:02:03");

  // After a failed load the one file left is not the game in play: it is listed.
  stdfs::remove(DataManager::SaveFolder() / "kyfile_2.sav");
  engine::CreateObject("DataManager")->AddComponent<DataManager>()->loadFailed = true;
  engine::FrameLoop::Step(1.0f / 60);
  // Two cloud rows and the remaining kyfile_1.
  EXPECT_EQ(BackupFiles::List().size(), 3u);
}

TEST_F(BackupFilesTest, DownloadedBytesAreKeptOnlyWhenTheyReadAsASave) {
  BackupFiles::ClearCloudFolder();
  CloudSaveSlot slot;
  slot.summary = "铁器时代_same";
  ASSERT_TRUE(BackupFiles::StoreCloudSave(slot, Bytes(10), Utc(1, 0, 0).Ticks()));
  // The same summary gives the same file name, so this store replaces the file holding index 10.
  ASSERT_TRUE(BackupFiles::StoreCloudSave(slot, Bytes(20), Utc(2, 0, 0).Ticks()));
  const stdfs::path file = DataManager::CloudFolder() / "[云端]铁器时代_same.sav";
  EXPECT_EQ(SaveCodec::ReadFile(file)->upLoadIndex, 20) << "the second slot of a summary overwrites the first";

  // Plain text, an empty body and a real save cut after 40 bytes, as a broken-off download would
  // leave it.
  for (const std::string& hostile : {std::string("not a save"), std::string(), Bytes(30).substr(0, 40)}) {
    EXPECT_FALSE(BackupFiles::StoreCloudSave(slot, hostile, Utc(3, 0, 0).Ticks()));
    EXPECT_EQ(SaveCodec::ReadFile(file)->upLoadIndex, 20) << "the good file stays";
  }
  slot.summary = "../../escape";
  ASSERT_TRUE(BackupFiles::StoreCloudSave(slot, Bytes(40), Utc(4, 0, 0).Ticks()));
  // The slashes became underscores, so the second file lies beside the first instead of two
  // folders up.
  EXPECT_EQ(engine::fs::ListFiles(DataManager::CloudFolder()).size(), 2u);
  EXPECT_FALSE(stdfs::exists(dir / "escape.sav"));

  BackupFiles::ClearCloudFolder();
  EXPECT_TRUE(engine::fs::ListFiles(DataManager::CloudFolder()).empty());
}

TEST_F(BackupFilesTest, TheStandInKeepsEachPlayersSlotsUnderItsRootAndServesThemByAddress) {
  FolderCloudPlatform cloud;
  const stdfs::path file = dir / "a file with spaces 存档.sav";
  ASSERT_TRUE(engine::fs::WriteFileAtomic(file, Bytes(7)));
  std::string error;

  PlayerPrefs::SetString("OpenID", "../../../outside");
  CloudSaveSlot slot;
  slot.summary = "mine";
  slot.progressValue = 7;
  ASSERT_TRUE(cloud.UploadSave(slot, file, &error)) << error;
  const stdfs::path player = FolderCloudPlatform::PlayerFolder();
  // However many steps upwards the account id holds, it must yield a single folder directly under
  // the root.
  EXPECT_EQ(player.parent_path(), dir / "cloud") << player;
  auto slots = cloud.ListSaves(&error);
  ASSERT_TRUE(slots && slots->size() == 1u) << error;
  const engine::http::Response r = engine::http::Download(slots->front().gameFileUrl, 5000);
  ASSERT_TRUE(r.ok()) << r.error << " " << slots->front().gameFileUrl;
  EXPECT_EQ(r.body, Bytes(7));

  // Another account sees none of them.
  PlayerPrefs::SetString("OpenID", "someone else");
  // An account without saves gets an empty list, not the missing value that stands for an error.
  EXPECT_TRUE(cloud.ListSaves(&error)->empty());

  // An index entry that names a path of its own is not a slot; a damaged index is kept aside.
  PlayerPrefs::SetString("OpenID", "../../../outside");
  Json index = Json::parse(*engine::fs::ReadFile(player / "slots.json"));
  // A copy of a valid entry with only the id changed, so nothing but the id can be the reason it
  // is left out.
  Json bad = index["slots"][0];
  bad["id"] = "../../../../victim";
  index["slots"].push_back(bad);
  ASSERT_TRUE(engine::fs::WriteFileAtomic(player / "slots.json", index.dump()));
  EXPECT_EQ(cloud.ListSaves(&error)->size(), 1u);
  // Deleting checks the id as well, not only listing.
  EXPECT_FALSE(cloud.DeleteSave("../../../../victim", &error));
  ASSERT_TRUE(engine::fs::WriteFileAtomic(player / "slots.json", "{ broken"));
  EXPECT_TRUE(cloud.ListSaves(&error)->empty());
  ASSERT_TRUE(cloud.UploadSave(slot, file, &error));
  slots = cloud.ListSaves(&error);
  ASSERT_EQ(slots->size(), 1u);
  // The broken index lost its counter, but the first upload's file still lies in the folder.
  // Starting again at s000001 would overwrite it.
  EXPECT_NE(slots->front().id, "s000001") << "an id whose file is still there is not handed out again";
  EXPECT_TRUE(cloud.DeleteSave(slots->front().id, &error));
  EXPECT_TRUE(cloud.ListSaves(&error)->empty());

  // An index whose counter or ids are out of range still gives the next upload a slot of its own.
  for (const char* hostile : {R"({"next": -5, "slots": []})", R"({"next": 9223372036854775807, "slots": []})",
                              R"({"next": 3, "slots": [{"id": "s9223372036854775807", "name": "", "summary": "",
                                  "modifiedAt": {"ticks": 0}, "progressValue": 0}]})"}) {
    SCOPED_TRACE(hostile);
    // The cases are a negative counter, a counter at the largest int64_t, which cannot be
    // incremented, and an ordinary counter beside an id holding that same largest number.
    ASSERT_TRUE(engine::fs::WriteFileAtomic(player / "slots.json", hostile));
    ASSERT_TRUE(cloud.UploadSave(slot, file, &error)) << error;
    slots = cloud.ListSaves(&error);
    ASSERT_TRUE(slots.has_value()) << error;
    // Only the new upload counts; in the third case the entry already in the index is not listed.
    ASSERT_EQ(slots->size(), 1u);
    EXPECT_TRUE(stdfs::exists(player / (slots->front().id + ".sav"))) << slots->front().id;
    EXPECT_TRUE(cloud.DeleteSave(slots->front().id, &error)) << error;
  }
}

// A load that fails shows the backups: core asks for the backup window by name, never reaching it itself.
TEST_F(BackupFilesTest, TheListIsShownThroughTheNoticesWindowByName) {
  notice::RecordingNotices notices;
  // Installed before ShowList so that the request is recorded by name instead of opening a window.
  notice::Use(&notices);
  BackupFiles::ShowList();
  // Comparing the whole vector also proves that nothing else was opened and that the window was
  // asked for once.
  EXPECT_EQ(notices.opened, std::vector<std::string>{"BackupWindow"});
}
