// The boot routine, the save triggers and the application's pause and focus handling.
#include "core/game_saver.h"

#include "core/data_manager.h"
#include "core/game_time.h"
#include "core/get_time.h"
#include "core/loading_text.h"
#include "core/player_info.h"
#include "core/record_mend.h"
#include "core/store_platform.h"
#include "engine/log.h"
#include "engine/time.h"

using engine::NextFrame;
using engine::Routine;
using engine::WaitForSeconds;
using engine::WaitUntil;

namespace {
void Line(const std::string& text) { LoadingDeltialText::Instance()->SetDetial(text); }
}  // namespace

GameSaver::GameSaver() : staitcGameData(std::make_unique<GameData>()) { GameData::Bind(staitcGameData.get()); }

GameSaver::~GameSaver() {
  if (GameData::IsBound() && &GameData::I() == staitcGameData.get()) GameData::Bind(nullptr);
}

void GameSaver::ReplaceRecord(std::unique_ptr<GameData> record) {
  staitcGameData = std::move(record);
  GameData::Bind(staitcGameData.get());
}

void GameSaver::Awake() {
  MonoSingleton<GameSaver>::Awake();
  GetTime::Start();
  Application::SetTargetFrameRate(60);
}

void GameSaver::Start() {
  if (dataManager == nullptr) dataManager = DataManager::Instance();
  // The countdowns correct themselves for the time the offline reward measured.
  OnLoadDone.Subscribe(LoadDonePhase::OfflineTimers, [this] { StartCoroutine(RefreshTime(rewardTime)); }, this);
  StartCoroutine(GameProgress());
  StartCoroutine(ReportClockFailures());
}

Routine GameSaver::ReportClockFailures() {
  for (;;) {
    if (const std::string failure = GetTime::TakeFailure(); !failure.empty()) Debug::LogWarning(failure);
    co_await engine::WaitForSecondsRealtime(1);
  }
}

void GameSaver::OnDestroy() {
  if (GameData::IsBound() && &GameData::I() == staitcGameData.get()) GameData::Bind(nullptr);
}

Routine GameSaver::GameProgress() {
  LoadingDeltialText* loading = LoadingDeltialText::Instance();
  // The map is generated first: everything after it stands on its cells.
  co_await MakeMap();
  DataManager* manager = dataManager != nullptr ? dataManager : DataManager::Instance();

  // The start decision (legacy conversion, new world or newest save), then the load routine.
  Line("开始加载存档");
  manager->OnStart();
  GameData::I().AfterLoad();
  isLoadDone = false;
  StartCoroutine(OnLoad());
  co_await WaitUntil([this] { return isLoadDone; });

  // Teaching, prices, the clock, the civilisation, war offers.
  // A banned record stays halted: the teaching would set the game running.
  if (!GameData::I().banGame) StartTeaching();
  Line("市场价格信息");
  InitPrices();
  GameTime::Instance()->StartTime();
  if (PlayerInfo::kyType() != CiviliztionType::None) EnterCivilisation();
  OnBoot.Invoke(BootPhase::WarOffersGenerate);
  loading->interval = 1000;

  // Every cell finds its neighbours, 50 a frame.
  co_await FindNeighbours();
  loading->interval = 10;
  co_await NextFrame();

  // The loaded game is taken up, subsystem by subsystem, then play begins.
  Line("准备迎接文明");
  recordmend::DropUnknownIds(GameData::I());
  OnLoadDone.Invoke(LoadDonePhase::DailyMissions);
  OnLoadDone.Invoke(LoadDonePhase::Technology);
  OnLoadDone.Invoke(LoadDonePhase::LegacyRewards);
  PlayerInfo::Instance()->OnLoad();
  OnLoadDone.Invoke(LoadDonePhase::Officials);
  const bool banned = GameData::I().banGame;
  // A banned record keeps its notice on screen and the game halted.
  if (!banned) OnLoadDone.Invoke(LoadDonePhase::NoticeClosed);
  OnLoadDone.Invoke(LoadDonePhase::Tutorial);
  OnLoadDone.Invoke(LoadDonePhase::BuildList);
  OnLoadDone.Invoke(LoadDonePhase::OfflineTimers);
  StartCoroutine(LoadSaleData());
  FixOld_LoadDone();
  if (!banned) Time::SetTimeScale(1);
  OnLoadDone.Invoke(LoadDonePhase::Interface);
  if (loadingMask != nullptr) loadingMask->SetActive(false);
  bootDone = true;
  StartCoroutine(AutoSave());
}

void GameSaver::Save() {
  Debug::Log("开始i保持");
  if (!isLoadDone) {
    Debug::Log("保存失败-上次保存");
    return;
  }
  WriteSave();
}

void GameSaver::WriteSave() {
  // The leave time is stamped before the file is written, so the file holds the time of this save.
  if (const auto [can, time] = GetTime::Snapshot(); can) GameData::I().leaveTime = time;
  DataManager* manager = dataManager != nullptr ? dataManager : DataManager::Instance();
  manager->Save();  // reports its own failure
  try {
    SaveFile::Save(kConfigKey, config, ConfigSettings());
  } catch (const std::exception& e) {
    Debug::LogError(std::string("保存设置失败: ") + e.what());
  }
}

SaveSettings GameSaver::ConfigSettings() {
  SaveSettings s = SaveFile::Default();
  s.path = kConfigFile;
  return s;
}

void GameSaver::Record(ISavable* savable) {
  if (savable == nullptr) return;
  GameSaver* saver = Instance();
  saver->OnSaveEvent.Subscribe([savable] { savable->Save(); }, savable);
  saver->OnLoadEvent.Subscribe([savable] { savable->Load(); }, savable);
  saver->OnDeleteDataEvent.Subscribe([savable] { savable->DeleteSaveData(); }, savable);
}

Routine GameSaver::AutoSave() {
  for (;;) {
    co_await WaitForSeconds(300);
    Save();
  }
}

void GameSaver::OnApplicationPause(bool paused) {
  if (paused && !gamePaused) {
    gamePaused = true;
    if (!leaveDecided) Save();
  }
}

void GameSaver::OnApplicationFocus(bool focused) {
  // Sent away (minimised), the game saved but kept running: the time until it returns was played, its
  // countdowns ran down with it. So a return grants nothing and moves nothing; only the time the game was
  // not running, measured at the next load, is time away.
  if (focused && gamePaused) gamePaused = false;
}

void GameSaver::QuitFun() { Application::Quit(); }

void GameSaver::GoToMicroblog() {
  StorePlatform::Current().OpenUrl(microblogUrl);
}

void GameSaver::GoToVideoSite() {
  StorePlatform::Current().OpenUrl(videoSiteUrl);
}

void GameManager::Exit() { Application::Quit(); }
