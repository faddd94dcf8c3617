// Scene objects, components with their lifecycle, scenes built by code from a registry, and the scene manager.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/routine.h"

namespace engine {

class Scene;
class SceneObject;

struct Vec2 {
  float x = 0, y = 0;
  friend bool operator==(const Vec2&, const Vec2&) = default;
};

struct Transform {
  Vec2 position;
  Vec2 localScale{1, 1};
};

/// Base of every behaviour placed on a scene object. The engine calls, in order: the constructor (when
/// added), Awake (once the object is active), Start (before its first Update), Update every frame (only
/// for classes that override it), OnDestroy; and the application's pause, focus and quit events.
class Component {
 public:
  Component();
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  virtual void Awake() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationFocus(bool /*focused*/) {}
  virtual void OnApplicationQuit() {}

  SceneObject* gameObject() const { return object_; }
  const std::string& name() const;
  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  bool isActiveAndEnabled() const;
  /// True once Destroy was called on it or its object.
  bool destroyed() const { return destroyed_; }
  /// Expires when the component is freed; with destroyed() it tells whether a pointer is still usable.
  std::weak_ptr<void> AliveToken() const { return alive_; }

  /// Runs the routine now up to its first wait; it is stopped with this component or its object.
  RoutineHandle StartCoroutine(Routine routine);
  void StopCoroutine(RoutineHandle handle) { Scheduler::Stop(handle); }
  void StopAllCoroutines() { Scheduler::StopOwnedBy(this); }

 protected:
  /// Whether Update runs each frame (for a class that overrides it): a component with nothing to do
  /// leaves the frame's list, so that thousands of idle ones cost nothing.
  void SetUpdating(bool on);

 private:
  friend class SceneObject;
  friend class Scene;
  SceneObject* object_ = nullptr;
  std::shared_ptr<char> alive_;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool destroyed_ = false;
  bool updates_ = false;   ///< the class overrides Update
  bool updating_ = false;  ///< Update runs each frame
  bool listed_ = false;    ///< on the scene's list of updaters
};

/// A pointer to a component that reads as null once the component is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(T* p) : p_(p), token_(p ? p->AliveToken() : std::weak_ptr<void>()) {}  // NOLINT: implicit on purpose
  T* get() const { return (p_ != nullptr && !token_.expired() && !p_->destroyed()) ? p_ : nullptr; }
  T* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }

 private:
  T* p_ = nullptr;
  std::weak_ptr<void> token_;
};

