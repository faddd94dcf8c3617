// Text drawing for the window: the CJK font, wrapped and aligned rich-text layout, and a texture cache.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/color.h"
#include "engine/ui.h"

namespace engine::sdl {

/// What the texts of the frames drawn so far looked like (for the window's own checks and tests).
struct TextStats {
  long textsDrawn = 0;    ///< text elements drawn
  long cjkTexts = 0;      ///< of which hold Chinese characters
  long missingGlyphs = 0; ///< characters the font has no glyph for (drawn as boxes)
  std::string lastCjk;    ///< the last Chinese text drawn
  long shrunkTexts = 0;   ///< drawn smaller than asked so that they fit their box
  long overflowTexts = 0; ///< did not fit their box whole even at the smallest size (cut, or past the box)
  std::string lastOverflow;  ///< the last of those
};

/// The font file to use: $CIV_FONT, else a Chinese-capable font found under the system's font folders;
/// empty when there is none.
std::string FindCjkFont();

class TextPainter {
 public:
  explicit TextPainter(SDL_Renderer* renderer);
  ~TextPainter();
  TextPainter(const TextPainter&) = delete;
  TextPainter& operator=(const TextPainter&) = delete;

  bool Open(const std::string& fontPath, std::string& error);
  bool ready() const { return !path_.empty(); }

  /// Draws a (rich) text inside a pixel rectangle with the alignment; sizePx is the font's pixel size.
  void Draw(const std::string& text, const SDL_FRect& box, int sizePx, Color color, TextAnchor align, bool rich,
            bool wrap);
  /// One line centred on a point.
  void DrawCentered(const std::string& text, float cx, float cy, int sizePx, Color color);
  /// The width of a plain single line in pixels.
  int Measure(const std::string& text, int sizePx);
  /// The height in pixels of a plain text wrapped at a width.
  float WrappedHeight(const std::string& text, int sizePx, float width);
  /// Draws a plain text wrapped at the box's width at its size, from the top; once taller than the box its
  /// last lines show at the box's bottom (what lies above is the caller's clip to cut).
  void DrawScrolled(const std::string& text, const SDL_FRect& box, int sizePx, Color color);
  /// Frees the textures not used for a while; call once a frame.
  void EndFrame();
  const TextStats& stats() const { return stats_; }

 private:
  struct Piece {
    std::string text;
    Color color;
    int width = 0;
  };
  struct Line {
    std::vector<Piece> pieces;
    int width = 0;
  };
  struct Cached {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
    long lastFrame = 0;
  };
  TTF_Font* Font(int sizePx);
  std::vector<Line> Layout(const std::string& text, int sizePx, Color color, bool rich, float maxWidth);
  /// Whether laid-out lines fit a box: every line's width, and the lines' height when there are several.
  bool Fits(const std::vector<Line>& lines, int sizePx, const SDL_FRect& box);
  /// Cuts each line to the box's width with an ellipsis.
  void CutToWidth(std::vector<Line>& lines, int sizePx, float width);
  Cached* Texture(const std::string& text, int sizePx, Color color);
  void Count(const std::string& text, TTF_Font* font);

  SDL_Renderer* renderer_;
  std::string path_;
  std::map<int, TTF_Font*> fonts_;
  std::map<std::tuple<std::string, int, uint32_t>, Cached> cache_;
  /// Widths by size and text, and what each text's characters are: the font is asked once, not every
  /// frame (a late city's map shows hundreds of names).
  std::unordered_map<std::string, int> widths_;
  struct Glyphs {
    bool cjk = false;
    long missing = 0;
  };
  std::unordered_map<std::string, Glyphs> glyphs_;
  long frame_ = 0;
  TextStats stats_;
};

}  // namespace engine::sdl
