// Frames drawn by the window's own painter into memory instead of a window (measurements, checks).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/ui_world_painter.h"

namespace engine::sdl {

class OffscreenFrame {
 public:
  /// A software-drawn target of that many pixels, with the window's font; null with a reason when the
  /// drawing or font library cannot start.
  static std::unique_ptr<OffscreenFrame> Open(int width, int height, std::string& error);
  ~OffscreenFrame();
  OffscreenFrame(const OffscreenFrame&) = delete;
  OffscreenFrame& operator=(const OffscreenFrame&) = delete;

  void SetWorldPainter(std::function<void(WorldPainter&)> painter);
  /// Draws the whole frame, as a window does when something changed.
  void Draw();
  /// What a window does each frame at rest: draws only when the frame's digest moved. True when it drew.
  bool DrawIfChanged();
  /// Texts drawn by every frame so far.
  long textsDrawn() const;

 private:
  struct Impl;
  explicit OffscreenFrame(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine::sdl
