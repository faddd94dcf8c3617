// The game saver: owner of the live game record and driver of the boot routine, saves and the settings.
#pragma once

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/game_data.h"
#include "engine/event.h"
#include "engine/json.h"
#include "engine/mono_singleton.h"
#include "engine/ordered_map.h"
#include "engine/routine.h"
#include "engine/storage/save_file.h"

class DataManager;

/// An object whose own saved state follows the game's loads (only the load event is raised).
class ISavable {
 public:
  virtual ~ISavable() = default;
  virtual void Save() = 0;
  virtual void Load() = 0;
  virtual void DeleteSaveData() = 0;
};

/// The boot's step after the cells found their neighbours, where the subsystems that keep state of their own
/// take up the loaded game; each phase is raised in its place in GameProgress, in this order.
enum class LoadDonePhase {
  DailyMissions,  ///< the daily missions take up their day
  Technology,     ///< the technologies take up their research
  LegacyRewards,  ///< the legacy checks its reward buildings
  Officials,      ///< the officials take up their offices
  NoticeClosed,   ///< the loading's confirm box closes (not raised for a banned record, whose notice stays)
  Tutorial,       ///< the tutorial takes up its current step
  BuildList,      ///< the build list offers the ages reached
  OfflineTimers,  ///< the timers correct themselves for the time away (GameSaver::rewardTime seconds)
  Interface,      ///< after the game runs again: the status bar shows the loaded game
  Count
};

/// The boot's other steps that subsystems of later folders take part in, each raised in its place (the load
/// routine, the game progress, a new world, the sale); a phase without listeners does nothing.
enum class BootPhase {
  CommunityRewardCheck,  ///< before the cells: the community reward checks its code while it is not taken
  WarOffersLoad,         ///< after the subsystems' own loads: the war offers take up the saved ones
  CommunityRewardTaken,  ///< the community reward, once taken, stops its timers
  WarOffersGenerate,     ///< after the civilisation is entered: war offers are drawn
  NewWorldTechnology,    ///< a new world, after the civilisation choice: the technologies are rebuilt
  SaleOffices,           ///< the civilisation is sold: the offices start again (unheard: the record's do)
  Count
};

/// What the time away granted and the money it offers, as the offline reward window shows it.
struct OfflineRewardOffer {
  std::string time;                                    ///< the time away, in hours ("2.0小时")
  BigInteger profit;                                   ///< the money offered, plain (three times for an ad)
  engine::OrderedMap<std::string, int64_t> resources;  ///< what each stock really changed by
  engine::OrderedMap<TroopType, int64_t> troops;       ///< the troops granted
  int64_t techPoint = 0;                               ///< the technology points granted

  /// Nothing granted and no money offered: there is nothing to show.
  bool Empty() const;
};

class GameSaver : public MonoSingleton<GameSaver> {
 public:
  /// The settings file's record: the mute flag and the low-performance mode.
  struct Config {
    bool isSoundOff = false;
    bool lowPreformance = false;
  };

  /// Version index of this build.
  static constexpr int kDefaultVersionIndex = 11100;
  /// The application version players and reports see (the index above, written out).
  static constexpr const char* kAppVersion = "1.11.0";
  static constexpr const char* kConfigFile = "config.sav";
  static constexpr const char* kConfigKey = "config";

  GameSaver();
  ~GameSaver() override;

  DataManager* dataManager = nullptr;  ///< found (or made) when the boot starts if not wired

  std::unique_ptr<GameData> staitcGameData;  ///< the live record; GameData::I() reads this
  engine::SceneObject* loadingMask = nullptr;
  /// The version-notice button, shown by the load when the record was saved by an older build (wired by the
  /// services' scene builder; none in a scene without it).
  engine::SceneObject* versionButton = nullptr;
  Config config;
  bool haveFile = false;
  bool isLoadDone = false;
  bool isLoadGameDataDone = false;
  bool gamePaused = false;
  /// The player left from the menu, with or without a save of the menu's own: being sent away on the way
  /// out writes nothing more.
  bool leaveDecided = false;
  bool canShowGroup = false;  ///< set by a tutorial reward (the community group may be shown)
  int rewardTime = 0;  ///< seconds away from the game, set by the offline reward
  engine::OrderedMap<TroopType, int64_t> offLineTroopReward;
  /// The offline reward's last offer that was shown; its money is due until one choice takes it
  /// (corecmd::TakeOfflineReward).
  OfflineRewardOffer offlineOffer;
  bool offlineMoneyDue = false;
  std::string sb;
  bool bootDone = false;  ///< the boot routine has run its last step
  /// The world was created in this scene: its cells and buildings are already on the map.
  bool worldCreatedHere = false;
  /// The record's savedVersion as the load found it, before the load stamps this build's; the largest
  /// int until a load has run, so that no fix runs.
  int32_t loadedVersion = INT32_MAX;
  engine::Event<> OnSaveEvent;
  engine::Event<> OnLoadEvent;
  engine::Event<> OnDeleteDataEvent;
  /// The load-done step of the boot: a subsystem joins its phase and needs nothing of the boot's code.
  engine::PhasedEvent<LoadDonePhase> OnLoadDone;
  /// The boot's steps a subsystem joins in its Start.
  engine::PhasedEvent<BootPhase> OnBoot;
  /// The seconds away the offline reward measured, before any reward (the mail reporter logs them).
  engine::Event<int64_t> OnTimeAway;

