// The war offers over time: a draw of new offers every 60 to 269 s and the one-second countdown of each.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/game_records.h"
#include "engine/big_integer.h"
#include "engine/event.h"
#include "engine/mono_singleton.h"
#include "engine/routine.h"

class AtWarWindow;

class EnemytroopManager : public MonoSingleton<EnemytroopManager> {
 public:
  static constexpr int kMaxListForDraw = 9;     ///< a draw adds offers only to a list of this many or fewer
  static constexpr int kMostDrawn = 4;          ///< the most offers one draw adds
  /// The longest list the draws make; a loaded list past it is cut to it.
  static constexpr int kMaxList = kMaxListForDraw + kMostDrawn;
  static constexpr float kFixedForce = 65800;   ///< the force of the ten offers of AddMission()
  static constexpr const char* kScoutMessage = "报告，发现敌人踪迹，请打开战争面板查看！";

  std::vector<Troop> enemyTroops;
  std::vector<std::string> missionNames;  ///< from the data folder "WarMission"
  BigInteger refreshCost;
  engine::Ref<AtWarWindow> warWindow;  ///< the war window of the scene (it follows the two events below)
  engine::Event<> OnMissionChange;
  /// Every second of the offers' countdown, true when some offers expired: the open war window redraws.
  engine::Event<bool> OnOffersTicked;
  /// Offers came or went (a draw, an accepted battle won): the open war window shows the list again.
  engine::Event<> OnOffersShown;

  /// The offers: the live record's list itself, so that every save holds the offers as they stand.
  static std::vector<WarMission>& missions();
  /// Seconds until the next draw (saved in the record).
  static int32_t nextRefreshTime();
  static void SetNextRefreshTime(int32_t seconds);

  void Awake() override;
  /// The countdown starts with the scene.
  void Start() override;
  void OnDestroy() override;
  /// Starts the draws (once per scene: a second call restarts them).
  void StartGenerate();
  /// The boot's load step: the record's offers are the list (its first kMaxList, with a warning when there
  /// were more); an open window shows them.
  void OnLoad();

  /// Adds offers sized on the army's full force at its limits, each announced by a toast.
  void AddMission(int amount);
  /// Ten offers on a fixed force.
  void AddMission();
  /// Takes the refresh cost when the money suffices (nothing else).
  void GenerateMission();
  void MissionChange();
  /// Starts one more countdown.
  void UpDataMissions();

  /// One step of the draw routine and of the countdown routine.
  void GenerateStep();
  void CountDownStep();
  /// Rebuilds the war window when it is open.
  void ShowWindow();

 private:
  engine::Routine Generate();
  engine::Routine CountDown();
  void AppendOffer(int64_t fixAmount, float baseFix);
  engine::RoutineHandle generate_;
};