class SceneObject {
 public:
  SceneObject(Scene* scene, std::string name);
  ~SceneObject();
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  const std::string& name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }
  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const;
  /// Deactivating stops the routines of its components (and of its children's).
  void SetActive(bool on);
  bool destroyed() const { return destroyed_; }
  Scene* scene() const { return scene_; }
  /// When the object last came into view: a stamp of the shared showing order (made, activated or moved
  /// under another parent), and the real seconds then. The pointer input compares a press's own stamp
  /// with the newest of an element and its parents, so that a press never acts on a window shown after
  /// it began.
  uint64_t shownStamp() const { return shownStamp_; }
  double shownAt() const { return shownAt_; }
  /// The newest shownStamp / shownAt of the object and its parents.
  uint64_t ShownStampInHierarchy() const;
  double ShownAtInHierarchy() const;
  /// The next stamp of the showing order (a press takes one when it begins).
  static uint64_t NextShowStamp();

  SceneObject* parent() const { return parent_; }
  const std::vector<SceneObject*>& children() const { return children_; }
  void SetParent(SceneObject* parent);
  /// Moves the object to the last place among its siblings (drawn above them), with no activation change.
  void SetAsLastSibling();
  /// The direct child of that name, or null.
  SceneObject* FindChild(const std::string& childName) const;

  Transform transform;

  template <class T, class... A>
  T* AddComponent(A&&... args) {
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = c.get();
    // Only classes that define their own Update are called every frame.
    const bool updates = !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
    Attach(std::move(c), updates);
    return raw;
  }
  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t != nullptr && !c->destroyed()) return t;
    return nullptr;
  }
  template <class T>
  T* GetComponentInChildren() const {
    if (auto* t = GetComponent<T>()) return t;
    for (auto* ch : children_)
      if (auto* t = ch->GetComponentInChildren<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class Scene;
  void Attach(std::unique_ptr<Component> c, bool updates);
  void MarkDestroyed();
  void ActivationChanged(bool nowActive);

  Scene* scene_;
  std::string name_;
  void MarkShown();

  bool active_ = true;
  bool destroyed_ = false;
  uint64_t shownStamp_ = 0;
  double shownAt_ = 0;
  SceneObject* parent_ = nullptr;
  std::vector<SceneObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

/// The objects of one loaded scene, in creation order.
class Scene {
 public:
  explicit Scene(std::string name);
  ~Scene();
  const std::string& name() const { return name_; }

  SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr);
  void Destroy(SceneObject* object);
  /// Objects in creation order (destroyed ones included until the end of the frame).
  const std::vector<std::unique_ptr<SceneObject>>& objects() const { return objects_; }
  SceneObject* Find(const std::string& objectName) const;
  /// A count that moves whenever any scene's set of live, active objects and components may have changed
  /// (made, destroyed, freed, activated, enabled, attached, moved under another parent or to the end, a
  /// scene loaded): a list found by type stays valid while it does not move.
  static uint64_t shapeVersion() { return shapeVersion_; }
  static void ShapeChanged() { ++shapeVersion_; }

  /// The first T on an active object; with includeInactive, on any object not destroyed (a component
  /// whose object was built hidden has not woken yet, but it exists).
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (const auto& o : objects_) {
      if (o->destroyed() || (!includeInactive && !o->activeInHierarchy())) continue;
      if (auto* t = o->GetComponent<T>()) return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType() const {
    std::vector<T*> out;
    for (const auto& o : objects_) {
      if (o->destroyed() || !o->activeInHierarchy()) continue;
      for (const auto& c : o->components())
        if (auto* t = dynamic_cast<T*>(c.get()); t != nullptr && !c->destroyed()) out.push_back(t);
    }
    return out;
  }

  // Driven by the frame loop and the scene manager.
  void AwakeAll();
  void RunPendingStarts();
  void RunUpdates();
  void Sweep();
  void BroadcastPause(bool paused);
  void BroadcastFocus(bool focused);
  void BroadcastQuit();
  void DestroyAll();

 private:
  friend class SceneObject;
  friend class Component;
  void Awaken(Component* c);
  void Enqueue(Component* c, bool updates);

  std::string name_;
  std::vector<std::unique_ptr<SceneObject>> objects_;
  std::vector<Component*> pendingStart_;
  bool startsDue_ = false;  ///< something was awoken, enabled or activated since the waiting ones were tried
  std::vector<Component*> updaters_;
  size_t idleUpdaters_ = 0;  ///< listed updaters that stopped updating (dropped from the list in bulk)
  bool building_ = true;
  bool hasDead_ = false;
  static inline uint64_t shapeVersion_ = 0;
};

/// Scenes are built by code: a registry of builders by scene name. Loading replaces the current scene on the
/// next frame: the old objects are destroyed, then the builder creates the new ones (constructors), then every
/// Awake and every Start run, in scene order.
class SceneManager {
 public:
  using Builder = std::function<void(Scene&)>;
  static void RegisterScene(const std::string& name, Builder builder);
  static bool HasScene(const std::string& name);
  static void LoadSceneAsync(const std::string& name);
  /// Replaces the scene at once (tests and the first scene of the program).
  static void LoadSceneNow(const std::string& name);
  static bool LoadPending();
  /// Applies a pending load; called by the frame loop at the start of a frame.
  static void ProcessPendingLoad();
  static Scene* ActiveScene();
  static std::string ActiveSceneName();
  /// Destroys the current scene (end of program, tests).
  static void Unload();
  static void ClearRegistry();
};

/// Helpers on the active scene (an empty one is made when none is loaded).
Scene& CurrentScene();
SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr);
void Destroy(SceneObject* object);
SceneObject* FindObject(const std::string& name);
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
  return CurrentScene().FindObjectOfType<T>(includeInactive);
}
template <class T>
std::vector<T*> FindObjectsOfType() {
  return CurrentScene().FindObjectsOfType<T>();
}

}  // namespace engine
