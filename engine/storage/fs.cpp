// File-system helpers: atomic replace through a synced temporary, reads, listings, copies.
#include "engine/storage/fs.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "engine/datetime.h"
#include "engine/process_state.h"

namespace engine::fs {

namespace stdfs = std::filesystem;

namespace {

// Read by WriteFileAtomic alone, just before its rename. Atomic because a test may set it while
// another thread is writing.
std::atomic<bool> failBeforeRename{false};

constexpr const char* kTempSuffix = ".tmp";

void SetError(std::string* error, std::string message) {
  if (error != nullptr) *error = std::move(message);
}

// Reads errno as it stands, so call it straight after the failing system call: a close or unlink
// in between may overwrite the reason.
std::string Errno(const std::string& what, const stdfs::path& p) {
  return what + " " + p.string() + ": " + std::strerror(errno);
}

// The fixed parts take 1 + 7 + 4 = 12 characters, so a name longer than 12 has at least one
// character of target name: ".a.XXXXXX.tmp" has 13. Keep this in step with the name built in
// WriteFileAtomic, or leftovers of interrupted writes show up in ListFiles.
bool IsTemporaryName(const std::string& name) {
  // "." + target name + ".XXXXXX" + ".tmp", as made by WriteFileAtomic.
  return name.size() > 12 && name.front() == '.' && name.ends_with(kTempSuffix);
}

// write may take fewer bytes than offered, so the rest is offered again from where it stopped; a
// signal before any byte was taken is simply retried. On false errno still holds the reason, which
// the caller reports.
bool WriteAll(int fd, std::string_view bytes) {
  const char* data = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

// Best effort: no result is reported, since the rename has already happened by then. An empty
// folder is what parent_path gives for a bare file name and means the working folder.
void SyncFolder(const stdfs::path& folder) {
  // Makes the rename itself durable; some file systems refuse to sync a folder, which is harmless.
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

void SetFailBeforeRenameForTest(bool fail) { failBeforeRename = fail; }

bool WriteFileAtomic(const stdfs::path& p, std::string_view bytes, std::string* error) {
  if (p.filename().empty()) {
    SetError(error, "not a file name: " + p.string());
    return false;
  }
  const stdfs::path folder = p.parent_path();
  if (!folder.empty() && !EnsureDir(folder)) {
    SetError(error, "cannot create folder " + folder.string());
    return false;
  }
  // The temporary lies in the target's own folder because rename replaces a file in one step only
  // within one file system.
  std::string temp = (folder / ("." + p.filename().string() + ".XXXXXX" + kTempSuffix)).string();
  // Fills in the six X's inside temp itself, so from here on temp names the real file. The suffix
  // length (4) tells where the X's end.
  const int fd = ::mkostemps(temp.data(), static_cast<int>(std::strlen(kTempSuffix)), O_CLOEXEC);
  if (fd < 0) {
    SetError(error, Errno("cannot create a temporary beside", p));
    return false;
  }
  auto fail = [&](std::string message) {
    ::unlink(temp.c_str());
    SetError(error, std::move(message));
    return false;
  };
  ::fchmod(fd, 0644);
  if (!WriteAll(fd, bytes)) {
    // The message is built before close, which could change errno.
    std::string message = Errno("cannot write", temp);
    ::close(fd);
    return fail(std::move(message));
  }
  // The content must be on disk before the rename; otherwise a crash could leave the new name
  // pointing at incomplete data.
  if (::fsync(fd) != 0) {
    std::string message = Errno("cannot sync", temp);
    ::close(fd);
    return fail(std::move(message));
  }
  if (::close(fd) != 0) return fail(Errno("cannot close", temp));
  if (failBeforeRename) return fail("interrupted before replacing " + p.string());
  if (::rename(temp.c_str(), p.c_str()) != 0) return fail(Errno("cannot replace", p));
  SyncFolder(folder);
  return true;
}

std::optional<std::string> ReadFile(const stdfs::path& p, std::string* error, size_t readLimit) {
  std::string bytes;
  if (!ReadFileInto(p, bytes, error, readLimit)) return std::nullopt;
  return bytes;
}

bool ReadFileInto(const stdfs::path& p, std::string& bytes, std::string* error, size_t readLimit) {
  // Non-blocking open, so that a named pipe in the file's place cannot stall the caller; it changes
  // nothing for a regular file.
  const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    SetError(error, errno == ENOENT || errno == ENOTDIR ? "no such file: " + p.string() : Errno("cannot open", p));
    return false;
  }
  // Closes the descriptor on every return below.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    SetError(error, Errno("cannot read", p));
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    SetError(error, "no such file: " + p.string());
    return false;
  }
  // One read of the size the file has now; a file that grew meanwhile is read on to its end (or the limit).
  bytes.clear();
  // The size is only a first guess, capped by the limit. If fstat says 10 bytes and the file then
  // grows to 15, the loop reads 10 in place, appends 5 through the small buffer, and stops at the
  // read that gives 0.
  bytes.resize(std::min(static_cast<size_t>(st.st_size), readLimit));
  size_t used = 0;
  char more[4096];
  while (used < readLimit) {
    const bool inPlace = used < bytes.size();
    const size_t room = std::min(sizeof more, readLimit - used);
    const ssize_t n = inPlace ? ::read(fd, bytes.data() + used, bytes.size() - used) : ::read(fd, more, room);
    if (n < 0) {
      if (errno == EINTR) continue;
      SetError(error, Errno("cannot read", p));
      return false;
    }
    if (n == 0) break;
    if (!inPlace) bytes.append(more, static_cast<size_t>(n));
    used += static_cast<size_t>(n);
  }
  // Drops the unread tail when the file shrank after fstat.
  bytes.resize(used);
  return true;
}

std::vector<FileInfo> ListFiles(const stdfs::path& folder, const std::string& extension) {
  std::string wanted = extension;
  // "sav" and ".sav" ask for the same files; an empty extension leaves the filter off.
  if (!wanted.empty() && wanted.front() != '.') wanted.insert(wanted.begin(), '.');
  std::vector<FileInfo> out;
  std::error_code ec;
  for (stdfs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code fileEc;
    // A link could lead the listing out of its folder: only files that are in it are listed.
    if (it->is_symlink(fileEc) || fileEc || !it->is_regular_file(fileEc)) continue;
    const stdfs::path& path = it->path();
    if (IsTemporaryName(path.filename().string())) continue;
    if (!wanted.empty() && path.extension().string() != wanted) continue;
    FileInfo info;
    info.path = path;
    info.size = it->file_size(fileEc);
    if (fileEc) continue;  // removed while listing
    const auto written = it->last_write_time(fileEc);
    if (fileEc) continue;
    // A tick is 100 ns, hence the division: one second after the Unix epoch is 1,000,000,000 / 100
    // = 10,000,000 ticks past kUnixEpochTicks.
    const auto sinceEpoch = std::chrono::file_clock::to_sys(written).time_since_epoch();
    info.writeTicks =
        DateTime::kUnixEpochTicks + std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch).count() / 100;
    out.push_back(std::move(info));
  }
  // Directory order is unspecified. Names compare character by character, so "save10" comes before
  // "save2".
  std::sort(out.begin(), out.end(), [](const FileInfo& a, const FileInfo& b) {
    return a.path.filename().string() < b.path.filename().string();
  });
  return out;
}

// create_directories returns false for a folder that already exists, so the answer comes from
// looking at the result instead.
bool EnsureDir(const stdfs::path& p) {
  std::error_code ec;
  stdfs::create_directories(p, ec);
  return stdfs::is_directory(p, ec);
}

// The source is read whole before the target is touched. The copy gets a new write time and mode
// 0644, not those of the source.
bool CopyFile(const stdfs::path& from, const stdfs::path& to) {
  const auto bytes = ReadFile(from);
  return bytes.has_value() && WriteFileAtomic(to, *bytes);
}

std::unique_ptr<FolderLock> FolderLock::Acquire(const stdfs::path& folder, Outcome& outcome, std::string* error) {
  outcome = Outcome::Unavailable;
  if (!EnsureDir(folder)) {
    SetError(error, "cannot create folder " + folder.string());
    return nullptr;
  }
  const stdfs::path file = folder / "civ.lock";
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  // A folder one may not write in still takes the lock when its lock file is there.
  if (fd < 0) fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    SetError(error, Errno("cannot open", file));
    return nullptr;
  }
  // flock belongs to the open file, not the process, so a second Acquire in this process opens the
  // file anew and gets InUse too. LOCK_NB makes it return at once instead of waiting.
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    outcome = errno == EWOULDBLOCK ? Outcome::InUse : Outcome::Unavailable;
    SetError(error, outcome == Outcome::InUse ? folder.string() + " is in use" : Errno("cannot lock", file));
    ::close(fd);
    return nullptr;
  }
  outcome = Outcome::Held;
  return std::unique_ptr<FolderLock>(new FolderLock(fd));
}

