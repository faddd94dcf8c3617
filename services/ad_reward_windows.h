// What the plain ad offers pay: the coin reward window, three trade orders, or prestige; each through the
// rewarded-ad entry.
#pragma once

#include <string>

#include "engine/big_integer.h"
#include "engine/event.h"
#include "engine/mono_singleton.h"
#include "services/reward_cmd.h"
#include "engine/ui.h"

class RewardWindow : public MonoSingleton<RewardWindow> {
 public:
  engine::Text* amount = nullptr;
  BigInteger coinAmount;
  engine::Button* clickButton = nullptr;
  engine::SceneObject* window = nullptr;
  engine::Event<> OnShow, OnClose;

  void ShowRewardWindow();
  /// The collect button: pays once per showing.
  void OnClick();
};

/// The two plain ad buttons.
class NormalAdsButton : public engine::Component {
 public:
  void OnClick();
  void MarketButton();
};

/// An entry of the ad panel: "金币" offers coins, "威望" prestige; any other type does nothing.
class AdsContentUI : public engine::Component {
 public:
  std::string type;
  engine::Text* adsContent = nullptr;
  engine::Button* adsButton = nullptr;

  void Start() override;
  void OnEnable() override;
  void Refresh();
  void CoinAds();
  void PrestigeAds();
};

/// The ad objects of the game scene: the entry, its notice, the adapter and its hand-over, the desktop
/// stand-in's countdown (not headless), the ad panel with its button on the status bar, the coin reward
/// window and the offline reward window.
void BuildAdsObjects(engine::Scene& s, bool headless);
