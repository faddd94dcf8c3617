// The ad platform stand-ins, the adapter over the platform and the main thread's hand-over of rewards.
#include "services/ads_manager.h"

#include <cmath>
#include <exception>

#include "engine/log.h"
#include "engine/process_state.h"
#include "engine/time.h"
#include "services/ads_button.h"

namespace {

/// The actions of shown ads, oldest first, and the rewards reported for them; the platform's thread and the
/// main thread meet only here, under the lock.
struct RewardQueue {
  std::mutex m;
  std::deque<AdsAction> shown;
  std::deque<AdsAction> arrived;
};

// The queue is a function-local static, so it is built on first use, whichever caller or thread
// comes first, and no static initialiser can meet it unbuilt.
RewardQueue& Q() {
  static RewardQueue q;
  return q;
}

// A reset drops both queues, so a reward from before it cannot pay afterwards, and also a platform
// that was set for the next adapter but not yet taken by one.
const bool kAdsReset = engine::RegisterReset(engine::ResetStage::State, "the rewarded ads' queue", [] {
  AdsManager::Clear();
  MediationAdsMgr::nextPlatform.reset();
});
const bool kAdsSettingsReset = engine::RegisterReset(engine::ResetStage::Settings, "the ads' settings", [] {
  DesktopAdsPlatform::adsOff = false;
  MediationAdsMgr::an_appID = "desktop";
  MediationAdsMgr::an_appKey = "";
  MediationAdsMgr::an_placement = "rewarded";
  AdsButton::microblogUrl = "https://example.org/microblog";
  AdsButton::storeUrl = "https://example.org/store";
  AdsButton::secondStoreUrl = "https://example.org/store2";
});

}  // namespace

// ---- the desktop stand-in ----

void DesktopAdsPlatform::Init(const std::string& /*appId*/, const std::string& /*appKey*/,
                              const std::string& /*placement*/, std::function<void()> onReward) {
  onReward_ = std::move(onReward);
}

// A running countdown answers "not ready", so a second offer through the entry is granted at once
// instead of restarting `left_` in the middle of the first.
bool DesktopAdsPlatform::IsReady(const std::string& /*placement*/) { return !adsOff && !Playing(); }

void DesktopAdsPlatform::Show(const std::string& /*placement*/) {
  // Here the report arrives inside Show itself, before it returns. The action must therefore
  // already be queued, which MediationAdsMgr::Show ensures by calling Expect first.
  if (panel == nullptr) {
    if (onReward_) onReward_();
    return;
  }
  left_ = kSeconds;
  panel->SetActive(true);
  // Rounding up keeps the number at 1 or more while the ad plays: 3.0 shows 3, 2.4 shows 3, 0.2
  // shows 1.
  if (countdown != nullptr) countdown->text = "广告播放中 " + std::to_string(static_cast<int>(std::ceil(left_)));
}

void DesktopAdsPlatform::Tick(float realSeconds) {
  // Frames without a countdown end here, so one showing reports one reward.
  if (left_ <= 0) return;
  left_ -= realSeconds;
  if (left_ > 0) {
    if (countdown != nullptr) countdown->text = "广告播放中 " + std::to_string(static_cast<int>(std::ceil(left_)));
    return;
  }
  // Cleared before the report, so Playing() is already false when the listener runs and another ad
  // could start from it.
  left_ = 0;
  if (panel != nullptr) panel->SetActive(false);
  if (onReward_) onReward_();
}

// ---- the recording stand-in ----

void RecordingAdsPlatform::Init(const std::string& appId, const std::string& appKey, const std::string& placement,
                                std::function<void()> onReward) {
  std::lock_guard<std::mutex> lock(log_->m);
  log_->calls.push_back("Init " + appId + "," + appKey + "," + placement);
  log_->onReward = std::move(onReward);
}

bool RecordingAdsPlatform::IsReady(const std::string& /*placement*/) {
  std::lock_guard<std::mutex> lock(log_->m);
  return log_->ready;
}

void RecordingAdsPlatform::Show(const std::string& placement) {
  std::lock_guard<std::mutex> lock(log_->m);
  log_->calls.push_back("Show " + placement);
}

