// The backup files: safe names for cloud saves, the rows of the list, storing downloads, the restore, the hooks.
#include "core/backups.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <stdexcept>
#include <future>
#include <system_error>
#include <utility>

#include "core/cloud_save.h"
#include "core/data_manager.h"
#include "core/game_saver.h"
#include "core/notice.h"
#include "core/save_codec.h"
#include "engine/datetime.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/storage/fs.h"
#include "engine/storage/prefs.h"

namespace stdfs = std::filesystem;
using engine::fs::FileInfo;

namespace {

constexpr const char* kGameScene = "KyGameScene";

/// Length of the UTF-8 character at s[i] (1 to 4), or 0 when the bytes there are not a valid character.
size_t CharLength(const std::string& s, size_t i) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  if (c < 0x80) return 1;
  size_t n = 0;
  uint32_t cp = 0;
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
    cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    cp = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    cp = c & 0x07;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  const bool overlong = (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000);
  if (overlong || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return 0;
  // C1 control characters (U+0080 to U+009F) are no better in a name than the ASCII ones.
  if (cp >= 0x80 && cp <= 0x9F) return 0;
  return n;
}

bool RefusedInName(unsigned char c) {
  if (c < 0x20 || c == 0x7F) return true;
  switch (c) {
    case '/': case '\\': case ':': case '*': case '?': case '"': case '<': case '>': case '|':
      return true;
    default:
      return false;
  }
}

void SetStamp(const stdfs::path& p, int64_t utcTicks) {
  const auto sinceEpoch = std::chrono::nanoseconds((utcTicks - DateTime::kUnixEpochTicks) * 100);
  std::error_code ec;
  stdfs::last_write_time(
      p, std::chrono::file_clock::from_sys(std::chrono::sys_time<std::chrono::nanoseconds>(sinceEpoch)), ec);
  if (ec) Debug::LogWarning("无法设置文件时间 " + p.string() + ": " + ec.message());
}

/// Newest first by stamp; equal stamps by name, last name first.
void SortNewestFirst(std::vector<FileInfo>& files) {
  std::sort(files.begin(), files.end(), [](const FileInfo& a, const FileInfo& b) {
    if (a.writeTicks != b.writeTicks) return a.writeTicks > b.writeTicks;
    return a.path.filename() > b.path.filename();
  });
}

}  // namespace

std::string BackupFiles::SafeSummary(const std::string& summary) {
  std::string out;
  for (size_t i = 0; i < summary.size();) {
    const size_t n = CharLength(summary, i);
    std::string piece;
    if (n == 0) {
      piece = "_";
      i += 1;
    } else {
      piece = (n == 1 && RefusedInName(static_cast<unsigned char>(summary[i]))) ? "_" : summary.substr(i, n);
      i += n;
    }
    if (out.size() + piece.size() > kMaxSummaryBytes) break;
    out += piece;
  }
  return out;
}

std::string BackupFiles::CloudFileName(const std::string& summary) {
  return std::string(kCloudPrefix) + SafeSummary(summary) + kSaveExtension;
}

std::vector<BackupEntry> BackupFiles::List() {
  std::vector<BackupEntry> rows;
  engine::fs::EnsureDir(DataManager::CloudFolder());
  std::vector<FileInfo> cloud = engine::fs::ListFiles(DataManager::CloudFolder(), "sav");
  SortNewestFirst(cloud);
  for (const FileInfo& f : cloud) rows.push_back({f.path.stem().string(), f.path.string()});

  const std::vector<FileInfo> saves = DataManager::ListSaveFiles();
  // A single file is the game in play, not a backup; after a failed load nothing is in play.
  const DataManager* manager = DataManager::InstanceIfAny();
  const size_t least = (manager != nullptr && manager->loadFailed) ? 1 : 2;
  if (saves.size() >= least) {
    for (const FileInfo& f : saves) {
      const DateTime local = DateTime(f.writeTicks, DateTimeKind::Utc).ToLocalTime();
      // The list is read by a player choosing a file: a whole date and a 24-hour clock, so that two saves
      // twelve hours apart never read alike (the file names keep their own form).
      rows.push_back({"存档 " + local.ToString("yyyy/MM/dd HH:mm:ss"), f.path.string()});
    }
  }
  return rows;
}

void BackupFiles::ClearCloudFolder() {
  const stdfs::path folder = DataManager::CloudFolder();
  engine::fs::EnsureDir(folder);
  std::error_code ec;
  std::vector<stdfs::path> files;
  for (stdfs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec)) files.push_back(it->path());
  for (const stdfs::path& p : files) engine::fs::RemoveFile(p);
}

bool BackupFiles::StoreCloudSave(const CloudSaveSlot& slot, const std::string& bytes, int64_t stampUtcTicks) {
  const stdfs::path path = DataManager::CloudFolder() / CloudFileName(slot.summary);
  std::string error;
  bool unreadable = false;
  const bool placed = engine::fs::WriteByPart(
      path,
      [&](const stdfs::path& part) {
        if (!engine::fs::WriteFileAtomic(part, bytes, &error)) throw std::runtime_error(error);
        // Bytes from outside become a save the player may load: only a record the save reader accepts is kept.
        try {
          SaveCodec::ReadFile(part);
        } catch (const std::exception&) {
          unreadable = true;
          throw;
        }
        SetStamp(part, stampUtcTicks);
      },
      &error);
  if (!placed) {
    if (unreadable) {
      Debug::LogError("云端存档无法读取，已跳过 " + slot.summary + ": " + error);
    } else {
      Debug::LogError("云端存档无法写入 " + path.string() + ": " + error);
    }
  }
  return placed;
}

engine::Routine BackupFiles::Fetch(std::string url, engine::http::Response& out) {
  std::future<engine::http::Response> task;
  try {
    task = std::async(std::launch::async, [url] { return engine::http::Download(url, kDownloadTimeoutMs); });
  } catch (const std::exception& e) {
    out = engine::http::Response{};
    out.error = std::string("cannot start the download: ") + e.what();
    co_return;
  }
  co_await engine::WaitUntil(
      [&task] { return task.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
  out = task.get();
}

void BackupFiles::Restore(const std::string& path) {
  // Nothing of this scene may be saved any more: the chosen file is the game from now on.
  if (GameSaver* saver = GameSaver::InstanceIfAny()) saver->isLoadDone = false;
  PlayerPrefs::SetString("backUpAdd", path);
  Debug::Log(path);
  engine::SceneManager::LoadSceneAsync(kGameScene);
}

void BackupFiles::ShowList() {
  if (notice::Current().Open("BackupWindow")) return;
  for (const BackupEntry& row : List()) Debug::Log("备份 " + row.title + ": " + row.path);
}
