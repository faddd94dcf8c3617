// The tap handling: rounding the tap to a cell, and a cell's tap to the build list, a window or a panel.
#include "city/player_control.h"

#include <cmath>
#include <exception>
#include <string>
#include <vector>

#include "city/building.h"
#include "city/map.h"
#include "city/touch.h"
#include "engine/log.h"
#include "engine/process_state.h"
#include "engine/time.h"
#include "shell/sound_manager.h"
#include "shell/ui_manager.h"

namespace {

/// The building or centre building standing on a cell, if any.
Buildable* StandingOn(Cell* cell) {
  if (cell->currentBuilding != nullptr) return cell->currentBuilding;
  for (engine::SceneObject* ch : cell->gameObject()->children())
    if (!ch->destroyed())
      if (auto* b = ch->GetComponent<Buildable>()) return b;
  return nullptr;
}

}  // namespace

void PlayerControl::Awake() {
  MonoSingleton<PlayerControl>::Awake();
  if (!subscribed_) {
    subscribed_ = true;
    tapToken_ = engine::Input::onTap().Subscribe([this](const engine::Tap& t) { OnClick(t); }, this);
  }
  Application::SetRunInBackground(true);
}

void PlayerControl::OnDestroy() {
  if (subscribed_) engine::Input::onTap().Unsubscribe(tapToken_);
  subscribed_ = false;
}

int PlayerControl::RoundTap(float w) {
  const float f = std::floor(w);
  const int r = static_cast<int>(f);
  return w - f > 0.5f ? r + 1 : r;
}

Int2 PlayerControl::TapToCell(engine::Vec2 world, int mapSize) {
  const int origin = mapSize / 2;
  return Int2(origin - RoundTap(world.x), origin - RoundTap(world.y));
}

void PlayerControl::OnClick(const engine::Tap& finger) {
  if (finger.startedOverGui || !canClick) return;
  const Map* map = Map::InstanceIfAny();
  if (map == nullptr) return;
  // A tap beside an open window closes it and is spent on that.
  if (UIManager* ui = UIManager::InstanceIfAny(); ui != nullptr && ui->CloseByTapOutside()) return;
  // Far off the map the coordinates are not rounded at all: no cell.
  const engine::Vec2 w = finger.worldPosition;
  if (!(std::fabs(w.x) < 1e6f) || !(std::fabs(w.y) < 1e6f)) return;
  Cell* cell = Map::GetCell(TapToCell(w, map->size));
  tempCell = cell;
  if (cell == nullptr) return;
  SoundManager::Instance()->PlayCellClick();
  cell->OnClcik();
}

namespace {
/// The ids of the buildings standing on the cell's neighbours, in the neighbours' order.
std::vector<std::string> NeighbourTypes(const Cell& cell) {
  std::vector<std::string> types;
  for (const Cell* n : cell.round) {
    const auto it = CellHelper::cellByBuildingType.find(n);
    if (it != CellHelper::cellByBuildingType.end()) types.push_back(it->second);
  }
  return types;
}
}  // namespace

void PlayerControl::OnCellClick(Cell* cell) {
  if (cell == nullptr) return;
  UIManager* ui = UIManager::Instance();
  if (cell->isEmpty) {
    ui->OpenBuildingPanel(NeighbourTypes(*cell));
    Building::OnCancelSelected();
  } else if (cell->isMarket) {
    ui->OpenMarketUI();
    Building::OnCancelSelected();
  } else if (cell->isLongHouse) {
    ui->OpenLongHouseUI();
    Building::OnCancelSelected();
  } else if (Building* b = cell->currentBuilding) {
    Building::OnBuildingSelected(b->bulidngID());
    ui->OpenBuildingInfo(b);
  } else {
    // An occupied cell without its building (a broken restore) opens nothing.
    Debug::LogWarning("区格没有建筑: " + std::to_string(cell->location.x) + "," + std::to_string(cell->location.y));
    Building::OnCancelSelected();
  }
  if (Buildable* standing = StandingOn(cell)) DoZoom(standing);

  // Listeners added while the listeners run are told from the next tap on.
  const std::vector<Listener> listeners = cellClick_;
  for (const Listener& l : listeners) {
    if (l.isComponent && l.guard.get() == nullptr) continue;
    try {
      l.listener->OnCellClickCallBack(cell);
    } catch (const std::exception& e) {
      Debug::LogError(std::string("区格点击监听出错: ") + e.what());
    } catch (...) {
      Debug::LogError("区格点击监听出错");
    }
  }
  HighLightCell(cell);
  lastCell = cell;
}

void PlayerControl::AddOnCellClickHandler(ICellClick* listener) {
  if (listener == nullptr) return;
  Listener l;
  l.listener = listener;
  if (auto* c = dynamic_cast<engine::Component*>(listener)) {
    l.guard = c;
    l.isComponent = true;
  }
  cellClick_.push_back(std::move(l));
}

void PlayerControl::HighLightCell(Cell* cell) {
  if (hilightCell == nullptr || cell == nullptr) return;
  hilightCell->SetActive(true);
  hilightCell->transform.position = cell->pos;
}

void PlayerControl::OnCellClickDown(Cell* cell) {
  if (MouseMove::isMoveing) {
    MouseMove::isMoveing = false;
    return;
  }
  SoundManager::Instance()->PlayCellClick();
  HighLightCell(cell);
  lastCell = cell;
}

namespace {
const bool kReset = engine::RegisterReset(engine::ResetStage::State, "the camera-drag flag", [] {
  MouseMove::isMoveing = false;
});
}  // namespace
