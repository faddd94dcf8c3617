// Scene objects, component lifecycle and the scene manager.
#include "engine/scene.h"

#include <algorithm>
#include <map>

#include "engine/log.h"
#include "engine/process_state.h"
#include "engine/time.h"

namespace engine {

namespace {

// Drives scene objects and their components from creation to release, for one current scene at a
// time. Attach hands a component to its scene, which awakens it at once or, while the scene is
// still being built, in AwakeAll; it then waits in pendingStart_ for Start and gets Update only
// after that. Destruction has two steps: marking stops routines and makes the object count as
// inactive, and Sweep or DestroyAll later calls OnDestroy on awoken components and frees the
// memory. Lifecycle callbacks go through Guarded, so a std::exception from one component is logged
// and the pass goes on with the next.
template <class F>
void Guarded(const char* what, const std::string& who, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Debug::LogException(std::string(what) + " of " + who + ": " + e.what());
  }
}

struct Registry {
  std::map<std::string, SceneManager::Builder> builders;
  std::unique_ptr<Scene> current;
  std::string pending;
  bool hasPending = false;
};

// Built on the first call, so code that runs during static initialization can register scenes
// whatever the order in which source files are initialized.
Registry& R() {
  static Registry r;
  return r;
}

}  // namespace

// ---- Component ----

Component::Component() : alive_(std::make_shared<char>(1)) {}

Component::~Component() {
  Scheduler::StopOwnedBy(this);
  alive_.reset();
}

const std::string& Component::name() const {
  static const std::string kNone;
  return object_ ? object_->name() : kNone;
}

// Before Awake only the flag changes, and Awaken reads it later to decide on OnEnable. Disabling
// does not stop the component's routines; deactivating its object does.
void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  Scene::ShapeChanged();
  // A component awoken while disabled still waits in pendingStart_; this makes RunPendingStarts
  // try it again.
  if (on && object_ != nullptr && object_->scene() != nullptr) object_->scene()->startsDue_ = true;
  if (!awoken_ || destroyed_ || object_ == nullptr || !object_->activeInHierarchy()) return;
  if (on) {
    Guarded("OnEnable", name(), [&] { OnEnable(); });
  } else {
    Guarded("OnDisable", name(), [&] { OnDisable(); });
  }
}

// Turning off leaves the entry in updaters_ and only counts it as idle, so nothing is erased while
// RunUpdates walks the list. Turning on takes the count back or, if RunUpdates has dropped the
// entry, appends the component at the end. Without an object, as in a constructor, the call has no
// effect.
void Component::SetUpdating(bool on) {
  if (!updates_ || on == updating_ || object_ == nullptr || object_->scene() == nullptr) return;
  Scene* scene = object_->scene();
  updating_ = on;
  if (!on) {
    ++scene->idleUpdaters_;
  } else if (listed_) {
    if (scene->idleUpdaters_ > 0) --scene->idleUpdaters_;
  } else {
    scene->updaters_.push_back(this);
    listed_ = true;
  }
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && !destroyed_ && object_ != nullptr && object_->activeInHierarchy();
}

RoutineHandle Component::StartCoroutine(Routine routine) {
  if (destroyed_ || object_ == nullptr || !object_->activeInHierarchy()) {
    Debug::LogWarning("Coroutine couldn't be started because the object " + name() + " is inactive");
    return {};
  }
  return Scheduler::Start(this, std::move(routine));
}

// ---- SceneObject ----

SceneObject::SceneObject(Scene* scene, std::string name) : scene_(scene), name_(std::move(name)) { MarkShown(); }

namespace {
uint64_t showCounter = 0;
}  // namespace

uint64_t SceneObject::NextShowStamp() { return ++showCounter; }

void SceneObject::MarkShown() {
  shownStamp_ = NextShowStamp();
  shownAt_ = Time::realtimeSinceStartup();
}

// Showing a parent does not restamp its children, so the chain is searched: an own stamp of 5
// under a parent shown at 9 gives 9.
uint64_t SceneObject::ShownStampInHierarchy() const {
  uint64_t newest = 0;
  for (const SceneObject* o = this; o != nullptr; o = o->parent_) newest = std::max(newest, o->shownStamp_);
  return newest;
}

double SceneObject::ShownAtInHierarchy() const {
  double newest = 0;
  for (const SceneObject* o = this; o != nullptr; o = o->parent_) newest = std::max(newest, o->shownAt_);
  return newest;
}

SceneObject::~SceneObject() = default;

bool SceneObject::activeInHierarchy() const {
  for (const SceneObject* o = this; o != nullptr; o = o->parent_)
    if (!o->active_ || o->destroyed_) return false;
  return true;
}

