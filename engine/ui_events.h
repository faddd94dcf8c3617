// Hit testing of interface elements: which element is under a window point.
#pragma once

#include "engine/ui.h"

namespace engine {

class UiRaycast {
 public:
  /// The topmost element under a window point that takes presses (a raycast-target Graphic or a pointer
  /// handler), over every active canvas; null when the point is over the world.
  static SceneObject* Hit(Vec2 screen);
  static bool IsOverUi(Vec2 screen) { return Hit(screen) != nullptr; }
  /// The open dropdown, if any (its option list is drawn and hit above everything).
  static Dropdown* OpenDropdown();
  /// The first component from the object up through its parents that handles the pointer and wants the
  /// event kind (`want` picks the kind).
  static PointerHandler* HandlerFrom(SceneObject* object, bool (PointerHandler::*want)() const,
                                     SceneObject** owner = nullptr);
};

}  // namespace engine