  /// Replaces the live record (a loaded or converted save); GameData::I() follows.
  void ReplaceRecord(std::unique_ptr<GameData> record);

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationFocus(bool focused) override;

  engine::Routine GameProgress();
  /// Saves the game and the settings: refused until the load has finished.
  void Save();
  /// The writing steps of Save: leave time, save file, settings file.
  void WriteSave();
  /// The reward for the time away (seconds; -1: measured from the record's leave time by the network
  /// clock): the mission timers move on, and from five minutes on troops, technology points and resources
  /// are granted and money is offered in the offline reward window. Nothing without a network time, for a
  /// world never left, or for a leave time in the future.
  void OffLineReward(int targetTime);
  /// The countdowns of the market, the trade orders and the war offers moved on by the time away, 3 s of
  /// game time after it starts (the boot's last step starts it); RefreshTimeNow is its step.
  engine::Routine RefreshTime(int time);
  static void RefreshTimeNow(int time);
  // What the later rooms do for the offline reward, each set when the program starts by the room where that
  // code is defined: unset, the reward grants no troops, opens no window and keeps the delays at 300 s.
  /// Grants up to gain troops of the kind within its limit; answers the troops granted (0 without an army).
  static inline int64_t (*grantOfflineTroops)(TroopType type, int64_t gain) = nullptr;
  /// Opens the offline reward window on the offer.
  static inline void (*showOfflineReward)(const OfflineRewardOffer& offer) = nullptr;
  /// The delays after which the market's prices and the trade orders refresh (null: none in the scene).
  static inline const float* (*pricesRefreshDelay)() = nullptr;
  static inline const float* (*ordersRefreshDelay)() = nullptr;
  engine::Routine AutoSave();
  /// Every real second: a new failure of the network clock goes into the log.
  engine::Routine ReportClockFailures();
  bool isSoundOff() const { return config.isSoundOff; }

  /// Subscribes the object's operations to the three events; unsubscribe with the object as owner.
  static void Record(ISavable* savable);

  // ---- loading ----
  /// The load routine: turns the record from the start decision into the running game; sets isLoadDone.
  engine::Routine OnLoad();
  /// Reads the settings file; unreadable settings count as sound on and low-performance off.
  void LoadConfig();
  /// Turns the sale list of older saves into sale entries, one id a frame.
  engine::Routine LoadSaleData();
  /// The version fixes of older records, by savedVersion.
  void FixOld();
  /// Merges the player's troops into one entry per type, amounts summed.
  void FixTroop();
  /// Creates a new world and saves it.
  void OnNewGameStart();
  /// Resets the live state when the civilisation is sold.
  void SellKY();

  // ---- the boot's steps that are the later rooms' own code, defined in their rooms ----
  // The city's (city/city_boot.cpp).
  /// Generates the map; ends once it is made.
  engine::Routine MakeMap();
  /// Every cell finds its neighbours, 50 a frame, the loading line counting them.
  engine::Routine FindNeighbours();
  /// Every cell of the map grid with its type, first index outer.
  static std::vector<std::pair<Location, CellType>> MapCells();
  /// Puts every record of the live cell map on the map; sets isLoadGameDataDone.
  engine::Routine LoadGameData();
  void InitPrices();
  /// The record's market level (above 1) on the market building.
  void RestoreMarket();
  /// The market's goods follow the sale entries.
  void RefreshMarketGoods();
  /// The version fix that needs the buildings: after the boot.
  void FixOld_LoadDone();
  void PlaceStartBuildings();

  // The progression's (progression/progression_boot.cpp).
  /// Whether the first-run teaching follows the load.
  void SetFirstRunTeaching(bool on);
  /// Starts the first-run teaching, for a boot without a record or with a first run's record.
  void StartTeaching();
  /// Enters the record's civilisation (one is chosen).
  void EnterCivilisation();
  void ShowCivilisationChoice();
  /// The ages the record entered.
  void RestoreAgesEntered();
  /// The tutorial's last done step, the age missions done, the age reached.
  void RestoreTutorialAndAges();
  void LoadAgeMission();
  /// The unique buildings of the record's age for the civilisation.
  void UnlockUniqueBuildings(CiviliztionType ky);
  /// A new world's first unlocks.
  void UnlockFirstAge();

  /// This build's version index.
  static int VersionIndex() { return kDefaultVersionIndex; }
  static SaveSettings ConfigSettings();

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