void SceneObject::SetActive(bool on) {
  if (active_ == on || destroyed_) return;
  // Compared over the whole chain: under an inactive parent the flag flips but both values are
  // false, and no callback runs.
  const bool was = activeInHierarchy();
  active_ = on;
  Scene::ShapeChanged();
  if (on) MarkShown();
  const bool now = activeInHierarchy();
  if (was != now) ActivationChanged(now);
}

void SceneObject::ActivationChanged(bool nowActive) {
  if (nowActive) scene_->startsDue_ = true;
  // During building no component is awoken yet, so the callbacks are left to AwakeAll.
  if (!scene_->building_) {
    for (size_t i = 0; i < components_.size(); ++i) {
      Component* c = components_[i].get();
      if (c->destroyed_) continue;
      if (nowActive) {
        if (!c->awoken_) {
          // Awaken calls OnEnable itself, so a first activation must not reach the branch below.
          scene_->Awaken(c);
        } else if (c->enabled_) {
          Guarded("OnEnable", name_, [&] { c->OnEnable(); });
        }
      } else {
        Scheduler::StopOwnedBy(c);
        if (c->awoken_ && c->enabled_) Guarded("OnDisable", name_, [&] { c->OnDisable(); });
      }
    }
  }
  for (auto* ch : children_)
    if (ch->active_) ch->ActivationChanged(nowActive);
}

void SceneObject::SetParent(SceneObject* parent) {
  if (parent == parent_ || parent == this) return;
  const bool was = activeInHierarchy();
  if (parent_ != nullptr) std::erase(parent_->children_, this);
  parent_ = parent;
  Scene::ShapeChanged();
  if (parent_ != nullptr) parent_->children_.push_back(this);
  MarkShown();
  const bool now = activeInHierarchy();
  if (was != now) ActivationChanged(now);
}

void SceneObject::SetAsLastSibling() {
  Scene::ShapeChanged();
  if (parent_ != nullptr) {
    auto& sib = parent_->children_;
    auto it = std::find(sib.begin(), sib.end(), this);
    // Moves one entry to the end and keeps the order of the others: A, B, C with A moved becomes
    // B, C, A.
    if (it != sib.end()) std::rotate(it, it + 1, sib.end());
    return;
  }
  // A root's place is its position in the scene's list, so this also changes the order in which
  // Find and the broadcasts meet it.
  auto& all = scene_->objects_;
  auto it = std::find_if(all.begin(), all.end(), [this](const std::unique_ptr<SceneObject>& o) { return o.get() == this; });
  if (it != all.end()) std::rotate(it, it + 1, all.end());
}

SceneObject* SceneObject::FindChild(const std::string& childName) const {
  for (auto* ch : children_)
    if (!ch->destroyed_ && ch->name_ == childName) return ch;
  return nullptr;
}

void SceneObject::Attach(std::unique_ptr<Component> c, bool updates) {
  Component* raw = c.get();
  // Linked and stored before Enqueue, which may run Awake at once, and Awake may ask for its
  // object or the components beside it.
  raw->object_ = this;
  raw->updates_ = updates;
  components_.push_back(std::move(c));
  Scene::ShapeChanged();
  scene_->Enqueue(raw, updates);
}

void SceneObject::MarkDestroyed() {
  if (destroyed_) return;
  Scene::ShapeChanged();
  // Read before destroyed_ is set, since activeInHierarchy treats a destroyed object as inactive.
  const bool wasActive = activeInHierarchy();
  for (auto& c : components_) {
    Scheduler::StopOwnedBy(c.get());
    if (wasActive && c->awoken_ && c->enabled_ && !c->destroyed_)
      Guarded("OnDisable", name_, [&] { c->OnDisable(); });
    c->destroyed_ = true;
  }
  destroyed_ = true;
  for (auto* ch : children_) ch->MarkDestroyed();
}

// ---- Scene ----

Scene::Scene(std::string name) : name_(std::move(name)) {}

Scene::~Scene() { DestroyAll(); }

SceneObject* Scene::CreateObject(std::string objectName, SceneObject* parent) {
  objects_.push_back(std::make_unique<SceneObject>(this, std::move(objectName)));
  ShapeChanged();
  SceneObject* o = objects_.back().get();
  if (parent != nullptr) {
    o->parent_ = parent;
    parent->children_.push_back(o);
  }
  return o;
}

void Scene::Destroy(SceneObject* object) {
  if (object == nullptr || object->destroyed_) return;
  object->MarkDestroyed();
  hasDead_ = true;
}

SceneObject* Scene::Find(const std::string& objectName) const {
  for (const auto& o : objects_)
    if (!o->destroyed_ && o->activeInHierarchy() && o->name_ == objectName) return o.get();
  return nullptr;
}

