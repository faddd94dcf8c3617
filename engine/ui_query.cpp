// Lookup of interface elements by path, and presses by tests.
#include "engine/ui_query.h"

#include <functional>

#include "engine/ui_rich_text.h"

namespace engine {

namespace {

// Finds interface objects by slash-separated names, then presses them or reads what they show.
// Split cuts the path, Matches compares it with an object and its parents, and FindAll runs that
// over the active scene; Find, Press and TextOf build on it. Empty pieces are dropped, so
// "/Market//Exit/" gives the same two names as "Market/Exit".
std::vector<std::string> Split(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    const size_t slash = path.find('/', start);
    const size_t end = slash == std::string::npos ? path.size() : slash;
    if (end > start) parts.push_back(path.substr(start, end - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return parts;
}

// Compares the last name with the object itself, then climbs one parent for each earlier name.
// Running out of parents fails the match, while anything above the first name is not looked at.
bool Matches(const SceneObject* o, const std::vector<std::string>& parts) {
  for (size_t i = parts.size(); i-- > 0;) {
    if (o == nullptr || o->name() != parts[i]) return false;
    o = o->parent();
  }
  return true;
}

}  // namespace

std::vector<SceneObject*> UiQuery::FindAll(const std::string& path, bool includeInactive) {
  std::vector<SceneObject*> out;
  Scene* s = SceneManager::ActiveScene();
  const auto parts = Split(path);
  // Without names Matches would accept every object, so an empty path or a lone "/" has to end
  // here.
  if (s == nullptr || parts.empty()) return out;
  for (const auto& o : s->objects()) {
    if (o->destroyed() || (!includeInactive && !o->activeInHierarchy())) continue;
    if (Matches(o.get(), parts)) out.push_back(o.get());
  }
  return out;
}

SceneObject* UiQuery::Find(const std::string& path, bool includeInactive) {
  auto all = FindAll(path, includeInactive);
  return all.empty() ? nullptr : all.front();
}

bool UiQuery::Press(SceneObject* o) {
  if (o == nullptr || !o->activeInHierarchy()) return false;
  if (auto* b = o->GetComponent<Button>(); b && b->isActiveAndEnabled()) {
    // A button that refuses the press does not end the search: a Toggle or InputField on the same
    // object still gets its turn.
    if (b->Press()) return true;
  }
  if (auto* t = o->GetComponent<Toggle>(); t && t->interactable && t->isActiveAndEnabled()) {
    t->Click();
    return true;
  }
  if (auto* f = o->GetComponent<InputField>(); f && f->interactable && f->isActiveAndEnabled()) {
    f->Focus();
    return true;
  }
  return false;
}

bool UiQuery::Press(const std::string& path) { return Press(Find(path)); }

namespace {

/// What a text element shows: a plain one shows its tags as written.
std::string Shown(const Text& t) { return t.richText ? StripRichText(t.text) : t.text; }

}  // namespace

std::string UiQuery::TextOf(const std::string& path) {
  SceneObject* o = Find(path);
  if (o == nullptr) return {};
  if (auto* t = o->GetComponentInChildren<Text>()) return Shown(*t);
  if (auto* f = o->GetComponent<InputField>()) return f->text();
  return {};
}

std::string UiQuery::PathOf(const SceneObject* o) {
  std::string p;
  for (; o != nullptr; o = o->parent()) p = p.empty() ? o->name() : o->name() + "/" + p;
  return p;
}

std::vector<std::string> UiQuery::VisibleTexts() {
  std::vector<std::string> out;
  std::function<void(const SceneObject*)> walk = [&](const SceneObject* o) {
    // The walk starts at active canvases and stops at an inactive object, so activeSelf is enough
    // here. A disabled Text hides only its own words, and its children are still visited.
    if (o->destroyed() || !o->activeSelf()) return;
    if (auto* t = o->GetComponent<Text>(); t && t->enabled() && !t->text.empty()) out.push_back(Shown(*t));
    for (const SceneObject* c : o->children()) walk(c);
  };
  for (Canvas* c : Canvas::ActiveInOrder()) walk(c->gameObject());
  return out;
}

}  // namespace engine
