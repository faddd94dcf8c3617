// Finding interface elements by name or path and pressing them, for tests and headless runs.
#pragma once

#include <string>
#include <vector>

#include "engine/scene.h"
#include "engine/ui.h"

namespace engine {

/// Paths are object names joined by "/" from a root object ("Canvas/Market/Exit"); a single name matches an
/// object of that name anywhere. A path may also start below the root ("Market/Exit"): the first object
/// whose trailing names match wins, in scene order. Only active objects are found unless asked.
class UiQuery {
 public:
  static SceneObject* Find(const std::string& path, bool includeInactive = false);
  static std::vector<SceneObject*> FindAll(const std::string& path, bool includeInactive = false);
  /// The T on the object at path (or, when it has none, the first T among its children).
  template <class T>
  static T* Get(const std::string& path, bool includeInactive = false) {
    SceneObject* o = Find(path, includeInactive);
    return o ? o->GetComponentInChildren<T>() : nullptr;
  }
  /// Presses what is on the object: a Button clicks, a Toggle flips, an InputField takes the focus.
  /// False when nothing pressable is there, or it is inactive or not interactable.
  static bool Press(const std::string& path);
  static bool Press(SceneObject* object);
  /// The text shown by the object (its own Text, else its first child's), without the colour tags of rich text.
  static std::string TextOf(const std::string& path);
  /// "Root/Child/Name" of an object.
  static std::string PathOf(const SceneObject* object);
  /// Every text shown on an active canvas (rich text without its colour tags), in drawing order.
  static std::vector<std::string> VisibleTexts();
};

}  // namespace engine
