// The cloud upload: guard, copy of the newest save, the new slot with the save counter, the trim to eleven slots.
#include "core/cloud_save.h"

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "core/data_manager.h"
#include "core/localization.h"
#include "engine/log.h"
#include "engine/storage/fs.h"
#include "engine/storage/paths.h"

void CloudSaveMgr::UpLoadSave() {
  if (isUploadingSaves) {
    Debug::Log("正在上传中");
    return;
  }
  Debug::Log("开始上传");
  isUploadingSaves = true;
  StartCoroutine(UpLoadRoutine());
}

std::filesystem::path CloudSaveMgr::UploadFile() {
  return engine::Paths::PersistentDataPath() / kUploadFolder / kUploadFile;
}

CloudSaveSlot CloudSaveMgr::NewSlot(const GameData& record, const DateTime& localNow) {
  const std::string key = ToString(record.currentAge);
  CloudSaveSlot slot;
  slot.name = Localization::GetStr(key);
  slot.summary = slot.name + "_" + localNow.ToString("yyyy年MM月dd日HH点mm分ss");
  slot.modifiedAt = localNow;
  slot.progressValue = record.upLoadIndex;
  return slot;
}

engine::Routine CloudSaveMgr::UpLoadRoutine() {
  // A platform call that fails ends the upload and releases the guard: were it kept, no upload would run
  // again until the game restarts.
  auto fail = [this](const std::string& what, const std::string& error) {
    Debug::LogError("云端上传失败 " + what + ": " + error);
    isUploadingSaves = false;
  };

  std::string error;
  std::optional<std::vector<CloudSaveSlot>> listed = Cloud().ListSaves(&error);
  co_await engine::NextFrame();
  if (!listed) {
    fail("读取云存档", error);
    co_return;
  }
  Debug::Log("处理旧文件");
  std::vector<CloudSaveSlot> old = std::move(*listed);

  const std::filesystem::path copy = UploadFile();
  engine::fs::EnsureDir(copy.parent_path());
  Debug::Log("复制");
  const std::string newest = DataManager::NewestSaveFile();
  if (newest.empty() || !engine::fs::CopyFile(newest, copy)) {
    isUploadingSaves = false;
    co_return;
  }
  Debug::Log("DataManager.currentPath:" + newest);

  GameData& live = GameData::I();
  const CloudSaveSlot slot = NewSlot(live, DateTime::Now());
  // The upload counts as a save, so the next one comes four saves later.
  if (live.upLoadIndex < INT32_MAX) live.upLoadIndex += 1;
  Debug::Log("开始上传");
  const bool uploaded = Cloud().UploadSave(slot, copy, &error);
  engine::fs::RemoveFile(copy);  // sent (or not): the copy has served
  co_await engine::NextFrame();
  if (!uploaded) {
    fail("上传", error);
    co_return;
  }

  while (old.size() > kKeptOldSlots) {
    const bool deleted = Cloud().DeleteSave(old.front().id, &error);
    co_await engine::NextFrame();
    if (!deleted) {
      fail("清除旧的 " + old.front().id, error);
      co_return;
    }
    old.erase(old.begin());
    Debug::Log("清除旧的");
  }
  Debug::Log("云端上传成功");
  isUploadingSaves = false;
}
