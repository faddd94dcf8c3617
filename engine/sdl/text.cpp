// Font lookup, line breaking of Chinese and Latin text, rich-text runs and cached glyph textures.
#include "engine/sdl/text.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/ui_rich_text.h"

namespace engine::sdl {

namespace {

/// Measured texts kept before the lists start over (a few screens of a late city's names and numbers).
constexpr size_t kRemembered = 20000;

// Four bytes in the order red, green, blue, alpha, so opaque red is 0xFF0000FF. As part of the
// texture key, it lets colours that round to the same bytes share one texture.
uint32_t Pack(Color c) {
  auto b = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return (b(c.r) << 24) | (b(c.g) << 16) | (b(c.b) << 8) | b(c.a);
}

}  // namespace

// Tries the environment variable, then the known paths, then a search by name, and returns the
// first hit. An empty string means that nothing was found.
std::string FindCjkFont() {
  namespace fs = std::filesystem;
  // A variable that names a file that does not exist is passed over, and the search goes on.
  if (const char* env = std::getenv("CIV_FONT"); env != nullptr && fs::exists(env)) return env;
  const char* known[] = {
      "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
      "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc",
      "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
      "/usr/share/fonts/noto-cjk/NotoSansCJK-Regular.ttc",
      "/usr/share/fonts/truetype/arphic/uming.ttc",
  };
  for (const char* p : known)
    if (fs::exists(p)) return p;
  // Any file under the font folders whose name says it covers Chinese.
  for (const char* root : {"/usr/share/fonts", "/usr/local/share/fonts"}) {
    std::error_code ec;
    if (!fs::is_directory(root, ec)) continue;
    // The walk reports errors through ec, in the constructor and in increment, so an unreadable
    // folder does not throw; a plain ++ could.
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (ec) break;
      std::string name = it->path().filename().string();
      // Lower case makes the name tests ignore case. The lambda takes unsigned char because
      // tolower is undefined for negative values, which bytes of non-ASCII names can be.
      std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
      const bool font = name.ends_with(".ttc") || name.ends_with(".ttf") || name.ends_with(".otf");
      if (font && (name.find("wqy") != std::string::npos || name.find("cjk") != std::string::npos ||
                   name.find("droidsansfallback") != std::string::npos))
        return it->path().string();
    }
  }
  return {};
}

TextPainter::TextPainter(SDL_Renderer* renderer) : renderer_(renderer) {}

// Has to run while the SDL renderer and SDL_ttf are still up, since both the textures and the
// fonts depend on them.
TextPainter::~TextPainter() {
  for (auto& [key, c] : cache_) SDL_DestroyTexture(c.texture);
  for (auto& [size, f] : fonts_) TTF_CloseFont(f);
}

bool TextPainter::Open(const std::string& fontPath, std::string& error) {
  // Opening the font at 16 pixels proves that the file is usable, and the result is kept as the
  // font of that size. Face 0 is the first one in a collection file.
  TTF_Font* probe = TTF_OpenFontIndex(fontPath.c_str(), 16, 0);
  if (probe == nullptr) {
    error = std::string("cannot open font ") + fontPath + ": " + TTF_GetError();
    return false;
  }
  fonts_[16] = probe;
  path_ = fontPath;
  return true;
}

TTF_Font* TextPainter::Font(int sizePx) {
  // Sizes outside 6 to 400 are served by the nearest limit, so the map holds one font for them and
  // not one per odd request.
  sizePx = std::clamp(sizePx, 6, 400);
  if (auto it = fonts_.find(sizePx); it != fonts_.end()) return it->second;
  TTF_Font* f = TTF_OpenFontIndex(path_.c_str(), sizePx, 0);
  // A failed open is stored as null too, so that size is not tried again at each call.
  fonts_[sizePx] = f;
  return f;
}

int TextPainter::Measure(const std::string& text, int sizePx) {
  if (!ready() || text.empty()) return 0;
  sizePx = std::clamp(sizePx, 6, 400);
  std::string key = std::to_string(sizePx);
  // The separator keeps size and text apart: without it, size 12 with "3x" and size 123 with "x"
  // would share a key. The size is clamped beforehand, as in Font, so equal fonts share their
  // entries.
  key += '\x1f';
  key += text;
  if (auto it = widths_.find(key); it != widths_.end()) return it->second;
  TTF_Font* f = Font(sizePx);
  int w = 0, h = 0;
  if (f == nullptr || TTF_SizeUTF8(f, text.c_str(), &w, &h) != 0) w = 0;
  // The whole list is dropped instead of its oldest entries. Widths are returned by value, so this
  // costs only measuring again.
  if (widths_.size() > kRemembered) widths_.clear();
  widths_.emplace(std::move(key), w);
  return w;
}

