// The one entry for every reward offered for an ad, under the day's cap of uses; the ad buttons it hides at
// the cap and the notice it shows. It is the program's `AdEntry`, the one the earlier rooms offer ads through.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/ad_entry.h"
#include "engine/mono_singleton.h"
#include "engine/ui.h"

/// The notice shown when the day's ads are used up.
class NotEnoughAds : public MonoSingleton<NotEnoughAds> {
 public:
  engine::SceneObject* mask = nullptr;
  engine::Text* amount = nullptr;
  /// "今日已达上限\r\n{limit}/{limit}".
  void Show(int limit);
  static std::string Text(int limit);
};

class AdsButton : public MonoSingleton<AdsButton> {
 public:
  static constexpr int kDailyCap = 150;

  std::vector<engine::Ref<AdsButtonChecker>> adsEntity;
  engine::SceneObject* waitMask = nullptr;

  /// The entry: below the day's cap the use is counted and the reward granted (after an ad when the ad
  /// adapter has one ready, at once otherwise); from the cap on the notice shows, the ad buttons hide and
  /// nothing is counted. Every use is counted, whatever checkCount says. False when the cap refused it.
  static bool OnAdsReady(std::function<void()> action, bool checkCount);
  /// Whether a reward may still be paid today: false from the day's cap on. A reward action tests it when it
  /// runs, so the use that reaches the cap is counted and pays nothing.
  static bool CanReward();

  void AddEntity(AdsButtonChecker* checker);
  void HideAllAds();
  void ShowAllAds();
  void CancelWaiting();

  void GoToMicroblog() const;
  void GoToStorePage() const;
  void GoToSecondStore() const;

  /// The pages of the three link buttons (settings).
  static inline std::string microblogUrl = "https://example.org/microblog";
  static inline std::string storeUrl = "https://example.org/store";
  static inline std::string secondStoreUrl = "https://example.org/store2";
  /// Opens a page in the desktop's browser ("xdg-open", started without a shell); false when it cannot.
  static bool OpenUrl(const std::string& url);
};
