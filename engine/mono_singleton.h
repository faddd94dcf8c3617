// Base of the scene singletons: one registered instance per type, found or made on first use.
#pragma once

#include <string>

#include "engine/scene.h"
#include "engine/type_name.h"

template <class T>
class MonoSingleton : public engine::Component {
 public:
  /// The registered instance; else the scene's first active T, else its first T on a hidden object (one a
  /// builder made hidden has not woken, and registers only here), registered from then on; else a new
  /// object "Singleton of <type>" with a T on it. A destroyed instance counts as none.
  static T* Instance() {
    if (T* p = registered_.get()) return p;
    T* found = engine::FindObjectOfType<T>();
    if (found == nullptr) found = engine::FindObjectOfType<T>(true);
    if (found != nullptr) {
      registered_ = found;
      return found;
    }
    engine::SceneObject* o = engine::CreateObject("Singleton of " + engine::TypeName<T>());
    T* made = o->AddComponent<T>();
    registered_ = made;
    return made;
  }
  /// The registered instance without finding or making one (null when there is none).
  static T* InstanceIfAny() { return registered_.get(); }

  /// Registers this object unless a live instance is registered already (a second one stays unused).
  void Awake() override {
    if (registered_.get() == nullptr) registered_ = static_cast<T*>(this);
  }
  virtual void Init() {}
  void OnApplicationQuit() override {}

 private:
  static inline engine::Ref<T> registered_;
};
