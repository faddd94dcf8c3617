// The camera's zoom with its look, and the recentring on the lord hall.
#include "city/virtual_cam.h"

#include <algorithm>
#include <cmath>

#include "city/building_kinds.h"
#include "city/map.h"
#include "city/map_lod.h"
#include "engine/log.h"
#include "engine/tween.h"

// The lens and the map's look get the same value, and each is skipped on its own when it is
// missing.
void VirtualCamControl::SetZoom(float current) {
  engine::Camera* c = cam != nullptr ? cam : PinchZoomCamera::cam();
  if (c != nullptr) c->orthographicSize = current;
  if (lod != nullptr) lod->OnCamDisChance(current);
}

// On false, min and max are left untouched, so the caller must test the result before using them.
bool VirtualCamControl::PanBounds(engine::Vec2& min, engine::Vec2& max) {
  const Map* map = Map::InstanceIfAny();
  if (map == nullptr || map->size <= 0) return false;
  // Opposite corner cells span the grid; the min and max below are needed since either corner may
  // have the smaller coordinate. With a.x = 0, b.x = -18 and xOff = -2, x runs from -19 to 1.
  const engine::Vec2 a = map->WorldPos(0, 0), b = map->WorldPos(map->size - 1, map->size - 1);
  const float hx = std::fabs(map->xOff) * 0.5f, hy = std::fabs(map->yOff) * 0.5f;
  min = {std::min(a.x, b.x) - hx, std::min(a.y, b.y) - hy};
  max = {std::max(a.x, b.x) + hx, std::max(a.y, b.y) + hy};
  return true;
}

void CamGotoLongHouse::OnClick() {
  engine::SceneObject* target = cam;
  if (target == nullptr)
    if (engine::Camera* main = engine::Camera::main()) target = main->gameObject();
  const LongHouse* hall = LongHouse::Instance;
  if (target != nullptr && hall != nullptr) {
    const engine::Vec2 to = hall->currentCell != nullptr ? hall->currentCell->pos : hall->gameObject()->transform.position;
    auto* move = target->GetComponent<engine::MoveTween>();
    // One tween is kept on the target and reused, so repeated clicks don't pile up competing
    // moves.
    if (move == nullptr) move = target->AddComponent<engine::MoveTween>();
    move->Kill();
    move->fromCurrent = true;
    move->to = to;
    move->duration = kMoveSeconds;
    move->realTime = true;
    move->Restart();
  }
  Debug::Log("action invoke");
  // Runs even when no camera or hall was found and nothing moved.
  action.Invoke();
}
