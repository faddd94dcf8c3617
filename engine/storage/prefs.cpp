// The player's preferences, kept as one JSON object in the persistent data folder.
#include "engine/storage/prefs.h"

#include <cstdint>
#include <filesystem>
#include <limits>
#include <mutex>
#include <vector>

#include "engine/json.h"
#include "engine/log.h"
#include "engine/process_state.h"
#include "engine/storage/fs.h"
#include "engine/storage/paths.h"

namespace {

namespace stdfs = std::filesystem;

// Keeps the preferences as one JSON object in memory, shared by the whole process behind a mutex.
// Each public call hands a lambda to WithStore, which takes the lock, loads the file if needed and
// runs the lambda; changes then write the whole object back through Write. Load and Write only
// queue their warnings here, and WithStore logs them once the lock is free. Code that touches the
// store outside WithStore must take the mutex itself.
struct Store {
  std::mutex mutex;
  Json values = Json::object();
  stdfs::path file;  ///< the file values were read from; empty until the first use
  bool loaded = false;
  std::vector<std::string> warnings;  ///< logged once the lock is released: a log handler may read prefs
};

// Built on first use, so it is ready even for a caller that runs during static initialisation.
Store& TheStore() {
  static Store store;
  return store;
}

stdfs::path PrefsFile() { return engine::Paths::PersistentDataPath() / "prefs.json"; }

void Load(Store& s) {
  s.values = Json::object();
  s.file = PrefsFile();
  // Set before reading, so a missing or bad file is handled once and not again at every call.
  s.loaded = true;
  std::error_code ec;
  if (!stdfs::exists(s.file, ec)) return;
  std::string error;
  const engine::JsonLimits limits;
  // One byte over the limit is asked for, so that an oversized file is not cut to a length that
  // would pass as acceptable.
  const auto bytes = engine::fs::ReadFile(s.file, &error, limits.maxBytes + 1);
  if (!bytes) {
    s.warnings.push_back("PlayerPrefs: cannot read " + s.file.string() + ": " + error);
    return;
  }
  try {
    Json parsed = engine::ParseJson(*bytes, limits);
    // Valid JSON of another kind, such as [1, 2], joins the path of damaged files. s.values is
    // assigned only after this test, so it stays an empty object on failure.
    if (!parsed.is_object()) throw std::runtime_error("not a JSON object");
    s.values = std::move(parsed);
    return;
  } catch (const std::exception& e) {
    error = e.what();
  }
  std::string asideError;
  const auto aside = engine::fs::MoveAside(s.file, ".damaged", &asideError);
  s.warnings.push_back("PlayerPrefs: damaged file " + s.file.string() + " (" + error + "), " +
                       (aside ? "kept as " + aside->string() : asideError) + "; starting empty");
}

void Write(Store& s) {
  std::string error;
  // The replace handler substitutes invalid UTF-8; the default one would throw and nothing would
  // be saved.
  const std::string text = s.values.dump(1, '\t', false, Json::error_handler_t::replace);
  // A failed write leaves the change in memory, and the next Write carries it along with the rest.
  if (!engine::fs::WriteFileAtomic(s.file, text, &error)) s.warnings.push_back("PlayerPrefs: cannot save: " + error);
}

/// Runs f on the loaded values under the lock; warnings are logged after the lock is released.
template <class F>
auto WithStore(F f) {
  Store& s = TheStore();
  std::vector<std::string> warnings;
  struct LogAfter {
    std::vector<std::string>& w;
    ~LogAfter() {
      for (const auto& m : w) Debug::LogWarning(m);
    }
  } logAfter{warnings};
  std::lock_guard lock(s.mutex);
  // Destruction runs in reverse: Drain takes the queued warnings under the lock, the lock is
  // released, then LogAfter logs. Reordering these declarations could deadlock a log handler that
  // reads a preference.
  struct Drain {
    Store& s;
    std::vector<std::string>& w;
    ~Drain() { w.swap(s.warnings); }
  } drain{s, warnings};
  // The path is compared at every call, so a changed persistent folder brings in that folder's
  // preferences.
  if (!s.loaded || s.file != PrefsFile()) Load(s);
  return f(s);
}

// The pointer leads into s.values and holds only under the lock, so the getters return copies.
const Json* Find(const Store& s, const std::string& key) {
  const auto it = s.values.find(key);
  return it == s.values.end() ? nullptr : &*it;
}

}  // namespace

bool PlayerPrefs::HasKey(const std::string& key) {
  return WithStore([&](Store& s) { return Find(s, key) != nullptr; });
}

int PlayerPrefs::GetInt(const std::string& key, int defaultValue) {
  return WithStore([&](Store& s) {
    const Json* v = Find(s, key);
    if (v == nullptr || !v->is_number_integer()) return defaultValue;
    // The parser stores non-negative integers as unsigned and negative ones as signed, while
    // SetInt stores signed, so both forms occur. A stored 3000000000 exceeds int and gives the
    // default.
    if (v->is_number_unsigned()) {
      const auto u = v->get<uint64_t>();
      return u <= static_cast<uint64_t>(std::numeric_limits<int>::max()) ? static_cast<int>(u) : defaultValue;
    }
    const auto i = v->get<int64_t>();
    const bool fits = i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max();
    return fits ? static_cast<int>(i) : defaultValue;
  });
}

void PlayerPrefs::SetInt(const std::string& key, int value) {
  WithStore([&](Store& s) {
    s.values[key] = value;
    Write(s);
  });
}

float PlayerPrefs::GetFloat(const std::string& key, float defaultValue) {
  return WithStore([&](Store& s) {
    const Json* v = Find(s, key);
    // An integer 2 gives the default; 2.0 is written with its decimal point and so remains a float
    // when read back.
    return v != nullptr && v->is_number_float() ? static_cast<float>(v->get<double>()) : defaultValue;
  });
}

void PlayerPrefs::SetFloat(const std::string& key, float value) {
  WithStore([&](Store& s) {
    // Widening to double is exact, so GetFloat's narrowing returns the same float.
    s.values[key] = static_cast<double>(value);
    Write(s);
  });
}

std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
  return WithStore([&](Store& s) {
    const Json* v = Find(s, key);
    return v != nullptr && v->is_string() ? v->get<std::string>() : defaultValue;
  });
}

void PlayerPrefs::SetString(const std::string& key, const std::string& value) {
  WithStore([&](Store& s) {
    s.values[key] = value;
    Write(s);
  });
}

void PlayerPrefs::DeleteKey(const std::string& key) {
  WithStore([&](Store& s) {
    // An absent key causes no disk write.
    if (s.values.erase(key) > 0) Write(s);
  });
}

void PlayerPrefs::DeleteAll() {
  WithStore([&](Store& s) {
    s.values = Json::object();
    Write(s);
  });
}

void PlayerPrefs::Save() {
  WithStore([&](Store& s) { Write(s); });
}

void PlayerPrefs::ReloadForTest() {
  Store& s = TheStore();
  {
    // The inner scope frees the mutex before HasKey locks it again; it is not recursive.
    std::lock_guard lock(s.mutex);
    s.loaded = false;
  }
  // Called only to make WithStore load the file; the answer is dropped.
  HasKey("");
}

namespace {
// Read again from the file of the persistent folder at the next use.
const bool kReset = engine::RegisterReset(engine::ResetStage::Settings, "the preferences", [] {
  Store& s = TheStore();
  std::lock_guard lock(s.mutex);
  // Only memory is cleared; the file keeps its content.
  s.values = Json::object();
  s.file.clear();
  s.loaded = false;
  s.warnings.clear();
});
}  // namespace
