// The cloud-save stand-in: slots of the signed-in player in a local folder, files served as file:// addresses.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "core/cloud_platform.h"
#include "engine/json.h"
#include "engine/log.h"
#include "engine/process_state.h"
#include "engine/storage/fs.h"
#include "engine/storage/paths.h"
#include "engine/storage/prefs.h"

namespace stdfs = std::filesystem;

namespace {

constexpr const char* kIndexFile = "slots.json";

std::unique_ptr<CloudPlatform>& Installed() {
  static std::unique_ptr<CloudPlatform> platform;
  return platform;
}

void SetError(std::string* error, std::string text) {
  if (error != nullptr) *error = std::move(text);
}

/// The largest slot number: twelve digits, so that the next number and every id stay well within 64 bits.
constexpr int64_t kMaxIdNumber = 999'999'999'999;

/// Slot ids are made here: "s" and a number of up to twelve digits. Anything else in the index is not ours and
/// never becomes a path.
bool ValidId(const std::string& id) {
  return id.size() >= 2 && id.size() <= 13 && id[0] == 's' &&
         std::all_of(id.begin() + 1, id.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int64_t IdNumber(const std::string& id) { return std::strtoll(id.c_str() + 1, nullptr, 10); }

std::string MakeId(int64_t n) {
  std::string digits = std::to_string(n);
  if (digits.size() < 6) digits.insert(0, 6 - digits.size(), '0');
  return "s" + digits;
}

struct Index {
  int64_t next = 1;
  std::vector<CloudSaveSlot> slots;  ///< oldest first; gameFileUrl is filled when listed
};

Json ToJson(const CloudSaveSlot& s) {
  return Json{{"id", s.id},
              {"name", s.name},
              {"summary", s.summary},
              {"modifiedAt", s.modifiedAt},
              {"progressValue", s.progressValue}};
}

/// Reads the player's index. A missing file is an empty index; an unreadable one is kept aside (the slot files
/// stay) and the index starts empty. Entries that do not read are dropped with a warning.
Index ReadIndex(const stdfs::path& playerFolder) {
  Index index;
  const stdfs::path file = playerFolder / kIndexFile;
  std::error_code ec;
  if (stdfs::exists(file, ec)) {
    std::string error;
    const engine::JsonLimits limits;
    const auto bytes = engine::fs::ReadFile(file, &error, limits.maxBytes + 1);
    Json j;
    try {
      if (!bytes) throw std::runtime_error(error);
      j = engine::ParseJson(*bytes, limits);
      if (!j.is_object() || !j.value("slots", Json::array()).is_array()) throw std::runtime_error("not an index");
    } catch (const std::exception& e) {
      const auto aside = engine::fs::MoveAside(file, ".damaged");
      Debug::LogWarning("云存档索引无法读取 " + file.string() + ": " + e.what() +
                        (aside ? "; 已移至 " + aside->string() : std::string()));
      j = Json::object();
    }
    if (const auto it = j.find("next"); it != j.end()) {
      // A number out of range would make ids that are not ids: it is worked out from the slots instead.
      // (A number past the 64-bit range is unsigned and too large in any case.)
      const bool valid = it->is_number_integer() && (!it->is_number_unsigned() || it->get<uint64_t>() <= INT64_MAX) &&
                         it->get<int64_t>() >= 1 && it->get<int64_t>() <= kMaxIdNumber + 1;
      if (valid) {
        index.next = it->get<int64_t>();
      } else {
        Debug::LogWarning("云存档索引的 next 无效, 已按存档重算: " + it->dump());
      }
    }
    if (const auto it = j.find("slots"); it != j.end() && it->is_array()) {
      for (const Json& e : *it) {
        try {
          CloudSaveSlot s;
          s.id = e.at("id").get<std::string>();
          if (!ValidId(s.id)) throw std::runtime_error("bad id " + s.id);
          s.name = e.at("name").get<std::string>();
          s.summary = e.at("summary").get<std::string>();
          s.modifiedAt = e.at("modifiedAt").get<DateTime>();
          s.progressValue = e.at("progressValue").get<int64_t>();
          index.slots.push_back(std::move(s));
        } catch (const std::exception& ex) {
          Debug::LogWarning(std::string("云存档索引中一项无法读取: ") + ex.what());
        }
      }
    }
  }
  // Never hand out an id whose file is still there (an index lost or kept aside).
  for (const auto& s : index.slots) index.next = std::max(index.next, IdNumber(s.id) + 1);
  for (const auto& f : engine::fs::ListFiles(playerFolder, "sav")) {
    const std::string stem = f.path.stem().string();
    if (ValidId(stem)) index.next = std::max(index.next, IdNumber(stem) + 1);
  }
  return index;
}

bool WriteIndex(const stdfs::path& playerFolder, const Index& index, std::string* error) {
  Json slots = Json::array();
  for (const auto& s : index.slots) slots.push_back(ToJson(s));
  const Json j{{"next", index.next}, {"slots", std::move(slots)}};
  std::string why;
  if (engine::fs::WriteFileAtomic(playerFolder / kIndexFile, j.dump(1, '\t', false, Json::error_handler_t::replace),
                                  &why))
    return true;
  SetError(error, "cannot write the slot index: " + why);
  return false;
}

bool Unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

std::string Hex(unsigned char c) {
  static const char* digits = "0123456789ABCDEF";
  return {digits[c >> 4], digits[c & 15]};
}

}  // namespace

CloudPlatform& Cloud() {
  auto& p = Installed();
  if (!p) p = std::make_unique<FolderCloudPlatform>();
  return *p;
}

void SetCloudPlatform(std::unique_ptr<CloudPlatform> platform) { Installed() = std::move(platform); }

stdfs::path FolderCloudPlatform::Root() {
  if (!folder.empty()) return stdfs::path(folder);
  stdfs::path data = engine::Paths::PersistentDataPath();
  if (!data.has_filename()) data = data.parent_path();  // a trailing separator
  return data.parent_path() / (data.filename().string() + "-cloud");
}

stdfs::path FolderCloudPlatform::PlayerFolder() {
  const std::string account = PlayerPrefs::GetString("OpenID");
  if (account.empty()) return Root() / "player";
  // Letters, digits, "-" and "_" stay; every other byte is written as "%XX", so no id can leave the root.
  std::string name = "id_";
  for (const unsigned char c : account) name += Unreserved(c) ? std::string(1, static_cast<char>(c)) : "%" + Hex(c);
  if (name.size() > 120) name.resize(120);
  return Root() / name;
}

std::string FolderCloudPlatform::FileUrl(const stdfs::path& path) {
  std::string url = "file://";
  std::error_code ec;
  stdfs::path full = stdfs::absolute(path, ec);
  if (ec) full = path;
  for (const unsigned char c : full.generic_string())
    url += (Unreserved(c) || c == '.' || c == '~' || c == '/') ? std::string(1, static_cast<char>(c)) : "%" + Hex(c);
  return url;
}

std::optional<std::vector<CloudSaveSlot>> FolderCloudPlatform::ListSaves(std::string* error) {
  const stdfs::path player = PlayerFolder();
  std::error_code ec;
  if (stdfs::exists(player, ec) && !stdfs::is_directory(player, ec)) {
    SetError(error, player.string() + " is not a folder");
    return std::nullopt;
  }
  Index index = ReadIndex(player);
  for (auto& s : index.slots) {
    const stdfs::path file = player / (s.id + ".sav");
    s.gameFileUrl = stdfs::is_regular_file(file, ec) ? FileUrl(file) : "";
  }
  return std::move(index.slots);
}

bool FolderCloudPlatform::UploadSave(const CloudSaveSlot& slot, const stdfs::path& gameFile, std::string* error) {
  const stdfs::path player = PlayerFolder();
  if (!engine::fs::EnsureDir(player)) {
    SetError(error, "cannot create " + player.string());
    return false;
  }
  Index index = ReadIndex(player);
  if (index.next > kMaxIdNumber) {
    SetError(error, "no slot id left in " + player.string());
    return false;
  }
  CloudSaveSlot stored = slot;
  stored.id = MakeId(index.next++);
  stored.gameFileUrl.clear();
  const stdfs::path file = player / (stored.id + ".sav");
  if (!engine::fs::CopyFile(gameFile, file)) {
    SetError(error, "cannot copy " + gameFile.string());
    return false;
  }
  index.slots.push_back(std::move(stored));
  if (!WriteIndex(player, index, error)) {
    engine::fs::RemoveFile(file);
    return false;
  }
  return true;
}

bool FolderCloudPlatform::DeleteSave(const std::string& id, std::string* error) {
  const stdfs::path player = PlayerFolder();
  Index index = ReadIndex(player);
  const auto it = std::find_if(index.slots.begin(), index.slots.end(), [&](const auto& s) { return s.id == id; });
  if (it == index.slots.end()) {
    SetError(error, "no slot " + id);
    return false;
  }
  index.slots.erase(it);
  if (!WriteIndex(player, index, error)) return false;
  engine::fs::RemoveFile(player / (id + ".sav"));
  return true;
}

namespace {
const bool kReset = engine::RegisterReset(engine::ResetStage::Settings, "the cloud platform and its folder", [] {
  Installed().reset();
  FolderCloudPlatform::folder.clear();
});
}  // namespace
