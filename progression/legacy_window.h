// The legacy window (the resource bonuses bought with legacy points, and the sale of the civilisation) and
// the achievement window (the lifetime statistics).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/game_records.h"
#include "engine/ui.h"
#include "shell/window_ui.h"

/// One resource's bonus row: its level, the bonus now and after the next level, the price and the button.
class ResourcesFixUI : public engine::Component {
 public:
  engine::Text* legacyCostText = nullptr;
  engine::Text* currentFix = nullptr;
  engine::Text* nextFix = nullptr;
  engine::Text* resourcesType = nullptr;
  engine::Text* level = nullptr;
  engine::Button* upgradeButton = nullptr;
  int64_t legacyCost = 0;
  ResourceFix resourceFix1;
  float addtionalAmount = 0;
  std::string resID;
  std::function<void()> clickHandler;

  void Init(const ResourceFix& fix, const std::string& id, float additional, int64_t cost, std::function<void()> handler);
  void Init(const ResourceFix& fix, const std::string& id, float additional, int64_t cost);
  /// The button is enabled exactly when the points cover the price and the level is below the cap.
  void CheckLegacyPoint();
  /// Buys the next level when the points (checked again now) suffice.
  void OnClick();
};

class LegacyWindow : public WindowUI {
 public:
  engine::SceneObject* panel = nullptr;
  engine::SceneObject* root = nullptr;  ///< parent of the rows
  engine::Text* curentLegacy = nullptr;
  engine::SceneObject* sellPanel = nullptr;
  engine::Text* sellPoint = nullptr;
  engine::Button* sellButton = nullptr;      ///< opens the sell panel
  engine::Button* confirmSell = nullptr;     ///< the sell panel's confirm
  engine::Button* achievementButton = nullptr;
  engine::Button* kyButton = nullptr;  ///< shows the chosen civilisation again
  engine::Button* supportButton = nullptr;
  std::vector<ResourcesFixUI*> allFixUI;

  void Build();
  void Awake() override;
  void WindowOpen() override;
  /// One row per resource of the ages up to the current one, by age.
  void ShowResourcesFix();
  void LegacyRefresh();
  /// Shows the sell panel with the points the sale would bring now.
  void OnOpenSellPanel();
};

class AchivementWindow : public WindowUI {
 public:
  engine::SceneObject* panel = nullptr;
  engine::Text* bestKyname = nullptr;
  engine::Text* bestKyAmount = nullptr;
  engine::Text* buildAndUpgrade = nullptr;
  engine::Text* ads = nullptr;
  engine::Text* totalSource = nullptr;
  engine::Text* tradeMission = nullptr;
  engine::Text* win = nullptr;
  engine::Text* lose = nullptr;

  void Build();
  void Awake() override;
  void WindowOpen() override;
  void Show();
};

/// The two windows under a parent (their canvas), hidden until opened.
LegacyWindow* MakeLegacyWindow(engine::SceneObject* parent);
AchivementWindow* MakeAchivementWindow(engine::SceneObject* parent);
