// The civilisation chooser: the window with one board per civilisation, and the panel that shows the picked
// civilisation's name, text and attribute rows and confirms the choice.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/game_types.h"
#include "engine/routine.h"
#include "engine/ui.h"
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
  float delay = kDelay;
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

 private:
  engine::Routine AddRows(CiviliztionType type);
  engine::RoutineHandle rows_{};
};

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

/// The chooser (hidden) under a canvas.
KyWindow* MakeKyWindow(engine::SceneObject* parent);
