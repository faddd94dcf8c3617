// The save folder's policy: the start decision, the legacy keys, the files' names and stamps, saving, loading
// and pruning (the records themselves are read and written by the save codec).
#include "core/data_manager.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "core/backups.h"
#include "core/cloud_save.h"
#include "core/game_saver.h"
#include "core/notice.h"
#include "core/store_platform.h"
#include "engine/log.h"
#include "engine/process_state.h"
#include "engine/scene.h"
#include "engine/storage/paths.h"
#include "engine/storage/prefs.h"

namespace stdfs = std::filesystem;
using engine::fs::FileInfo;

namespace {

constexpr const char* kLegacyKey = "gameData";
constexpr const char* kLegacyBackKey = "gameDataBack";
constexpr const char* kGameScene = "KyGameScene";
/// A later save is stamped at least this much after the one before, so that file systems with coarse
/// times still keep the order.
constexpr int64_t kStampStep = DateTime::kTicksPerMillisecond;

void Toast(const std::string& text) { notice::Current().Toast(text); }

/// The sound's mute flag (a scene without a sound manager keeps the flag as it is).
void SetSoundOff(bool off) { notice::Current().SetSoundOff(off); }

/// The name's own time and repeat number ("kyfile_25_03_04_09_15_07_2.sav" → "25_03_04_09_15_07", 2), for
/// ordering files whose stamps are equal.
std::pair<std::string, int> NameOrder(const stdfs::path& p) {
  std::string stem = p.stem().string();
  int repeat = 1;
  const size_t underscores = static_cast<size_t>(std::count(stem.begin(), stem.end(), '_'));
  if (underscores == 7) {  // "kyfile" + six fields + a repeat number
    const size_t pos = stem.rfind('_');
    repeat = std::atoi(stem.c_str() + pos + 1);
    stem.resize(pos);
  }
  return {stem, repeat};
}

/// Keeps the library's default file aside as it is (it holds a legacy record that cannot be read) and throws
/// the failure on.
[[noreturn]] void KeepLegacyAside(const SaveSettings& s, const SaveError& e) {
  std::string error;
  const auto aside = engine::fs::MoveAside(SaveFile::ResolvePath(s), DataManager::kDamagedSuffix, &error);
  throw SaveError(e.kind(), std::string("旧存档无法读取: ") + e.what() +
                                (aside ? "; 已移至 " + aside->string() : "; " + error));
}

stdfs::file_time_type FileTime(int64_t utcTicks) {
  const auto sinceEpoch = std::chrono::nanoseconds((utcTicks - DateTime::kUnixEpochTicks) * 100);
  return std::chrono::file_clock::from_sys(std::chrono::sys_time<std::chrono::nanoseconds>(sinceEpoch));
}

}  // namespace

// ---- waking, buttons, forum ----

void DataManager::Awake() {
  MonoSingleton<DataManager>::Awake();
  const bool returning = PlayerPrefs::HasKey("loginTime");
  if (!returning) PlayerPrefs::SetInt("loginTime", 1);
  if (lunTanBtn != nullptr) lunTanBtn->gameObject()->SetActive(returning);
  saveFileDirctory = SaveFolder().string();
  if (!engine::fs::EnsureDir(SaveFolder())) Debug::LogError("无法创建存档目录 " + saveFileDirctory);
  if (lunTanBtn != nullptr) lunTanBtn->onClick.Subscribe([this] { OnLunTanClick(); }, this);
  if (redPoint != nullptr) redPoint->SetActive(false);
  StartCoroutine(NotificationRoutine());
  if (reStrat != nullptr) reStrat->onClick.Subscribe([this] { ReStart(); }, this);
}

engine::Routine DataManager::NotificationRoutine() {
  for (;;) {
    StorePlatform::Current().FetchForumNotifications();
    co_await engine::WaitForSecondsRealtime(60);
  }
}

void DataManager::OnLunTanClick() {
  StorePlatform::OpenGameForum();
  SetSoundOff(true);
  if (redPoint != nullptr) redPoint->SetActive(false);
}

void DataManager::OnForumCallback(int code, const std::string& message) {
  Debug::Log(std::to_string(code) + "---" + message);
  if (code == 30100) {
    GameSaver* saver = GameSaver::InstanceIfAny();
    SetSoundOff(saver != nullptr && saver->config.isSoundOff);
  }
  if (code == 20000 && message != "0" && redPoint != nullptr) redPoint->SetActive(true);
}

void DataManager::ReStart() {
  PlayerPrefs::SetInt("重开", 5);
  engine::SceneManager::LoadSceneAsync(kGameScene);
}

