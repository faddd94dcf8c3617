// Screen size, camera conversions, and the damped zoom and pan of the map camera.
#include "engine/camera.h"

#include <algorithm>
#include <cmath>

#include "engine/input.h"
#include "engine/process_state.h"
#include "engine/time.h"

namespace engine {

namespace {
// Pixel size that the camera conversions below share; SetSize keeps both values at 1 or more, so
// unitsPerPixel can divide by the height.
int g_width = 720;
int g_height = 1280;
}  // namespace

int Screen::width() { return g_width; }
int Screen::height() { return g_height; }
void Screen::SetSize(int width, int height) {
  g_width = std::max(1, width);
  g_height = std::max(1, height);
}

// ---- Camera ----

Vec2 Camera::position() const { return gameObject() ? gameObject()->transform.position : Vec2{}; }

void Camera::SetPosition(Vec2 p) {
  if (gameObject()) gameObject()->transform.position = p;
}

float Camera::unitsPerPixel() const {
  // A zero or negative size would make the scale zero or mirrored, and WorldToScreenPoint divides
  // by it.
  const float size = orthographicSize > 0 ? orthographicSize : 0.001f;
  return 2.0f * size / static_cast<float>(Screen::height());
}

Vec2 Camera::ScreenToWorldPoint(Vec2 s) const {
  const float k = unitsPerPixel();
  const Vec2 c = position();
  // With size 8 and a 720 × 1280 window, k is 0.0125, so pixel (0, 0) seen from a camera at the
  // origin is (-4.5, 8).
  return {c.x + (s.x - Screen::width() / 2.0f) * k, c.y - (s.y - Screen::height() / 2.0f) * k};
}

Vec2 Camera::WorldToScreenPoint(Vec2 w) const {
  const float k = unitsPerPixel();
  const Vec2 c = position();
  return {(w.x - c.x) / k + Screen::width() / 2.0f, Screen::height() / 2.0f - (w.y - c.y) / k};
}

Vec2 Camera::ScreenDeltaToWorld(Vec2 d) const {
  const float k = unitsPerPixel();
  return {d.x * k, -d.y * k};
}

Vec2 Camera::worldMin() const { return ScreenToWorldPoint({0, static_cast<float>(Screen::height())}); }

Vec2 Camera::worldMax() const { return ScreenToWorldPoint({static_cast<float>(Screen::width()), 0}); }

Camera* Camera::main() {
  Scene* s = SceneManager::ActiveScene();
  return s ? s->FindObjectOfType<Camera>() : nullptr;
}

// ---- PinchZoomCamera ----

Camera* PinchZoomCamera::cam() {
  // A destroyed camera falls through to the next choice; the result can still be null, so callers
  // check it.
  if (camera != nullptr && !camera->destroyed()) return camera;
  if (auto* own = gameObject()->GetComponent<Camera>()) return own;
  return Camera::main();
}

void PinchZoomCamera::Awake() {
  if (subscribed_) return;
  subscribed_ = true;
  // The handlers capture this, so they must be unsubscribed before the object goes away.
  zoomToken_ = Input::onZoom().Subscribe([this](const ZoomGesture& z) {
    if (isActiveAndEnabled() && !z.overGui) ZoomBy(z.factor);
  });
  dragToken_ = Input::onDrag().Subscribe([this](const DragGesture& d) {
    if (!isActiveAndEnabled() || !panWithDrag || d.startedOverGui || d.phase == DragGesture::Began) return;
    if (Camera* c = cam()) {
      const Vec2 w = c->ScreenDeltaToWorld(d.screenDelta);
      // The camera moves against the drag, so the world follows the pointer.
      PanBy({-w.x, -w.y});
    }
  });
}

void PinchZoomCamera::PanBy(Vec2 worldDelta) {
  Camera* c = cam();
  if (c == nullptr) return;
  const Vec2 p = c->position();
  Vec2 to{p.x + worldDelta.x, p.y + worldDelta.y};
  Vec2 lo, hi;
  if (PanBounds(lo, hi)) {
    const Vec2 viewMin = c->worldMin(), viewMax = c->worldMax();
    const float halfW = (viewMax.x - viewMin.x) * 0.5f, halfH = (viewMax.y - viewMin.y) * 0.5f;
    // Each axis: the centre between the two places where an edge of the world meets the window's edge.
    auto keep = [](float v, float a, float b) { return std::clamp(v, std::min(a, b), std::max(a, b)); };
    // For a world from 0 to 100 and halfW 4.5, x stays within 4.5 to 95.5. For a world from 0 to 6
    // the limits cross (4.5 and 1.5), so keep orders them before clamping.
    to.x = keep(to.x, lo.x + halfW, hi.x - halfW);
    to.y = keep(to.y, lo.y + halfH, hi.y - halfH);
    // A camera already outside (moved there by the game) is never pushed further out by a drag.
    if ((to.x - p.x) * worldDelta.x < 0) to.x = p.x;
    if ((to.y - p.y) * worldDelta.y < 0) to.y = p.y;
  }
  c->SetPosition(to);
}

void PinchZoomCamera::Start() {
  Camera* c = cam();
  const float start = c ? c->orthographicSize : minZoom;
  // Equal values leave Update idle until a zoom changes the target.
  target_ = current_ = std::clamp(start, std::min(minZoom, maxZoom), std::max(minZoom, maxZoom));
  SetZoom(current_);
}

void PinchZoomCamera::ZoomBy(float factor) {
  // The negated test also rejects NaN.
  if (!(factor > 0) || std::isinf(factor)) return;
  // Scaling the target rather than the damped value lets quick steps add up: from 10, two factors
  // of 0.8 give 6.4.
  ZoomTo(target_ * factor);
}

void PinchZoomCamera::ZoomTo(float size) {
  if (std::isnan(size)) return;
  target_ = std::clamp(size, std::min(minZoom, maxZoom), std::max(minZoom, maxZoom));
  if (damping <= 0) {
    current_ = target_;
    SetZoom(current_);
  }
}

void PinchZoomCamera::Update() {
  if (current_ == target_) return;
  const float dt = Time::unscaledDeltaTime();
  // The exponential makes the easing independent of frame rate: damping 12 at 1/60 s covers about
  // 18% of the remaining distance.
  const float k = 1.0f - std::exp(-damping * dt);
  current_ += (target_ - current_) * k;
  // Easing alone only approaches the target; this snap ends it, within 0.008 for a target of 8.
  if (std::fabs(target_ - current_) < 0.001f * std::max(1.0f, target_)) current_ = target_;
  SetZoom(current_);
}

void PinchZoomCamera::SetZoom(float current) {
  if (Camera* c = cam()) c->orthographicSize = current;
}

// Runs from both OnDestroy and the destructor; the flag makes the second call do nothing.
void PinchZoomCamera::Unsubscribe() {
  if (!subscribed_) return;
  subscribed_ = false;
  Input::onZoom().Unsubscribe(zoomToken_);
  Input::onDrag().Unsubscribe(dragToken_);
}

void PinchZoomCamera::OnDestroy() { Unsubscribe(); }

PinchZoomCamera::~PinchZoomCamera() { Unsubscribe(); }

}  // namespace engine

namespace {
// The constant exists for its initialiser, which registers the reset during static initialisation.
const bool kReset =
    engine::RegisterReset(engine::ResetStage::Settings, "the screen size", [] { engine::Screen::SetSize(720, 1280); });
}  // namespace
