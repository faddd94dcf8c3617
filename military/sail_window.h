// The sailing's windows: the lines and the pass's balance, the lands to sail to, and the goods of a land.
#pragma once

#include <string>

#include "core/game_records.h"
#include "engine/mono_singleton.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "military/sailing_data.h"
#include "shell/window_ui.h"

class SaillingSystem;
class SelectLandWindow;
class ChooseResWindow;

class SailSysWindow : public WindowInstance<SailSysWindow> {
 public:
  SaillingSystem* s = nullptr;
  engine::Text* currentSail = nullptr;
  engine::Text* currentSailEffctive = nullptr;
  engine::SceneObject* currentSailLineRoot = nullptr;
  engine::SceneObject* lineTemplate = nullptr;
  engine::SceneObject* infoOVerViewRoot = nullptr;
  engine::SceneObject* overviewTemplate = nullptr;
  engine::Ref<engine::Button> exitBtn;
  engine::Button* newLineBtn = nullptr;  ///< opens the lands
  SelectLandWindow* lands = nullptr;

  static SailSysWindow* Instance();
  void WindowInit() override;
  void OnDestroy() override;
  void WindowOpen() override;
  /// Only while open: the rows again from the lines and the balance.
  void Refersh();
  void Init();
  /// "12.5%": the sail share with one decimal.
  static std::string EffectiveText(float effectives);
};

/// A line's row.
class SailLineUI : public engine::Component {
 public:
  engine::Image* icon = nullptr;
  engine::Text* sName = nullptr;
  engine::Button* btn = nullptr;
  engine::Text* level = nullptr;
  engine::Text *incomeLimit = nullptr, *incomeCurrent = nullptr, *costLimirt = nullptr, *costCurrent = nullptr;
  void Show(const SailData& line);
  void OnClick() {}
};

/// A row of the pass's balance: a resource and its net flow.
class SailBalanceUI : public engine::Component {
 public:
  engine::Text* resName = nullptr;
  engine::Text* amount = nullptr;
};

class SelectLandWindow : public WindowUI {
 public:
  engine::SceneObject* landRoot = nullptr;
  engine::SceneObject* landTemplate = nullptr;
  engine::Ref<engine::Button> exitBtn;
  void WindowInit() override;
  void WindowOpen() override;
  void Init();
};

/// A land's card.
class LandCellUI : public engine::Component {
 public:
  engine::Image* landSprite = nullptr;
  engine::Text* landName = nullptr;
  engine::SceneObject* resRoot = nullptr;
  engine::SceneObject* resTemplate = nullptr;
  engine::Button* onselect = nullptr;
  ChooseResWindow* choose = nullptr;  ///< the goods window it opens (hidden until then)
  const LandAsset* current = nullptr;
  void Awake() override;
  void OnDestroy() override;
  void Init() {}
  void Show(const std::string& landID);
  void OnClick();

 private:
  bool wired_ = false;
};

/// A goods icon of a land.
class ResUI : public engine::Component {
 public:
  engine::Image* resIcon = nullptr;
  engine::Text* resName = nullptr;
  void Show(const std::string& id);
};

class ChooseResWindow : public MonoSingleton<ChooseResWindow> {
 public:
  engine::SceneObject* resList = nullptr;
  engine::SceneObject* choiceTemplate = nullptr;
  engine::Text* lintCost = nullptr;
  engine::Text* income = nullptr;
  engine::Text* cost = nullptr;
  engine::Button* startBtn = nullptr;
  engine::Button* exitBtn = nullptr;
  const SailResAsset* current = nullptr;
  void Awake() override;
  void OnDestroy() override;
  void Show(const LandAsset& land);
  void ShowDeital(const SailResAsset* asset);
  /// Stores the chosen line, or says why it cannot be.
  void OnStartSail();

 private:
  bool wired_ = false;
};

/// One goods choice of the land.
class SailChooseUI : public engine::Component {
 public:
  engine::Image* resIcon = nullptr;
  engine::Text* sailNeed = nullptr;
  engine::Button* btn = nullptr;
  ChooseResWindow* crw = nullptr;
  const SailResAsset* current = nullptr;
  void Awake() override;
  void OnDestroy() override;
  void Show(const std::string& sailResID, ChooseResWindow* window);
  void OnClick();

 private:
  bool wired_ = false;
};
