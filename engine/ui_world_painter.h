// The window's painter of the world under the interface: rectangles and labels in world coordinates.
#pragma once

#include <string>

#include "engine/camera.h"
#include "engine/color.h"
#include "engine/scene.h"

namespace engine {

class WorldPainter {
 public:
  virtual ~WorldPainter() = default;
  /// A rectangle centred on a world point, size in world units.
  virtual void FillRect(Vec2 center, Vec2 size, Color color) = 0;
  /// A rectangle's outline, `thickness` in window pixels.
  virtual void OutlineRect(Vec2 center, Vec2 size, Color color, float thickness = 1) = 0;
  /// A straight line between two world points, `thickness` in window pixels.
  virtual void Line(Vec2 from, Vec2 to, Color color, float thickness = 2) = 0;
  /// A line of text centred on a world point; height in world units (skipped when it would be unreadably
  /// small on screen). Colour tags are honoured.
  virtual void Label(Vec2 center, const std::string& text, float height, Color color = Color::white()) = 0;
  /// The camera the world is seen through.
  virtual const Camera& camera() const = 0;
  /// Whether a rectangle centred on a world point can be seen (to skip the rest cheaply).
  bool Visible(Vec2 center, Vec2 size) const {
    const Vec2 lo = camera().worldMin(), hi = camera().worldMax();
    return center.x + size.x / 2 >= lo.x && center.x - size.x / 2 <= hi.x && center.y + size.y / 2 >= lo.y &&
           center.y - size.y / 2 <= hi.y;
  }
};

}  // namespace engine
