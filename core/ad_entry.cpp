// The ad entry in use.
#include "core/ad_entry.h"

namespace {
/// No ads in this program: the reward is granted at once and nothing is counted.
class NoAds : public AdEntry {
 public:
  bool Offer(std::function<void()> action, bool) override {
    if (action) action();
    return true;
  }
  bool CanReward() override { return true; }
  void AddButton(AdsButtonChecker*) override {}
};

NoAds gNoAds;
AdEntry* gDefault = nullptr;
}  // namespace

void AdsButtonChecker::Start() { AdEntry::Current().AddButton(this); }

AdEntry& AdEntry::Current() { return gDefault != nullptr ? *gDefault : gNoAds; }

bool AdEntry::SetDefault(AdEntry* entry) {
  gDefault = entry;
  return true;
}
