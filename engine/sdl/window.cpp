// The desktop window: display set-up, event translation to pointer and text input, frame drawing, screenshots.
#include "engine/sdl/window.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <map>
#include <vector>

#include "engine/camera.h"
#include "engine/frame_loop.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/sdl/png.h"
#include "engine/sdl/renderer.h"
#include "engine/sdl/text.h"
#include "engine/system_info.h"
#include "engine/ui.h"

namespace engine::sdl {

// Runs the desktop window on SDL: it sets up video, fonts, window and renderer, turns SDL events
// into pointer, text and application events, and draws frames. Window keeps its SDL state in this
// struct, whose destructor also cleans up when Open fails halfway. PumpEvents changes the flags,
// finger ids and composition kept here, and the two render calls read them to decide whether to
// draw and what. The destructor goes against the order of creation: the painter refers to the text
// painter, and both were given the renderer, so they go before it, and the libraries shut down
// last.
struct Window::Impl {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<TextPainter> text;
  std::unique_ptr<Renderer> painter;
  std::function<void(WorldPainter&)> world;
  std::string font;
  std::string composition;  ///< text being composed by the input method, not yet committed
  std::map<SDL_FingerID, int> fingers;
  bool minimized = false;
  bool closed = false;
  bool textInput = false;
  bool ttf = false;
  uint64_t lastDigest = 0;  ///< of the last frame shown
  bool mustDraw = true;     ///< the window was uncovered, resized or restored: the next frame draws
  FrameCounts frames;

  ~Impl() {
    painter.reset();
    text.reset();
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    if (ttf) TTF_Quit();
    SDL_Quit();
  }

