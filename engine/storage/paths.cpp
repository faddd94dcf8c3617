// Where the game keeps the player's files and where it finds its data assets.
#include "engine/storage/paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>

#include "engine/process_state.h"

#ifndef CIV_DATA_DIR
#define CIV_DATA_DIR "data"
#endif

namespace engine::Paths {

namespace stdfs = std::filesystem;

namespace {

std::mutex mutex;
std::optional<stdfs::path> persistentPath;
std::optional<stdfs::path> dataPath;

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr ? std::string(v) : std::string();
}

stdfs::path DefaultPersistentPath() {
  // A relative XDG_DATA_HOME is invalid and is ignored.
  const stdfs::path xdg = Env("XDG_DATA_HOME");
  if (!xdg.empty() && xdg.is_absolute()) return xdg / "civ";
  stdfs::path home = Env("HOME");
  if (home.empty()) {
    if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr) home = pw->pw_dir;
  }
  if (home.empty()) return stdfs::temp_directory_path() / "civ";
  return home / ".local" / "share" / "civ";
}

/// The folder as an absolute path, taken against the working folder of now: every later path under it
/// (the temporaries of a save included) then names one place, whatever the working folder becomes.
stdfs::path Absolute(const stdfs::path& p) {
  std::error_code ec;
  stdfs::path full = stdfs::absolute(p, ec);
  return ec ? p : full;
}

stdfs::path DefaultDataPath() {
  const std::string env = Env("CIV_DATA_DIR");
  return env.empty() ? stdfs::path(CIV_DATA_DIR) : stdfs::path(env);
}

}  // namespace

void SetPersistentDataPath(stdfs::path p) {
  std::lock_guard lock(mutex);
  persistentPath = Absolute(p);
}

const stdfs::path& PersistentDataPath() {
  std::lock_guard lock(mutex);
  if (!persistentPath) persistentPath = Absolute(DefaultPersistentPath());
  return *persistentPath;
}

void SetDataPath(stdfs::path p) {
  std::lock_guard lock(mutex);
  dataPath = std::move(p);
}

const stdfs::path& DataPath() {
  std::lock_guard lock(mutex);
  if (!dataPath) dataPath = DefaultDataPath();
  return *dataPath;
}

stdfs::path StreamingAssetsPath() { return DataPath() / "streaming"; }

namespace {
const bool kReset = RegisterReset(ResetStage::Settings, "the persistent and data folders", [] {
  std::lock_guard lock(mutex);
  persistentPath.reset();
  dataPath.reset();
});
}  // namespace

}  // namespace engine::Paths
