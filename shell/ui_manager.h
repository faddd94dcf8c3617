// The panel coordination of the game scene: building panel, market and lord-hall windows, recent builds, menu.
#pragma once

#include <string>
#include <vector>

#include "engine/mono_singleton.h"
#include "engine/scene.h"
#include "shell/window_ui.h"

class Building;  // the city's building (the shell only passes it on)
class Cell;
class InfoPanel;
class LineMgr;  // the map's link lines (city)

/// The building panel as the coordination sees it; the city's building window is one. It is shown and
/// hidden by activating its object.
class BuildingPanelBase : public engine::Component {
 public:
  /// Makes building the one shown: the selection mark moves to it from the building shown before.
  virtual void SetCurrent(Building* building) = 0;
  /// The building's floating label and link signs appear.
  virtual void OnPanelOpen(Building* building) = 0;
  /// What closing the panel does besides hiding it: the label, the signs and the marks go.
  virtual void OnPanelClose() = 0;
  /// Fills the panel for the building shown.
  virtual void ShowInfo() = 0;
  bool shown() const { return gameObject() != nullptr && gameObject()->activeInHierarchy(); }
};

class UIManager : public MonoSingleton<UIManager> {
 public:
  static constexpr size_t kLastBuildTypes = 3;

  engine::Ref<BuildingPanelBase> buildingInfo;
  engine::Ref<InfoPanel> infoPanel;
  engine::Ref<WindowUI> marketUI;
  engine::Ref<WindowUI> longHouseWindow;  ///< the lord-hall window (wired by the city's interface builder)
  engine::Ref<WindowUI> menu;
  LineMgr* lineMgr = nullptr;  ///< the map's link lines
  std::vector<std::string> lastBuildType;  ///< the last ids built from the build list, oldest first
  std::vector<std::string> roundTypes;     ///< the ids standing on the neighbours of the last empty cell tapped

  /// A tap on an empty cell: remembers the ids standing on its neighbours and closes the building panel and
  /// both windows.
  void OpenBuildingPanel(std::vector<std::string> neighbourTypes);
  /// A tap on a building: the panel shows it; both windows close.
  void OpenBuildingInfo(Building* building);
  void OpenMarketUI();
  void OpenLongHouseUI();
  void CloseOthers();
  /// A tap on the map beside the market or lord-hall window: it closes the window and does nothing else.
  /// False when neither is open (the tap goes on to its cell).
  bool CloseByTapOutside();
  void CloseAll();
  void AddLastBuildingType(const std::string& type);
  /// Joins the boot: the status bar's full refresh once the loaded game runs.
  void Start() override;
  void OnDestroy() override;
  /// The status bar's full refresh.
  void Refresh();
  /// The back key: opens the menu.
  void OnBackKey();
  void OpenGoverment(Cell*) {}

  /// The panel's close handling, then it is hidden (nothing when it is hidden already).
  void CloseBuildingPanel();

 private:
  static void CloseIfOpen(const engine::Ref<WindowUI>& window);
};