// Closing the descriptor releases the lock. The lock file stays: were it deleted, a newcomer could
// lock a fresh file while another still holds the old one.
FolderLock::~FolderLock() { ::close(fd_); }

bool WriteByPart(const stdfs::path& p, const std::function<void(const stdfs::path& part)>& write, std::string* error) {
  // A name of this write alone (p + "." + process + "-" + count + ".part"): two writes of one name, in one
  // process or two, never take each other's part.
  static std::atomic<uint64_t> writes{0};
  // For example "map.bin" in process 4321 gives "map.bin.4321-1.part", then "map.bin.4321-2.part".
  const stdfs::path part = p.string() + "." + std::to_string(::getpid()) + "-" + std::to_string(++writes) + kPartSuffix;
  // An earlier process with the same number may have left a part of this name.
  RemoveFile(part);
  try {
    write(part);
  } catch (const std::exception& e) {
    RemoveFile(part);
    SetError(error, e.what());
    return false;
  }
  std::error_code ec;
  // Also fails when write returned without making the part, so that case is reported as well.
  stdfs::rename(part, p, ec);
  if (ec) {
    RemoveFile(part);
    SetError(error, "cannot put " + p.string() + " in place: " + ec.message());
    return false;
  }
  SyncFolder(p.parent_path());
  return true;
}

