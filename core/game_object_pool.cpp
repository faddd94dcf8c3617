// The object pool of the game scene, template copying of scene objects, and the small object helpers.
#include "core/game_object_pool.h"

#include "core/game_data.h"
#include "engine/log.h"
#include "engine/ui.h"

namespace {

void CutCloneSuffix(engine::SceneObject* object) {
  static const std::string kClone = "(Clone)";
  std::string name = object->name();
  bool changed = false;
  for (size_t at = name.find(kClone); at != std::string::npos; at = name.find(kClone, at)) {
    name.erase(at, kClone.size());
    changed = true;
  }
  if (changed) object->SetName(std::move(name));
}

}  // namespace

// ---- ComponentCopy ----

namespace {

void CopyGraphic(const engine::Graphic& from, engine::Graphic& to) {
  to.color = from.color;
  to.raycastTarget = from.raycastTarget;
}

}  // namespace

std::unordered_map<std::type_index, ComponentCopy::Entry>& ComponentCopy::Table() {
  // The engine's interface elements that list rows are made of. Their event handlers are not copied:
  // they belong to the code that wired the template, and a copy is wired by whoever creates it.
  static std::unordered_map<std::type_index, Entry> table = [] {
    std::unordered_map<std::type_index, Entry> t;
    const auto add = [&t]<class T>(CopyFn<T> copy) { t[std::type_index(typeid(T))] = MakeEntry<T>(std::move(copy)); };
    add.operator()<engine::RectTransform>([](const engine::RectTransform& from, engine::RectTransform& to, const CloneMap&) {
      to.anchorMin = from.anchorMin;
      to.anchorMax = from.anchorMax;
      to.pivot = from.pivot;
      to.anchoredPosition = from.anchoredPosition;
      to.sizeDelta = from.sizeDelta;
    });
    add.operator()<engine::Text>([](const engine::Text& from, engine::Text& to, const CloneMap&) {
      CopyGraphic(from, to);
      to.text = from.text;
      to.fontSize = from.fontSize;
      to.alignment = from.alignment;
      to.richText = from.richText;
      to.wrap = from.wrap;
    });
    add.operator()<engine::Image>([](const engine::Image& from, engine::Image& to, const CloneMap&) {
      CopyGraphic(from, to);
      to.sprite = from.sprite;
      to.fillAmount = from.fillAmount;
      to.fillVertical = from.fillVertical;
    });
    add.operator()<engine::Button>([](const engine::Button& from, engine::Button& to, const CloneMap&) {
      to.interactable = from.interactable;
    });
    add.operator()<engine::Toggle>([](const engine::Toggle& from, engine::Toggle& to, const CloneMap&) {
      to.interactable = from.interactable;
      to.SetIsOnWithoutNotify(from.isOn());
    });
    add.operator()<engine::InputField>([](const engine::InputField& from, engine::InputField& to, const CloneMap&) {
      to.characterLimit = from.characterLimit;
      to.interactable = from.interactable;
      to.placeholder = from.placeholder;
      to.fontSize = from.fontSize;
      to.textColor = from.textColor;
      to.SetTextWithoutNotify(from.text());
    });
    add.operator()<engine::Dropdown>([](const engine::Dropdown& from, engine::Dropdown& to, const CloneMap&) {
      to.options = from.options;
      to.interactable = from.interactable;
      to.fontSize = from.fontSize;
      to.textColor = from.textColor;
      to.listColor = from.listColor;
      to.SetValueWithoutNotify(from.value());
    });
    return t;
  }();
  return table;
}

// ---- GameObjectPool ----

PooledObject* GameObjectPool::Mark(engine::SceneObject& object) {
  if (auto* m = object.GetComponent<PooledObject>()) return m;
  return object.AddComponent<PooledObject>();
}

