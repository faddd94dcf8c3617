// Tests of the file helpers: atomic replace, an interrupted write, listings, copies.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/datetime.h"
#include "engine/storage/fs.h"

namespace {

namespace stdfs = std::filesystem;

// These tests write real files into a scratch folder and check what the file helpers return and
// what is left on disk. Each test gets its own fixture object: setup creates a uniquely named
// folder, the test builds its paths under it, and teardown deletes the tree. Input files are
// mostly written with plain streams rather than the helpers, so a read or listing is checked
// against independently made data. Folder listings then show leftovers that a check of contents
// alone would miss.
class StorageFsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (stdfs::temp_directory_path() / "civ_storage_fs_XXXXXX").string();
    // mkdtemp replaces the trailing X characters in place, so it needs a writable buffer, and the
    // real folder name is known only after it returns.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code overload reports failure through ec instead of throwing out of teardown.
    stdfs::remove_all(dir_, ec);
  }

  /// Every entry of a folder, hidden ones included, sorted.
  static std::vector<std::string> Entries(const stdfs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : stdfs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    // Directory iteration order is unspecified, so sorting is what makes comparison with a fixed
    // list valid.
    std::sort(names.begin(), names.end());
    return names;
  }
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before the caller reads it.
  static void Put(const stdfs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

  stdfs::path dir_;
};

TEST_F(StorageFsTest, AtomicWriteCreatesFoldersReplacesAndLeavesNoTemporary) {
  const stdfs::path file = dir_ / "Files" / "deep" / "a.sav";
  std::string error;
  // The explicit length keeps the embedded zero: 5 + 1 + 5 = 11 bytes. Built from the literal
  // alone, the string would stop at "first".
  ASSERT_TRUE(engine::fs::WriteFileAtomic(file, std::string("first\0bytes", 11), &error)) << error;
  EXPECT_EQ(engine::fs::ReadFile(file), std::string("first\0bytes", 11));
  ASSERT_TRUE(engine::fs::WriteFileAtomic(file, "second"));
  EXPECT_EQ(engine::fs::ReadFile(file), "second");
  EXPECT_EQ(Entries(file.parent_path()), std::vector<std::string>{"a.sav"});
}