bool RemoveFile(const stdfs::path& p) {
  std::error_code ec;
  return stdfs::remove(p, ec) && !ec;
}

std::optional<stdfs::path> MoveAside(const stdfs::path& p, const std::string& suffix, std::string* error) {
  stdfs::path target = p.string() + suffix;
  std::error_code ec;
  // With suffix ".damaged" it tries "x.damaged", then "x.damaged.1" up to "x.damaged.999".
  for (int n = 1; stdfs::exists(target, ec) && n < 1000; ++n) target = p.string() + suffix + "." + std::to_string(n);
  // The loop also ends when the numbers run out, and renaming then would destroy a file kept
  // earlier.
  if (stdfs::exists(target, ec)) {
    SetError(error, "no free name to keep " + p.string() + " aside");
    return std::nullopt;
  }
  stdfs::rename(p, target, ec);
  if (ec) {
    SetError(error, "cannot move " + p.string() + " aside: " + ec.message());
    return std::nullopt;
  }
  SyncFolder(p.parent_path());
  return target;
}

}  // namespace engine::fs

namespace {
// Exists for its side effect: the hook is registered during static initialisation, so a reset
// clears the flag a test left set.
const bool kReset = engine::RegisterReset(engine::ResetStage::Settings, "the failing write of the tests",
                                          [] { engine::fs::SetFailBeforeRenameForTest(false); });
}  // namespace
