// Screen size, camera conversions, and the damped zoom and pan of the map camera.
#include "engine/camera.h"

#include <algorithm>
#include <cmath>

#include "engine/input.h"
#include "engine/process_state.h"
#include "engine/time.h"

namespace engine {

namespace {
// SetSize keeps both at 1 or more, so unitsPerPixel has no zero height to divide by.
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
  // A size of 0 would make the scale 0, and WorldToScreenPoint divides by it.
  const float size = orthographicSize > 0 ? orthographicSize : 0.001f;
  // Size 8 on a 1280-pixel height gives 16 / 1280 = 0.0125 units per pixel. Width uses the same
  // scale, so a wider window shows more world.
  return 2.0f * size / static_cast<float>(Screen::height());
}

Vec2 Camera::ScreenToWorldPoint(Vec2 s) const {
  const float k = unitsPerPixel();
  const Vec2 c = position();
  // The middle of the window maps to the camera's position. At 720 × 1280 and size 8, pixel (0, 0)
  // lies 4.5 units left of it and 8 above.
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

// Screen y grows downward, so the lower-left world corner is the pixel at x 0 and y equal to the
// height.
Vec2 Camera::worldMin() const { return ScreenToWorldPoint({0, static_cast<float>(Screen::height())}); }

Vec2 Camera::worldMax() const { return ScreenToWorldPoint({static_cast<float>(Screen::width()), 0}); }

Camera* Camera::main() {
  Scene* s = SceneManager::ActiveScene();
  return s ? s->FindObjectOfType<Camera>() : nullptr;
}

// ---- PinchZoomCamera ----

Camera* PinchZoomCamera::cam() {
  if (camera != nullptr && !camera->destroyed()) return camera;
  if (auto* own = gameObject()->GetComponent<Camera>()) return own;
  return Camera::main();
}

void PinchZoomCamera::Awake() {
  // A second subscription would overwrite the tokens, and the first pair of handlers, which hold
  // this, could no longer be removed.
  if (subscribed_) return;
  subscribed_ = true;
  zoomToken_ = Input::onZoom().Subscribe([this](const ZoomGesture& z) {
    if (isActiveAndEnabled() && !z.overGui) ZoomBy(z.factor);
  });
  dragToken_ = Input::onDrag().Subscribe([this](const DragGesture& d) {
    if (!isActiveAndEnabled() || !panWithDrag || d.startedOverGui || d.phase == DragGesture::Began) return;
    if (Camera* c = cam()) {
      const Vec2 w = c->ScreenDeltaToWorld(d.screenDelta);
      const Vec2 p = c->position();
      // Subtracting moves the camera against the drag, so the map follows the finger.
      c->SetPosition({p.x - w.x, p.y - w.y});
    }
  });
}

void PinchZoomCamera::Start() {
  Camera* c = cam();
  const float start = c ? c->orthographicSize : minZoom;
  // std::clamp needs its bounds in order, so min and max sort them in case minZoom is above
  // maxZoom. Equal target and current values leave Update idle until a zoom is asked for.
  target_ = current_ = std::clamp(start, std::min(minZoom, maxZoom), std::max(minZoom, maxZoom));
  SetZoom(current_);
}

void PinchZoomCamera::ZoomBy(float factor) {
  // Written as a negation so that NaN is refused along with 0 and negatives.
  if (!(factor > 0) || std::isinf(factor)) return;
  // Scales the target, not the damped value, so quick steps add up in full: two of 0.9 give 0.81
  // of the target, before clamping.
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
  // The share of the gap closed depends on elapsed time, not on the number of frames. With damping
  // 12 and a frame of 1/60 s it is 1 - exp(-0.2), about 18%.
  const float k = 1.0f - std::exp(-damping * dt);
  current_ += (target_ - current_) * k;
  // The exponential approach only nears its target; snapping within 0.1% of it lets the early
  // return above take over.
  if (std::fabs(target_ - current_) < 0.001f * std::max(1.0f, target_)) current_ = target_;
  SetZoom(current_);
}

void PinchZoomCamera::SetZoom(float current) {
  if (Camera* c = cam()) c->orthographicSize = current;
}

void PinchZoomCamera::Unsubscribe() {
  // Both OnDestroy and the destructor come here; the flag makes the second call do nothing.
  if (!subscribed_) return;
  subscribed_ = false;
  Input::onZoom().Unsubscribe(zoomToken_);
  Input::onDrag().Unsubscribe(dragToken_);
}

void PinchZoomCamera::OnDestroy() { Unsubscribe(); }

PinchZoomCamera::~PinchZoomCamera() { Unsubscribe(); }

}  // namespace engine

namespace {
const bool kReset =
    engine::RegisterReset(engine::ResetStage::Settings, "the screen size", [] { engine::Screen::SetSize(720, 1280); });
}  // namespace