  /// Window points to drawable pixels (they differ on high-density displays).
  Vec2 ToPixels(float x, float y) const {
    // Both sizes are read on each call, so a resize or a move to another display needs no
    // bookkeeping. With a 540-point window and 1080 drawable pixels, x = 100 becomes 200.
    int ww = 1, wh = 1, pw = 1, ph = 1;
    SDL_GetWindowSize(window, &ww, &wh);
    SDL_GetRendererOutputSize(renderer, &pw, &ph);
    return {x * static_cast<float>(pw) / static_cast<float>(std::max(1, ww)),
            y * static_cast<float>(ph) / static_cast<float>(std::max(1, wh))};
  }
  void SyncSize() const {
    int pw = 0, ph = 0;
    // A failed query leaves the screen size as it was instead of setting it to zero.
    if (SDL_GetRendererOutputSize(renderer, &pw, &ph) == 0) Screen::SetSize(pw, ph);
  }
  // Maps SDL's finger ids to small pointer ids, taking the lowest free one from 1 up because the
  // mouse uses 0. With fingers 1 and 2 down, lifting 1 makes the next touch 1 again. Without
  // create, an unknown finger gives -1, which the caller drops.
  int FingerId(SDL_FingerID f, bool create) {
    auto it = fingers.find(f);
    if (it != fingers.end()) return it->second;
    if (!create) return -1;
    int id = 1;
    for (;;) {
      bool used = false;
      for (const auto& [k, v] : fingers) used = used || v == id;
      if (!used) break;
      ++id;
    }
    fingers[f] = id;
    return id;
  }
  void SetMinimized(bool on) {
    // Minimising can raise both a minimised and a hidden event; this check lets only the first one
    // pause the application.
    if (minimized == on) return;
    minimized = on;
    // Presses are cancelled before the pause is sent, as their releases may never reach a hidden
    // window.
    if (on) PointerInput::CancelAll();
    FrameLoop::SendApplicationPause(on);
  }
  // Brings SDL's text input in line with the focused field. It acts on a change of focus only,
  // with textInput remembering what SDL was last told, but moves the candidate rectangle on every
  // call because the field itself can move.
  void SyncTextInput() {
    InputField* f = InputField::focused();
    if (f != nullptr && !textInput) {
      SDL_StartTextInput();
      textInput = true;
    } else if (f == nullptr && textInput) {
      SDL_StopTextInput();
      textInput = false;
      // A half-composed text must not carry over to the next field that takes focus.
      composition.clear();
    }
    if (f != nullptr) {
      // Place the input method's candidate window under the field.
      const Rect r = CanvasRectOf(f->gameObject());
      const Canvas* c = Canvas::Find(f->gameObject());
      const float s = c ? c->scaleFactor() : 1;
      int ww = 1, pw = 1, wh = 1, ph = 1;
      SDL_GetWindowSize(window, &ww, &wh);
      SDL_GetRendererOutputSize(renderer, &pw, &ph);
      const float k = static_cast<float>(ww) / static_cast<float>(std::max(1, pw));
      // Canvas units times s give pixels, and times k window points, which SDL expects here. With
      // s = 1.5 and k = 540 / 1080 = 0.5, x = 100 becomes 75.
      SDL_Rect rect{static_cast<int>(r.x * s * k), static_cast<int>(r.y * s * k), static_cast<int>(r.w * s * k),
                    static_cast<int>(r.h * s * k)};
      SDL_SetTextInputRect(&rect);
    }
  }
};

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// The pointer state lives outside the window, so it is reset here; impl_ is destroyed after this
// body and closes SDL.
Window::~Window() {
  PointerInput::Reset();
}

std::unique_ptr<Window> Window::Open(const WindowOptions& options, std::string& error) {
  SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
  // Keeps SDL from reporting mouse actions as finger events too, which would make one click count
  // as two pointers. PumpEvents filters the opposite case, mouse events made from touches.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    error = std::string("no display (") + SDL_GetError() + ")";
    // No Impl exists yet, so this early exit has to shut SDL down itself. Once impl is made, a
    // plain return is enough, since its destructor does it.
    SDL_Quit();
    return nullptr;
  }
  // Some drivers start without any screen to show on (offscreen, dummy): the window would run unseen.
  const char* driver = SDL_GetCurrentVideoDriver();
  const std::string name = driver != nullptr ? driver : "";
  if (name.empty() || name == "offscreen" || name == "dummy" || name == "evdev" || SDL_GetNumVideoDisplays() < 1) {
    error = "no display (the video driver \"" + name + "\" shows on no screen)";
    SDL_Quit();
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  if (TTF_Init() != 0) {
    error = std::string("the font library failed: ") + TTF_GetError();
    return nullptr;
  }
  // Set only after TTF_Init succeeded, so that the destructor calls TTF_Quit only for a library
  // that started.
  impl->ttf = true;
  int w = options.width, h = options.height;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 && h > usable.h * 9 / 10) {
    // Keep the portrait shape on a small screen.
    const float k = static_cast<float>(usable.h) * 0.9f / static_cast<float>(h);
    w = static_cast<int>(static_cast<float>(w) * k);
    h = static_cast<int>(static_cast<float>(h) * k);
  }
  impl->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (impl->window == nullptr) {
    error = std::string("cannot open a window (") + SDL_GetError() + ")";
    return nullptr;
  }
  SDL_SetWindowMinimumSize(impl->window, 180, 240);
  impl->renderer = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_ACCELERATED);
  // Software drawing is the fallback where no accelerated renderer can be made; only when both
  // fail does Open give up.
  if (impl->renderer == nullptr) impl->renderer = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_SOFTWARE);
  if (impl->renderer == nullptr) {
    error = std::string("cannot draw in the window (") + SDL_GetError() + ")";
    return nullptr;
  }
  if (SDL_RendererInfo info{}; SDL_GetRendererInfo(impl->renderer, &info) == 0) {
    const bool targets = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
    SystemInfo::SetGraphicsDevice(std::string("SDL ") + info.name, 0, false, targets ? 1 : 0);
  }
  impl->text = std::make_unique<TextPainter>(impl->renderer);
  impl->font = FindCjkFont();
  std::string fontError;
  if (impl->font.empty()) {
    // A missing font is not fatal: the window still opens, and the empty font path tells callers
    // that texts are not drawn.
    Debug::LogWarning("window: no Chinese font found (install fonts-wqy-microhei); texts are not drawn");
  } else if (!impl->text->Open(impl->font, fontError)) {
    Debug::LogWarning("window: " + fontError + "; texts are not drawn");
    impl->font.clear();
  }
  impl->painter = std::make_unique<Renderer>(impl->renderer, *impl->text);
  // SDL may begin with text input switched on; stopping it matches the initial textInput = false,
  // so that SyncTextInput starts it when a field gains focus.
  SDL_StopTextInput();
  impl->SyncSize();
  return std::unique_ptr<Window>(new Window(std::move(impl)));
}