TEST_F(StorageFsTest, WriteInterruptedBeforeRenameKeepsOldFile) {
  const stdfs::path file = dir_ / "config.sav";
  ASSERT_TRUE(engine::fs::WriteFileAtomic(file, "old contents"));
  // The switch stays on until it is reset below. The checks in between are EXPECT, not ASSERT,
  // because an early return would leave it on for later tests in the same process.
  engine::fs::SetFailBeforeRenameForTest(true);
  std::string error;
  EXPECT_FALSE(engine::fs::WriteFileAtomic(file, "new contents", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(engine::fs::CopyFile(file, dir_ / "copy.sav"));
  engine::fs::SetFailBeforeRenameForTest(false);
  EXPECT_EQ(engine::fs::ReadFile(file), "old contents");
  EXPECT_EQ(Entries(dir_), std::vector<std::string>{"config.sav"});
}

TEST_F(StorageFsTest, ReadFileReadsEveryByteAndNeverWaitsOnAPipe) {
  std::string bytes;
  // i * 31 alone repeats every 256 bytes; adding i / 256 shifts each block by one, so byte 0 is 0
  // and byte 256 is 1. Neighbouring blocks differ, which exposes a repeated or misplaced chunk.
  for (int i = 0; i < 300'000; ++i) bytes.push_back(static_cast<char>((i * 31 + i / 256) % 256));
  Put(dir_ / "big.sav", bytes);
  EXPECT_EQ(engine::fs::ReadFile(dir_ / "big.sav"), bytes);
  Put(dir_ / "empty.sav", "");
  // An empty file gives a present but empty string, distinct from the missing value that marks a
  // failure.
  EXPECT_EQ(engine::fs::ReadFile(dir_ / "empty.sav"), "");

  // A named pipe in a file's place (nobody writing to it) is no file: the read must not block.
  ASSERT_EQ(::mkfifo((dir_ / "pipe.sav").c_str(), 0600), 0);
  std::string error;
  EXPECT_FALSE(engine::fs::ReadFile(dir_ / "pipe.sav", &error).has_value());
  EXPECT_FALSE(error.empty());
}

TEST_F(StorageFsTest, ReadingIntoAKeptBufferGivesEachFileExactlyWhateverItHeldBefore) {
  std::string big;
  for (int i = 0; i < 300'000; ++i) big.push_back(static_cast<char>((i * 17 + i / 512) % 256));
  Put(dir_ / "big.sav", big);
  Put(dir_ / "small.sav", std::string("sm\0ll", 5));
  Put(dir_ / "empty.sav", "");
  // The files go from big to small to empty, so bytes left over from a longer previous read would
  // show up.
  std::string buffer = "what the buffer held before";
  ASSERT_TRUE(engine::fs::ReadFileInto(dir_ / "big.sav", buffer));
  EXPECT_EQ(buffer, big);
  ASSERT_TRUE(engine::fs::ReadFileInto(dir_ / "small.sav", buffer));
  EXPECT_EQ(buffer, std::string("sm\0ll", 5));
  ASSERT_TRUE(engine::fs::ReadFileInto(dir_ / "empty.sav", buffer));
  EXPECT_EQ(buffer, "");
  // The last argument caps the read: a longer file still succeeds and yields its first 1000 bytes.
  ASSERT_TRUE(engine::fs::ReadFileInto(dir_ / "big.sav", buffer, nullptr, 1000));
  EXPECT_EQ(buffer, big.substr(0, 1000));
  std::string error;
  EXPECT_FALSE(engine::fs::ReadFileInto(dir_ / "missing.sav", buffer, &error));
  EXPECT_FALSE(error.empty());
}

TEST_F(StorageFsTest, ListFilesIsSortedByNameFilteredAndSkipsTemporaries) {
  Put(dir_ / "kyfile_b.sav", "bbb");
  Put(dir_ / "kyfile_a.sav", "a");
  Put(dir_ / "notes.txt", "text");
  Put(dir_ / ".kyfile_c.sav.Ab12Cd.tmp", "left by a crash");
  // The folder's name matches the filter, so only its being a directory keeps it out of the
  // results.
  stdfs::create_directory(dir_ / "sub.sav");

  const auto saves = engine::fs::ListFiles(dir_, "sav");
  ASSERT_EQ(saves.size(), 2u);
  EXPECT_EQ(saves[0].path, dir_ / "kyfile_a.sav");
  EXPECT_EQ(saves[0].size, 1u);
  EXPECT_EQ(saves[1].path, dir_ / "kyfile_b.sav");
  EXPECT_EQ(saves[1].size, 3u);
  // Write stamps are DateTime ticks: within a day of now, not seconds or nanoseconds since 1970.
  EXPECT_LT(std::abs(saves[0].writeTicks - DateTime::UtcNow().Ticks()), DateTime::kTicksPerDay);

  EXPECT_EQ(engine::fs::ListFiles(dir_, ".sav").size(), 2u);
  const auto all = engine::fs::ListFiles(dir_);
  // The two saves and the text file remain. With no extension filter here, the temporary has to be
  // left out for its own sake.
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[2].path.filename(), "notes.txt");
  EXPECT_TRUE(engine::fs::ListFiles(dir_ / "missing").empty());
}

TEST_F(StorageFsTest, CopyRemoveAndMoveAside) {
  Put(dir_ / "a.sav", "data");
  ASSERT_TRUE(engine::fs::CopyFile(dir_ / "a.sav", dir_ / "backup" / "b.sav"));
  EXPECT_EQ(engine::fs::ReadFile(dir_ / "backup" / "b.sav"), "data");
  EXPECT_FALSE(engine::fs::CopyFile(dir_ / "none.sav", dir_ / "c.sav"));

  EXPECT_TRUE(engine::fs::RemoveFile(dir_ / "backup" / "b.sav"));
  EXPECT_FALSE(engine::fs::RemoveFile(dir_ / "backup" / "b.sav"));
  std::string error;
  EXPECT_FALSE(engine::fs::ReadFile(dir_ / "backup" / "b.sav", &error).has_value());
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(engine::fs::ReadFile(dir_ / "backup").has_value());  // a folder is not a file

  // A second damaged file does not replace the first one kept aside.
  EXPECT_EQ(engine::fs::MoveAside(dir_ / "a.sav", ".damaged"), dir_ / "a.sav.damaged");
  Put(dir_ / "a.sav", "again");
  // The plain suffix is already taken, so a number is appended.
  EXPECT_EQ(engine::fs::MoveAside(dir_ / "a.sav", ".damaged"), dir_ / "a.sav.damaged.1");
  EXPECT_EQ(engine::fs::ReadFile(dir_ / "a.sav.damaged"), "data");
  // The previous call moved the file away, so there is nothing left to move and no path comes
  // back.
  EXPECT_FALSE(engine::fs::MoveAside(dir_ / "a.sav", ".damaged").has_value());
}

}  // namespace