// ---- the start decision ----

void DataManager::OnStart() {
  try {
    if (HasOldSave()) {
      Debug::Log("有旧文件");
      if (CheckOldSave()) return;
      // Nothing converted: the save files are read as on any other start.
    } else {
      Debug::Log("无旧文件");
    }
  } catch (const std::exception& e) {
    // A legacy record that does not read whole: nothing is written and the backups are offered, as for a
    // save file that does not read.
    FailStart(e);
    return;
  }
  if (PlayerPrefs::HasKey("重开")) {
    PlayerPrefs::DeleteKey("重开");
    GameSaver::Instance()->OnNewGameStart();
    return;
  }
  try {
    Load();
  } catch (const std::exception& e) {
    FailStart(e);
  }
}

void DataManager::FailStart(const std::exception& e) {
  loadFailed = true;
  for (engine::SceneObject* o : fileRoot)
    if (o != nullptr) o->SetActive(true);
  BackupFiles::ShowList();
  Debug::Log(std::string("读取失败 找备份") + e.what());
  Debug::LogError(std::string("读取失败 请恢复备份文件") + e.what());
  SaveFailures().Invoke("cannot read the save: " + std::string(e.what()) +
                        (keptAsideAs.empty() ? "" : "; kept as " + keptAsideAs) + "; nothing is saved this run");
}

std::string DataManager::StartFailureNotice() const {
  const std::vector<FileInfo> files = ListSaveFiles();
  return std::string("最新的存档无法读取") + (keptAsideAs.empty() ? "" : "，已另存为 " + keptAsideAs) +
         "。本次运行不会保存，" +
         (files.empty() ? std::string("下次启动将开始新的世界。")
                        : "下次启动将读取上一个存档 " + files.front().path.filename().string() + "。");
}

bool DataManager::OpenLegacy(SaveSettings& settings) {
  SaveSettings legacy = SaveFile::Default();
  legacy.encrypt = true;
  legacy.password = legacyPassword;
  if (!SaveFile::FileExists(legacy)) return false;
  for (const SaveSettings& s : {legacy, SaveFile::Default()}) {
    try {
      SaveFile::KeyExists(kLegacyKey, s);  // opens the file
      settings = s;
      return true;
    } catch (const SaveError& e) {
      if (e.kind() == SaveError::Kind::WrongPasswordOrDamaged && s.encrypt) continue;  // try it plain
      if (e.kind() != SaveError::Kind::Damaged && e.kind() != SaveError::Kind::WrongPasswordOrDamaged) {
        // Not readable now (the file system refused): left as it is for a later start.
        Debug::LogWarning(std::string("旧存档文件无法读取: ") + e.what());
        return false;
      }
      // Whatever it held cannot be read: kept aside, never read again, and the start fails.
      KeepLegacyAside(s, e);
    }
  }
  return false;
}

bool DataManager::HasOldSave() {
  SaveSettings s;
  if (!OpenLegacy(s)) return false;
  return SaveFile::KeyExists(kLegacyKey, s) || SaveFile::KeyExists(kLegacyBackKey, s);
}

bool DataManager::CheckOldSave() {
  SaveSettings s;
  if (!OpenLegacy(s) || !SaveFile::KeyExists(kLegacyKey, s)) {
    Debug::LogError("读取旧存档出现问题,key不存在");
    return false;
  }
  // The whole record is read before anything is written. One that does not read keeps its file as it is,
  // aside, so that the next start reads the save files (or the backup the player picks).
  std::vector<std::string> problems;
  std::unique_ptr<GameData> record;
  try {
    record = SaveCodec::FromJson(SaveFile::LoadJson(kLegacyKey, s), problems);
  } catch (const SaveError& e) {
    if (e.kind() == SaveError::Kind::Io) throw;
    KeepLegacyAside(s, e);
  }
  if (!problems.empty()) Debug::LogWarning("旧存档部分字段无法读取，已用默认值: " + problems.front());
  record->savedVersion = GameSaver::VersionIndex();
  GameSaver::Instance()->ReplaceRecord(std::move(record));
  // The old record's cells go into the live map now, so the file written below carries them.
  GameData::I().AfterLoad();
  haveRecord = true;
  Debug::Log("旧文件读取成功");
  // The legacy keys go only once the converted record is in a save file.
  OnSaveSuccessAction = [s] {
    try {
      // Both legacy keys go: either one would send every later start back to the conversion.
      SaveFile::DeleteKey(kLegacyKey, s);
      SaveFile::DeleteKey(kLegacyBackKey, s);
      Debug::Log("清除旧数据");
    } catch (const std::exception& e) {
      Debug::LogError("清除旧数据失败");
      Debug::LogException(e);
    }
  };
  Save();
  Debug::Log("旧文件已转换为新文件");
  return true;
}

