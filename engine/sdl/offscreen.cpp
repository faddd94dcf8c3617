// A software renderer on a memory surface, driven by the same frame painter and texts as the window.
#include "engine/sdl/offscreen.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include "engine/camera.h"
#include "engine/sdl/renderer.h"
#include "engine/sdl/text.h"

namespace engine::sdl {

// Draws frames into a memory surface through a software renderer, with the same painter and text
// classes as the window. Open builds font library, surface, renderer, text and painter in that
// order; on a failure it returns null and the Impl destructor releases what exists so far. Draw
// stores a digest of the frame, and DrawIfChanged compares a new digest with it to skip an
// unchanged frame.
struct OffscreenFrame::Impl {
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<TextPainter> text;
  std::unique_ptr<Renderer> painter;
  std::function<void(WorldPainter&)> world;
  uint64_t lastDigest = 0;
  bool drawn = false;
  bool ttf = false;

  ~Impl() {
    // Released in reverse order of creation: the painter refers to the text, the text was given
    // the renderer, and the renderer draws on the surface.
    painter.reset();
    text.reset();
    if (renderer) SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
    if (ttf) TTF_Quit();
  }
};

OffscreenFrame::OffscreenFrame(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

OffscreenFrame::~OffscreenFrame() = default;

std::unique_ptr<OffscreenFrame> OffscreenFrame::Open(int width, int height, std::string& error) {
  auto impl = std::make_unique<Impl>();
  if (TTF_Init() != 0) {
    error = std::string("the font library failed: ") + TTF_GetError();
    return nullptr;
  }
  // Set only after TTF_Init succeeded, so the destructor balances it with one TTF_Quit.
  impl->ttf = true;
  impl->surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (impl->surface != nullptr) impl->renderer = SDL_CreateSoftwareRenderer(impl->surface);
  // Covers both failures, since without a surface the renderer stays null too.
  if (impl->renderer == nullptr) {
    error = std::string("cannot draw in memory (") + SDL_GetError() + ")";
    return nullptr;
  }
  impl->text = std::make_unique<TextPainter>(impl->renderer);
  const std::string font = FindCjkFont();
  std::string fontError;
  if (font.empty() || !impl->text->Open(font, fontError)) {
    error = font.empty() ? "no Chinese font found" : fontError;
    return nullptr;
  }
  impl->painter = std::make_unique<Renderer>(impl->renderer, *impl->text);
  Screen::SetSize(width, height);
  return std::unique_ptr<OffscreenFrame>(new OffscreenFrame(std::move(impl)));
}

void OffscreenFrame::SetWorldPainter(std::function<void(WorldPainter&)> painter) { impl_->world = std::move(painter); }

void OffscreenFrame::Draw() {
  Impl& m = *impl_;
  m.lastDigest = m.painter->Digest(m.world, "");
  m.drawn = true;
  m.painter->DrawFrame(m.world, "");
  SDL_RenderPresent(m.renderer);
  m.text->EndFrame();
}

bool OffscreenFrame::DrawIfChanged() {
  Impl& m = *impl_;
  // Testing drawn first makes the first call paint even if the digest equals the initial 0.
  if (m.drawn && m.painter->Digest(m.world, "") == m.lastDigest) return false;
  Draw();
  return true;
}

long OffscreenFrame::textsDrawn() const { return impl_->text->stats().textsDrawn; }

}  // namespace engine::sdl
