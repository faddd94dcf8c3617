// The frame painter: world tiles and labels, then the canvases in order, then an open dropdown on top.
#include "engine/sdl/renderer.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/storage/paths.h"
#include "engine/time.h"
#include "engine/ui_events.h"
#include "engine/ui_scroll_list.h"

namespace engine::sdl {

namespace {

// Rounds to the nearest step after clamping, so 0.5 gives 127.5 and then 128, while 1.7 gives 255
// instead of wrapping round in the cast.
Uint8 B(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// Scales the three colour channels and leaves alpha alone, so a darkened see-through colour stays
// as see-through as it was.
Color Darker(Color c, float k) { return Color(c.r * k, c.g * k, c.b * k, c.a); }

/// The colour of the next shapes. An opaque one is copied, not blended: the same pixels, and software
/// drawing fills plain rectangles several times faster than blended ones.
void DrawColor(SDL_Renderer* r, Color c) {
  // The test uses the rounded byte, not the float: an alpha of 0.999 becomes 255 and takes the
  // fast opaque path.
  const Uint8 a = B(c.a);
  SDL_SetRenderDrawBlendMode(r, a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(r, B(c.r), B(c.g), B(c.b), a);
}

Vec2 Middle(Vec2 a, Vec2 b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }
Vec2 Span(Vec2 a, Vec2 b) { return {std::abs(b.x - a.x) + 0.01f, std::abs(b.y - a.y) + 0.01f}; }

/// Whether a world label is drawn: on screen, and tall enough in pixels to read.
bool LabelShown(const Camera& cam, Vec2 center, const std::string& text, float height, const WorldPainter& p) {
  // World height divided by world units per pixel gives pixels: 0.5 at 0.1 units per pixel is 5
  // and is left out, 0.7 is 7 and is drawn. The width is not measured; eight times the height
  // stands in for it in the visibility test. Both painters call this, so the digest and the
  // drawing leave out the same labels.
  const int px = static_cast<int>(std::lround(height / cam.unitsPerPixel()));
  return px >= 7 && !text.empty() && p.Visible(center, {height * 8, height});
}

/// The world through the main camera (or a resting one when the scene has none).
class SdlWorldPainter : public WorldPainter {
 public:
  SdlWorldPainter(SDL_Renderer* r, TextPainter& text, const Camera& cam) : r_(r), text_(text), cam_(cam) {}
  void FillRect(Vec2 center, Vec2 size, Color color) override {
    if (color.a <= 0 || !Visible(center, size)) return;
    const SDL_FRect px = Px(center, size);
    DrawColor(r_, color);
    SDL_RenderFillRectF(r_, &px);
  }
  void OutlineRect(Vec2 center, Vec2 size, Color color, float thickness) override {
    if (color.a <= 0 || !Visible(center, size)) return;
    const SDL_FRect px = Px(center, size);
    DrawColor(r_, color);
    // The thickness counts in screen pixels, not world units, and is at least one, so an outline
    // does not vanish when zoomed out. The four bars grow inward: with a height of 50 and a
    // thickness of 3 the bottom bar starts 47 pixels down.
    const float t = std::max(1.0f, thickness);
    const SDL_FRect sides[4] = {{px.x, px.y, px.w, t}, {px.x, px.y + px.h - t, px.w, t}, {px.x, px.y, t, px.h},
                                {px.x + px.w - t, px.y, t, px.h}};
    SDL_RenderFillRectsF(r_, sides, 4);
  }
  void Line(Vec2 from, Vec2 to, Color color, float thickness) override {
    if (color.a <= 0 || !Visible(Middle(from, to), Span(from, to))) return;
    const Vec2 a = cam_.WorldToScreenPoint(from), b = cam_.WorldToScreenPoint(to);
    DrawColor(r_, color);
    // A thick line as parallel one-pixel lines across its direction.
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float len = std::sqrt(dx * dx + dy * dy);
    // The unit normal of the line, its direction turned by a quarter. A line of zero length has no
    // direction, so it gets (0, 1) instead of a division by zero.
    const float nx = len > 0 ? -dy / len : 0, ny = len > 0 ? dx / len : 1;
    const int n = std::max(1, static_cast<int>(std::lround(thickness)));
    for (int i = 0; i < n; ++i) {
      // Offsets are centred on the true line: a thickness of 3 gives -1, 0 and 1, a thickness of 2
      // gives -0.5 and 0.5.
      const float o = static_cast<float>(i) - static_cast<float>(n - 1) / 2;
      SDL_RenderDrawLineF(r_, a.x + nx * o, a.y + ny * o, b.x + nx * o, b.y + ny * o);
    }
  }
  void Label(Vec2 center, const std::string& text, float height, Color color) override {
    if (!LabelShown(cam_, center, text, height, *this)) return;
    const int px = static_cast<int>(std::lround(height / cam_.unitsPerPixel()));
    const Vec2 s = cam_.WorldToScreenPoint(center);
    text_.DrawCentered(text, s.x, s.y, px, color);
  }
  const Camera& camera() const override { return cam_; }

 private:
  SDL_FRect Px(Vec2 c, Vec2 size) const {
    // World y grows upward and screen y downward, so the top left corner on screen is the one with
    // the larger world y. Swapping the signs would give a negative height.
    const Vec2 tl = cam_.WorldToScreenPoint({c.x - size.x / 2, c.y + size.y / 2});
    const Vec2 br = cam_.WorldToScreenPoint({c.x + size.x / 2, c.y - size.y / 2});
    return SDL_FRect{tl.x, tl.y, br.x - tl.x, br.y - tl.y};
  }
  SDL_Renderer* r_;
  TextPainter& text_;
  const Camera& cam_;
};

/// FNV-1a over the values a frame is drawn from.
struct Hasher {
  // Order matters in this hash: the same values fed in another order give another result, so the
  // digest must visit things in a fixed order.
  uint64_t h = 1469598103934665603ull;
  void Bytes(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) {
      h ^= b[i];
      h *= 1099511628211ull;
    }
  }
  void I(int64_t v) { Bytes(&v, sizeof v); }
  // Hashes the raw bits, so there is no tolerance: the smallest change of a float changes the
  // digest.
  void F(float v) { Bytes(&v, sizeof v); }
  void V(Vec2 v) {
    F(v.x);
    F(v.y);
  }
  void C(Color c) {
    F(c.r);
    F(c.g);
    F(c.b);
    F(c.a);
  }
  void S(const std::string& s) {
    // The length goes in first so that neighbouring strings cannot run together: "ab" then "c"
    // differs from "a" then "bc".
    I(static_cast<int64_t>(s.size()));
    Bytes(s.data(), s.size());
  }
};

/// The world painter's shapes, digested instead of drawn: only those the drawing would not leave out (off
/// screen, see-through, a label too small to read), as the camera's view is part of the digest.
class DigestWorldPainter : public WorldPainter {
 public:
  DigestWorldPainter(Hasher& h, const Camera& cam) : h_(h), cam_(cam) {}
  void FillRect(Vec2 center, Vec2 size, Color color) override {
    // The early returns here have to match those of SdlWorldPainter. A shape drawn there but
    // skipped here could change without a new digest, and the old picture would stay up.
    if (color.a <= 0 || !Visible(center, size)) return;
    // Each kind of shape starts with its own number, so a filled rectangle and an outline with the
    // same place and colour do not feed the same bytes.
    h_.I(1);
    h_.V(center);
    h_.V(size);
    h_.C(color);
  }
  void OutlineRect(Vec2 center, Vec2 size, Color color, float thickness) override {
    if (color.a <= 0 || !Visible(center, size)) return;
    h_.I(2);
    h_.V(center);
    h_.V(size);
    h_.C(color);
    h_.F(thickness);
  }
  void Line(Vec2 from, Vec2 to, Color color, float thickness) override {
    if (color.a <= 0 || !Visible(Middle(from, to), Span(from, to))) return;
    h_.I(3);
    h_.V(from);
    h_.V(to);
    h_.C(color);
    h_.F(thickness);
  }
  void Label(Vec2 center, const std::string& text, float height, Color color) override {
    if (!LabelShown(cam_, center, text, height, *this)) return;
    h_.I(4);
    h_.V(center);
    h_.S(text);
    h_.F(height);
    h_.C(color);
  }
  const Camera& camera() const override { return cam_; }

 private:
  Hasher& h_;
  const Camera& cam_;
};

// Walks an object and its children in the order DrawObject paints them. A value that DrawObject
// starts to use has to be added here too, or a change in it alone would not cause a redraw.
void DigestObject(Hasher& h, const SceneObject* o) {
  // A hidden object adds nothing and its children are not visited, just as DrawObject stops here.
  if (o->destroyed() || !o->activeSelf()) return;
  h.I(5);
  const Rect r = CanvasRectOf(o);
  h.F(r.x);
  h.F(r.y);
  h.F(r.w);
  h.F(r.h);
  // The local scale is enough, as the scales of the parents went in before it on the way down.
  h.V(o->transform.localScale);
  for (const auto& c : o->components()) {
    if (c->destroyed() || !c->enabled()) continue;
    const Component* comp = c.get();
    if (const auto* img = dynamic_cast<const Image*>(comp)) {
      h.I(6);
      h.C(img->color);
      h.S(img->sprite);
      h.F(img->fillAmount);
      h.I(img->fillVertical ? 1 : 0);
      // The button matters only through the image: DrawImage darkens the image of a button that
      // can't be pressed.
      if (const auto* b = o->GetComponent<Button>()) h.I(b->interactable ? 1 : 0);
    } else if (const auto* t = dynamic_cast<const Text*>(comp)) {
      h.I(7);
      h.S(t->text);
      h.C(t->color);
      h.I(t->fontSize);
      h.I(static_cast<int64_t>(t->alignment));
      // Two flags packed in one number: rich text alone gives 1, wrapping alone 2, both 3.
      h.I((t->richText ? 1 : 0) | (t->wrap ? 2 : 0));
    } else if (const auto* tg = dynamic_cast<const Toggle*>(comp)) {
      h.I(8);
      h.I((tg->isOn() ? 1 : 0) | (tg->interactable ? 2 : 0));
    } else if (const auto* sl = dynamic_cast<const Slider*>(comp)) {
      h.I(9);
      h.F(sl->normalizedValue());
      h.C(sl->fillColor);
      h.I(sl->interactable ? 1 : 0);
    } else if (const auto* in = dynamic_cast<const InputField*>(comp)) {
      h.I(10);
      h.S(in->text());
      h.S(in->placeholder);
      h.C(in->textColor);
      h.I(in->fontSize);
      h.I(in->isFocused() ? 1 : 0);
    } else if (const auto* dd = dynamic_cast<const Dropdown*>(comp)) {
      h.I(11);
      h.S(dd->captionText());
      h.C(dd->textColor);
      h.I(dd->fontSize);
    }
  }
  for (const SceneObject* child : o->children()) DigestObject(h, child);
  // Closes the object opened by the 5 above. Without this mark, a child and a following sibling
  // with the same values would hash alike.
  h.I(12);
}

}  // namespace

uint64_t Renderer::Digest(const std::function<void(WorldPainter&)>& world, const std::string& composition) const {
  Hasher h;
  const Camera* cam = Camera::main();
  // Must choose the same camera as DrawFrame, since the painter's visibility tests and the hashed
  // view depend on it.
  const Camera& view = cam ? *cam : fallback_;
  h.I(Screen::width());
  h.I(Screen::height());
  h.C(view.background);
  // The two world corners, together with the screen size above, cover both a moved and a zoomed
  // camera.
  h.V(view.worldMin());
  h.V(view.worldMax());
  h.S(composition);
  if (world) {
    DigestWorldPainter painter(h, view);
    world(painter);
  }
  // The canvas scale is hashed apart from the elements because their rectangles are in canvas
  // units; a new scale changes the pixels but not those rectangles.
  for (Canvas* c : Canvas::ActiveInOrder()) {
    h.F(c->scaleFactor());
    DigestObject(h, c->gameObject());
  }
  // The caret blinks while a field has the focus.
  if (InputField::focused() != nullptr) h.I(std::fmod(Time::realtimeSinceStartup(), 1.0) < 0.6 ? 1 : 0);
  // The open list is painted after the canvases and not as part of an element, so the walk above
  // does not cover its options.
  if (const Dropdown* d = UiRaycast::OpenDropdown()) {
    h.I(13);
    for (const std::string& option : d->options) h.S(option);
    h.I(d->value());
    h.C(d->listColor);
  }
  return h.h;
}

SDL_FRect Renderer::Map::Apply(const Rect& r) const {
  // The offsets tx and ty are already in pixels, so they are added after scaling, and they do not
  // touch the width and height.
  return SDL_FRect{r.x * scale * kx + tx, r.y * scale * ky + ty, r.w * scale * kx, r.h * scale * ky};
}

Renderer::Renderer(SDL_Renderer* renderer, TextPainter& text) : renderer_(renderer), text_(text) {}

// The sprite textures belong to this object, but the SDL renderer is only borrowed and has to
// outlive it.
Renderer::~Renderer() {
  for (auto& [id, t] : sprites_)
    if (t != nullptr) SDL_DestroyTexture(t);
}

void Renderer::Fill(const SDL_FRect& r, Color c) {
  // Empty sizes are ignored, so callers can pass computed parts, such as a slider's track at value
  // 0, without a test of their own.
  if (c.a <= 0 || r.w <= 0 || r.h <= 0) return;
  DrawColor(renderer_, c);
  SDL_RenderFillRectF(renderer_, &r);
}

void Renderer::Outline(const SDL_FRect& r, Color c) {
  DrawColor(renderer_, c);
  SDL_RenderDrawRectF(renderer_, &r);
}

SDL_Texture* Renderer::Sprite(const std::string& id) {
  if (id.empty()) return nullptr;
  auto it = sprites_.find(id);
  // A stored null is returned as well, so a missing picture costs one look at the disk and not one
  // in each frame. A file added later is not noticed while this renderer lives.
  if (it != sprites_.end()) return it->second;
  SDL_Texture* t = nullptr;
  // Pictures are optional: "sprites/<id>.bmp" under the data folder; without one the colour is drawn.
  const auto file = Paths::DataPath() / "sprites" / (id + ".bmp");
  std::error_code ec;
  // The form with an error code does not throw; a path that can't be examined counts as having no
  // picture.
  if (std::filesystem::exists(file, ec)) {
    if (SDL_Surface* s = SDL_LoadBMP(file.string().c_str())) {
      t = SDL_CreateTextureFromSurface(renderer_, s);
      // The texture has its own copy of the pixels, so the surface is freed whether or not the
      // texture could be made.
      SDL_FreeSurface(s);
    }
  }
  sprites_[id] = t;
  return t;
}

void Renderer::PushClip(const SDL_FRect& r) {
  SDL_Rect c{static_cast<int>(std::floor(r.x)), static_cast<int>(std::floor(r.y)), static_cast<int>(std::ceil(r.w)),
             static_cast<int>(std::ceil(r.h))};
  // A nested clip may only narrow the one around it, so the new rectangle is cut down to its
  // overlap with the current top. With no overlap it becomes zero in size, which hides everything
  // inside, where a null clip would show everything.
  if (!clips_.empty()) {
    SDL_Rect out;
    if (!SDL_IntersectRect(&clips_.back(), &c, &out)) out = SDL_Rect{c.x, c.y, 0, 0};
    c = out;
  }
  clips_.push_back(c);
  SDL_RenderSetClipRect(renderer_, &clips_.back());
}

void Renderer::PopClip() {
  // Needs a matching PushClip before it, as popping an empty vector is undefined. With nothing
  // left on the stack, the null pointer turns clipping off.
  clips_.pop_back();
  SDL_RenderSetClipRect(renderer_, clips_.empty() ? nullptr : &clips_.back());
}

void Renderer::DrawImage(const Image& img, const SDL_FRect& r, SceneObject* o) {
  Color c = img.color;
  if (auto* b = o->GetComponent<Button>(); b != nullptr && !b->interactable) c = Darker(c, 0.6f);
  // NaN is caught first because std::clamp would pass it through; it counts as 0 and nothing is
  // drawn.
  const float fill = std::clamp(std::isnan(img.fillAmount) ? 0.0f : img.fillAmount, 0.0f, 1.0f);
  SDL_FRect part = r;
  if (img.fillVertical) {
    // A vertical fill rises from the bottom, so the height is set first and the top follows from
    // it: with y 10, height 40 and fill 0.25 the part is 10 high and starts at 40.
    part.h = r.h * fill;
    part.y = r.y + r.h - part.h;
  } else {
    part.w = r.w * fill;
  }
  if (part.w <= 0 || part.h <= 0 || c.a <= 0) return;
  if (SDL_Texture* t = Sprite(img.sprite)) {
    int tw = 0, th = 0;
    SDL_QueryTexture(t, nullptr, nullptr, &tw, &th);
    // Cuts the same share out of the picture, so a partial fill uncovers it instead of squeezing
    // it. For a picture 64 high filled to 0.25 vertically, the source starts at row 48 and is 16
    // rows high.
    const SDL_Rect src{img.fillVertical ? 0 : 0, img.fillVertical ? static_cast<int>(th * (1 - fill)) : 0,
                       img.fillVertical ? tw : static_cast<int>(tw * fill), img.fillVertical ? static_cast<int>(th * fill) : th};
    // The texture is shared by every image with this sprite id, and the tint stays on it, so both
    // tints are set again before each copy.
    SDL_SetTextureColorMod(t, B(c.r), B(c.g), B(c.b));
    SDL_SetTextureAlphaMod(t, B(c.a));
    SDL_RenderCopyF(renderer_, t, &src, &part);
    return;
  }
  Fill(part, c);
}

void Renderer::DrawToggle(const Toggle& t, const SDL_FRect& r) {
  // The box is a square on the shorter side, at the left edge and centred in height; a 40 by 20
  // rectangle gives a 20 by 20 box, with a mark of 12 inside it when on.
  const float side = std::min(r.w, r.h);
  const SDL_FRect box{r.x, r.y + (r.h - side) / 2, side, side};
  Fill(box, t.interactable ? Color::white() : Color(0.7f, 0.7f, 0.7f));
  Outline(box, Color::FromBytes(0x57, 0x60, 0x6F));
  if (t.isOn()) {
    const float m = side * 0.2f;
    Fill(SDL_FRect{box.x + m, box.y + m, side - 2 * m, side - 2 * m}, Color::FromBytes(0x44, 0xBD, 0x32));
  }
}

void Renderer::DrawSlider(const Slider& s, const SDL_FRect& r) {
  const float v = s.normalizedValue();
  const SDL_FRect track{r.x, r.y + r.h * 0.3f, r.w, r.h * 0.4f};
  // Only the filled share is painted here; the rest of the track keeps whatever was drawn before.
  Fill(SDL_FRect{track.x, track.y, track.w * v, track.h}, s.fillColor);
  const float hw = std::max(6.0f, r.h * 0.6f);
  // The handle is centred on the end of the fill, so at 0 and 1 half of it hangs over the edge.
  // With a height of 20 the track runs from 6 to 14 and the handle from -2 to 22.
  Fill(SDL_FRect{r.x + r.w * v - hw / 2, r.y - r.h * 0.1f, hw, r.h * 1.2f}, s.interactable ? Color::white() : Color(0.7f, 0.7f, 0.7f));
}

void Renderer::DrawInput(const InputField& f, const SDL_FRect& r, float pxPerUnit) {
  const int size = std::max(6, static_cast<int>(std::lround(static_cast<float>(f.fontSize) * pxPerUnit)));
  const float pad = 8 * pxPerUnit;
  const SDL_FRect inner{r.x + pad, r.y, r.w - 2 * pad, r.h};
  PushClip(r);
  std::string shown = f.text();
  // The text still being composed is shown after the real text but not stored in the field. It
  // also makes the string non-empty, so the placeholder goes away as soon as composing starts.
  if (f.isFocused()) shown += composition_;
  if (f.multiLine) {
    const SDL_FRect box{inner.x, r.y + pad, inner.w, r.h - 2 * pad};
    if (shown.empty() && !f.placeholder.empty())
      text_.Draw(f.placeholder, box, size, Color(0.55f, 0.55f, 0.55f), TextAnchor::UpperLeft, false, true);
    else
      text_.DrawScrolled(shown, box, size, f.textColor);
    // This branch returns early, so it pops its own clip; otherwise the field's rectangle would go
    // on cutting what is drawn next. The focus frame comes after the pop, here and below, so the
    // field's own clip doesn't apply to it.
    PopClip();
    if (f.isFocused()) Outline(r, Color::FromBytes(0x48, 0xDB, 0xFB));
    return;
  }
  if (shown.empty() && !f.placeholder.empty()) {
    text_.Draw(f.placeholder, inner, size, Color(0.55f, 0.55f, 0.55f), TextAnchor::MiddleLeft, false, false);
  } else {
    text_.Draw(shown, inner, size, f.textColor, TextAnchor::MiddleLeft, false, false);
  }
  // The same 0.6 of each second as in Digest, so the digest changes exactly when the caret appears
  // or goes. The two conditions have to change together.
  if (f.isFocused() && std::fmod(Time::realtimeSinceStartup(), 1.0) < 0.6) {
    const float x = inner.x + static_cast<float>(text_.Measure(shown, size)) + 1;
    Fill(SDL_FRect{x, r.y + r.h * 0.2f, std::max(1.0f, pxPerUnit * 2), r.h * 0.6f}, f.textColor);
  }
  PopClip();
  if (f.isFocused()) Outline(r, Color::FromBytes(0x48, 0xDB, 0xFB));
}

void Renderer::DrawDropdown(const Dropdown& d, const SDL_FRect& r, float pxPerUnit) {
  const int size = std::max(6, static_cast<int>(std::lround(static_cast<float>(d.fontSize) * pxPerUnit)));
  const float pad = 10 * pxPerUnit;
  // Besides the padding on both sides, half the height is kept free at the right so the caption
  // does not run under the arrow.
  text_.Draw(d.captionText(), SDL_FRect{r.x + pad, r.y, r.w - 2 * pad - r.h * 0.5f, r.h}, size, d.textColor,
             TextAnchor::MiddleLeft, false, false);
  // A downward arrow at the right end.
  const float s = r.h * 0.3f, cx = r.x + r.w - pad - s / 2, cy = r.y + r.h / 2;
  const SDL_Color c{B(d.textColor.r), B(d.textColor.g), B(d.textColor.b), B(d.textColor.a)};
  // With a height of 40 the arrow is 12 wide and reaches from 3 above the middle line to 4 below
  // it.
  const SDL_Vertex v[3] = {{{cx - s / 2, cy - s / 4}, c, {0, 0}}, {{cx + s / 2, cy - s / 4}, c, {0, 0}},
                           {{cx, cy + s / 3}, c, {0, 0}}};
  SDL_RenderGeometry(renderer_, nullptr, v, 3, nullptr, 0);
}

void Renderer::DrawOpenDropdown() {
  Dropdown* d = UiRaycast::OpenDropdown();
  if (d == nullptr) return;
  const Canvas* canvas = Canvas::Find(d->gameObject());
  const float s = canvas ? canvas->scaleFactor() : 1;
  // Only the canvas scale is set; the scales of the dropdown and its parents are not applied to
  // the list.
  Map map;
  map.scale = s;
  const int size = std::max(6, static_cast<int>(std::lround(static_cast<float>(d->fontSize) * s)));
  for (int i = 0; i < static_cast<int>(d->options.size()); ++i) {
    const SDL_FRect r = map.Apply(d->OptionRect(i));
    Fill(r, i == d->value() ? Darker(d->listColor, 0.85f) : d->listColor);
    Outline(r, Color(0.6f, 0.6f, 0.6f));
    text_.Draw(d->options[static_cast<size_t>(i)], SDL_FRect{r.x + 10 * s, r.y, r.w - 20 * s, r.h}, size, d->textColor,
               TextAnchor::MiddleLeft, false, false);
  }
}

// The map is taken by value, so an object's scale reaches its children through the recursion but
// not its siblings.
void Renderer::DrawObject(SceneObject* o, Map map, const Canvas& canvas) {
  if (o->destroyed() || !o->activeSelf()) return;
  const SDL_FRect raw = map.Apply(CanvasRectOf(o));
  // The object's scale (a punch, a fold) about its own centre, for itself and its children.
  const Vec2 k = o->transform.localScale;
  if (k.x != 1 || k.y != 1) {
    const float cx = raw.x + raw.w / 2, cy = raw.y + raw.h / 2;
    // The new offset keeps the centre in place. With no earlier scale, a centre at 100 and k.x of
    // 0.5, tx becomes 50: 100 maps to 100 * 0.5 + 50 = 100, and 80 maps to 90. The centre has to
    // come from the rectangle before this scale.
    map.kx *= k.x;
    map.ky *= k.y;
    map.tx = map.tx * k.x + cx * (1 - k.x);
    map.ty = map.ty * k.y + cy * (1 - k.y);
  }
  const SDL_FRect r = map.Apply(CanvasRectOf(o));
  // Fonts have one size, so text follows the vertical scale alone; an object squeezed only in
  // width keeps its letter height.
  const float px = map.scale * map.ky;  // pixels per canvas unit here
  bool clip = false;
  for (const auto& c : o->components()) {
    if (c->destroyed() || !c->enabled()) continue;
    Component* comp = c.get();
    if (auto* img = dynamic_cast<Image*>(comp)) {
      DrawImage(*img, r, o);
    } else if (auto* t = dynamic_cast<Text*>(comp)) {
      const int size = static_cast<int>(std::lround(static_cast<float>(t->fontSize) * px));
      // Text under 4 pixels is skipped, for instance while its object is folding away. TextPainter
      // would otherwise raise it to its own smallest size.
      if (size >= 4) text_.Draw(t->text, r, size, t->color, t->alignment, t->richText, t->wrap);
    } else if (auto* tg = dynamic_cast<Toggle*>(comp)) {
      DrawToggle(*tg, r);
    } else if (auto* sl = dynamic_cast<Slider*>(comp)) {
      DrawSlider(*sl, r);
    } else if (auto* in = dynamic_cast<InputField*>(comp)) {
      DrawInput(*in, r, px);
    } else if (auto* dd = dynamic_cast<Dropdown*>(comp)) {
      DrawDropdown(*dd, r, px);
    } else if (dynamic_cast<ScrollList*>(comp) != nullptr || dynamic_cast<RectMask*>(comp) != nullptr) {
      // Only noted here and applied after the loop, so the mask cuts the children but not the
      // object's own components, whatever their order.
      clip = true;
    }
  }
  if (clip) PushClip(r);
  for (SceneObject* child : o->children()) DrawObject(child, map, canvas);
  if (clip) PopClip();
}

void Renderer::DrawFrame(const std::function<void(WorldPainter&)>& world, const std::string& composition) {
  // Kept in a member because DrawInput needs it deep inside the walk and DrawObject does not pass
  // it on.
  composition_ = composition;
  const Camera* cam = Camera::main();
  const Camera& view = cam ? *cam : fallback_;
  const Color bg = view.background;
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_RenderSetClipRect(renderer_, nullptr);
  // The background is drawn opaque whatever alpha the camera's colour has.
  SDL_SetRenderDrawColor(renderer_, B(bg.r), B(bg.g), B(bg.b), 255);
  SDL_RenderClear(renderer_);
  if (world) {
    SdlWorldPainter painter(renderer_, text_, view);
    world(painter);
  }
  for (Canvas* c : Canvas::ActiveInOrder()) {
    Map map;
    map.scale = c->scaleFactor();
    // Each canvas starts with an empty stack, so its first mask is not cut down by one from
    // another canvas.
    clips_.clear();
    DrawObject(c->gameObject(), map, *c);
  }
  // The open list is painted with no clip, so a mask around its dropdown does not cut it. Neither
  // presenting the frame nor TextPainter::EndFrame happens here; both are left to the caller.
  clips_.clear();
  SDL_RenderSetClipRect(renderer_, nullptr);
  DrawOpenDropdown();
}

}  // namespace engine::sdl
