// The civilisation chooser: the window with one board per civilisation, and the panel that shows the picked
// civilisation's name, text and attribute rows and confirms the choice.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/game_types.h"
#include "engine/routine.h"
#include "engine/ui.h"
#include "progression/ky_data.h"
#include "shell/window_ui.h"

/// One attribute row of the panel.
class KyDetialUI : public engine::Component {
 public:
  engine::Text* title = nullptr;
  engine::Text* detial = nullptr;
  void Show(const std::string& t, const std::string& d);
};

/// One civilisation's button on the chooser.
class CiviliztionBoard : public engine::Component {
 public:
  CiviliztionType kyType = CiviliztionType::None;
  engine::Button* button = nullptr;
  engine::Event<> close;

  /// Shows this civilisation on the panel, with the choice as its confirm action.
  void ShowPanel();
  /// Chooses this civilisation.
  void OnClick();
  void Close() { close.Invoke(); }
};

class KySettingPAnel : public WindowUI {
 public:
  static constexpr float kDelay = 0.2f;  ///< real seconds before the attribute rows appear

  engine::Text* kyName = nullptr;
  engine::Text* kyInfo = nullptr;
  engine::Image* kyMap = nullptr;
  engine::SceneObject* rowTemplate = nullptr;
  engine::SceneObject* root = nullptr;
  engine::Button* startButton = nullptr;
  engine::Button* closeButton = nullptr;  ///< shown while the chosen civilisation is reviewed
  float delay = kDelay;
  bool reviewing = false;  ///< the chosen civilisation is shown again, with no choice to make
  engine::Event<> OnShowKyInfoBefore, OnShowKyInfo, OnHideKyInfo;
  std::function<void()> OnSet;  ///< the confirm action of the civilisation shown
  CiviliztionType shown = CiviliztionType::None;

  static KySettingPAnel* InstanceIfAny();
  /// Shows a civilisation (its rows after `delay` s of real time; the rows of the one before go first).
  void Show(CiviliztionType type, std::function<void()> action);
  /// The confirm button.
  void GameStart();
  /// The board of that civilisation chooses it; nothing when no board carries it.
  void EnterKy(CiviliztionType type);
  void CollectDetial();
  std::string GetInfo(CiviliztionType type) const;
  /// Shows the chosen civilisation again (its name, text and bonuses), one frame after OnShowKyInfoBefore,
  /// with a close button instead of the choice; nothing before a civilisation is chosen.
  void ShowCurrent();
  /// Ends the review: the chooser is hidden and its boards and start button are back.
  void HideCurrent();

 private:
  engine::Routine AddRows(CiviliztionType type);
  engine::Routine ShowCurrentNextFrame();
  engine::RoutineHandle rows_{};
};

/// Every bonus of a board as rows: one per kind of bonus the board grants (its ages and buildings with
/// their percentages), then the board's own rows of other titles.
std::vector<KyAttributeDetial> BonusRows(const CiviliztionBoardData& board);

class KyWindow : public WindowUI {
 public:
  std::vector<CiviliztionBoard*> allkys;
  engine::SceneObject* window = nullptr;
  engine::SceneObject* root = nullptr;
  KySettingPAnel* panel = nullptr;

  static KyWindow* InstanceIfAny();
  void WindowOpen() override;
  /// The first board of that civilisation chooses it; nothing when none carries it.
  void EnterKy(CiviliztionType type);
  void CloseOther(CiviliztionBoard* board);
};

/// The button that shows the chosen civilisation again.
class KyButton : public engine::Component {
 public:
  engine::Event<> OnKyButtonClick;
  /// Raises OnKyButtonClick once a civilisation is chosen; before that it does nothing.
  void ShowKy();
};

/// The chooser (hidden) under a canvas.
KyWindow* MakeKyWindow(engine::SceneObject* parent);
