// The building window: a building's figures, its rows, the upgrades, open and close, and the sales; its
// floating label over the map and the title-and-content line it is built from.
#pragma once

#include <string>
#include <vector>

#include "city/building_cmd.h"
#include "engine/event.h"
#include "engine/mono_singleton.h"
#include "engine/routine.h"
#include "engine/tween.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "shell/ui_manager.h"

class Building;
class SwtichUI;

class BuildingInfoContent : public engine::Component {
 public:
  engine::Text* title = nullptr;
  engine::Text* content = nullptr;
};

/// The small label over the building the window shows. Its component stays on an active holder; the
/// label itself (`root`) is shown and hidden.
class BuildingInfoEasy : public MonoSingleton<BuildingInfoEasy> {
 public:
  engine::SceneObject* root = nullptr;
  engine::Text* buildingName = nullptr;
  engine::Text* nearRate = nullptr;
  engine::Text* controlForceCost = nullptr;
  engine::Text* manPowerCost = nullptr;

  void Show(Building* building);
  void Close();
  /// Keeps the label over its building as the camera moves.
  void Update() override;
  bool shown() const { return root != nullptr && root->activeSelf(); }

 private:
  engine::Ref<Building> building_;
};

class BuildingInfo : public BuildingPanelBase {
 public:
  static constexpr const char* kCalculating = "计算中";
  static constexpr size_t kSumFramesEvery = 50;  ///< the all-of-kind price sum waits a frame after every 50th

  engine::Ref<Building> current;  ///< the building shown; null once it is sold
  std::vector<engine::SceneObject*> allList;  ///< the pooled rows of the current display
  engine::SceneObject* profitRoot = nullptr;
  engine::SceneObject* income = nullptr;  ///< templates: a resource row, a spacer, the two titles
  engine::SceneObject* space = nullptr;
  engine::SceneObject* profitCostTitle = nullptr;
  engine::SceneObject* manmainCostTitle = nullptr;
  engine::SceneObject* downPage = nullptr;
  engine::Text *buildingName = nullptr, *level = nullptr, *multiplier = nullptr, *typeInfo = nullptr;
  engine::Text *taxAmount = nullptr, *controlRate = nullptr, *adjionAddtionRate = nullptr, *controlForceCost = nullptr,
               *buildingFixDes = nullptr;
  engine::Text *manPowerCostTitle = nullptr, *manPowerCost = nullptr, *currentManPower = nullptr,
               *powerNeedAndCurrent = nullptr;
  engine::Text *upgradeCost = nullptr, *upgradeControlCost = nullptr, *upgradeCostx5 = nullptr,
               *upgradeControlCost5 = nullptr, *upgradeCostx10 = nullptr, *upgradeControlCost10 = nullptr,
               *nearClieText = nullptr,
               *ceilTargetLevel = nullptr;  ///< the level the to-the-tenth button reaches ("x5" alone reads as "升级x5")
  engine::Button *up1 = nullptr, *up5 = nullptr, *upceil = nullptr;
  /// Each upgrade button's shake: a press the money cannot pay shakes the button pressed.
  engine::Tween *upShake1 = nullptr, *upShake5 = nullptr, *upShakeCeil = nullptr;
  engine::Text *sellPrice = nullptr, *allSellPrice = nullptr;
  SwtichUI* buildingSwtich = nullptr;
  engine::SceneObject *sell = nullptr, *closeAllType = nullptr, *openAllType = nullptr;
  engine::Text *controlForceText = nullptr, *controlForceLimitText = nullptr;
  engine::SceneObject* troopTrainingUI = nullptr;
  /// Shows a control-force building's troop training in its block; the army's room sets it once, before any
  /// scene is built (null: a city without an army, whose window shows no training block).
  static inline void (*showTraining)(Building* building, engine::SceneObject* block) = nullptr;
  engine::Text* techProfit = nullptr;
  engine::Image* techProgress = nullptr;
  engine::Text* techProgressText = nullptr;
  BuildingInfoContent *moneyIncrease = nullptr, *industryContent = nullptr;
  engine::SceneObject* buildingIndustryPanel = nullptr;
  engine::Event<> OnBuildingUpgade;
  // The blocks that the refresh shows or hides as a whole.
  engine::SceneObject *controlForceBlock = nullptr, *fixBlock = nullptr, *controlLimitBlock = nullptr,
                      *techBlock = nullptr;
  Color adjoinNormal = Color::white();  ///< the adjacency text's own colour

  void Start() override;
  void OnDestroy() override;

  void SetCurrent(Building* building) override;
  void OnPanelOpen(Building* building) override;
  void OnPanelClose() override;
  /// The full refresh; only while the window is shown.
  void ShowInfo() override;
  void RefreshBuildingType(Building* building);
  void RefreshUpgrade(Building* building);

  void OnUpGrade();
  void OnUpGrade5();
  void OnUpGrade10();
  /// Asks to sell the building shown (the answer acts on that building, whatever is shown then).
  void Destory();
  void SellAll();
  void OpenCurrentBuilding();
  void CloseCurrentBuilding();
  void OpenAllType();
  void CloseAllType();

  engine::Routine CalculateAllTypePrice(std::string id);

  /// Lays the list's shown children out from the top (after every refresh).
  void LayoutList();

 private:
  void ShowBuildingInfo(Building* b);
  engine::SceneObject* AddRow(engine::SceneObject* templ);
  void HideAfterSale();
  /// Runs the upgrade command; a refusal for the money shakes its price.
  void UpgradeBy(citycmd::UpgradeStep step, engine::Tween* shake);
  /// The confirm box of a sale (of this building, or of every one of its kind), which runs the sale command.
  void ConfirmSale(bool allOfKind, const std::string& title);
  bool subscribed_ = false;
};

/// The building window under a parent (its canvas), hidden, with its templates and blocks.
BuildingInfo* MakeBuildingInfoWindow(engine::SceneObject* parent);
/// The floating label under a parent (its canvas), hidden.
BuildingInfoEasy* MakeBuildingInfoEasy(engine::SceneObject* parent);

/// A number with a fixed count of decimals ("f0", "f1").
std::string FixedText(float value, int decimals);
