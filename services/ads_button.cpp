// The rewarded-ad entry, its buttons and the cap notice.
#include "services/ads_button.h"

#include <exception>

#include "engine/log.h"
#include "engine/process.h"
#include "progression/daily_mission_mgr.h"
#include "progression/legacy.h"
#include "services/ads_manager.h"

namespace {
/// The earlier rooms' ad entry is this one: the cap, the count, the ad platform and the buttons it hides.
class ServicesAdEntry : public AdEntry {
 public:
  bool Offer(std::function<void()> action, bool checkCount) override {
    return AdsButton::OnAdsReady(std::move(action), checkCount);
  }
  bool CanReward() override { return AdsButton::CanReward(); }
  void AddButton(AdsButtonChecker* button) override { AdsButton::Instance()->AddEntity(button); }
};

ServicesAdEntry gEntry;
const bool kEntry = AdEntry::SetDefault(&gEntry);
}  // namespace

std::string NotEnoughAds::Text(int limit) {
  return "今日已达上限\r\n" + std::to_string(limit) + "/" + std::to_string(limit);
}

void NotEnoughAds::Show(int limit) {
  if (mask != nullptr) mask->SetActive(true);
  if (amount != nullptr) amount->text = Text(limit);
}

bool AdsButton::OnAdsReady(std::function<void()> action, bool /*checkCount*/) {
  const int n = DailyMissionMgr::day().dailyAdsAmount;
  if (n >= kDailyCap) {
    NotEnoughAds::Instance()->Show(kDailyCap);
    if (AdsButton* self = InstanceIfAny()) self->HideAllAds();
    return false;
  }
  // The count rises before the reward runs, so a reward that tests CanReward sees the use it came with.
  auto wrapped = [action = std::move(action)] {
    Legacy::AddAdsCount();
    if (action) action();
  };
  MediationAdsMgr* ads = MediationAdsMgr::InstanceIfAny();
  if (ads != nullptr && ads->IsReady()) {
    ads->Show(std::move(wrapped));
    AdsManager::RunWaiting();  // a platform that reported at once pays in this same call
    return true;
  }
  wrapped();
  return true;
}

bool AdsButton::CanReward() { return !DailyMissionMgr::IsAdsLimit(); }

void AdsButton::AddEntity(AdsButtonChecker* checker) {
  for (const auto& e : adsEntity)
    if (e.get() == checker) return;
  adsEntity.emplace_back(checker);
  // A button made after the cap was reached stays hidden with the others.
  if (!CanReward()) checker->gameObject()->SetActive(false);
}

void AdsButton::HideAllAds() {
  try {
    for (const auto& e : adsEntity)
      if (AdsButtonChecker* c = e.get()) c->gameObject()->SetActive(false);
  } catch (const std::exception& e) {
    Debug::LogError(e.what());
  }
}

void AdsButton::ShowAllAds() {
  try {
    for (const auto& e : adsEntity)
      if (AdsButtonChecker* c = e.get()) c->gameObject()->SetActive(true);
  } catch (const std::exception& e) {
    Debug::LogError(e.what());
  }
}

void AdsButton::CancelWaiting() {
  StopAllCoroutines();
  if (waitMask != nullptr) waitMask->SetActive(false);
}

bool AdsButton::OpenUrl(const std::string& url) {
  if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) return false;
  const std::filesystem::path tool = engine::process::FindOnPath("xdg-open");
  if (tool.empty()) {
    Debug::Log("打开网页 " + url);
    return false;
  }
  std::string error;
  if (!engine::process::Spawn(tool, {url}, &error)) {
    Debug::LogWarning(error);
    return false;
  }
  return true;
}

void AdsButton::GoToMicroblog() const { OpenUrl(microblogUrl); }
void AdsButton::GoToStorePage() const { OpenUrl(storeUrl); }
void AdsButton::GoToSecondStore() const { OpenUrl(secondStoreUrl); }