void TextPainter::Count(const std::string& text, TTF_Font* font) {
  ++stats_.textsDrawn;
  // Every size comes from the same face: what it lacks does not depend on the size.
  auto it = glyphs_.find(text);
  if (it == glyphs_.end()) {
    Glyphs g;
    size_t i = 0;
    while (i < text.size()) {
      const uint32_t cp = NextUtf8Char(text, i);
      // Control characters such as line breaks have no glyph to look for and would otherwise count
      // as missing.
      if (cp < 0x20) continue;
      if (IsCjkChar(cp)) g.cjk = true;
      if (font != nullptr && !TTF_GlyphIsProvided32(font, cp)) ++g.missing;
    }
    // Cleared before the new entry goes in, so the iterator used below stays valid.
    if (glyphs_.size() > kRemembered) glyphs_.clear();
    it = glyphs_.emplace(text, g).first;
  }
  // Added at each drawing, also when the text was already known: a text with two missing glyphs
  // drawn in ten frames adds twenty.
  stats_.missingGlyphs += it->second.missing;
  const bool cjk = it->second.cjk;
  if (cjk) {
    ++stats_.cjkTexts;
    stats_.lastCjk = text;
  }
}

std::vector<TextPainter::Line> TextPainter::Layout(const std::string& text, int sizePx, Color color, bool rich,
                                                   float maxWidth) {
  std::vector<TextRun> runs = rich ? ParseRichText(text, color) : std::vector<TextRun>{{text, color}};
  // Starts with one empty line, since the lambda below reaches for the last line at once.
  std::vector<Line> lines(1);
  auto add = [&](const std::string& unit, Color c) {
    const int w = Measure(unit, sizePx);
    Line& line = lines.back();
    // Breaks before the unit that would pass the limit: at a limit of 100, a line of 80 and a unit
    // of 30 make 110, so the unit starts a new line. On an empty line a unit is taken however wide
    // it is, so it is neither split nor preceded by an empty line.
    if (maxWidth > 0 && line.width > 0 && static_cast<float>(line.width + w) > maxWidth) lines.emplace_back();
    // The last line is fetched again because emplace_back may have moved the vector, which leaves
    // the earlier reference dangling.
    Line& target = lines.back();
    if (!target.pieces.empty() && target.pieces.back().color == c) {
      target.pieces.back().text += unit;
      // The joined text is measured as a whole, as kerning can make it differ from the sum of its
      // parts. One piece per colour also means fewer textures.
      target.pieces.back().width = Measure(target.pieces.back().text, sizePx);
    } else {
      target.pieces.push_back(Piece{unit, c, w});
    }
    int total = 0;
    for (const auto& p : target.pieces) total += p.width;
    target.width = total;
  };
  for (const auto& run : runs) {
    size_t start = 0;
    // The equal sign lets a run that is empty or ends in a line break make one last pass with an
    // empty part and leave through the break.
    while (start <= run.text.size()) {
      const size_t nl = run.text.find('\n', start);
      std::string part = run.text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
      std::erase(part, '\r');
      if (maxWidth > 0) {
        for (const auto& u : LineBreakUnits(part)) add(u, run.color);
      } else if (!part.empty()) {
        add(part, run.color);
      }
      if (nl == std::string::npos) break;
      // Every line break opens a line, so "a", two breaks and "b" give three lines with an empty
      // one between.
      lines.emplace_back();
      start = nl + 1;
    }
  }
  return lines;
}

