// The object pool of the game scene, template copying of scene objects, and the small object helpers.
#pragma once

#include <concepts>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/helpers.h"
#include "engine/mono_singleton.h"
#include "engine/random.h"
#include "engine/routine.h"
#include "engine/scene.h"

class GameData;

/// While a template is copied: the copy of every object and component of the template's tree. A copy
/// function passes its pointers through it, so that a row's pointer to its own label points at the new
/// row's label; a pointer to anything outside the template's tree is kept as it is.
class CloneMap {
 public:
  template <class T>
  T* operator()(T* source) const {
    if (source == nullptr) return nullptr;
    if constexpr (std::is_base_of_v<engine::Component, T>) {
      const auto it = components_.find(static_cast<const engine::Component*>(source));
      return it == components_.end() ? source : dynamic_cast<T*>(it->second);
    } else {
      static_assert(std::is_same_v<std::remove_const_t<T>, engine::SceneObject>, "maps scene objects and components");
      const auto it = objects_.find(source);
      return it == objects_.end() ? source : it->second;
    }
  }
  template <class T>
  engine::Ref<T> operator()(const engine::Ref<T>& source) const {
    return engine::Ref<T>((*this)(source.get()));
  }

 private:
  friend class GameObjectPool;
  std::unordered_map<const engine::Component*, engine::Component*> components_;
  std::unordered_map<const engine::SceneObject*, engine::SceneObject*> objects_;
};

/// How a component is copied onto a copy of its object: copy functions by exact component type. The
/// interface elements of the engine (text, image, button) are known; every other component placed on a
/// template registers its own, e.g. at the top of its window's source:
///   static const bool kRowCopy = ComponentCopy::Register<BuildRow>(
///       [](const BuildRow& from, BuildRow& to, const CloneMap& map) { to.label = map(from.label); });
/// A button's click handlers are not copied: they belong to the code that wired the template.
class ComponentCopy {
 public:
  template <class T>
  using CopyFn = std::function<void(const T& from, T& to, const CloneMap& map)>;

  /// Registers (or replaces) the copy function of T; returns true, for use as a static initialiser.
  template <class T>
  static bool Register(CopyFn<T> copy) {
    Table()[std::type_index(typeid(T))] = MakeEntry<T>(std::move(copy));
    return true;
  }

 private:
  friend class GameObjectPool;
  struct Entry {
    std::function<engine::Component*(engine::SceneObject&)> add;  ///< adds a blank T to the copy's object
    std::function<void(const engine::Component&, engine::Component&, const CloneMap&)> copy;
  };
  template <class T>
  static Entry MakeEntry(CopyFn<T> copy) {
    static_assert(std::is_base_of_v<engine::Component, T> && std::is_default_constructible_v<T>);
    Entry e;
    e.add = [](engine::SceneObject& o) -> engine::Component* { return o.AddComponent<T>(); };
    e.copy = [copy = std::move(copy)](const engine::Component& from, engine::Component& to, const CloneMap& map) {
      copy(static_cast<const T&>(from), static_cast<T&>(to), map);
    };
    return e;
  }
  static std::unordered_map<std::type_index, Entry>& Table();
};

/// The pool's mark on every object it has handed out or taken back. Not copied with a template.
class PooledObject : public engine::Component {
 public:
  /// In a stack of the pool: inactive and waiting to be handed out.
  bool inPool() const { return inPool_; }
  /// The object served as a template: it is copied, never collected or handed out.
  bool isTemplate() const { return isTemplate_; }

 private:
  friend class GameObjectPool;
  bool inPool_ = false;
  bool isTemplate_ = false;
};

/// Scene objects that come and go many times are made inactive and kept here, by name, to be handed out
/// again for the same template: last collected, first handed out. The pool belongs to the game scene and
/// dies with it; an object destroyed meanwhile, or left from another scene, is never handed out.
class GameObjectPool : public MonoSingleton<GameObjectPool> {
 public:
  /// Inactive objects by name (the name of their template). A stack is made on the first collection of
  /// its name and never removed. Holds each object at most once.
  std::map<std::string, std::vector<engine::Ref<PooledObject>>> aviavle;

  /// Pops a live inactive object of that name, dropping dead entries on the way; null when none.
  engine::SceneObject* FindUseable(const std::string& key);

  /// A pooled object of the key, else a new copy of the template; placed at world position under
  /// parent (null: under the pool's own object), active, "(Clone)" cut from its name. Null (error
  /// logged) for a null or destroyed template or a destroyed parent.
  engine::SceneObject* Create(const std::string& key, engine::SceneObject* templ, engine::Vec2 position,
                              engine::SceneObject* parent = nullptr);
  /// Keyed by the template's name, at the world origin under the pool's object, local scale 1.
  engine::SceneObject* Create(engine::SceneObject* templ);
  /// Keyed by the template's name, under parent (last of its children) at local position 0, scale 1.
  /// The common form for list rows.
  engine::SceneObject* Create(engine::SceneObject* templ, engine::SceneObject* parent);

