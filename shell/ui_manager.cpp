// The panel coordination: one of building panel, market window and lord-hall window at a time.
#include "shell/ui_manager.h"

#include <algorithm>
#include <utility>

#include "core/game_saver.h"
#include "shell/info_panel.h"

// Keeps the building panel, the market window and the lord-hall window from being open together:
// each opener closes the others. Windows go through CloseIfOpen, while the panel has its own close
// hook and is switched off as an object. The references are read through get() and checked at each
// use, so an unset one is skipped.
void UIManager::CloseIfOpen(const engine::Ref<WindowUI>& window) {
  if (WindowUI* w = window.get(); w != nullptr && w->OpenSelf()) w->Close();
}

void UIManager::CloseBuildingPanel() {
  BuildingPanelBase* panel = buildingInfo.get();
  if (panel == nullptr) return;
  panel->OnPanelClose();
  panel->gameObject()->SetActive(false);
}

void UIManager::OpenBuildingPanel(std::vector<std::string> neighbourTypes) {
  // Only stores the neighbour types and clears the screen; OpenBuildingInfo is what shows the
  // panel.
  roundTypes = std::move(neighbourTypes);
  CloseBuildingPanel();
  CloseIfOpen(marketUI);
  CloseIfOpen(longHouseWindow);
}

void UIManager::OpenBuildingInfo(Building* building) {
  if (BuildingPanelBase* panel = buildingInfo.get()) {
    panel->gameObject()->SetActive(true);
    // ShowInfo takes no building, so the current one is set before it runs.
    panel->SetCurrent(building);
    panel->OnPanelOpen(building);
    panel->ShowInfo();
  }
  CloseIfOpen(marketUI);
  CloseIfOpen(longHouseWindow);
}

void UIManager::OpenMarketUI() {
  CloseBuildingPanel();
  if (WindowUI* w = marketUI.get()) w->Open();
  CloseIfOpen(longHouseWindow);
}

void UIManager::OpenLongHouseUI() {
  CloseBuildingPanel();
  CloseIfOpen(marketUI);
  if (WindowUI* w = longHouseWindow.get()) w->Open();
}

void UIManager::CloseOthers() {
  if (BuildingPanelBase* panel = buildingInfo.get()) {
    panel->gameObject()->SetActive(false);
    panel->OnPanelClose();
  }
  if (WindowUI* w = marketUI.get()) w->Close();
  if (WindowUI* w = longHouseWindow.get()) w->Close();
}

// Covers the two windows only; the building panel stays as it is. The result tells the caller
// whether the tap closed anything.
bool UIManager::CloseByTapOutside() {
  bool closed = false;
  for (const engine::Ref<WindowUI>* w : {&marketUI, &longHouseWindow}) {
    if (WindowUI* window = w->get(); window != nullptr && window->OpenSelf()) {
      window->Close();
      closed = true;
    }
  }
  return closed;
}

void UIManager::CloseAll() {
  if (BuildingPanelBase* panel = buildingInfo.get()) {
    panel->OnPanelClose();
    if (panel->shown()) panel->gameObject()->SetActive(false);
  }
  CloseIfOpen(marketUI);
  CloseIfOpen(longHouseWindow);
}

void UIManager::AddLastBuildingType(const std::string& type) {
  // Drops the oldest entry before adding, so the list stays within its limit, newest last;
  // repeated types are kept.
  if (lastBuildType.size() >= kLastBuildTypes) lastBuildType.erase(lastBuildType.begin());
  lastBuildType.push_back(type);
}

void UIManager::Start() {
  // Only the registered instance subscribes, so a duplicate manager does not refresh the bar a
  // second time.
  if (GameSaver* saver = GameSaver::InstanceIfAny(); saver != nullptr && InstanceIfAny() == this)
    saver->OnLoadDone.Subscribe(LoadDonePhase::Interface, [this] { Refresh(); }, this);
}

void UIManager::OnDestroy() {
  // The handler captures this, so it must be removed before the object goes.
  if (GameSaver* saver = GameSaver::InstanceIfAny()) saver->OnLoadDone.UnsubscribeOwner(this);
}

void UIManager::Refresh() {
  if (InfoPanel* p = infoPanel.get()) p->Refresh();
}

void UIManager::OnBackKey() {
  if (WindowUI* m = menu.get()) m->Open();
}
