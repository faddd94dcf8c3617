// Gesture recognition (tap, drag, pinch, wheel) and the interface's pointer events.
#include "engine/input.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/camera.h"
#include "engine/process_state.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "engine/ui_events.h"

namespace engine {

namespace {

/// A handler kept between events; reads as null once its component is gone.
struct HeldHandler {
  PointerHandler* handler = nullptr;
  Ref<Component> component;
  // The component reference decides whether the handler may be used; the raw pointer alone can't
  // tell that its object is gone.
  PointerHandler* get() const { return component.get() ? handler : nullptr; }
  // A handler that isn't a Component can't be watched this way, so it is held as null and gets no
  // later events.
  static HeldHandler Of(PointerHandler* h) {
    HeldHandler held;
    if (auto* c = dynamic_cast<Component*>(h)) {
      held.handler = h;
      held.component = c;
    }
    return held;
  }
};

// One finger or button from Down to Up. The drag threshold is measured from start, while last
// gives each event its delta, so it may move on only after the event is built.
struct Pointer {
  Vec2 start;
  Vec2 last;
  int button = 0;
  bool overGui = false;
  bool dragging = false;
  bool noTap = false;  ///< part of a pinch, or a press that closed a dropdown
  uint64_t stamp = 0;  ///< the showing order when the press began
  SceneObject* pressObject = nullptr;
  Ref<Component> pressGuard;  ///< any component of pressObject, to know it still exists
  HeldHandler down;
  HeldHandler drag;
};

struct State {
  // Ordered by pointer id, so FirstTwo gives the two lowest ids, not the two earliest presses.
  std::map<int, Pointer> pointers;
  Vec2 position;
  bool overGui = false;
  HeldHandler hover;
  float pinchDistance = 0;
  Event<const Tap&> tap;
  Event<const DragGesture&> drag;
  Event<const ZoomGesture&> zoom;
};

State& S() {
  // Built on the first call, so code that runs during static initialisation can already use it.
  static State s;
  return s;
}

float Distance(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

PointerEventData Data(const Pointer& p, Vec2 at, int id, Component* handlerComponent) {
  PointerEventData e;
  e.position = at;
  e.pressPosition = p.start;
  e.delta = {at.x - p.last.x, at.y - p.last.y};
  e.button = p.button;
  e.pointerId = id;
  // Once the guard reads null, the raw pointer is no longer passed on.
  e.pressObject = p.pressGuard.get() ? p.pressObject : nullptr;
  const Canvas* c = handlerComponent ? Canvas::Find(handlerComponent->gameObject()) : nullptr;
  // Without a canvas, the handler gets the plain screen point.
  e.canvasPosition = c ? c->ScreenToCanvas(at) : at;
  return e;
}

Component* ComponentOf(PointerHandler* h) { return dynamic_cast<Component*>(h); }

/// Whether the element a handler sits on (and its parents) stood in view before the press began.
bool ShownBefore(const Pointer& p, PointerHandler* h) {
  const Component* c = ComponentOf(h);
  return c != nullptr && c->gameObject() != nullptr && c->gameObject()->ShownStampInHierarchy() < p.stamp;
}

Ref<Component> GuardOf(SceneObject* o) {
  // Without a component there is nothing to watch, so the guard stays empty and the object gets no
  // drag or click.
  if (o == nullptr || o->components().empty()) return {};
  return Ref<Component>(o->components().front().get());
}

void UpdateHover(Vec2 at) {
  State& s = S();
  SceneObject* hit = UiRaycast::Hit(at);
  s.overGui = hit != nullptr;
  PointerHandler* now = hit ? UiRaycast::HandlerFrom(hit, &PointerHandler::WantsHover) : nullptr;
  PointerHandler* before = s.hover.get();
  // Moving between children that lead to the same handler sends neither exit nor enter.
  if (now == before) return;
  Pointer none;
  // Hovering has no press, so a temporary Pointer at this place gives the events a zero delta.
  none.start = none.last = at;
  if (before != nullptr) {
    auto e = Data(none, at, 0, ComponentOf(before));
    before->OnPointerExit(e);
  }
  s.hover = HeldHandler::Of(now);
  if (now != nullptr) {
    auto e = Data(none, at, 0, ComponentOf(now));
    now->OnPointerEnter(e);
  }
}

std::pair<Pointer*, Pointer*> FirstTwo() {
  auto& ps = S().pointers;
  if (ps.size() < 2) return {nullptr, nullptr};
  auto it = ps.begin();
  Pointer* a = &it->second;
  ++it;
  return {a, &it->second};
}

void EndDrag(int id, Pointer& p, Vec2 at) {
  if (!p.dragging) return;
  // Cleared before the handler runs, so a call coming back here for the same press doesn't end the
  // drag twice.
  p.dragging = false;
  // A drag that began over the interface ends at its element, or silently if that has gone; it is
  // never handed to the map's drag listeners.
  if (PointerHandler* h = p.drag.get()) {
    auto e = Data(p, at, id, ComponentOf(h));
    h->OnEndDrag(e);
  } else if (!p.overGui) {
    S().drag.Invoke(DragGesture{DragGesture::Ended, id, p.button, at, {at.x - p.last.x, at.y - p.last.y}, p.overGui});
  }
  p.last = at;
}

}  // namespace

Event<const Tap&>& Input::onTap() { return S().tap; }
Event<const DragGesture&>& Input::onDrag() { return S().drag; }
Event<const ZoomGesture&>& Input::onZoom() { return S().zoom; }
Vec2 Input::pointerPosition() { return S().position; }
bool Input::pointerOverGui() { return S().overGui; }
int Input::pressedCount() { return static_cast<int>(S().pointers.size()); }

void PointerInput::Down(int id, Vec2 at, int button) {
  State& s = S();
  // A second Down for the same id first closes the earlier press, so its handler gets its
  // OnPointerUp.
  if (s.pointers.count(id) != 0) Up(id, at, button);
  s.position = at;
  Pointer p;
  p.start = p.last = at;
  p.button = button;

  // An open dropdown takes the press: an option is chosen, anywhere else closes it.
  if (Dropdown* d = UiRaycast::OpenDropdown()) {
    const Canvas* c = Canvas::Find(d->gameObject());
    const Vec2 cp = c ? c->ScreenToCanvas(at) : at;
    const int option = d->OptionAt(cp);
    // A press on the dropdown's own box that hits no option goes on as an ordinary press.
    if (option >= 0 || !CanvasRectOf(d->gameObject()).Contains(cp)) {
      d->Hide();
      if (option >= 0) d->SetValue(option);
      // Over the interface, with no press object and no tap: Move recognises this mix and ignores
      // the rest of the press.
      p.overGui = true;
      p.noTap = true;
      s.overGui = true;
      s.pointers[id] = std::move(p);
      return;
    }
  }

  SceneObject* hit = UiRaycast::Hit(at);
  // Taken before OnPointerDown, so whatever that handler brings into view is newer than the press
  // and ShownBefore refuses it.
  p.stamp = SceneObject::NextShowStamp();
  // With a delay of 0.3 s, an element shown 0.2 s ago swallows the press and one shown 0.4 s ago
  // takes it. Zero turns the delay off.
  if (hit != nullptr && openSettleSeconds > 0 &&
      Time::realtimeSinceStartup() - hit->ShownAtInHierarchy() < static_cast<double>(openSettleSeconds)) {
    // Shown a moment ago, under a finger still on its way: the press is over the interface and does nothing.
    p.overGui = true;
    p.noTap = true;
    s.overGui = true;
    s.pointers[id] = std::move(p);
    return;
  }
  p.overGui = hit != nullptr;
  p.pressObject = hit;
  p.pressGuard = GuardOf(hit);
  s.overGui = p.overGui;
  // A press elsewhere ends the typing in a focused field.
  if (InputField* f = InputField::focused(); f != nullptr && (hit == nullptr || hit != f->gameObject())) f->EndEdit();
  if (hit != nullptr) {
    if (PointerHandler* h = UiRaycast::HandlerFrom(hit, &PointerHandler::WantsDown)) {
      p.down = HeldHandler::Of(h);
      auto e = Data(p, at, id, ComponentOf(h));
      // The press is stored only after this returns, so pressedCount read inside the handler
      // doesn't include it.
      h->OnPointerDown(e);
    }
  }
  s.pointers[id] = std::move(p);

  if (s.pointers.size() >= 2) {
    // A second finger turns the presses into a pinch: no drag goes on and nobody taps.
    for (auto& [pid, q] : s.pointers) {
      // Ends at the last known place, so the closing event has a zero delta.
      EndDrag(pid, q, q.last);
      q.noTap = true;
    }
    auto [a, b] = FirstTwo();
    // The starting distance, so the first movement zooms by its own change and doesn't jump.
    s.pinchDistance = Distance(a->last, b->last);
  }
}

void PointerInput::Move(int id, Vec2 at) {
  State& s = S();
  // Pointer 0, or else the held pointer with the lowest id, sets the reported position; other
  // fingers don't pull it about.
  if (id == 0 || s.pointers.empty() || s.pointers.begin()->first == id) s.position = at;
  auto it = s.pointers.find(id);
  if (it == s.pointers.end()) {
    if (id == 0) UpdateHover(at);
    return;
  }
  Pointer& p = it->second;
  if (s.pointers.size() >= 2) {
    p.last = at;
    auto [a, b] = FirstTwo();
    // Other fingers are tracked but don't change the zoom.
    if (&p != a && &p != b) return;
    const float now = Distance(a->last, b->last);
    if (s.pinchDistance > 0 && now > 0 && now != s.pinchDistance) {
      ZoomGesture z;
      // Spreading the fingers from 100 to 200 pixels gives 0.5, which halves the orthographic size
      // and so zooms in.
      z.factor = s.pinchDistance / now;
      z.screenCenter = {(a->last.x + b->last.x) / 2, (a->last.y + b->last.y) / 2};
      z.overGui = a->overGui || b->overGui;
      if (!z.overGui) s.zoom.Invoke(z);
    }
    // Each step is measured from the one before, so the factors multiply up to the whole pinch.
    // This is kept up over the interface too, where no zoom is sent.
    s.pinchDistance = now;
    return;
  }
  if (p.noTap && !p.dragging && p.overGui && p.pressObject == nullptr) {
    p.last = at;  // a press that closed a dropdown does nothing more
    return;
  }
  if (!p.dragging) {
    // last stays at the press until the threshold is passed, so the first movement covers the
    // whole way. With a threshold of 10, a pointer at 6 and then 12 pixels begins at 12 with a
    // delta of 12.
    if (Distance(at, p.start) <= dragThreshold) return;
    // Set even if no element takes the drag, so the release no longer counts as a click or tap.
    p.dragging = true;
    if (p.overGui) {
      if (p.pressGuard.get()) {
        if (PointerHandler* h = UiRaycast::HandlerFrom(p.pressObject, &PointerHandler::WantsDrag);
            h != nullptr && ShownBefore(p, h)) {
          p.drag = HeldHandler::Of(h);
          auto e = Data(p, at, id, ComponentOf(h));
          h->OnBeginDrag(e);
        }
      }
    } else {
      s.drag.Invoke(DragGesture{DragGesture::Began, id, p.button, at, {0, 0}, false});
    }
  }
  if (p.overGui) {
    // Read again through the guard, since OnBeginDrag may have destroyed the element.
    if (PointerHandler* h = p.drag.get()) {
      auto e = Data(p, at, id, ComponentOf(h));
      h->OnDrag(e);
    }
  } else {
    s.drag.Invoke(DragGesture{DragGesture::Moved, id, p.button, at, {at.x - p.last.x, at.y - p.last.y}, false});
  }
  p.last = at;
}

void PointerInput::Up(int id, Vec2 at, int button) {
  State& s = S();
  auto it = s.pointers.find(id);
  if (it == s.pointers.end()) return;
  Pointer p = std::move(it->second);
  // Removed before any handler runs, so a handler that calls CancelAll can't end this press again.
  s.pointers.erase(it);
  (void)button;
  s.position = at;
  if (PointerHandler* h = p.down.get()) {
    auto e = Data(p, at, id, ComponentOf(h));
    h->OnPointerUp(e);
  }
  // Read first, because EndDrag clears the flag.
  const bool wasDrag = p.dragging;
  EndDrag(id, p, at);
  // One finger is no pinch; the next Down measures a new distance.
  if (s.pointers.size() == 1) s.pinchDistance = 0;
  if (!wasDrag && !p.noTap) {
    if (p.overGui && p.pressGuard.get()) {
      // A click reaches the element pressed when the release is over it too.
      PointerHandler* pressed = UiRaycast::HandlerFrom(p.pressObject, &PointerHandler::WantsClick);
      SceneObject* hitNow = UiRaycast::Hit(at);
      PointerHandler* released = hitNow ? UiRaycast::HandlerFrom(hitNow, &PointerHandler::WantsClick) : nullptr;
      // Pressing one button and releasing over another clicks neither.
      if (pressed != nullptr && pressed == released && ShownBefore(p, pressed)) {
        auto e = Data(p, at, id, ComponentOf(pressed));
        pressed->OnPointerClick(e);
      }
    }
    // Button 0 alone makes taps, while clicks come from any button. Presses on the interface send
    // a tap too, so listeners that mean the map must check startedOverGui.
    if (p.button == 0) {
      Tap t;
      t.pointerId = id;
      t.screenPosition = at;
      t.startScreenPosition = p.start;
      const Camera* cam = Camera::main();
      t.worldPosition = cam ? cam->ScreenToWorldPoint(at) : at;
      t.startedOverGui = p.overGui;
      s.tap.Invoke(t);
    }
  }
  if (id == 0) UpdateHover(at);
}

void PointerInput::Wheel(Vec2 at, float steps) {
  State& s = S();
  if (steps == 0 || std::isnan(steps)) return;
  SceneObject* hit = UiRaycast::Hit(at);
  if (hit != nullptr) {
    if (PointerHandler* h = UiRaycast::HandlerFrom(hit, &PointerHandler::WantsScroll)) {
      Pointer none;
      none.start = none.last = at;
      auto e = Data(none, at, 0, ComponentOf(h));
      e.scrollDelta = steps;
      h->OnScroll(e);
    }
    // Over the interface the wheel never zooms the map, even if nothing there scrolls.
    return;
  }
  ZoomGesture z;
  // A power makes steps combine and undo each other: with a step of 0.9, two steps give 0.81 and
  // one step back gives 1 / 0.9.
  z.factor = std::pow(wheelZoomStep, steps);
  z.screenCenter = at;
  z.fromWheel = true;
  s.zoom.Invoke(z);
}

void PointerInput::CancelAll() {
  State& s = S();
  // Works on its own copy, so handlers may change the live map during the loop. The clear is
  // needed because a moved-from map has no promised content.
  auto pointers = std::move(s.pointers);
  s.pointers.clear();
  for (auto& [id, p] : pointers) {
    if (PointerHandler* h = p.down.get()) {
      auto e = Data(p, p.last, id, ComponentOf(h));
      // Handlers learn that the press has ended, but no click or tap follows, as those come from
      // Up.
      h->OnPointerUp(e);
    }
    EndDrag(id, p, p.last);
  }
  s.pinchDistance = 0;
}

void PointerInput::Reset() {
  // Comes first so that held presses and drags are closed properly. The hovered element is then
  // dropped without OnPointerExit, and subscribers to the gesture events stay.
  CancelAll();
  State& s = S();
  s.hover = {};
  s.overGui = false;
  s.position = {};
}

}  // namespace engine

namespace {
const bool kReset = engine::RegisterReset(engine::ResetStage::State, "the pointers and their handlers",
                                          [] {
                                            engine::PointerInput::Reset();
                                            // Reset leaves this setting alone, so it is turned off
                                            // here.
                                            engine::PointerInput::openSettleSeconds = 0;
                                          });
}  // namespace
