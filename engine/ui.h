// The interface elements the game writes to: texts, images and buttons (drawn by the window, inert headless).
#pragma once

#include <string>

#include "engine/color.h"
#include "engine/event.h"
#include "engine/scene.h"

namespace engine {

class Text : public Component {
 public:
  std::string text;
  Color color = Color::white();
};

class Image : public Component {
 public:
  std::string sprite;
  Color color = Color::white();
  float fillAmount = 1;  ///< 0 to 1
};

class Button : public Component {
 public:
  Event<> onClick;
  bool interactable = true;
  /// A press by the player (or a test): runs the handlers when interactable.
  void Click() {
    if (interactable && isActiveAndEnabled()) onClick.Invoke();
  }
};

}  // namespace engine