// Drains the whole event queue before returning. A close request only sets a flag, so events
// queued behind it are still handled.
bool Window::PumpEvents() {
  Impl& m = *impl_;
  SDL_Event e;
  while (SDL_PollEvent(&e) != 0) {
    switch (e.type) {
      case SDL_QUIT:
        m.closed = true;
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            m.closed = true;
            break;
          case SDL_WINDOWEVENT_MINIMIZED:
          case SDL_WINDOWEVENT_HIDDEN:
            m.SetMinimized(true);
            break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_MAXIMIZED:
            m.SetMinimized(false);
            m.mustDraw = true;
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            PointerInput::CancelAll();
            FrameLoop::SendApplicationFocus(false);
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            FrameLoop::SendApplicationFocus(true);
            break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            m.SyncSize();
            m.mustDraw = true;
            break;
          case SDL_WINDOWEVENT_EXPOSED:
            m.mustDraw = true;
            break;
          default:
            break;
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        // SDL also reports touches as mouse events. The finger cases below handle those, so taking
        // them here would press twice.
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        // Left is 0, right is 1, and the middle and any extra buttons all count as 2.
        const int button = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
        const Vec2 p = m.ToPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
        if (e.type == SDL_MOUSEBUTTONDOWN) {
          PointerInput::Down(0, p, button);
        } else {
          PointerInput::Up(0, p, button);
        }
        break;
      }
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        PointerInput::Move(0, m.ToPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
        break;
      case SDL_MOUSEWHEEL: {
        if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
        float steps = e.wheel.preciseY;
        // With flipped (natural) scrolling SDL reports the opposite sign; negating it gives steps
        // the same meaning on either setting.
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        PointerInput::Wheel(m.ToPixels(static_cast<float>(x), static_cast<float>(y)), steps);
        break;
      }
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        // Finger positions come as fractions of the window, so they scale directly to pixels: 0.5
        // on a 1080-pixel width is 540.
        const Vec2 p{e.tfinger.x * static_cast<float>(Screen::width()), e.tfinger.y * static_cast<float>(Screen::height())};
        const int id = m.FingerId(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
        if (id < 0) break;
        if (e.type == SDL_FINGERDOWN) {
          PointerInput::Down(id, p);
        } else if (e.type == SDL_FINGERMOTION) {
          PointerInput::Move(id, p);
        } else {
          PointerInput::Up(id, p);
          // Erased only after Up has used the id; from here on the id is free for the next finger.
          m.fingers.erase(e.tfinger.fingerId);
        }
        break;
      }
      case SDL_TEXTINPUT:
        // Committed text replaces what was being composed, so the preview is cleared even when no
        // field is focused.
        m.composition.clear();
        if (InputField* f = InputField::focused()) f->AppendText(e.text.text);
        break;
      case SDL_TEXTEDITING:
        m.composition = e.edit.text;
        break;
      case SDL_KEYDOWN:
        if (InputField* f = InputField::focused()) {
          const SDL_Keycode k = e.key.keysym.sym;
          // During composition Backspace edits the input method's own text, so the field must not
          // lose a character as well.
          if (k == SDLK_BACKSPACE && m.composition.empty()) {
            f->Backspace();
          } else if (k == SDLK_RETURN || k == SDLK_KP_ENTER || k == SDLK_ESCAPE) {
            f->EndEdit();
          } else if (k == SDLK_v && (e.key.keysym.mod & KMOD_CTRL) != 0 && SDL_HasClipboardText()) {
            char* clip = SDL_GetClipboardText();
            std::string pasted = clip ? clip : "";
            // SDL hands over ownership of the clipboard string, so it is copied first and then
            // released.
            SDL_free(clip);
            // Line breaks are removed, not replaced by spaces: "ab\r\ncd" is pasted as "abcd".
            std::erase(pasted, '\n');
            std::erase(pasted, '\r');
            f->AppendText(pasted);
          }
        }
        break;
      default:
        break;
    }
  }
  // Runs after the loop because the events above can move or end the focus.
  m.SyncTextInput();
  return !m.closed;
}

bool Window::Render(const std::string& screenshotPath, std::string* error) {
  Impl& m = *impl_;
  m.SyncSize();
  // Taken from the same inputs as in RenderIfChanged, so that the next comparison is against
  // exactly this frame.
  m.lastDigest = m.painter->Digest(m.world, m.composition);
  m.mustDraw = false;
  ++m.frames.drawn;
  m.painter->DrawFrame(m.world, m.composition);
  bool ok = true;
  if (!screenshotPath.empty()) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(m.renderer, &w, &h);
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
    std::string why;
    // The pixels are read before SDL_RenderPresent, after which the back buffer's contents are no
    // longer defined. Rows are packed at w * 3 bytes, matching the buffer's size.
    if (w <= 0 || h <= 0 || SDL_RenderReadPixels(m.renderer, nullptr, SDL_PIXELFORMAT_RGB24, rgb.data(), w * 3) != 0) {
      why = std::string("cannot read the frame (") + SDL_GetError() + ")";
      ok = false;
    } else {
      ok = WritePng(screenshotPath, w, h, rgb, why);
    }
    if (!ok && error != nullptr) *error = why;
  }
  // The frame is shown even if the screenshot failed; the result speaks only for the screenshot
  // and is true when none was asked for.
  SDL_RenderPresent(m.renderer);
  m.text->EndFrame();
  return ok;
}

bool Window::RenderIfChanged() {
  Impl& m = *impl_;
  m.SyncSize();
  // mustDraw is tested first because an uncovered window needs drawing even when its content, and
  // so the digest, is the same. It also forces the first frame, before any digest exists.
  if (!m.mustDraw && m.painter->Digest(m.world, m.composition) == m.lastDigest) {
    ++m.frames.skipped;
    return false;
  }
  Render();
  return true;
}

Window::FrameCounts Window::frameCounts() const { return impl_->frames; }

void Window::SetWorldPainter(std::function<void(WorldPainter&)> painter) { impl_->world = std::move(painter); }

bool Window::minimized() const { return impl_->minimized; }

FrameTextStats Window::textStats() const {
  const TextStats& s = impl_->text->stats();
  // Filled by position, so the order must follow FrameTextStats; shrunkTexts is not passed on.
  return FrameTextStats{s.textsDrawn, s.cjkTexts, s.missingGlyphs, s.lastCjk, s.overflowTexts, s.lastOverflow};
}

const std::string& Window::fontPath() const { return impl_->font; }

}  // namespace engine::sdl
