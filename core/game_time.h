// The game clock and the economy tick: the clock loop, the bucketed building pass, pass speed and pause.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/game_types.h"
#include "engine/event.h"
#include "engine/mono_singleton.h"
#include "engine/routine.h"
#include "engine/ui.h"

class PlayerInfo;

/// One building's step of the economy pass.
struct BuildingAction {
  std::function<void()> action;
  Location loc;
  uint64_t id = 0;  ///< given by AddBuildingPass; identifies this action for removal
  /// A plain call run(target) used instead of action when set: the buildings' own steps, thousands a pass.
  void (*run)(void* target) = nullptr;
  void* target = nullptr;
  /// Optional: asks the memory for what run(target) will read, a step or two before it runs (stage 0: the
  /// target itself; stage 1, a step later: what the target points to). It must not change anything.
  void (*warm)(const void* target, int stage) = nullptr;
  /// Optional, instead of warm: up to two spans of memory the step reads, asked for two steps ahead
  /// without a call.
  struct Span {
    const void* at = nullptr;
    uint32_t bytes = 0;
  };
  Span warmSpans[2];
  void OnAction() const {
    if (run != nullptr) run(target);
    else if (action) action();
  }
};

/// The phases of the end of an economy pass, after its last bucket and before its closing frame, in the
/// order they run: the status bar takes the pass's pools, then the sailing lines make their pass.
enum class PassEndPhase { StatusBar, Sailing, Count };

/// What the city adds to the clock's pass, set once at start-up by the city: the clock itself knows no
/// buildings. Each is optional; a program without a city leaves them empty.
struct CityPassHooks {
  void (*begin)() = nullptr;            ///< the start of every pass, before its first bucket
  void (*bucketsDone)() = nullptr;      ///< after the last bucket, before the pass's end phases
  void (*passOffset)(float) = nullptr;  ///< the pass speed's offset changed
};

class GameTime : public MonoSingleton<GameTime> {
 public:
  static inline CityPassHooks cityPass;

  PlayerInfo* playerInfo = nullptr;
  float defaultUnitTime = 1.0f;   ///< seconds of game time between clock ticks; base of the pass time
  float unitTime = 1.25f;         ///< seconds of game time one economy pass takes
  float defaltpassOffset = 0.005f;
  int defaultAmount = 20;         ///< number of buckets
  std::vector<std::vector<BuildingAction>> buildingActions;
  int currentIndex = 0;
  static inline bool startProtect = false;
  bool isRunning = true;

  engine::Event<PlayerInfo*> Buildingpass;
  engine::Event<> TimePass;
  engine::Event<> OnBuildingProfitRefreshDone;
  /// The end of a pass's buckets, by phase; the status bar's phase is raised only with a player.
  engine::PhasedEvent<PassEndPhase, PlayerInfo*> OnPassEnd;

  int64_t passesCompleted = 0;  ///< economy passes closed since the clock started (status and summary)

  void StartTime();
  /// Queues a building's action; returns the id that removes exactly this action.
  uint64_t AddBuildingPass(BuildingAction action);
  /// Removes the first queued action of the building at loc (first bucket that holds one).
  void MinusBuildingPass(Location loc);
  /// Removes the action with this id; false when none is queued.
  bool MinusBuildingPassById(uint64_t id);
  size_t QueuedActionCount() const;

  void SetDelayRate(float v);
  void FastMode() { unitTime = 1; }
  void NormalMode() { unitTime = 1.2f; }
  /// Runs action after time seconds of game time; nothing when action is empty.
  void DelayDo(std::function<void()> action, float time);

  void OnApplicationQuit() override;

  /// Runs every action of one bucket in order, as the pass does (an action may add or remove actions).
  void RunBucket(size_t bucket);
  /// A number of the bucket being run, new for every run (0 outside one): what a step derives from state
  /// no step changes may be kept for the rest of the bucket under it. No frame passes inside a bucket.
  static uint64_t BucketSerial() { return bucketSerial_; }

 private:
  engine::Routine Running();
  engine::Routine BuildingPass();
  static engine::Routine Delayed(std::function<void()> action, float time);
  void RemoveAt(size_t bucket, size_t index);

  uint64_t lastActionId_ = 0;
  static inline uint64_t bucketSerial_ = 0;
  static inline uint64_t lastBucketSerial_ = 0;
  // Position of the pass walking the buckets, so a removal during the walk skips nothing.
  int walkBucket_ = -1;
  size_t walkIndex_ = 0;
};

/// The settings asset "Setting" and the saved low-performance flag.
struct GameSettingSO {
  bool soundOff = false;
  bool lowPreformance = false;
};

class GolboSetting : public MonoSingleton<GolboSetting> {
 public:
  static bool isLowPre();
  static void SetIsLowPre(bool on);
  static bool isSoundOff();
  static void SetIsSoundOff(bool on);
  static void OnlowChange(bool on);
  static GameSettingSO& setting();
};

class LowPreformanceSwtich : public MonoSingleton<LowPreformanceSwtich> {
 public:
  engine::SceneObject* on = nullptr;
  engine::SceneObject* off = nullptr;
};

/// The pause button: toggles the time scale between 1 and 0.
class Pause : public engine::Component {
 public:
  Color normal = Color::white();
  Color pauseColor = Color(1, 0.5f, 0.5f, 1);
  engine::Image* text = nullptr;
  void OnPause();
};
