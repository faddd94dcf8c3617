// The game's data assets: JSON records by folder, cached, and the streaming text files.
#include "engine/storage/assets.h"

#include <filesystem>
#include <map>
#include <mutex>

#include "engine/process_state.h"
#include "engine/storage/fs.h"
#include "engine/storage/paths.h"

namespace engine::Assets {

namespace stdfs = std::filesystem;

namespace {

// Reads the JSON records of a data folder once and serves them from a cache, and reads streaming
// texts afresh on each call. Get finds a folder in the cache or has ReadFolder parse its files;
// LoadFolder hands out the records and DescribeRecord names a record's source for messages. The
// two vectors here run in parallel, so each record needs its origin at the same index. References
// from LoadFolder point into the cache and end with ClearCache, which is also registered as a
// reset step.
struct Folder {
  std::vector<Json> records;
  std::vector<std::pair<std::string, size_t>> origins;  ///< per record: file name, index within the file
};

std::mutex mutex;
std::map<stdfs::path, Folder> cache;  // by full path: tests point the data path elsewhere

stdfs::path FolderPath(const std::string& folder) { return Paths::DataPath() / folder; }

// Flattens all files into one list: an array adds one record per element, an object adds one. Any
// unreadable or malformed file throws, so a folder is never partly loaded.
Folder ReadFolder(const stdfs::path& dir) {
  Folder f;
  for (const auto& file : fs::ListFiles(dir, ".json")) {
    std::string error;
    const auto bytes = fs::ReadFile(file.path, &error);
    if (!bytes) throw AssetError("asset file " + file.path.string() + ": " + error);
    Json doc;
    try {
      doc = ParseJson(*bytes);
    } catch (const nlohmann::json::exception& e) {
      throw AssetError("asset file " + file.path.string() + ": " + e.what());
    }
    const std::string name = file.path.filename().string();
    if (doc.is_array()) {
      for (size_t i = 0; i < doc.size(); ++i) {
        f.records.push_back(std::move(doc[i]));
        f.origins.emplace_back(name, i);
      }
    } else if (doc.is_object()) {
      f.records.push_back(std::move(doc));
      f.origins.emplace_back(name, 0);
    } else {
      throw AssetError("asset file " + file.path.string() + ": holds neither an object nor an array");
    }
  }
  return f;
}

const Folder& Get(const std::string& folder) {
  const stdfs::path dir = FolderPath(folder);
  // Held while reading too, so threads asking for the same folder read it once. If ReadFolder
  // throws, nothing is cached and the next call tries again.
  std::lock_guard lock(mutex);
  if (auto it = cache.find(dir); it != cache.end()) return it->second;
  return cache.emplace(dir, ReadFolder(dir)).first->second;
}

}  // namespace

const std::vector<Json>& LoadFolder(const std::string& folder) { return Get(folder).records; }

// Turns a folder-wide index back into a file and position. If a three-element array is read first
// and a single object next, index 3 gives the second file's record 0. An index past the end gets a
// general description instead.
std::string DescribeRecord(const std::string& folder, size_t i) {
  const Folder& f = Get(folder);
  if (i >= f.origins.size()) return folder + " record " + std::to_string(i);
  return "file " + (FolderPath(folder) / f.origins[i].first).string() + " record " + std::to_string(f.origins[i].second);
}

std::optional<std::string> ReadStreamingText(const std::string& name) {
  // Names are written as "/local_cn.txt": a leading slash would make the path absolute.
  const size_t start = name.find_first_not_of('/');
  // An empty name, or one of slashes only, names no file.
  if (start == std::string::npos) return std::nullopt;
  auto text = fs::ReadFile(Paths::StreamingAssetsPath() / name.substr(start));
  // Drops a UTF-8 byte order mark, which would otherwise stick to the first line's text.
  if (text && text->starts_with("\xEF\xBB\xBF")) text->erase(0, 3);
  return text;
}

void ClearCache() {
  std::lock_guard lock(mutex);
  cache.clear();
}

}  // namespace engine::Assets

namespace {
const bool kReset = engine::RegisterReset(engine::ResetStage::State, "the data assets read so far",
                                          [] { engine::Assets::ClearCache(); });
}  // namespace
