// The small building blocks the progression's windows share: labels, a scrolled list, rows of stars.
#pragma once

#include <string>

#include "core/helpers.h"
#include "engine/ui.h"
#include "engine/ui_build.h"

namespace progui {

inline const Color kPanel = Color::FromBytes(0x2F, 0x35, 0x42);
inline const Color kRow = Color::FromBytes(0x3D, 0x44, 0x54);
inline const Color kBlue = Color::FromBytes(0x48, 0x6A, 0xA8);
inline const Color kGrey = Color::FromBytes(0x74, 0x7D, 0x8C);
inline const Color kGreen = Color::FromBytes(0x3F, 0x9B, 0x4A);
inline const Color kRed = Color::FromBytes(0xB0, 0x45, 0x3A);
inline const Color kShade = Color(0, 0, 0, 0.72f);

inline engine::Text* Label(engine::SceneObject* parent, const std::string& name, const engine::Rect& r, int size,
                           Color color = Color::white(), engine::TextAnchor anchor = engine::TextAnchor::MiddleLeft,
                           const std::string& text = "") {
  return engine::ui::MakeText(parent, name, r, text, size, color, anchor);
}

/// A grey caption before a figure.
inline engine::Text* Caption(engine::SceneObject* parent, const std::string& name, const engine::Rect& r,
                             const std::string& text, int size = 22) {
  return Label(parent, name, r, size, ColorMgr::Instance()->grayText, engine::TextAnchor::MiddleLeft, text);
}

inline void SetText(engine::Text* t, const std::string& s) {
  if (t != nullptr) t->text = s;
}

/// A window's title on the left of its top row and its close button on the right; returns the button.
engine::Button* Header(engine::SceneObject* panel, const std::string& title);

/// A button without a label of its own: the row on it draws its own texts.
engine::Button* BlankButton(engine::SceneObject* parent, const std::string& name, const engine::Rect& r, Color color);

/// A list view with a scroll and its content, inside parent at r; returns the content.
engine::SceneObject* ScrollView(engine::SceneObject* parent, const std::string& name, const engine::Rect& r);

/// A button's enabled state and its colour with it (grey when disabled).
void SetInteractable(engine::Button* button, bool on, Color enabled);

/// Returns root's stars to the pool and makes one from the template per level.
void ShowStars(engine::SceneObject* root, engine::SceneObject* star, int count);

/// A hidden star template of size under parent.
engine::SceneObject* MakeStar(engine::SceneObject* parent, float size);

/// A picture of the picture table by its name, drawn in colour while it has no sprite.
void ShowPicture(engine::Image* image, const std::string& name);

/// A full-size shade over parent that takes the presses behind it, hidden.
engine::SceneObject* MakeShade(engine::SceneObject* parent, const std::string& name);

}  // namespace progui
