// The desktop window: display, input translation, per-frame drawing and screenshots (no platform header here).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/ui_world_painter.h"

namespace engine::sdl {

struct WindowOptions {
  std::string title = "文明";
  int width = 540;   ///< the window's first size in screen points (3/4 of the 720 × 1280 portrait layout)
  int height = 960;
};

struct FrameTextStats {
  long textsDrawn = 0;
  long cjkTexts = 0;
  long missingGlyphs = 0;  ///< characters the font lacks (they would show as boxes)
  std::string lastCjk;
  long overflowTexts = 0;  ///< texts that did not fit their box whole even shrunk (cut with an ellipsis)
  std::string lastOverflow;
};

class Window {
 public:
  /// Opens the window; null with a one-line reason when there is no display or the window cannot be made.
  static std::unique_ptr<Window> Open(const WindowOptions& options, std::string& error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  /// Handles the pending input and window events. A minimised window sends the application away
  /// (pause true) and back (pause false) when restored; losing focus sends the focus event.
  /// Returns false once the player closed the window.
  bool PumpEvents();
  /// Draws one frame and shows it; with a path, also writes that frame as a PNG first.
  bool Render(const std::string& screenshotPath = "", std::string* error = nullptr);
  /// Draws and shows a frame only when it would differ from the last one shown (a pass, input, an
  /// animation, a toast, anything that moves or changes a shown element) or the window was uncovered,
  /// resized or restored; an idle window draws nothing. True when it drew.
  bool RenderIfChanged();
  /// Frames drawn and frames left out as unchanged since the window opened.
  struct FrameCounts {
    int64_t drawn = 0;
    int64_t skipped = 0;
  };
  FrameCounts frameCounts() const;
  /// Draws the world under the interface each frame, through the main camera.
  void SetWorldPainter(std::function<void(WorldPainter&)> painter);
  bool minimized() const;
  /// The texts drawn by every frame so far.
  FrameTextStats textStats() const;
  /// The font file in use (empty: texts are not drawn).
  const std::string& fontPath() const;

 private:
  struct Impl;
  explicit Window(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine::sdl