void Scene::Enqueue(Component* c, bool updates) {
  if (updates) {
    updaters_.push_back(c);
    // Set before Awaken, so that SetUpdating(false) inside Awake finds the component updating and
    // counts it as idle.
    c->updating_ = c->listed_ = true;
  }
  if (!building_ && c->object_->activeInHierarchy()) Awaken(c);
}

void Scene::Awaken(Component* c) {
  if (c->awoken_ || c->destroyed_) return;
  // Set before the callback, so that activating the object from inside Awake cannot awaken the
  // component twice.
  c->awoken_ = true;
  Guarded("Awake", c->name(), [&] { c->Awake(); });
  if (c->enabled_ && !c->destroyed_) Guarded("OnEnable", c->name(), [&] { c->OnEnable(); });
  pendingStart_.push_back(c);
  startsDue_ = true;
}

void Scene::AwakeAll() {
  building_ = false;
  // Objects made by an Awake are awoken as they are made; the index loop sees the list grow.
  for (size_t i = 0; i < objects_.size(); ++i) {
    SceneObject* o = objects_[i].get();
    // Objects built inactive are skipped; ActivationChanged awakens their components when they are
    // first shown.
    if (o->destroyed_ || !o->activeInHierarchy()) continue;
    for (size_t k = 0; k < o->components_.size(); ++k) Awaken(o->components_[k].get());
  }
}

void Scene::RunPendingStarts() {
  // A component left waiting can only become startable when something is enabled or activated.
  if (pendingStart_.empty() || !startsDue_) return;
  // Cleared before the batch: a Start that awakens or enables something sets it again, and the
  // next call handles what was added to pendingStart_.
  startsDue_ = false;
  std::vector<Component*> batch;
  batch.swap(pendingStart_);
  for (Component* c : batch) {
    if (c->destroyed_ || c->started_) continue;
    if (!c->isActiveAndEnabled()) {
      pendingStart_.push_back(c);  // starts when it is first enabled and active
      continue;
    }
    c->started_ = true;
    Guarded("Start", c->name(), [&] { c->Start(); });
  }
}

void Scene::RunUpdates() {
  // Compacts only here, before the walk, once more than 64 entries and over half the list are
  // idle: 65 idle of 129 are dropped, 65 of 130 stay.
  if (idleUpdaters_ > 64 && idleUpdaters_ * 2 > updaters_.size()) {
    std::erase_if(updaters_, [](Component* c) {
      if (c->updating_) return false;
      c->listed_ = false;
      return true;
    });
    idleUpdaters_ = 0;
  }
  // Updaters added during the pass wait for the next one; indexing survives a reallocation by
  // push_back.
  const size_t n = updaters_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = updaters_[i];
    if (!c->updating_ || c->destroyed_ || !c->started_ || !c->isActiveAndEnabled()) continue;
    Guarded("Update", c->name(), [&] { c->Update(); });
  }
}

void Scene::Sweep() {
  if (!hasDead_) return;
  hasDead_ = false;
  ShapeChanged();
  // Both lists hold raw pointers, so dead components must leave them before the objects are freed.
  std::erase_if(updaters_, [this](Component* c) {
    if (!c->destroyed_) return false;
    if (!c->updating_ && idleUpdaters_ > 0) --idleUpdaters_;
    return true;
  });
  std::erase_if(pendingStart_, [](Component* c) { return c->destroyed_; });
  std::vector<std::unique_ptr<SceneObject>> dead;
  for (auto& o : objects_) {
    if (!o->destroyed_) continue;
    for (auto& c : o->components_)
      if (c->awoken_) Guarded("OnDestroy", o->name_, [&] { c->OnDestroy(); });
  }
  for (auto& o : objects_) {
    if (!o->destroyed_) continue;
    // A surviving parent must forget the child; a dying one is freed in the same batch.
    if (o->parent_ != nullptr && !o->parent_->destroyed_) std::erase(o->parent_->children_, o.get());
    dead.push_back(std::move(o));
  }
  std::erase_if(objects_, [](const std::unique_ptr<SceneObject>& o) { return o == nullptr; });
  // `dead` frees the objects here, after every OnDestroy has run.
}

void Scene::BroadcastPause(bool paused) {
  for (size_t i = 0; i < objects_.size(); ++i) {
    SceneObject* o = objects_[i].get();
    if (o->destroyed_ || !o->activeInHierarchy()) continue;
    for (size_t k = 0; k < o->components_.size(); ++k) {
      Component* c = o->components_[k].get();
      if (c->awoken_ && !c->destroyed_) Guarded("OnApplicationPause", o->name_, [&] { c->OnApplicationPause(paused); });
    }
  }
}