// ---- reading ----

void DataManager::Load() {
  if (PlayerPrefs::HasKey("backUpAdd")) {
    targetFilePath = PlayerPrefs::GetString("backUpAdd");
    PlayerPrefs::DeleteKey("backUpAdd");
  } else {
    targetFilePath = "";
  }
  if (!targetFilePath.empty() && !IsAcceptedBackup(targetFilePath)) {
    Debug::LogWarning("备份文件不在存档目录中，不读取: " + targetFilePath);
    targetFilePath = "";
  }
  std::vector<FileInfo> files;
  if (targetFilePath.empty()) {
    RemoveLeftovers();
    files = ListSaveFiles();
    if (files.empty()) {
      Debug::Log("无任何存档，跳出读取流程");
      firstRun = true;
      GameSaver::Instance()->OnNewGameStart();
      return;
    }
    currentDataPath = files.front().path.string();
  } else {
    currentDataPath = targetFilePath;
  }
  Debug::Log("当前读取路径" + currentDataPath);
  std::unique_ptr<GameData> record;
  try {
    record = SaveCodec::ReadFile(currentDataPath);
  } catch (const SaveError& e) {
    if (e.kind() == SaveError::Kind::MissingKey) Debug::Log("不存在key");
    OnLoadFailed();
    const bool unreadable = e.kind() == SaveError::Kind::Damaged ||
                            e.kind() == SaveError::Kind::WrongPasswordOrDamaged ||
                            e.kind() == SaveError::Kind::MissingKey;
    if (unreadable) {
      // Kept aside under a name the listing skips: never loaded again, never pruned.
      std::string error;
      if (const auto aside = engine::fs::MoveAside(currentDataPath, kDamagedSuffix, &error)) {
        keptAsideAs = aside->string();
        Debug::LogError("存档无法读取，已移至 " + aside->string() + ": " + e.what());
      } else {
        Debug::LogError("存档无法读取: " + std::string(e.what()) + "; " + error);
      }
    }
    throw;
  }
  GameSaver::Instance()->ReplaceRecord(std::move(record));
  haveRecord = true;
  OnLoadSuccess();
  // Only a good load thins the folder: after a failed one every file stays for the backup list.
  for (size_t i = kKeptFiles; i < files.size(); ++i) engine::fs::RemoveFile(files[i].path);
}

// ---- writing ----

stdfs::path DataManager::NewSavePath() const {
  const stdfs::path folder = saveFileDirctory.empty() ? SaveFolder() : stdfs::path(saveFileDirctory);
  const std::string name = SaveFileName(DateTime::Now());
  const std::string base = name.substr(0, name.size() - 4);
  stdfs::path path = folder / name;
  std::error_code ec;
  // The names repeat (12-hour clock, one-second steps): a file already there is never written over.
  for (int n = 2; stdfs::exists(path, ec); ++n) path = folder / (base + "_" + std::to_string(n) + ".sav");
  return path;
}

void DataManager::StampFile(const stdfs::path& path) {
  const int64_t stamp = std::max(DateTime::UtcNow().Ticks(), lastStamp_ + kStampStep);
  std::error_code ec;
  stdfs::last_write_time(path, FileTime(stamp), ec);
  if (ec) {
    Debug::LogWarning("无法设置存档时间 " + path.string() + ": " + ec.message());
    return;
  }
  lastStamp_ = stamp;
}

bool DataManager::Save() {
  if (isSaving) {
    Debug::Log("重复保存");
    Toast("正在保存,请勿重复保存");
    return false;
  }
  if (loadFailed) {
    Debug::LogWarning("存档读取失败，本次不保存，以免覆盖原有存档");
    return false;
  }
  isSaving = true;
  struct Release {
    bool& flag;
    ~Release() { flag = false; }
  } release{isSaving};

  GameData& live = GameData::I();
  const int32_t countBefore = live.upLoadIndex;
  stdfs::path path;
  try {
    if (lastStamp_ < 0) lastStamp_ = NewestSaveTicks();
    path = NewSavePath();
    // Written and stamped under a name the listing skips, then put in place: a file that is listed always
    // carries its stamp, whenever the game is stopped. The text is made from the live record and the live
    // map's cells at once (nothing runs meanwhile), so no copy of the record is needed.
    std::string error;
    const auto write = [&](const stdfs::path& part) {
      SaveCodec::WriteFile(part, live, GameData::CellDataMap());
      StampFile(part);
    };
    if (!engine::fs::WriteByPart(path, write, &error)) throw std::runtime_error(error);
    if (countBefore < INT32_MAX) live.upLoadIndex = countBefore + 1;  // the file keeps the count before
  } catch (const std::exception& e) {
    live.upLoadIndex = countBefore;  // a save that was not written does not count
    OnSaveFailed();
    Debug::LogError(e.what());
    ++failedSaves;
    const stdfs::path folder = saveFileDirctory.empty() ? SaveFolder() : stdfs::path(saveFileDirctory);
    SaveFailures().Invoke("cannot save the game in " + folder.string() + ": " + e.what());
    return false;
  }
  writtenFile = path.string();
  if (live.upLoadIndex % 5 == 0) {
    Toast("开始云端备份存档");
    CloudSaveMgr::Instance()->UpLoadSave();
  }
  OnSaveSuccess();
  return true;
}

