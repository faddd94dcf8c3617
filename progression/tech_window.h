// The technology window: the discovered technologies, the detail of one with its research button, and the
// summed research bonuses.
#pragma once

#include <string>

#include "engine/event.h"
#include "engine/ui.h"
#include "shell/window_ui.h"

class Technology;
class TechTreeMgr;

/// One row of the list: a discovered technology; pressed, it opens the detail.
class TechnologyButton : public engine::Component {
 public:
  engine::Button* button = nullptr;
  engine::Text* techName = nullptr;
  engine::Text* cost = nullptr;
  engine::Text* ageName = nullptr;
  std::string cuttent;  ///< the technology's name (looked up again when pressed)

  void Show(const Technology& tech);
  void OnClick();
  void OnDestroy() override;

 private:
  bool wired_ = false;
};

/// One effect row of the detail.
class TechInfoUI : public engine::Component {
 public:
  engine::Text* des = nullptr;
};

/// One row of the bonus panel: a resource and its summed research bonus.
class TechResFixUI : public engine::Component {
 public:
  engine::Text* resname = nullptr;
  engine::Text* rate = nullptr;
  /// The resource's name; rate × 100 without decimals, then "% ".
  void Show(const std::string& resID, float value);
};

/// The detail of one discovered technology.
class TechDetial : public engine::Component {
 public:
  engine::Text* techName = nullptr;
  engine::Text* techDes = nullptr;
  engine::Text* techCost = nullptr;
  engine::Text* diffcultDes = nullptr;  ///< age, stage and level
  engine::SceneObject* attributeRoot = nullptr;
  engine::SceneObject* attributeTemplate = nullptr;
  engine::Button* reserchButton = nullptr;
  std::string temp;  ///< the name of the technology shown

  void Show(const Technology& tech);
  /// The research button: research (when the points still suffice), then back to the list.
  void OnClick();
};

class TechWindow : public WindowUI {
 public:
  static inline TechWindow* Instance = nullptr;

  engine::SceneObject* showRoot = nullptr;        ///< parent of the list rows
  engine::SceneObject* buttonTemplate = nullptr;  ///< list row template (hidden)
  engine::SceneObject* techTitle = nullptr;       ///< shown when nothing is discovered
  TechDetial* detial = nullptr;
  engine::SceneObject* detialTitle = nullptr;  ///< shown while no detail is open
  engine::SceneObject* resPanel = nullptr;
  engine::SceneObject* resFixRoot = nullptr;
  engine::SceneObject* resFixTemplate = nullptr;
  engine::Text* currentKnologyPoint = nullptr;
  engine::Button* fixButton = nullptr;     ///< opens the bonus panel
  engine::Button* fixClose = nullptr;      ///< closes it
  engine::Button* treeButton = nullptr;    ///< opens the tree view
  engine::Button* backButton = nullptr;    ///< the detail's way back to the list
  TechTreeMgr* tree = nullptr;             ///< the tree view over the window
  engine::Event<> OnFixShow, OnFixHide;

  /// Builds the window's elements (hidden) on its object, unless done.
  void Build();
  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void WindowInit() override;
  void WindowOpen() override;
  void WindowClose() override;

  /// The point counter, while the window is shown.
  void RefreshTechPoint();
  /// The list again from the discovered technologies; the detail closed.
  void Show();
  void OnTechButtonClick(const std::string& techName);
  void HideDetial();
  void ShowCurrentFix();
  void CloseCurrentFix();

 private:
  void SubscribeClock();
  bool wired_ = false;
  bool subscribed_ = false;
};

/// The technology window under a parent (its canvas), hidden until opened.
TechWindow* MakeTechWindow(engine::SceneObject* parent);
