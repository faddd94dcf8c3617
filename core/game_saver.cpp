// The boot routine, the save triggers and the application's pause and focus handling.
#include "core/game_saver.h"

#include "core/boot_hooks.h"
#include "core/data_manager.h"
#include "core/game_time.h"
#include "core/get_time.h"
#include "core/loading_text.h"
#include "core/player_info.h"
#include "engine/log.h"
#include "engine/time.h"

using engine::NextFrame;
using engine::Routine;
using engine::WaitForSeconds;
using engine::WaitUntil;

BootHooks& Boot() {
  static BootHooks hooks;
  return hooks;
}

void ResetBoot() { Boot() = BootHooks{}; }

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
  InstallSaveHooks();
}

void GameSaver::Start() {
  if (dataManager == nullptr) dataManager = DataManager::Instance();
  StartCoroutine(GameProgress());
}

void GameSaver::OnDestroy() {
  if (GameData::IsBound() && &GameData::I() == staitcGameData.get()) GameData::Bind(nullptr);
}

Routine GameSaver::GameProgress() {
  BootHooks& hooks = Boot();
  LoadingDeltialText* loading = LoadingDeltialText::Instance();

  // 1. The map.
  if (hooks.mapStart) hooks.mapStart();
  if (hooks.mapInited) co_await WaitUntil([&hooks] { return hooks.mapInited(); });

  // 2. The start decision and the load routine.
  Line("开始加载存档");
  if (hooks.startDecision) {
    hooks.startDecision();
  } else {
    // Nothing to load yet: a new world on the empty record.
    GameData::I().hasPlayedBefore = true;
    GameData::I().SetMoney(PlayerInfo::Instance()->startFounds);
  }
  GameData::I().AfterLoad();
  isLoadDone = false;
  if (hooks.loadRoutine) {
    StartCoroutine(hooks.loadRoutine());
  } else {
    haveFile = true;
    isLoadDone = true;
  }
  co_await WaitUntil([this] { return isLoadDone; });

  // 3. Teaching, prices, the clock, the civilisation, war offers.
  if (!haveFile && hooks.playTeach) hooks.playTeach();
  Line("市场价格信息");
  if (hooks.marketPricesInit) hooks.marketPricesInit();
  GameTime::Instance()->StartTime();
  if (PlayerInfo::kyType() != CiviliztionType::None && hooks.enterCivilisation)
    hooks.enterCivilisation(PlayerInfo::kyType());
  if (hooks.startWarOffers) hooks.startWarOffers();
  loading->interval = 1000;

  // 4. Every cell finds its neighbours, 50 a frame.
  const int size = hooks.mapSize ? hooks.mapSize() : 0;
  int count = 0;
  for (int i = 0; i < size; ++i) {
    for (int j = 0; j < size; ++j) {
      if (hooks.cellGetRound) hooks.cellGetRound(i, j);
      ++count;
      if (count % 50 == 0) {
        Line("视察领地" + std::to_string(count) + "/" + std::to_string(size * size));
        co_await NextFrame();
      }
    }
  }
  loading->interval = 10;
  co_await NextFrame();

  // 5. The load hooks, then play.
  Line("准备迎接文明");
  if (hooks.dailyMissionOnLoad) hooks.dailyMissionOnLoad();
  if (hooks.technologyOnLoad) hooks.technologyOnLoad();
  if (hooks.legacyCheckRewardBuilding) hooks.legacyCheckRewardBuilding();
  PlayerInfo::Instance()->OnLoad();
  if (hooks.officialLoad) hooks.officialLoad();
  const bool banned = GameData::I().banGame;
  // A banned record keeps its notice on screen and the game halted.
  if (!banned && hooks.hideConfirmBox) hooks.hideConfirmBox();
  if (hooks.guideInit) hooks.guideInit();
  if (hooks.buildListOnLoadDone) hooks.buildListOnLoadDone();
  if (hooks.refreshTime) hooks.refreshTime(rewardTime);
  if (hooks.loadSaleData) hooks.loadSaleData();
  if (hooks.fixOldLoadDone) hooks.fixOldLoadDone();
  if (!banned) Time::SetTimeScale(1);
  if (hooks.uiRefresh) hooks.uiRefresh();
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
  if (Boot().save) Boot().save();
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

int GameSaver::VersionIndex() { return Boot().versionIndex ? Boot().versionIndex() : kDefaultVersionIndex; }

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
    Save();
  }
}

void GameSaver::OnApplicationFocus(bool focused) {
  if (focused && gamePaused) {
    gamePaused = false;
    if (Boot().offlineReward) Boot().offlineReward();
  }
}

void GameSaver::QuitFun() { Application::Quit(); }

void GameSaver::GoToMicroblog() {
  if (Boot().openUrl) Boot().openUrl(microblogUrl);
}

void GameSaver::GoToVideoSite() {
  if (Boot().openUrl) Boot().openUrl(videoSiteUrl);
}

void GameManager::Exit() { Application::Quit(); }
