// The rewarded-video side of the ads: the ad platform's interface with its desktop and recording stand-ins,
// the adapter over it (`MediationAdsMgr`) and the hand-over of rewards to the main thread (`AdsManager`).
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/mono_singleton.h"
#include "engine/ui.h"

using AdsAction = std::function<void()>;

/// The ad-mediation platform as the game uses it: initialise, one rewarded-video placement loaded by the
/// platform, readiness, show. It reports a watched video by calling the reward listener, from any thread.
class AdsPlatform {
 public:
  virtual ~AdsPlatform() = default;
  virtual void Init(const std::string& appId, const std::string& appKey, const std::string& placement,
                    std::function<void()> onReward) = 0;
  virtual bool IsReady(const std::string& placement) = 0;
  virtual void Show(const std::string& placement) = 0;
  /// Called every frame on the main thread (a stand-in without a platform of its own plays here).
  virtual void Tick(float /*realSeconds*/) {}
};

/// The desktop has no ad platform. When a reward is offered for an ad the player sees a short panel in
/// the window counting down "广告播放中" for a few seconds, and then the reward is reported as a watched
/// video would be. Without a panel (headless runs) the reward is reported at once. With ads turned off
/// (`adsOff`) it answers "not ready", and the entry grants without showing anything.
class DesktopAdsPlatform : public AdsPlatform {
 public:
  static constexpr float kSeconds = 3.0f;
  static inline bool adsOff = false;  ///< a setting: no ads are shown

  engine::SceneObject* panel = nullptr;  ///< the countdown panel (none headless)
  engine::Text* countdown = nullptr;

  void Init(const std::string& appId, const std::string& appKey, const std::string& placement,
            std::function<void()> onReward) override;
  bool IsReady(const std::string& placement) override;
  void Show(const std::string& placement) override;
  void Tick(float realSeconds) override;
  bool Playing() const { return left_ > 0; }

 private:
  std::function<void()> onReward_;
  float left_ = 0;
};

/// An ad platform kept in memory for tests: it records what the game asked, is ready while `ready` is set,
/// and reports a reward only when the test says so, on the thread the test chooses.
class RecordingAdsPlatform : public AdsPlatform {
 public:
  struct Log {
    std::mutex m;
    std::vector<std::string> calls;  ///< "Init appId,appKey,placement", "Show placement"
    std::function<void()> onReward;
    bool ready = true;
  };
  explicit RecordingAdsPlatform(std::shared_ptr<Log> log) : log_(std::move(log)) {}
  void Init(const std::string& appId, const std::string& appKey, const std::string& placement,
            std::function<void()> onReward) override;
  bool IsReady(const std::string& placement) override;
  void Show(const std::string& placement) override;
  /// Reports a watched video as the platform's own thread would.
  static void Reward(Log& log);

 private:
  std::shared_ptr<Log> log_;
};

/// The interface of an ad adapter.
class IAdsAdpter {
 public:
  virtual ~IAdsAdpter() = default;
  virtual void LoadAds() = 0;
  virtual bool IsReady() = 0;
  /// Shows an ad; the action runs on the main thread once the platform reports the reward.
  virtual void Show(AdsAction action) = 0;
  virtual void AddFailedAction(std::function<void(AdsAction)> action) = 0;
  virtual void OnFailed(AdsAction action) = 0;
  virtual void OnLoadFailed() = 0;
  virtual void OnGetReward() = 0;
  virtual void SetDoneEvent(AdsAction action) = 0;
  virtual void Close() = 0;
};

/// Rewards reported by the platform, waiting for the main thread. The platform may report from its own
/// thread; each report takes the oldest shown ad's action, so a report without a shown ad grants nothing
/// and two reports before a frame both arrive.
class AdsManager : public MonoSingleton<AdsManager> {
 public:
  IAdsAdpter* adsAdpter = nullptr;

  void Awake() override;
  void Update() override;
  /// An ad was shown: its action waits for the platform's report.
  static void Expect(AdsAction action);
  /// The platform reported a watched video (any thread).
  static void Report();
  /// Runs every reward that arrived, on the main thread; an action that fails is logged and dropped.
  static void RunWaiting();
  static size_t Expected();
  static void Clear();

  void GoToMicroblog();
  void GoToStorePage();
  void GoToSecondStore();
};

/// The only ad adapter: initialises the platform when the scene starts, shows its video, and hands each
/// reported reward to AdsManager.
class MediationAdsMgr : public MonoSingleton<MediationAdsMgr>, public IAdsAdpter {
 public:
  /// The platform for the next adapter (tests put a recording one here); the desktop stand-in otherwise.
  static inline std::unique_ptr<AdsPlatform> nextPlatform;
  /// The platform's ids are settings.
  static inline std::string an_appID = "desktop";
  static inline std::string an_appKey = "";
  static inline std::string an_placement = "rewarded";

  bool startInit = true;
  bool debugMode = false;
  std::string appID, appKey, placement;
  std::unique_ptr<AdsPlatform> platform;
  engine::SceneObject* desktopPanel = nullptr;  ///< the desktop stand-in's countdown (wired by the builder)
  engine::Text* desktopCountdown = nullptr;

  void Awake() override;
  void Update() override;

  void LoadAds() override {}
  bool IsReady() override;
  void Show(AdsAction action) override;
  void AddFailedAction(std::function<void(AdsAction)> /*action*/) override {}
  void OnFailed(AdsAction /*action*/) override {}
  void OnLoadFailed() override {}
  void OnGetReward() override { AdsManager::Report(); }
  void SetDoneEvent(AdsAction /*action*/) override {}
  void Close() override {}
  /// Shows an ad whose reward only writes a log line.
  void TestAdsPlay();
};
