// The result panel of a battle: the losses by kind, the reward after a win, the recovery after a defeat.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/game_types.h"
#include "engine/routine.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "military/troop.h"

class BattleWindow;

/// One row of the losses: the kind and the units lost.
class WarLostUI : public engine::Component {
 public:
  engine::Image* icon = nullptr;
  engine::Text* troopName = nullptr;
  engine::Text* amount = nullptr;
  void Init(TroopType type, int64_t lost);
};

class BattleResult : public engine::Component {
 public:
  static constexpr double kShowDelay = 1.5;  ///< scaled seconds between the end and the panel

  engine::SceneObject* root = nullptr;        ///< parent of the loss rows
  engine::SceneObject* rowTemplate = nullptr;
  WarLostUI* warLostUI = nullptr;             ///< the last row made
  std::vector<Troop> troopLeft;
  engine::Text* normalReward = nullptr;
  engine::Text* adsReward = nullptr;
  std::string coin = "icon/coin", legacy = "icon/legacy";
  Color coinColor = Color::FromBytes(0xF9, 0xCA, 0x24), legacyColor = Color::FromBytes(0xB3, 0x8C, 0xFF);
  std::vector<engine::Image*> icons;
  std::vector<engine::SceneObject*> adsButtons, adsMasks;
  BattleWindow* window = nullptr;
  float recoverRate = 0.15f;
  engine::Text* result = nullptr;
  engine::SceneObject* battlePanel = nullptr;
  bool isWin = false;
  engine::SceneObject* winSelection = nullptr;
  engine::SceneObject* loseSelection = nullptr;
  engine::Text* recoverRateText = nullptr;
  engine::Text* adsrecoverRateText = nullptr;
  TroopAmounts currentPlayer, lostCache, originalPlayer;
  // The choice buttons, bound to the four choices when the panel is built.
  engine::Button* normalButton = nullptr;
  engine::Button* adsButton = nullptr;
  engine::Button* recoverButton = nullptr;
  engine::Button* adsRecoverButton = nullptr;

  void Show(bool win);
  void DelayShow();
  void CalculateLost();
  void Init();
  void ShowSelection();
  void Win();
  void ReturnToTroop();
  void Normal();
  void Ads();
  void OnRevover();
  void OnAdsRevover();
  void RecoverTroop(bool isDouble);
  /// Asks the ad entry for a doubled choice; pay(doubled) runs when the ad reports. False when the day's cap
  /// refused it: the panel stays, with its doubled choices hidden.
  bool AskDoubled(std::function<void(bool doubled)> pay);
  void RewardClick();
  void AdaMaskShow();
  void AdaMaskHide();
  /// The panel is on screen, waiting for a choice.
  bool shown() const;

 private:
  engine::Routine Delay();
};
