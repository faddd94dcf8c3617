// The age-up presentation: the overlay with the new age's name and picture, then the reward window that
// lists the age's buildings one by one. Its waits are in real time, so it plays while the game is paused.
#pragma once

#include <string>

#include "core/game_types.h"
#include "engine/mono_singleton.h"
#include "engine/routine.h"
#include "engine/ui.h"
#include "shell/window_ui.h"

/// One reward of the presentation: a picture and its text.
class RewardCellZoom : public engine::Component {
 public:
  engine::Image* icon = nullptr;
  engine::Text* rewardText = nullptr;
  engine::Text* tileLabel = nullptr;  ///< the building's name on its tile, as the map writes it
  void Show(const std::string& sprite, const std::string& reward);
  /// A building as the map draws it: its tile's colour with its name on it.
  void ShowTile(Color tile, const std::string& name);
};

/// The reward window: the new age's buildings, then the button that closes the presentation.
class SContentWindow : public WindowUI {
 public:
  engine::SceneObject* cellTemplate = nullptr;
  engine::SceneObject* root = nullptr;
  engine::SceneObject* enterButton = nullptr;

  void Open(AgeType age);
  /// The Steam age's own rewards (its energy system and coal), shown before its buildings.
  void Special(AgeType age);

 private:
  engine::Routine ShowCells(AgeType age);
  /// A reward cell; a building's (kind given) is drawn as the map draws its tile.
  RewardCellZoom* AddCell(const std::string& sprite, const std::string& text);
};

class AgeUpgradeFx : public MonoSingleton<AgeUpgradeFx> {
 public:
  static constexpr double kBannerWait = 1.0;   ///< real seconds before the banner
  static constexpr double kContentWait = 0.5;  ///< real seconds from the banner to the rewards

  engine::SceneObject* go = nullptr;  ///< the overlay
  SContentWindow* ageReward = nullptr;
  engine::Image* backGround = nullptr;
  engine::SceneObject* banner = nullptr;
  engine::SceneObject* content = nullptr;
  engine::Text* ageName = nullptr;
  AgeType shownAge = AgeType::PrimitiveAge;  ///< the age of the last presentation

  void DoStart(AgeType age);
  /// The presentation's close button.
  void Close();

 private:
  engine::Routine Play(AgeType age);
};

/// The presentation's overlay (hidden) under a canvas.
AgeUpgradeFx* MakeAgeUpgradeFx(engine::SceneObject* parent);
