// The army's windows: the army list (amount against limit), the encyclopedia with the attribute upgrades
// bought with legacy points, the training block of a military building, and the two troop ad offers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/game_records.h"
#include "core/game_types.h"
#include "engine/event.h"
#include "engine/ui.h"
#include "military/troop_cmd.h"
#include "shell/window_ui.h"

class ControlForceBuilding;
class Building;

/// The bar of one army row: amount ÷ limit in single precision, 0 for a kind without a limit.
float TroopFill(int64_t amount, int64_t limit);
/// The bar's text: the fill × 100 without decimals, and "%".
std::string TroopFillText(float fill);

/// One row of the army list.
class TroopViewUI : public engine::Component {
 public:
  engine::Text* troopName = nullptr;
  engine::Text* amount = nullptr;
  engine::Text* unitbattleForce = nullptr;
  engine::Text* totalBattleFoce = nullptr;
  engine::Text* typeText = nullptr;
  engine::Text* progressText = nullptr;
  engine::Text* troopSign = nullptr;  ///< the portrait's name
  engine::Image* progress = nullptr;  ///< the bar, its width the fill
  TroopType troop = TroopType::None;

  void Init(const Troop& t);
  void DoUpdate();
  void OnDisable() override;

 private:
  bool subscribed_ = false;
};

/// The army list: one row per held kind, weakest first.
class TroopViewWindow : public WindowUI {
 public:
  engine::SceneObject* root = nullptr;
  engine::SceneObject* rowTemplate = nullptr;
  engine::SceneObject* getTroopReward = nullptr;  ///< the troop ad offer
  engine::SceneObject* notEnoughTroop = nullptr;
  engine::Button* windowButton = nullptr;

  void WindowOpen() override;
  void WindowClose() override;
  /// Drops the empty entries of the army, sorts it by one unit's force and shows a row per entry.
  void Show();
};

/// One row of the encyclopedia.
class TroopInfomation : public engine::Component {
 public:
  engine::Text* troopName = nullptr;
  engine::Text* hp = nullptr;
  engine::Text* speed = nullptr;
  engine::Text* combat = nullptr;
  engine::Text* unitBattleforce = nullptr;
  engine::Button* button = nullptr;
  TroopType currentType = TroopType::None;

  void Init(TroopType kind);
  void Refresh();
  void OnClick();
};

/// The upgrade panel of one kind: for hit points, speed and combat the value, the next value, the level,
/// the cost in legacy points and the button.
class TroopDetialUI : public engine::Component {
 public:
  static constexpr int kMaxLevel = militarycmd::kMaxAttributeLevel;
  struct Line {
    engine::Text* now = nullptr;
    engine::Text* after = nullptr;
    engine::Text* level = nullptr;
    engine::Text* cost = nullptr;
    engine::Button* button = nullptr;
  };
  Line hpLine, speedLine, combatLine;
  float hpAmount = 0, speedAmount = 0, combatAmount = 0;
  int64_t hpCost = 0;
  int32_t speedCost = 0, combatCost = 0;
  TroopType currentType = TroopType::None;

  void Show(TroopType kind);
  void Refresh();
  void UpgradeHp();
  void UpgradeSpeed();
  void UpgradeCombat();
  /// One upgrade of the attribute: refused without the points or at the level cap.
  bool Upgrade(TroopAttributeType attribute);
};

class TroopInfoWindow : public WindowUI {
 public:
  static inline TroopInfoWindow* Instance = nullptr;
  engine::SceneObject* root = nullptr;
  engine::SceneObject* rowTemplate = nullptr;
  engine::SceneObject* notEnoughTroop = nullptr;
  engine::Button* troopWindowButton = nullptr;
  TroopDetialUI* troopDetialUI = nullptr;
  engine::Text* legacyPoint = nullptr;
  int index = 0;
  TroopInfomation* currentInfo = nullptr;

  void Awake() override;
  void OnDestroy() override;
  void WindowOpen() override;
  void WindowClose() override;
  void Show();
  void RefreshLegacyPoint();
  void ShowDetialPanel();
};

/// The training block of a military building's window.
class TroopTrainingUI : public engine::Component {
 public:
  engine::Text* troopType = nullptr;
  engine::Text* currentProgressPreSecond = nullptr;
  engine::Text* trainProgressText = nullptr;
  engine::Text* troopLimit = nullptr;
  engine::Text* nextLevelLimit = nullptr;
  engine::Image* trainProgress = nullptr;

  /// Builds the block's elements on an empty block.
  static TroopTrainingUI* Make(engine::SceneObject* block);
  void Show(const ControlForceBuilding& b);
};

/// The two troop ad offers: 30 minutes of troop production, or 2 to 3 more war offers.
class TroopAdsReward : public engine::Component {
 public:
  /// The war-offer ad tops the list up to this many offers at most.
  static constexpr size_t kMaxOffersAfterAd = militarycmd::kMaxOffersAfterAd;
  engine::Event<> OnGetReward;

  void OnClick();
  void OnWarMissionClick();
  void OnReward();
  void OnRewardWarMission();
};

/// Builds the army's windows on the canvas; the army button goes on the status bar.
void BuildTroopWindows(engine::SceneObject* canvas, engine::SceneObject* statusBar);
