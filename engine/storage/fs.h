// File-system helpers for the persistent data folder: atomic writes, reads, listings, copies.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::fs {

/// Replaces p with bytes so that a reader (or the next start after a crash) sees either the old file
/// or the new one, never a mix: a temporary in the same folder is written and synced, renamed over p,
/// and the folder synced. Missing parent folders are created. On failure p is untouched, the temporary
/// is removed, false is returned and error (if given) says why.
bool WriteFileAtomic(const std::filesystem::path& p, std::string_view bytes, std::string* error = nullptr);

/// Suffix of a part file: a file being made beside its final name, which no listing of that kind takes.
inline constexpr const char* kPartSuffix = ".part";

/// Makes p by way of a part file beside it (p + ".<process>-<count>.part", a name of this write alone): write
/// makes the part (and may check it or set
/// its time: whatever the finished file must carry), then the part is renamed over p in one step, so that a
/// file under its final name is always whole and finished. On failure (an exception of write counts) the
/// part is removed, p is as it was, false is returned and error (if given) says why.
bool WriteByPart(const std::filesystem::path& p, const std::function<void(const std::filesystem::path& part)>& write,
                 std::string* error = nullptr);

/// The whole file, or nothing (with error set) when it is missing or unreadable. No more than readLimit
/// bytes are read: a larger file gives its first readLimit bytes (ask for one more than you accept to tell).
std::optional<std::string> ReadFile(const std::filesystem::path& p, std::string* error = nullptr,
                                    size_t readLimit = SIZE_MAX);
/// As ReadFile, into out, whose room is used again: a buffer kept for the reads of large files neither takes
/// fresh memory nor gives it back each time. False (out unspecified) when ReadFile gives nothing.
bool ReadFileInto(const std::filesystem::path& p, std::string& out, std::string* error = nullptr,
                  size_t readLimit = SIZE_MAX);

struct FileInfo {
  std::filesystem::path path;
  int64_t writeTicks = 0;  ///< last write, in DateTime ticks, UTC
  uintmax_t size = 0;      ///< bytes
};

/// Regular files of folder (not recursive), sorted by file name; extension ("sav" or ".sav") filters
/// on the last extension. Temporaries left by an interrupted write and symbolic links are not listed. A
/// missing folder gives an empty list.
std::vector<FileInfo> ListFiles(const std::filesystem::path& folder, const std::string& extension = "");

/// Creates the folder and its parents as needed; true when it exists afterwards.
bool EnsureDir(const std::filesystem::path& p);

/// Copies from over to; the destination is replaced atomically.
bool CopyFile(const std::filesystem::path& from, const std::filesystem::path& to);

/// True when a file was removed; false when there was none or it could not be removed.
bool RemoveFile(const std::filesystem::path& p);

/// Renames an unreadable file out of the way to p + suffix (p + suffix + ".N" when that is taken), so
/// that a fresh file can take its place without destroying what the player had. Returns the new name.
std::optional<std::filesystem::path> MoveAside(const std::filesystem::path& p, const std::string& suffix,
                                               std::string* error = nullptr);

/// An advisory lock on the file "civ.lock" in a folder, held while the object lives: one holder at a time,
/// in this process or another. It guards nothing by itself; every holder asks for it before using the folder.
class FolderLock {
 public:
  enum class Outcome {
    Held,         ///< the lock is this object's
    InUse,        ///< another holder has it
    Unavailable,  ///< the folder or its lock file cannot be made or opened (error says why)
  };
  /// Takes the lock of folder (created when missing); the lock, or null with outcome and error set.
  static std::unique_ptr<FolderLock> Acquire(const std::filesystem::path& folder, Outcome& outcome,
                                             std::string* error = nullptr);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  explicit FolderLock(int fd) : fd_(fd) {}
  int fd_;
};

/// Makes every WriteFileAtomic stop after the temporary is written and before the rename, as a crash
/// there would, and report failure.
void SetFailBeforeRenameForTest(bool fail);

}  // namespace engine::fs