  /// Makes the object inactive and keeps it for its name; its parent is not changed. Null and destroyed
  /// objects are ignored; a template is only hidden; an object already pooled is never kept twice.
  void Collect(engine::SceneObject* object);
  /// Collects every object of the list in order, then clears the list.
  void Collect(std::vector<engine::SceneObject*>& objects);
  /// Collects the object after delay seconds of game time (a timed routine of the pool).
  void Collect(engine::SceneObject* object, float delay);
  /// Collects every child of parent in child order: they stay under parent, inactive, and the next
  /// Create for the same parent hands them out again instead of making new ones.
  void CollectChildren(engine::SceneObject* parent);

  /// The routine behind Collect(object, delay); safe when the object is destroyed while it waits.
  engine::Routine Delay(engine::SceneObject* object, float delay);

  /// A new object with copies of the template's transform, components (see ComponentCopy) and children,
  /// in the pool's scene, under parent, inactive, named exactly like the template.
  engine::SceneObject* CloneTemplate(const engine::SceneObject& templ, engine::SceneObject* parent);

 private:
  /// A pooled object of the key, else a new copy of the template: inactive, the last child of parent.
  engine::SceneObject* CreateNew(const std::string& key, engine::SceneObject* templ, engine::SceneObject* parent);
  /// Cuts "(Clone)" from the name and activates: the object's components wake in their final place.
  static void HandOut(engine::SceneObject* object);
  void CloneInto(const engine::SceneObject& from, engine::SceneObject& to, CloneMap& map,
                 std::vector<std::pair<const engine::Component*, engine::Component*>>& copies);
  static PooledObject* Mark(engine::SceneObject& object);
};

/// The deep copy of a record by value. Containers and shared pointers are copied element by element;
/// a type that holds records by pointer in its own fields provides `T DeepCopy(const T&)` (found by
/// argument-dependent lookup), which BaseClone then uses.
GameData DeepCopy(const GameData& record);

namespace pool_detail {
template <class T>
struct DeepCopier {
  static T Copy(const T& v) {
    if constexpr (requires { { DeepCopy(v) } -> std::same_as<T>; }) {
      return DeepCopy(v);
    } else {
      static_assert(!std::is_pointer_v<T>, "a raw pointer has no owner to copy; hold the record by value");
      return v;
    }
  }
};
template <class U>
struct DeepCopier<std::shared_ptr<U>> {
  static std::shared_ptr<U> Copy(const std::shared_ptr<U>& p) {
    return p ? std::make_shared<U>(DeepCopier<std::remove_const_t<U>>::Copy(*p)) : nullptr;
  }
};
template <class U>
struct DeepCopier<std::unique_ptr<U>> {
  static std::unique_ptr<U> Copy(const std::unique_ptr<U>& p) {
    return p ? std::make_unique<U>(DeepCopier<U>::Copy(*p)) : nullptr;
  }
};
template <class U>
struct DeepCopier<std::optional<U>> {
  static std::optional<U> Copy(const std::optional<U>& v) {
    return v ? std::optional<U>(DeepCopier<U>::Copy(*v)) : std::nullopt;
  }
};
template <class U, class A>
struct DeepCopier<std::vector<U, A>> {
  static std::vector<U, A> Copy(const std::vector<U, A>& v) {
    std::vector<U, A> out;
    out.reserve(v.size());
    for (const U& e : v) out.push_back(DeepCopier<U>::Copy(e));
    return out;
  }
};
}  // namespace pool_detail

/// Object functions over the pool for the game's code.
class ExGameObject {
 public:
  static void Collect(engine::SceneObject* object) { GameObjectPool::Instance()->Collect(object); }
  /// Collects the component's object.
  static void GameObjectPoolCollect(engine::Component* component) {
    if (component != nullptr) Collect(component->gameObject());
  }
  /// An element at an index drawn uniformly from 0 to Count - 1; null (and no draw) for an empty list.
  template <helpers_detail::Contiguous R>
  static auto Random(R&& list, engine::Rng& rng = ::Random::Source()) {
    return GetRandom::GetRan(std::forward<R>(list), rng);
  }
  /// A copy that shares nothing with obj: changes to one never reach the other.
  template <class T>
  static T BaseClone(const T& obj) {
    return pool_detail::DeepCopier<T>::Copy(obj);
  }
  static void ReturnZeroPos(engine::SceneObject* object);
  static void ReturnOneScale(engine::SceneObject* object);
  /// The world position: the parents' positions and scales applied to the local position.
  static engine::Vec2 Position(const engine::SceneObject* object);
  /// Sets the local position so that the object lands at the world position under its parent.
  static void SetPosition(engine::SceneObject* object, engine::Vec2 world);
};
