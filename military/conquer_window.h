// The conquest's windows: the world map with a marker per map, the detail panel with its slots and war
// button, and the list of buildings for an empty slot.
#pragma once

#include <string>
#include <vector>

#include "core/game_records.h"
#include "engine/big_integer.h"
#include "engine/mono_singleton.h"
#include "engine/ordered_map.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "shell/window_ui.h"

class ConquerMapUI;
class ConquerBuildingWindow;

class ConquerWindow : public WindowInstance<ConquerWindow> {
 public:
  engine::SceneObject* root = nullptr;  ///< holds the map markers
  engine::Ref<engine::Button> exit;
  engine::SceneObject* buildingListRoot = nullptr;  ///< the building list window
  engine::OrderedMap<std::string, ConquerMapUI*> allUis;  ///< map id → marker

  /// The find-or-create accessor of the window.
  static ConquerWindow* Instance();
  void WindowInit() override;
  /// Registers the marker of every child of root, the first of an id winning.
  void Init();
  void WindowOpen() override;
  void Show();
  void OnSelect(ConquerMapUI* selected);
  void WindowClose() override;
};

/// A map's marker on the world map.
class ConquerMapUI : public engine::Component {
 public:
  std::string id;
  std::string neededId = "无";  ///< the map to conquer first
  engine::Button* btn = nullptr;
  engine::SceneObject* lockedMask = nullptr;
  engine::Image* mapImage = nullptr;
  Color selectColor = Color::FromBytes(0xF9, 0xCA, 0x24);
  /// An open region without its picture: a land colour its white name reads on.
  Color openColor = Color::FromBytes(0x4E, 0x7D, 0x4A);
  Color lockedColoer = Color::FromBytes(0x55, 0x55, 0x55);

  bool UnLock() const;
  void Awake() override;
  void OnDestroy() override;
  void Init();
  void OnClick();
  void NormalMode();
  void ExitDetial() {}

 private:
  bool wired_ = false;
};

/// The detail panel of the chosen map.
class ConquerDetial : public MonoSingleton<ConquerDetial> {
 public:
  engine::Text* mapName = nullptr;
  engine::Image* progress = nullptr;  ///< the bar (its fill)
  engine::Text* progressText = nullptr;
  engine::SceneObject* root = nullptr;  ///< parent of the slot cells
  engine::SceneObject* buildingCell = nullptr;  ///< templates: a built slot, an empty one, a locked one
  engine::SceneObject* emptyCell = nullptr;
  engine::SceneObject* lockCell = nullptr;
  engine::SceneObject* buildingMask = nullptr;
  engine::SceneObject* dataMask = nullptr;   ///< the map's data, shown once a map is chosen
  engine::SceneObject* enemyMask = nullptr;  ///< "choose a map", shown before
  engine::Button* warBtn = nullptr;
  BigInteger targetBattleforce;
  engine::Text* targetEnemyBattleforce = nullptr;
  engine::Text* progressIncome = nullptr;
  engine::Text* currentBattleforce = nullptr;
  engine::Text* foodNeed = nullptr;
  std::string current;  ///< the map shown

  void Awake() override;
  void OnDestroy() override;
  /// The map's detail; a map without its asset leaves the panel on its no-selection masks.
  void Show(const std::string& id);
  void Init();
  void CheckWarBtn();
  /// The battle against the conquest's enemy, configured before its preparation.
  void WarButton();
  void OnBattleDone(bool won);
  void NoneSelectMask();

 private:
  bool wired_ = false;
};

/// A built slot.
class ConquerBuildingUI : public engine::Component {
 public:
  engine::Image* icon = nullptr;
  engine::Text* conquerName = nullptr;
  void Show(const ConquerBuildingData& data);
};

/// An empty slot: its button opens the building list.
class EmptyBuildingCell : public engine::Component {
 public:
  engine::Button* btn = nullptr;
  ConquerBuildingWindow* list = nullptr;  ///< the list it opens (hidden until then)
  void Awake() override;
  void OnDestroy() override;

 private:
  bool wired_ = false;
};

/// A locked slot with the progress that opens it.
class LockCell : public engine::Component {
 public:
  engine::Text* content = nullptr;
  void Show(const std::string& con) {
    if (content != nullptr) content->text = con;
  }
};

/// The list of the buildings a slot could take.
class ConquerBuildingWindow : public MonoSingleton<ConquerBuildingWindow> {
 public:
  engine::SceneObject* root = nullptr;
  engine::SceneObject* cell = nullptr;  ///< the entry template
  engine::Button* exit = nullptr;
  void Awake() override;
  void OnDestroy() override;
  void Show();

 private:
  bool wired_ = false;
};

/// One building of the list.
class BuildingListUI : public engine::Component {
 public:
  engine::Text* buildingName = nullptr;
  engine::Text* buildingDes = nullptr;
  engine::Image* buildingImage = nullptr;
  engine::Text* cost = nullptr;
  engine::Button* btn = nullptr;
  std::string shown;
  void Awake() override;
  void OnDestroy() override;
  void Show(const std::string& buildingID);
  /// Building in a slot is not made yet: the choice is logged.
  void OnClick();

 private:
  bool wired_ = false;
};
