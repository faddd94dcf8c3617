// The rewarded ads as the game's rooms use them: a reward offered for an ad under the day's cap, the
// question whether a reward may still be paid, and the ad buttons that hide at the cap. The services' ad
// entry (`AdsButton`) implements it; a program without it grants every reward at once and counts nothing.
#pragma once

#include <functional>

#include "engine/scene.h"

/// Base of the ad buttons: registered with the ad entry when it wakes, hidden with the others at the cap.
class AdsButtonChecker : public engine::Component {
 public:
  void Start() override;
};

class AdEntry {
 public:
  virtual ~AdEntry() = default;
  /// Offers the reward for an ad: below the day's cap the use is counted and the reward granted; from the
  /// cap on nothing is counted or granted. False when the cap refused it.
  virtual bool Offer(std::function<void()> action, bool checkCount) = 0;
  /// Whether a reward may still be paid today. A reward action tests it when it runs.
  virtual bool CanReward() = 0;
  /// Keeps an ad button, to hide it with the others at the cap.
  virtual void AddButton(AdsButtonChecker* button) = 0;

  /// The entry in use: the one registered at start, else the one that grants at once.
  static AdEntry& Current();
  /// Registers the program's entry (once, at start, by the room that implements it).
  static bool SetDefault(AdEntry* entry);
};