engine::SceneObject* GameObjectPool::FindUseable(const std::string& key) {
  const auto it = aviavle.find(key);
  if (it == aviavle.end()) return nullptr;
  auto& stack = it->second;
  const engine::Scene* scene = gameObject()->scene();
  while (!stack.empty()) {
    PooledObject* mark = stack.back().get();  // null once its object is destroyed
    stack.pop_back();
    if (mark == nullptr) continue;
    mark->inPool_ = false;
    engine::SceneObject* o = mark->gameObject();
    // Shown again by hand since it was collected: someone else owns it now.
    if (o->scene() != scene || o->activeSelf() || mark->isTemplate_) continue;
    return o;
  }
  return nullptr;
}

engine::SceneObject* GameObjectPool::CreateNew(const std::string& key, engine::SceneObject* templ,
                                               engine::SceneObject* parent) {
  if (templ == nullptr || templ->destroyed()) {
    Debug::LogError("GameObjectPool: no template to create \"" + key + "\" from");
    return nullptr;
  }
  if (parent != nullptr && parent->destroyed()) {
    // A child attached now would outlive its parent's memory.
    Debug::LogError("GameObjectPool: \"" + key + "\" is not created under the destroyed \"" + parent->name() + "\"");
    return nullptr;
  }
  Mark(*templ)->isTemplate_ = true;
  if (parent == nullptr) parent = gameObject();
  if (engine::SceneObject* o = FindUseable(key)) {
    // Re-attached, so that a refilled list shows its rows in the order they were handed out.
    o->SetParent(nullptr);
    o->SetParent(parent);
    return o;
  }
  return CloneTemplate(*templ, parent);
}

void GameObjectPool::HandOut(engine::SceneObject* object) {
  CutCloneSuffix(object);
  object->SetActive(true);
}

engine::SceneObject* GameObjectPool::Create(const std::string& key, engine::SceneObject* templ,
                                            engine::Vec2 position, engine::SceneObject* parent) {
  engine::SceneObject* o = CreateNew(key, templ, parent);
  if (o == nullptr) return nullptr;
  ExGameObject::SetPosition(o, position);
  HandOut(o);
  return o;
}

engine::SceneObject* GameObjectPool::Create(engine::SceneObject* templ) {
  engine::SceneObject* o = CreateNew(templ ? templ->name() : std::string(), templ, nullptr);
  if (o == nullptr) return nullptr;
  ExGameObject::SetPosition(o, engine::Vec2{});
  ExGameObject::ReturnOneScale(o);
  HandOut(o);
  return o;
}

engine::SceneObject* GameObjectPool::Create(engine::SceneObject* templ, engine::SceneObject* parent) {
  engine::SceneObject* o = CreateNew(templ ? templ->name() : std::string(), templ, parent);
  if (o == nullptr) return nullptr;
  ExGameObject::ReturnZeroPos(o);
  ExGameObject::ReturnOneScale(o);
  HandOut(o);
  return o;
}

void GameObjectPool::Collect(engine::SceneObject* object) {
  if (object == nullptr || object->destroyed()) return;
  PooledObject* mark = Mark(*object);
  object->SetActive(false);
  // A template is hidden like any row but never handed out: copies are made from it.
  if (mark->inPool_ || mark->isTemplate_) return;
  mark->inPool_ = true;
  aviavle[object->name()].emplace_back(mark);
}

void GameObjectPool::Collect(std::vector<engine::SceneObject*>& objects) {
  for (engine::SceneObject* o : objects) Collect(o);
  objects.clear();
}

void GameObjectPool::Collect(engine::SceneObject* object, float delay) {
  if (object == nullptr || object->destroyed()) return;
  StartCoroutine(Delay(object, delay));
}

void GameObjectPool::CollectChildren(engine::SceneObject* parent) {
  if (parent == nullptr) return;
  // A copy: a handler run by the deactivation may add children.
  const std::vector<engine::SceneObject*> children = parent->children();
  for (engine::SceneObject* child : children) Collect(child);
}

engine::Routine GameObjectPool::Delay(engine::SceneObject* object, float delay) {
  const engine::Ref<PooledObject> mark = (object != nullptr && !object->destroyed()) ? Mark(*object) : nullptr;
  co_await engine::WaitForSeconds(delay);
  // The object may have been destroyed, or the scene (and this pool) replaced, while waiting.
  if (PooledObject* m = mark.get()) {
    if (GameObjectPool* pool = InstanceIfAny()) pool->Collect(m->gameObject());
  }
}