void DataManager::OnSaveSuccess() {
  Debug::Log("保存成功");
  Toast("保存成功");
  if (OnSaveSuccessAction) {
    auto action = std::move(OnSaveSuccessAction);
    OnSaveSuccessAction = nullptr;
    action();
  }
}

void DataManager::OnSaveFailed() { Debug::LogError("保存失败"); }
void DataManager::OnLoadSuccess() { Debug::Log("读取成功"); }
void DataManager::OnLoadFailed() { Debug::LogError("读取失败"); }

void DataManager::TestSave() {
  std::vector<CellData> cells;
  for (const auto& [key, rec] : GameData::CellDataMap())
    if (rec) cells.push_back(*rec);
  try {
    SaveFile::Save("text", cells);
  } catch (const std::exception& e) {
    Debug::LogException(e);
  }
}

// ---- the folder ----

void DataManager::RemoveLeftovers() {
  // What a save stopped half-way leaves behind: its temporaries, never listed, never loaded.
  std::error_code ec;
  for (stdfs::directory_iterator it(SaveFolder(), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const bool temporary = name.size() > 4 && name.front() == '.' && name.ends_with(".tmp");
    if (temporary || name.ends_with(engine::fs::kPartSuffix)) engine::fs::RemoveFile(it->path());
  }
}

stdfs::path DataManager::SaveFolder() { return engine::Paths::PersistentDataPath() / kSaveFolder; }
stdfs::path DataManager::CloudFolder() { return engine::Paths::PersistentDataPath() / kCloudFolder; }

std::string DataManager::SaveFileName(const DateTime& localTime) {
  return "kyfile_" + localTime.ToString("yy_MM_dd_hh_mm_sss") + ".sav";
}

std::vector<FileInfo> DataManager::ListSaveFiles() {
  std::vector<FileInfo> files = engine::fs::ListFiles(SaveFolder(), "sav");
  std::sort(files.begin(), files.end(), [](const FileInfo& a, const FileInfo& b) {
    if (a.writeTicks != b.writeTicks) return a.writeTicks > b.writeTicks;
    return NameOrder(a.path) > NameOrder(b.path);
  });
  return files;
}

std::string DataManager::NewestSaveFile() {
  const auto files = ListSaveFiles();
  return files.empty() ? std::string() : files.front().path.string();
}

int64_t DataManager::NewestSaveTicks() {
  int64_t newest = 0;
  for (const FileInfo& f : engine::fs::ListFiles(SaveFolder(), "sav")) newest = std::max(newest, f.writeTicks);
  return newest;
}

bool DataManager::IsAcceptedBackup(const std::string& path) {
  std::error_code ec;
  const stdfs::path file = stdfs::canonical(path, ec);
  if (ec || !stdfs::is_regular_file(file, ec)) return false;
  for (const stdfs::path& folder : {SaveFolder(), CloudFolder()}) {
    const stdfs::path real = stdfs::canonical(folder, ec);
    if (!ec && file.parent_path() == real) return true;
  }
  return false;
}

engine::Event<const std::string&>& DataManager::SaveFailures() {
  static engine::Event<const std::string&> event;
  return event;
}

namespace {
void ResetState() {
  DataManager::targetFilePath.clear();
  DataManager::legacyPassword = DataManager::kDefaultLegacyPassword;
}
const bool kReset =
    engine::RegisterReset(engine::ResetStage::Settings, "the chosen backup and the legacy password", ResetState);
const bool kOutcomeReset = engine::RegisterReset(engine::ResetStage::State, "what the saves of this run came to", [] {
  DataManager::writtenFile.clear();
  DataManager::failedSaves = 0;
  DataManager::SaveFailures().Clear();
});
}  // namespace
