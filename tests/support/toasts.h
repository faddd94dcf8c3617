// The toasts the scene's message window shows now, oldest first.
#pragma once

#include <string>
#include <vector>

#include "shell/massage_window.h"

namespace civtest {

inline std::vector<std::string> ShownToasts() {
  std::vector<std::string> out;
  MassageWindow* w = MassageWindow::InstanceIfAny();
  if (w == nullptr || w->root == nullptr) return out;
  for (engine::SceneObject* c : w->root->children())
    if (auto* toast = c->GetComponent<MassageUI>(); toast != nullptr && c->activeSelf() && toast->massageText != nullptr)
      out.push_back(toast->massageText->text);
  return out;
}

/// Whether a toast now shown contains the text.
inline bool ToastShown(const std::string& text) {
  for (const std::string& t : ShownToasts())
    if (t.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace civtest