TextPainter::Cached* TextPainter::Texture(const std::string& text, int sizePx, Color color) {
  auto key = std::make_tuple(text, sizePx, Pack(color));
  auto it = cache_.find(key);
  if (it == cache_.end()) {
    TTF_Font* f = Font(sizePx);
    if (f == nullptr) return nullptr;
    const SDL_Color c{static_cast<Uint8>(std::lround(std::clamp(color.r, 0.0f, 1.0f) * 255)),
                      static_cast<Uint8>(std::lround(std::clamp(color.g, 0.0f, 1.0f) * 255)),
                      static_cast<Uint8>(std::lround(std::clamp(color.b, 0.0f, 1.0f) * 255)), 255};
    // The glyphs are rendered opaque, and the colour's alpha is set on the texture afterwards.
    SDL_Surface* s = TTF_RenderUTF8_Blended(f, text.c_str(), c);
    if (s == nullptr) return nullptr;
    Cached made;
    made.texture = SDL_CreateTextureFromSurface(renderer_, s);
    made.w = s->w;
    made.h = s->h;
    SDL_FreeSurface(s);
    if (made.texture == nullptr) return nullptr;
    SDL_SetTextureBlendMode(made.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureAlphaMod(made.texture, static_cast<Uint8>(std::lround(std::clamp(color.a, 0.0f, 1.0f) * 255)));
    it = cache_.emplace(key, made).first;
  }
  // Marks the texture as used in this frame, which keeps EndFrame from freeing it. The returned
  // pointer stays the cache's own and should not be held past EndFrame.
  it->second.lastFrame = frame_;
  return &it->second;
}

bool TextPainter::Fits(const std::vector<Line>& lines, int sizePx, const SDL_FRect& box) {
  for (const Line& line : lines)
    if (static_cast<float>(line.width) > box.w + 0.5f) return false;
  // A single line is judged by its width alone; its height may exceed the box. Half a pixel of
  // slack absorbs rounding in the box.
  if (lines.size() <= 1) return true;
  TTF_Font* font = Font(sizePx);
  const float total = static_cast<float>(font != nullptr ? TTF_FontLineSkip(font) : sizePx) * static_cast<float>(lines.size());
  return total <= box.h + 0.5f;
}

void TextPainter::CutToWidth(std::vector<Line>& lines, int sizePx, float width) {
  static const std::string kEllipsis = "\u2026";
  for (Line& line : lines) {
    if (static_cast<float>(line.width) <= width) continue;
    // Whole characters from the end, until the rest and the ellipsis fit.
    while (!line.pieces.empty()) {
      Piece& last = line.pieces.back();
      while (!last.text.empty()) {
        size_t cut = last.text.size() - 1;
        while (cut > 0 && (static_cast<unsigned char>(last.text[cut]) & 0xC0) == 0x80) --cut;
        // The loop above stepped back over UTF-8 continuation bytes, whose top bits are 10, so the
        // cut falls on the start of a character. A three-byte Chinese character goes as a whole.
        last.text.erase(cut);
        last.width = Measure(last.text + kEllipsis, sizePx);
        int total = 0;
        for (const Piece& p : line.pieces) total += p.width;
        if (static_cast<float>(total) <= width) break;
      }
      // Stops once the line fits or only one piece is left. A piece that was emptied is dropped
      // and the cutting goes on in the one before it; if the only piece is emptied, the ellipsis
      // stands alone.
      if (!last.text.empty() || line.pieces.size() == 1) break;
      line.pieces.pop_back();
    }
    if (line.pieces.empty()) continue;
    line.pieces.back().text += kEllipsis;
    int total = 0;
    // Measures each piece again and sums the results in one go, since the last one has just gained
    // the ellipsis.
    for (Piece& p : line.pieces) total += p.width = Measure(p.text, sizePx);
    line.width = total;
  }
}

void TextPainter::Draw(const std::string& text, const SDL_FRect& box, int sizePx, Color color, TextAnchor align,
                       bool rich, bool wrap) {
  if (!ready() || text.empty() || color.a <= 0) return;
  if (Font(sizePx) == nullptr) return;
  // A text fits its box. A box with room for two lines holds a paragraph: it wraps, shrunk down to three
  // fifths while it is taller than the box. A label's box keeps it on its own lines, shrunk if need be, and
  // cut with an ellipsis at the smallest size: a label is never broken inside a word.
  const int smallest = std::max(6, sizePx * 3 / 5);
  // About 8 % smaller each try, ending on the smallest size.
  auto next = [smallest](int size) { return size == smallest ? 0 : std::max(smallest, std::min(size - 1, size * 12 / 13)); };
  // Judged at the size asked for, before any shrinking, so the choice between paragraph and label
  // stays the same through all tries.
  const bool paragraph = wrap && box.h >= 2.0f * static_cast<float>(TTF_FontLineSkip(Font(sizePx)));
  std::vector<Line> lines;
  int size = sizePx;
  bool fits = false;
  for (size = sizePx; size >= smallest && size > 0; size = next(size)) {
    lines = Layout(text, size, color, rich, paragraph ? box.w : 0);
    if ((fits = Fits(lines, size, box))) break;
  }
  if (!fits) {
    size = paragraph ? sizePx : smallest;  // a paragraph longer than its box is drawn as asked
    lines = Layout(text, size, color, rich, paragraph ? box.w : 0);
    if (!paragraph) CutToWidth(lines, size, box.w);
  }
  if (size < sizePx) ++stats_.shrunkTexts;
  if (!fits) {
    ++stats_.overflowTexts;
    stats_.lastOverflow = rich ? StripRichText(text) : text;
  }
  sizePx = size;
  TTF_Font* font = Font(sizePx);
  if (font == nullptr) return;
  Count(rich ? StripRichText(text) : text, font);
  const int skip = TTF_FontLineSkip(font);
  const float total = static_cast<float>(skip) * static_cast<float>(lines.size());
  // Relies on the anchors being numbered row by row from the upper left as 0: a value of 5 gives
  // column 2 and row 1, the right edge at middle height.
  const int a = static_cast<int>(align);
  const int col = a % 3, row = a / 3;
  float y = row == 0 ? box.y : row == 1 ? box.y + (box.h - total) / 2 : box.y + box.h - total;
  for (const auto& line : lines) {
    float x = col == 0 ? box.x : col == 1 ? box.x + (box.w - static_cast<float>(line.width)) / 2
                                          : box.x + box.w - static_cast<float>(line.width);
    for (const auto& piece : line.pieces) {
      if (piece.text.empty()) continue;
      if (Cached* t = Texture(piece.text, sizePx, piece.color)) {
        // Each piece lands on whole pixels, so its texture is not smeared by filtering, while x
        // itself keeps its fraction for the next piece.
        const SDL_FRect dst{std::round(x), std::round(y), static_cast<float>(t->w), static_cast<float>(t->h)};
        SDL_RenderCopyF(renderer_, t->texture, nullptr, &dst);
        x += static_cast<float>(t->w);
      }
    }
    y += static_cast<float>(skip);
  }
}

float TextPainter::WrappedHeight(const std::string& text, int sizePx, float width) {
  TTF_Font* font = Font(sizePx);
  if (!ready() || font == nullptr || text.empty()) return 0;
  // Uses the same Layout as the drawing, so the line count agrees at equal width and size. The
  // colour has no effect on it.
  return static_cast<float>(TTF_FontLineSkip(font)) * static_cast<float>(Layout(text, sizePx, Color::white(), false, width).size());
}

void TextPainter::DrawScrolled(const std::string& text, const SDL_FRect& box, int sizePx, Color color) {
  // A text 100 high in a box at 100 with height 60 is drawn from 60 to 160, so its last lines are
  // the ones in view. The part above the box is not cut here: DrawInput sets a clip before it
  // calls this.
  const float h = WrappedHeight(text, sizePx, box.w);
  if (h <= box.h) {
    Draw(text, box, sizePx, color, TextAnchor::UpperLeft, false, true);
    return;
  }
  // A box as tall as the text, its bottom on the box's bottom: the text never shrinks, its start scrolls away.
  Draw(text, SDL_FRect{box.x, box.y + box.h - h, box.w, h}, sizePx, color, TextAnchor::UpperLeft, false, true);
}

void TextPainter::DrawCentered(const std::string& text, float cx, float cy, int sizePx, Color color) {
  // The box is only a frame to centre in: it is wide enough that ordinary labels keep their size,
  // and three times the text size in height.
  const float w = 4000, h = static_cast<float>(sizePx) * 3;
  Draw(text, SDL_FRect{cx - w / 2, cy - h / 2, w, h}, sizePx, color, TextAnchor::MiddleCenter, true, false);
}

void TextPainter::EndFrame() {
  ++frame_;
  for (auto it = cache_.begin(); it != cache_.end();) {
    // A texture last used in frame 10 goes when the count reaches 131. Since Texture stamps each
    // use, whatever is drawn regularly stays, and old texts and colours do not pile up.
    if (frame_ - it->second.lastFrame > 120) {
      SDL_DestroyTexture(it->second.texture);
      it = cache_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace engine::sdl