engine::SceneObject* GameObjectPool::CloneTemplate(const engine::SceneObject& templ, engine::SceneObject* parent) {
  engine::SceneObject* root = gameObject()->scene()->CreateObject(templ.name());
  // Built inactive, so that no component wakes before its settings are copied.
  root->SetActive(false);
  root->SetParent(parent);
  CloneMap map;
  std::vector<std::pair<const engine::Component*, engine::Component*>> copies;
  CloneInto(templ, *root, map, copies);
  // Every copy exists before any settings are copied, so pointers into the tree can be mapped.
  auto& table = ComponentCopy::Table();
  for (const auto& [from, to] : copies) table.at(std::type_index(typeid(*from))).copy(*from, *to, map);
  Mark(*root);
  return root;
}

void GameObjectPool::CloneInto(const engine::SceneObject& from, engine::SceneObject& to, CloneMap& map,
                               std::vector<std::pair<const engine::Component*, engine::Component*>>& copies) {
  to.transform = from.transform;
  map.objects_[&from] = &to;
  auto& table = ComponentCopy::Table();
  for (const auto& c : from.components()) {
    if (c->destroyed() || dynamic_cast<const PooledObject*>(c.get()) != nullptr) continue;
    const auto it = table.find(std::type_index(typeid(*c)));
    if (it == table.end()) {
      Debug::LogError("GameObjectPool: \"" + from.name() + "\" holds a component without a copy function (" +
                      typeid(*c).name() + "); the copy lacks it");
      continue;
    }
    engine::Component* made = it->second.add(to);
    made->SetEnabled(c->enabled());
    map.components_[c.get()] = made;
    copies.emplace_back(c.get(), made);
  }
  for (const engine::SceneObject* child : from.children()) {
    if (child->destroyed()) continue;
    engine::SceneObject* copy = to.scene()->CreateObject(child->name(), &to);
    copy->SetActive(child->activeSelf());
    CloneInto(*child, *copy, map, copies);
  }
}

// ---- deep copies ----

GameData DeepCopy(const GameData& record) {
  GameData copy = record;
  // The saved cell list holds the records of the live cell map by pointer.
  for (auto& cell : copy.cellDataListNew) {
    if (cell) cell = std::make_shared<CellData>(*cell);
  }
  return copy;
}

// ---- ExGameObject ----

void ExGameObject::ReturnZeroPos(engine::SceneObject* object) {
  if (object != nullptr) object->transform.position = engine::Vec2{};
}

void ExGameObject::ReturnOneScale(engine::SceneObject* object) {
  if (object != nullptr) object->transform.localScale = engine::Vec2{1, 1};
}

engine::Vec2 ExGameObject::Position(const engine::SceneObject* object) {
  if (object == nullptr) return {};
  engine::Vec2 p = object->transform.position;
  for (const engine::SceneObject* a = object->parent(); a != nullptr; a = a->parent()) {
    p.x = a->transform.position.x + a->transform.localScale.x * p.x;
    p.y = a->transform.position.y + a->transform.localScale.y * p.y;
  }
  return p;
}

void ExGameObject::SetPosition(engine::SceneObject* object, engine::Vec2 world) {
  if (object == nullptr) return;
  const engine::SceneObject* parent = object->parent();
  const engine::Vec2 origin = Position(parent);
  engine::Vec2 scale{1, 1};
  for (const engine::SceneObject* a = parent; a != nullptr; a = a->parent()) {
    scale.x *= a->transform.localScale.x;
    scale.y *= a->transform.localScale.y;
  }
  // Under a parent of scale 0 every local position lands on the parent: keep 0.
  object->transform.position.x = scale.x != 0 ? (world.x - origin.x) / scale.x : 0.0f;
  object->transform.position.y = scale.y != 0 ? (world.y - origin.y) / scale.y : 0.0f;
}