void RecordingAdsPlatform::Reward(Log& log) {
  std::function<void()> report;
  {
    std::lock_guard<std::mutex> lock(log.m);
    // The listener is copied under the lock and called after it is released; a listener that
    // called back into this platform would otherwise deadlock on the mutex.
    report = log.onReward;
  }
  if (report) report();
}

// ---- the hand-over ----

void AdsManager::Awake() {
  MonoSingleton<AdsManager>::Awake();
  adsAdpter = MediationAdsMgr::InstanceIfAny();
}

// Picks up rewards that another thread reported since the last frame.
void AdsManager::Update() { RunWaiting(); }

void AdsManager::Expect(AdsAction action) {
  RewardQueue& q = Q();
  std::lock_guard<std::mutex> lock(q.m);
  q.shown.push_back(std::move(action));
}

void AdsManager::Report() {
  RewardQueue& q = Q();
  std::lock_guard<std::mutex> lock(q.m);
  if (q.shown.empty()) return;
  // Reports carry no identity, so order decides: with A and B shown, the first report moves A to
  // `arrived` and the second moves B.
  q.arrived.push_back(std::move(q.shown.front()));
  q.shown.pop_front();
}

void AdsManager::RunWaiting() {
  std::deque<AdsAction> run;
  {
    RewardQueue& q = Q();
    std::lock_guard<std::mutex> lock(q.m);
    // Swapping empties the queue under the lock, and the actions run without it. An action may
    // then show another ad, whose Expect takes the same lock; a reward that arrives meanwhile
    // waits for the next call.
    run.swap(q.arrived);
  }
  for (AdsAction& a : run) {
    // Each action has its own try block: if the second of three throws, the third still runs.
    try {
      if (a) a();
    } catch (const std::exception& e) {
      Debug::LogError(std::string("广告奖励出错 ") + e.what());
    }
  }
}

size_t AdsManager::Expected() {
  RewardQueue& q = Q();
  std::lock_guard<std::mutex> lock(q.m);
  return q.shown.size();
}

void AdsManager::Clear() {
  RewardQueue& q = Q();
  std::lock_guard<std::mutex> lock(q.m);
  q.shown.clear();
  q.arrived.clear();
}

void AdsManager::GoToMicroblog() { AdsButton::OpenUrl(AdsButton::microblogUrl); }
void AdsManager::GoToStorePage() { AdsButton::OpenUrl(AdsButton::storeUrl); }
void AdsManager::GoToSecondStore() { AdsButton::OpenUrl(AdsButton::secondStoreUrl); }

// ---- the adapter ----

void MediationAdsMgr::Awake() {
  MonoSingleton<MediationAdsMgr>::Awake();
  // Without initialisation `platform` stays null, IsReady answers false and the entry grants its
  // rewards without an ad.
  if (!startInit) return;
  appID = an_appID;
  placement = an_placement;
  appKey = an_appKey;
  if (nextPlatform) {
    platform = std::move(nextPlatform);
  } else {
    auto desktop = std::make_unique<DesktopAdsPlatform>();
    desktop->panel = desktopPanel;
    desktop->countdown = desktopCountdown;
    platform = std::move(desktop);
  }
  if (debugMode) Debug::Log("广告初始化 " + appID);
  // The listener captures nothing and calls a static method, so a late report from the platform's
  // thread does not touch this adapter.
  platform->Init(appID, appKey, placement, [] { AdsManager::Report(); });
}

void MediationAdsMgr::Update() {
  // Unscaled time keeps the countdown running while game time is slowed or stopped.
  if (platform) platform->Tick(Time::unscaledDeltaTime());
}

bool MediationAdsMgr::IsReady() { return platform != nullptr && platform->IsReady(placement); }

void MediationAdsMgr::Show(AdsAction action) {
  // Returning before Expect matters: an action queued with no ad behind it would take the report
  // of the next ad shown.
  if (!platform) return;
  AdsManager::Expect(std::move(action));
  platform->Show(placement);
}

void MediationAdsMgr::TestAdsPlay() {
  Show([] { Debug::Log("测试广告播放"); });
}
