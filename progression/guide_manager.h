// The tutorial: its steps as live goals, the current step, collecting a step's reward and moving along the
// chain; other subsystems call the static Check after the actions that can complete a step.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/mono_singleton.h"
#include "engine/ordered_map.h"
#include "engine/process_state.h"
#include "engine/routine.h"
#include "progression/guide_data.h"

class GuideUI;

/// A step as the game runs it: its goal is tested by IsDone, its rewards paid by OnDone.
class Guide {
 public:
  virtual ~Guide() = default;
  GuideMissionType missionType = GuideMissionType::None;
  std::string missionName;
  std::string missionID;
  int64_t reward = 0;
  std::string nextMissionID;
  std::vector<GuideExtraReward> extraReward;

  virtual void Init(const GuideSO& so);
  /// The step becomes current: what it noticed before is forgotten.
  virtual void Begin() {}
  virtual bool IsDone() const = 0;
  /// The money reward, then every extra reward in list order.
  virtual void OnDone();

  /// The live form of a step's kind; null for a kind outside the known goals.
  static std::unique_ptr<Guide> Make(const GuideSO& so);
};

/// A building of the type built since the step became current (a later build of another type keeps it met).
class BuildGuide : public Guide {
 public:
  std::string buildingID;
  void Init(const GuideSO& so) override;
  void Begin() override { built_ = false; }
  bool IsDone() const override;

 private:
  mutable bool built_ = false;
};

/// Some building of the type stands at the level or above.
class LevelGuide : public Guide {
 public:
  std::string buildingID;
  int64_t requirelevel = 0;
  void Init(const GuideSO& so) override;
  bool IsDone() const override;
};

/// The last economy pass produced at least the amount of the resource.
class ResourcesAmountGuide : public Guide {
 public:
  std::string resID;
  int64_t amount = 0;
  void Init(const GuideSO& so) override;
  bool IsDone() const override;
};

/// A battle won while the step was current.
class WarWInGuide : public Guide {
 public:
  bool IsDone() const override;
};

/// The technology is researched.
class TechGuide : public Guide {
 public:
  std::string techName;
  void Init(const GuideSO& so) override;
  bool IsDone() const override;
};

/// The game record's age has reached the goal.
class AgeGuide : public Guide {
 public:
  AgeType age = AgeType::PrimitiveAge;
  void Init(const GuideSO& so) override;
  bool IsDone() const override;
};

class GuideManager : public MonoSingleton<GuideManager> {
 public:
  std::vector<std::unique_ptr<Guide>> allGuide;    ///< every loaded step, in load order
  engine::OrderedMap<std::string, Guide*> guideList;  ///< id → step; the first loaded of an id wins
  Guide* current = nullptr;
  std::string firstId = guidedata::kFirstGuideId;
  GuideUI* ui = nullptr;
  bool isLoaded = false;
  float pollSeconds = 0.5f;  ///< game seconds between two looks at a production or research step

  /// The last building built since the current step began (the build list sets it before its check).
  static inline std::string lastBuildType;
  /// A battle was won since the current step began (the battle sets it).
  static inline bool isWarWin = false;
  /// Checks asked for so far: every action that can complete a step asks for one.
  static inline int checks = 0;

  /// Loads the steps of the folder "Guide" (a bad file is logged and leaves none).
  void Awake() override;
  /// Joins the load's tutorial step.
  void Start() override;
  void OnDestroy() override;

  /// Tells the panel whether the current step is met; nothing without a manager or a current step.
  static void Check();
  /// The id of the last finished step, kept in the record.
  static const std::string& lastDoneMissionID();
  static void SetLastDoneMissionID(const std::string& id);

  /// The load step: the step after the last finished one (or the first step) becomes current and shows.
  void InitGuideSystem();
  /// The done button: pays the current step when its goal is met, records it, and moves to the next.
  void OnDone();
  /// The step of that id becomes current, or the tutorial ends when the id names no step.
  void Next(const std::string& nextMissionID);
  /// Builds and wins from before the step do not count for it.
  static void ResetChecker();

  const Guide* Find(const std::string& id) const;
  /// The current step's id, empty when the tutorial is over.
  std::string CurrentId() const { return current != nullptr ? current->missionID : std::string(); }
  /// A routine looks at a production or research step every pollSeconds (one routine at a time).
  bool IsPolling() const { return engine::Scheduler::IsRunning(polling_); }

 private:
  void Become(Guide* step);
  static bool Polled(const Guide* g);
  engine::Routine Poll();
  engine::RoutineHandle polling_;
};

inline const bool kGuideReset = engine::RegisterReset(engine::ResetStage::State, "the tutorial's marks", [] {
  GuideManager::lastBuildType.clear();
  GuideManager::isWarWin = false;
  GuideManager::checks = 0;
});
