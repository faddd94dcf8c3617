// The scale punch of taps and the per-frame touch tracker.
#include "city/touch.h"

#include "engine/input.h"
#include "engine/log.h"
#include "engine/tween.h"

// Punches the scale of tapped objects and tracks whether a touch began over the interface. DoZoom
// sizes the punch from a resting scale, which a button records on waking and other objects take
// from their punch tween or current scale.
float RestingScale(const engine::SceneObject* object) {
  if (object == nullptr) return 1;
  if (const auto* t = object->GetComponent<engine::PunchScaleTween>()) return t->rest.x;
  return object->transform.localScale.x;
}

void DoZoom(Zoom* zoom) {
  if (zoom == nullptr || zoom->gameObject() == nullptr) return;
  engine::SceneObject* o = zoom->gameObject();
  const auto* ui = dynamic_cast<const UIZoom*>(zoom);
  const float rest = ui != nullptr ? ui->orginalValue : RestingScale(o);
  // A resting scale of 2 with the default punch of 0.1 gives 0.2.
  const float p = rest * zoom->punch;
  engine::PunchScale(o, {rest, rest}, {p, p}, 0.2f, 10, 1);
}

void UIZoom::Awake() {
  Zoom::Awake();
  orginalValue = gameObject()->transform.localScale.x;
}

void UIZoom::OnPointerDown(engine::PointerEventData&) {
  DoZoom(this);
  OnDown();
}

void TouchCheacker::Update() {
  const int count = engine::Input::pressedCount();
  // Tested only as presses go from none to some, so a finger sliding onto the interface later does
  // not count.
  if (count > 0 && lastCount_ == 0 && engine::Input::pointerOverGui() && !isClickUIZone) {
    isClickUIZone = true;
    Debug::Log("IsClickUIZone = true");
  } else if (count == 0 && lastCount_ > 0 && isClickUIZone) {
    isClickUIZone = false;
    Debug::Log("IsClickUIZone = false");
  }
  lastCount_ = count;
}
