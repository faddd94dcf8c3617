// Hit testing over the canvases, topmost element first.
#include "engine/ui_events.h"

#include <functional>

#include "engine/ui_scroll_list.h"

namespace engine {

namespace {

// Finds the object under a window point, then the component that should receive the event. Hit
// tries the open dropdown's list first, then walks the canvases from the last drawn to the first,
// converting the point to each one's units before descending its tree. An object counts as hit
// when an enabled component is a raycast-target Graphic or a willing handler, so a plain image can
// block what lies behind it. HandlerFrom then climbs from an object to a handler that wants the
// event.
bool TakesPresses(const SceneObject* o) {
  for (const auto& c : o->components()) {
    if (c->destroyed() || !c->enabled()) continue;
    if (auto* g = dynamic_cast<const Graphic*>(c.get()); g && g->raycastTarget) return true;
    if (auto* h = dynamic_cast<const PointerHandler*>(c.get()); h && h->HandlesPointer()) return true;
  }
  return false;
}

/// Reverse drawing order: later children (drawn above) first, children before their parent.
SceneObject* HitIn(SceneObject* o, Vec2 p) {
  if (o->destroyed() || !o->activeSelf()) return nullptr;
  const Rect r = CanvasRectOf(o);
  // A list shows its rows only inside its rectangle.
  if ((o->GetComponent<ScrollList>() != nullptr || o->GetComponent<RectMask>() != nullptr) && !r.Contains(p)) return nullptr;
  const auto& kids = o->children();
  // Children are tried before the object's own rectangle is tested, so a child that sticks out of
  // its parent can still be hit unless a list or mask clips it.
  for (size_t i = kids.size(); i-- > 0;)
    if (SceneObject* h = HitIn(kids[i], p)) return h;
  if (r.Contains(p) && TakesPresses(o)) return o;
  return nullptr;
}

}  // namespace

SceneObject* UiRaycast::Hit(Vec2 screen) {
  if (Dropdown* d = OpenDropdown()) {
    const Canvas* c = Canvas::Find(d->gameObject());
    const Vec2 p = c ? c->ScreenToCanvas(screen) : screen;
    // The option rows lie below the dropdown's own rectangle, where the normal walk would not find
    // it, so they are tested here and reported as the dropdown's object.
    if (d->OptionAt(p) >= 0) return d->gameObject();
  }
  auto canvases = Canvas::ActiveInOrder();
  for (size_t i = canvases.size(); i-- > 0;) {
    const Vec2 p = canvases[i]->ScreenToCanvas(screen);
    if (SceneObject* h = HitIn(canvases[i]->gameObject(), p)) return h;
  }
  return nullptr;
}

Dropdown* UiRaycast::OpenDropdown() {
  // Asked every frame: the shown dropdowns are looked for again only when the scene's shape moved.
  static uint64_t version = 0;
  static const Scene* scene = nullptr;
  static std::vector<Dropdown*> shown;
  Scene* s = SceneManager::ActiveScene();
  if (s == nullptr) return nullptr;
  if (s != scene || version != Scene::shapeVersion() || version == 0) {
    shown = s->FindObjectsOfType<Dropdown>();
    scene = s;
    version = Scene::shapeVersion();
  }
  // Only the search is cached; the open and active states are read afresh on each call.
  for (Dropdown* d : shown)
    if (d->expanded() && d->isActiveAndEnabled()) return d;
  return nullptr;
}

PointerHandler* UiRaycast::HandlerFrom(SceneObject* object, bool (PointerHandler::*want)() const, SceneObject** owner) {
  for (SceneObject* o = object; o != nullptr; o = o->parent()) {
    if (o->destroyed()) return nullptr;
    for (const auto& c : o->components()) {
      if (c->destroyed() || !c->enabled()) continue;
      auto* h = dynamic_cast<PointerHandler*>(c.get());
      // A handler that declines is passed over and the climb goes on, so a drag begun on a button
      // can reach the list around it.
      if (h != nullptr && h->HandlesPointer() && (h->*want)()) {
        if (owner) *owner = o;
        return h;
      }
    }
    // The canvas's own components have been tried by now; objects above it are not asked.
    if (o->GetComponent<Canvas>() != nullptr) break;
  }
  return nullptr;
}

}  // namespace engine
