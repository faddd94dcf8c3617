// The windows of ranks and officials: the office panel with its rank rows and office slots, the officials
// panel with its cards, the detail pane with the upgrade and its animation, and the picker that seats an
// official.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/game_records.h"
#include "engine/mono_singleton.h"
#include "engine/routine.h"
#include "engine/ui.h"

class CharacMgr;
class OfficialManager;

/// One official as a card (a row of the list).
class CharacterUI : public engine::Component {
 public:
  engine::Image* frame = nullptr;  ///< gold for rarity 4
  engine::Text* levelText = nullptr;
  engine::Image* characIcon = nullptr;
  engine::Text* chaName = nullptr;
  engine::Text* resFix = nullptr;
  engine::SceneObject* root = nullptr;  ///< the stars
  engine::SceneObject* star = nullptr;  ///< star template (hidden)
  engine::Button* button = nullptr;
  std::string current;  ///< id of the official shown

  virtual void Show(const Character& character);
  virtual void OnClick();
  void OnDestroy() override;

 protected:
  void Wire();

 private:
  bool wired_ = false;
};

/// One row of the picker.
class CharacterSelectUI : public CharacterUI {
 public:
  engine::SceneObject* equipMask = nullptr;       ///< seated in the chosen office
  engine::SceneObject* otherEquipMask = nullptr;  ///< seated in another office

  void Show(const Character& character) override;
  /// Seats the official in the chosen office (leaving the office it held), then the office panel again.
  void OnClick() override;
};

/// The picker of an official for the chosen office (OfficialManager::characterSelect).
class CharacterSelect : public engine::Component {
 public:
  engine::SceneObject* panel = nullptr;
  engine::SceneObject* root = nullptr;
  engine::SceneObject* rowTemplate = nullptr;
  engine::Button* closeButton = nullptr;

  void Show();
  void Close();
};

/// One office slot of a rank row.
class CharacterButton : public engine::Component {
 public:
  std::string offId, currentOffcieId;
  engine::Button* button = nullptr;
  engine::Text* charac_OffName = nullptr;  ///< on the seated official's face
  engine::Text* offName = nullptr;         ///< on the open, empty office
  engine::Text* loffName = nullptr;        ///< on the closed office
  engine::SceneObject* lockmask = nullptr;
  engine::SceneObject* emptyGo = nullptr;
  engine::SceneObject* characterGo = nullptr;
  engine::Text* levelText = nullptr;
  engine::Image* charactericon = nullptr;
  engine::Text* resFix = nullptr;
  engine::SceneObject* root = nullptr;  ///< the stars
  engine::SceneObject* star = nullptr;
  engine::SceneObject* infoMask = nullptr;

  void Show(const std::string& offcieId, bool isUnlock);
  /// Chooses the office (and who sits there, or nobody) and opens the picker.
  void OnClick();
  void OnDestroy() override;

 private:
  bool wired_ = false;
};

/// One rank row of the office panel.
class OfficalLayout : public engine::Component {
 public:
  engine::Text* offLevelname = nullptr;
  engine::SceneObject* root = nullptr;
  engine::SceneObject* slotTemplate = nullptr;  ///< a CharacterButton (hidden)

  void Show(const std::vector<std::string>& item, int level);
};

/// The three-step upgrade animation over the officials panel.
class UpgradeProgress : public engine::Component {
 public:
  std::vector<engine::SceneObject*> allCell;  ///< the three step marks
  engine::SceneObject* progress = nullptr;
  engine::SceneObject* mask = nullptr;
  engine::Text* text = nullptr;
  engine::Button* resultButton = nullptr;
  float stepSeconds = 0.8f;  ///< game time each mark stays before the next
  bool running = false;

  /// Plays the animation, then runs doneAction. The routine runs on the officials' manager, which stays
  /// active, so closing a window never cuts it short.
  void Do(std::function<void()> doneAction);
  void Close();

 private:
  engine::Routine Play(std::function<void()> doneAction);
  bool wired_ = false;
};

/// The detail pane of one official, with its upgrade and its dismissal.
class CharacterDetial : public engine::Component {
 public:
  engine::SceneObject* noneMask = nullptr;
  engine::Text* rarity = nullptr;
  engine::Text* currentLevel = nullptr;
  engine::Image* characterIcon = nullptr;
  engine::Text* chaName = nullptr;
  engine::Text* resType = nullptr;
  engine::Text* resAmount = nullptr;
  engine::Text* offName = nullptr;
  engine::Text* successRatio = nullptr;
  engine::Text* upgradeCost = nullptr;
  engine::SceneObject* starRoot = nullptr;
  engine::SceneObject* star = nullptr;
  engine::Button* upgradeButton = nullptr;
  UpgradeProgress* upgradeProgress = nullptr;
  engine::Text* upgradeText = nullptr;  ///< the result: "成功" or "失败"
  engine::Button* deleteButton = nullptr;
  engine::SceneObject* deleteMask = nullptr;  ///< the confirmation
  engine::Button* deleteConfirm = nullptr;
  engine::Button* deleteCancel = nullptr;
  std::string current;  ///< id of the official shown; "" for none

  void Show(const Character& character);
  void Reset();
  /// The upgrade button: checked again here; pays 25 prestige, draws the outcome from the record's queue and
  /// applies it at once, and shows it when the animation ends.
  void OnUpgrade();
  void OnDelete();
  /// The confirmation's button: unseats and removes the official.
  void Delete();
  void Wire();

 private:
  bool wired_ = false;
};

/// Builds the office panel (on OfficialManager) and the picker under parent; both hidden.
void MakeOfficeWindow(engine::SceneObject* parent, OfficialManager* manager);
/// Builds the officials panel (on CharacMgr) with its detail pane, recruit panel and animation; hidden.
void MakeOfficialsPanel(engine::SceneObject* parent, CharacMgr* manager);
