// The game saver: owner of the live game record and driver of the boot routine, saves and the settings.
#pragma once

#include <memory>
#include <string>

#include "core/game_data.h"
#include "engine/json.h"
#include "engine/mono_singleton.h"
#include "engine/ordered_map.h"
#include "engine/routine.h"

class GameSaver : public MonoSingleton<GameSaver> {
 public:
  /// The settings file's record: the mute flag and the low-performance mode.
  struct Config {
    bool isSoundOff = false;
    bool lowPreformance = false;
  };

  GameSaver();
  ~GameSaver() override;

  std::unique_ptr<GameData> staitcGameData;  ///< the live record; GameData::I() reads this
  engine::SceneObject* loadingMask = nullptr;
  Config config;
  bool haveFile = false;
  bool isLoadDone = false;
  bool isLoadGameDataDone = false;
  bool gamePaused = false;
  int rewardTime = 0;  ///< seconds away from the game, set by the offline reward
  engine::OrderedMap<TroopType, int64_t> offLineTroopReward;
  std::string sb;
  bool bootDone = false;  ///< the boot routine has run its last step

  /// Replaces the live record (a loaded or converted save); GameData::I() follows.
  void ReplaceRecord(std::unique_ptr<GameData> record);

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationFocus(bool focused) override;

  engine::Routine GameProgress();
  void Save();
  engine::Routine AutoSave();
  bool isSoundOff() const { return config.isSoundOff; }

  void QuitFun();
  void GoToMicroblog();
  void GoToVideoSite();
  void DayNoti() {}

  static inline std::string microblogUrl = "https://example.org/microblog";
  static inline std::string videoSiteUrl = "https://example.org/video";
};

CIV_RECORD(GameSaver::Config, isSoundOff, lowPreformance)

class GameManager : public MonoSingleton<GameManager> {
 public:
  void Exit();
};
