// Touch feedback: the scale punch of tapped buildings and buttons, and the tracker of touches over the interface.
#pragma once

#include "city/zoom.h"
#include "engine/ui.h"

/// Punches the scale of anything placed on the map or a button: 0.2 s, 10 vibrations, elasticity 1, by
/// the zoom's share of its resting scale. A punch running still is stopped first and the next one starts
/// from the resting scale, so the object never grows beyond one punch.
void DoZoom(Zoom* zoom);

/// The resting scale along x of an object: the rest of its punch when it has one, else its scale now.
float RestingScale(const engine::SceneObject* object);

/// A button's punch when it is pressed.
class UIZoom : public Zoom, public engine::PointerHandler {
 public:
  float orginalValue = 1;  ///< the local scale along x when it woke

  void Awake() override;
  void OnPointerDown(engine::PointerEventData& e) override;
  /// After the punch; for subclasses.
  virtual void OnDown() {}
  bool WantsDown() const override { return true; }
};

/// Follows whether the first touch began over the interface (logged on every change; nothing reads it).
class TouchCheacker : public engine::Component {
 public:
  bool IsClickUIZone() const { return isClickUIZone; }
  void Update() override;

 private:
  bool isClickUIZone = false;
  int lastCount_ = 0;
};
