// Building interface elements in code, placed by rectangles in their parent, and a vertical stacking helper.
#pragma once

#include <string>

#include "engine/ui.h"
#include "engine/ui_scroll_list.h"

namespace engine::ui {

/// A root object with a Canvas (drawn above the world, by sortingOrder).
Canvas* MakeCanvas(const std::string& name, int sortingOrder = 0);
/// A child object placed at r in its parent (a RectTransform is added when missing).
SceneObject* MakeObject(SceneObject* parent, const std::string& name, const Rect& r);
/// Places an existing object at r in its parent.
RectTransform* Place(SceneObject* object, const Rect& r);
/// Makes the object fill its parent less the margins.
RectTransform* Fill(SceneObject* object, float left = 0, float top = 0, float right = 0, float bottom = 0);

/// An object with an Image of that colour.
Image* MakePanel(SceneObject* parent, const std::string& name, const Rect& r, Color color, const std::string& sprite = "");
Text* MakeText(SceneObject* parent, const std::string& name, const Rect& r, const std::string& text, int fontSize = 28,
               Color color = Color::white(), TextAnchor alignment = TextAnchor::MiddleCenter);
/// A Button with a background Image and a child "Text" label filling it.
Button* MakeButton(SceneObject* parent, const std::string& name, const Rect& r, const std::string& label,
                   Color background = Color::FromBytes(0x48, 0x6A, 0xA8), int fontSize = 28);
/// A Toggle drawn as a box with a check mark, and a label to its right when one is given.
Toggle* MakeToggle(SceneObject* parent, const std::string& name, const Rect& r, const std::string& label = "", bool on = false);
Slider* MakeSlider(SceneObject* parent, const std::string& name, const Rect& r, float minValue = 0, float maxValue = 1,
                   float value = 0);
/// An InputField over a white background Image.
InputField* MakeInputField(SceneObject* parent, const std::string& name, const Rect& r, const std::string& placeholder = "",
                           int characterLimit = 0);
Dropdown* MakeDropdown(SceneObject* parent, const std::string& name, const Rect& r);
/// A ScrollList over a background Image (transparent by default, still catching the drag).
ScrollList* MakeScrollList(SceneObject* parent, const std::string& name, const Rect& r, Color background = Color::clear());

/// Stacks the active children of parent from the top: each keeps its height, spans the parent's width less
/// padding, and the next starts `spacing` below. Returns the total height used.
float StackVertical(SceneObject* parent, float spacing = 0, float padding = 0);

}  // namespace engine::ui
