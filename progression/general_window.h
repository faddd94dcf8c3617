// Generals: recruiting with prestige, the generals' window with its cards, and the detail window with leading,
// unleading and dismissing. The leading general's tactics go into every battle.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/game_records.h"
#include "engine/event.h"
#include "engine/ordered_map.h"
#include "engine/ui.h"
#include "progression/generals.h"
#include "progression/official_cmd.h"
#include "shell/window_ui.h"

/// One general as a card.
class GeneralCell : public engine::Component {
 public:
  static constexpr int kTactics = 3;
  engine::Image* icon = nullptr;
  engine::Text* generalName = nullptr;
  std::array<engine::Image*, kTactics> tactics{};     ///< the tactic icons
  std::array<engine::Text*, kTactics> tacticNames{};  ///< each icon's name beside it
  engine::Button* btn = nullptr;
  engine::SceneObject* isLead = nullptr;
  std::string current;  ///< the general's code

  bool Intercative() const { return btn != nullptr && btn->interactable; }
  void SetIntercative(bool on) {
    if (btn != nullptr) btn->interactable = on;
  }
  /// The portrait, the name, the first kTactics tactics (icons past the general's tactics are hidden) and
  /// the leader's mark.
  void Show(const General& general);
  void OnClick();
  void OnDestroy() override;

 private:
  bool wired_ = false;
};

class GeneralWindow : public WindowUI {
 public:
  static constexpr int32_t kRecrewCost = progcmd::kGeneralRecruitCost;
  static inline GeneralWindow* I = nullptr;

  engine::SceneObject* root = nullptr;
  engine::SceneObject* cardTemplate = nullptr;
  engine::Text* currentPresige = nullptr;
  engine::Text* generalCount = nullptr;
  engine::Button* recrewBtn = nullptr;
  engine::SceneObject* recrewMask = nullptr;
  engine::SceneObject* recrewRoot = nullptr;
  engine::Button* enterBtn = nullptr;
  engine::Button* exit = nullptr;

  void WindowInit() override;
  void WindowOpen() override;
  void WindowClose() override;
  void OnDestroy() override;
  /// Returns the old cards to the pool.
  void Init();
  /// The recruit button: enabled while fewer than 25 generals are held and the prestige is at least 50.
  void Refresh();
  /// The recruit button: both conditions judged again here, then one general drawn for 50 prestige.
  void Recrew();
  /// The overlay's button: the overlay closes and the list is shown again.
  void CloseRecrew();
  static bool CanRecrew();

 private:
  bool wired_ = false;
};

class GeneralDetial : public WindowUI {
 public:
  static constexpr int kTactics = GeneralCell::kTactics;
  static inline GeneralDetial* I = nullptr;

  engine::SceneObject* deitial = nullptr;
  engine::Button* equip = nullptr;
  engine::SceneObject* equipedMask = nullptr;  ///< holds the lead button: shown while the general does not lead
  engine::Button* disEquip = nullptr;
  engine::Button* dismiss = nullptr;
  engine::Button* exitBtn = nullptr;
  engine::Image* generalICon = nullptr;
  engine::Text* generalName = nullptr;
  std::array<engine::Text*, kTactics> tacticName{};
  std::array<engine::Text*, kTactics> tacticDes{};
  std::array<engine::Image*, kTactics> tacticIcon{};
  std::string current;  ///< the general's code
  /// A tactic as the detail shows it.
  struct TacticText {
    std::string name, des;
    std::string picture;  ///< the picture's id
  };
  /// The tactic of an id, from the army's tactics (wired when the scene is built); an unknown id, or no
  /// lookup, shows no texts.
  std::function<std::optional<TacticText>(const std::string& id)> tactics;
  engine::Event<> OnEquip;  ///< the leader changed through this window

  void WindowInit() override;
  void WindowClose() override;
  void OnDestroy() override;
  /// Shows the general: its lead buttons, name, portrait and up to three tactics (the rows of missing or
  /// unknown tactics emptied), then opens the window.
  void Show(const General& general);
  void Equip();
  void DisEquip();
  void Dissmiss();

 private:
  bool wired_ = false;
};

/// Builds the generals' window and the detail window under parent; both hidden.
GeneralWindow* MakeGeneralWindows(engine::SceneObject* parent);
