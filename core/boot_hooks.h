// The steps of the boot and of saving that belong to subsystems built on top of core, each replaceable.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/game_records.h"
#include "core/game_types.h"
#include "engine/routine.h"

/// Each later subsystem installs its step when the game scene is built; the defaults do the least the boot
/// needs, so the boot runs end to end with whatever is installed.
struct BootHooks {
  std::function<void()> startCrashReporter;
  std::function<void()> mapStart;        ///< begins the map generation
  std::function<bool()> mapInited;       ///< the map generation has finished
  std::function<int()> mapSize;          ///< cells per side of the map grid
  std::function<void(int, int)> cellGetRound;  ///< one cell caches its neighbours
  /// Visits every cell of the map grid, first index outer, with its location and type.
  std::function<void(const std::function<void(Location, CellType)>&)> forEachMapCell;
  /// Puts one saved cell record on the map (its terrain and its building).
  std::function<void(CellData&)> restoreCellRecord;
  std::function<void()> setStartBuilding;       ///< a new world's start buildings
  std::function<void()> refreshAdjoinAll;       ///< recompute every building's adjacency
  std::function<void(int64_t level)> marketRestoreLevel;  ///< bring the market to its saved level
  std::function<void()> startDecision;   ///< legacy conversion, new world or newest save
  std::function<engine::Routine()> loadRoutine;  ///< turns the loaded record into the running game; sets isLoadDone
  std::function<void()> playTeach;
  std::function<void()> marketPricesInit;
  std::function<void(CiviliztionType)> enterCivilisation;
  std::function<void()> startWarOffers;
  std::function<void()> dailyMissionOnLoad;
  std::function<void()> technologyOnLoad;
  std::function<void()> legacyCheckRewardBuilding;
  std::function<void()> officialLoad;
  std::function<void()> hideConfirmBox;
  std::function<void()> guideInit;
  std::function<void()> buildListOnLoadDone;
  std::function<void(int)> refreshTime;  ///< offline timer correction with the seconds away
  std::function<void()> loadSaleData;
  std::function<void()> fixOldLoadDone;
  std::function<void()> uiRefresh;
  std::function<void()> save;            ///< writes a save file and the settings file
  std::function<void()> offlineReward;   ///< on regaining the focus after a pause
  std::function<void(const std::string&)> openUrl;
  std::function<int()> buildingCount;            ///< placed buildings (status and summary)
  std::function<std::string()> newestSaveFile;   ///< path of the newest save file, "" when none

  // ---- saving and loading: calls into subsystems built later; an empty slot is skipped ----
  std::function<int()> versionIndex;                    ///< the build's version index (default: GameSaver's)
  std::function<void(const std::string&)> postToast;    ///< a toast through the toast window's message list
  std::function<void(const std::string&)> showConfirm;  ///< the confirm box with a text and no action
  std::function<void(bool)> setSoundOff;                ///< the sound manager's mute flag
  std::function<void()> cloudUpload;                    ///< upload the newest save to the cloud slots
  std::function<void()> listBackups;                    ///< rebuild and show the backup list
  std::function<void()> communityRewardStart;           ///< start the community-reward check
  std::function<void()> communityRewardStop;            ///< stop its routines and hide its button
  std::function<void()> warMissionsLoad;                ///< the war-mission manager takes the record's offers
  std::function<void()> legacyResourceTypesToString;    ///< the legacy record translates its resource types
  std::function<void(bool)> setTeachActive;             ///< first-run teaching enabled or not
  std::function<void(bool)> showVersionButton;          ///< the version-notice button shown or hidden
  std::function<void(const std::vector<AgeType>&)> ageLoadFirstInto;  ///< ages already entered once
  std::function<void(const std::string&)> guideSetLastStep;           ///< the tutorial's last finished step
  std::function<void(const std::string&)> ageMissionDone;  ///< every age mission with this id counts as done
  std::function<void()> ageCheckPlayerAge;
  std::function<void()> showCivilisationWindow;
  std::function<void(AgeType, CiviliztionType)> ageUnlockUniqueBuilding;
  std::function<void()> ageOnLoadUnlock;     ///< a new world's first unlocks
  std::function<void()> technologyRefresh;   ///< a new world's technology list
  std::function<void()> officialRestart;     ///< the officials' reset when the civilisation is sold
  std::function<void()> marketRefreshGolboRes;  ///< refresh the market's sale entries
  std::function<void()> openForum;              ///< the store platform's forum page
  std::function<void()> fetchForumNotifications;
};

BootHooks& Boot();
void ResetBoot();