void Scene::BroadcastFocus(bool focused) {
  for (size_t i = 0; i < objects_.size(); ++i) {
    SceneObject* o = objects_[i].get();
    if (o->destroyed_ || !o->activeInHierarchy()) continue;
    for (size_t k = 0; k < o->components_.size(); ++k) {
      Component* c = o->components_[k].get();
      if (c->awoken_ && !c->destroyed_) Guarded("OnApplicationFocus", o->name_, [&] { c->OnApplicationFocus(focused); });
    }
  }
}

void Scene::BroadcastQuit() {
  for (size_t i = 0; i < objects_.size(); ++i) {
    SceneObject* o = objects_[i].get();
    // Unlike pause and focus, quit also reaches components on inactive objects, as long as they
    // were awoken.
    if (o->destroyed_) continue;
    for (size_t k = 0; k < o->components_.size(); ++k) {
      Component* c = o->components_[k].get();
      if (c->awoken_ && !c->destroyed_) Guarded("OnApplicationQuit", o->name_, [&] { c->OnApplicationQuit(); });
    }
  }
}

void Scene::DestroyAll() {
  building_ = false;
  ShapeChanged();
  for (auto& o : objects_) o->MarkDestroyed();
  for (size_t i = 0; i < objects_.size(); ++i) {
    SceneObject* o = objects_[i].get();
    for (auto& c : o->components_)
      if (c->awoken_) Guarded("OnDestroy", o->name_, [&] { c->OnDestroy(); });
  }
  updaters_.clear();
  idleUpdaters_ = 0;
  pendingStart_.clear();
  // Free children before parents would not matter: objects hold no ownership of each other.
  while (!objects_.empty()) {
    std::vector<std::unique_ptr<SceneObject>> batch;
    batch.swap(objects_);
    batch.clear();
  }
}

// ---- SceneManager ----

void SceneManager::RegisterScene(const std::string& name, Builder builder) { R().builders[name] = std::move(builder); }

bool SceneManager::HasScene(const std::string& name) { return R().builders.count(name) != 0; }

void SceneManager::LoadSceneAsync(const std::string& name) {
  R().pending = name;
  R().hasPending = true;
}

bool SceneManager::LoadPending() { return R().hasPending; }

void SceneManager::LoadSceneNow(const std::string& name) {
  LoadSceneAsync(name);
  ProcessPendingLoad();
}

void SceneManager::ProcessPendingLoad() {
  auto& r = R();
  if (!r.hasPending) return;
  // Copied, and the flag cleared, before the load, so a request made by the builder or an Awake
  // stays pending for the next call.
  const std::string name = r.pending;
  r.hasPending = false;
  auto it = r.builders.find(name);
  // Tested before Unload, so an unknown name keeps the current scene.
  if (it == r.builders.end()) {
    Debug::LogError("Scene '" + name + "' couldn't be loaded because it is not registered");
    return;
  }
  Unload();
  r.current = std::make_unique<Scene>(name);
  Scene::ShapeChanged();
  Scene& scene = *r.current;
  // r.current is already the new scene, so the free CreateObject works inside a builder. If the
  // builder throws a std::exception, the objects made so far are still awoken.
  Guarded("building", "scene " + name, [&] { it->second(scene); });
  scene.AwakeAll();
  scene.RunPendingStarts();
}

Scene* SceneManager::ActiveScene() { return R().current.get(); }

std::string SceneManager::ActiveSceneName() { return R().current ? R().current->name() : std::string(); }

void SceneManager::Unload() {
  auto& r = R();
  if (!r.current) return;
  std::unique_ptr<Scene> old = std::move(r.current);
  old->DestroyAll();
  Scene::ShapeChanged();
  // Anything an OnDestroy created went into a scene nobody can reach; the old scene frees it.
}

void SceneManager::ClearRegistry() {
  Unload();
  R().builders.clear();
  // Cleared after Unload, so a load requested by an OnDestroy is dropped as well.
  R().hasPending = false;
}

Scene& CurrentScene() {
  auto& r = R();
  if (!r.current) {
    r.current = std::make_unique<Scene>("");
    Scene::ShapeChanged();
    // The scene is empty, so this only clears building_; components attached later to active
    // objects awaken at once.
    r.current->AwakeAll();
  }
  return *r.current;
}

SceneObject* CreateObject(std::string name, SceneObject* parent) {
  return CurrentScene().CreateObject(std::move(name), parent);
}

void Destroy(SceneObject* object) {
  if (object != nullptr) object->scene()->Destroy(object);
}

SceneObject* FindObject(const std::string& name) { return CurrentScene().Find(name); }

}  // namespace engine

namespace {
const bool kReset = engine::RegisterReset(engine::ResetStage::State, "the registered scene builders",
                                          [] { engine::SceneManager::ClearRegistry(); });
}  // namespace
