// The camera's zoom with its look, and the recentring on the lord hall.
#include "city/virtual_cam.h"

#include "city/building_kinds.h"
#include "city/map.h"
#include "city/map_lod.h"
#include "engine/log.h"
#include "engine/tween.h"

// Drives the map camera: a pinch zoom sets the lens size and passes the same value to the level of
// detail, and a click glides the camera to the lord hall, then fires the action.
void VirtualCamControl::SetZoom(float current) {
  engine::Camera* c = cam != nullptr ? cam : PinchZoomCamera::cam();
  if (c != nullptr) c->orthographicSize = current;
  if (lod != nullptr) lod->OnCamDisChance(current);
}

void CamGotoLongHouse::OnClick() {
  engine::SceneObject* target = cam;
  if (target == nullptr)
    if (engine::Camera* main = engine::Camera::main()) target = main->gameObject();
  const LongHouse* hall = LongHouse::Instance;
  if (target != nullptr && hall != nullptr) {
    const engine::Vec2 to = hall->currentCell != nullptr ? hall->currentCell->pos : hall->gameObject()->transform.position;
    auto* move = target->GetComponent<engine::MoveTween>();
    if (move == nullptr) move = target->AddComponent<engine::MoveTween>();
    // The tween is reused between clicks, so a running move is stopped before its target changes.
    move->Kill();
    move->fromCurrent = true;
    move->to = to;
    move->duration = kMoveSeconds;
    move->realTime = true;
    move->Restart();
  }
  Debug::Log("action invoke");
  // Fires even when there was no camera or hall to move to.
  action.Invoke();
}
