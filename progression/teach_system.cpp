// The list-driven teaching runner.
#include "progression/teach_system.h"

#include "city/map.h"
#include "core/notice.h"
#include "engine/camera.h"
#include "engine/ui.h"

namespace {

// The sign is tested before the cast, since a negative index would turn into a huge size_t; an
// empty list accepts no index.
template <class T>
bool InRange(const std::vector<T>& list, int at) {
  return at >= 0 && static_cast<size_t>(at) < list.size();
}

}  // namespace

void TeachSystem::Awake() {
  MonoSingleton<TeachSystem>::Awake();
  if (teachSource == nullptr) teachSource = gameObject()->AddComponent<engine::audio::AudioSource>();
  // Clearing first keeps a repeated call from doubling the list, whose order must match
  // buildingIndex.
  actions.clear();
  // Captures this, so campLoc is read when the step runs and may be assigned after Awake.
  actions.push_back([this] { targetCell = campLoc; });
  actions.push_back([this] {
    PointAt(gatherCampLoc);
    targetCell = gatherCampLoc;
  });
}

BuildingType TeachSystem::currentBuildingType() const {
  return InRange(buildingTypes, index) ? buildingTypes[static_cast<size_t>(index)] : BuildingType::None;
}

void TeachSystem::BeginTeach() {
  isTeaching = true;
  PointAt(campLoc);
  RunAction(buildingIndex);
  Play(index);
  Sign(index, true);
}

// Two counters move separately: index advances on every call, buildingIndex only on a matching
// type with isNextBuilding set. From buildingIndex 0, such a match makes it 1 and runs the second
// action, which moves the pointer to gatherCampLoc.
void TeachSystem::Next(BuildingType type, bool isNextBuilding) {
  if (InRange(buildingTypes, buildingIndex) && type == buildingTypes[static_cast<size_t>(buildingIndex)]) {
    if (isNextBuilding) ++buildingIndex;
    RunAction(buildingIndex);
  }
  Sign(index, false);
  ++index;
  Sign(index, true);
  Play(index);
}

// An empty std::function would throw when called, so it is skipped like an index out of range.
void TeachSystem::RunAction(int at) {
  if (InRange(actions, at) && actions[static_cast<size_t>(at)]) actions[static_cast<size_t>(at)]();
}

void TeachSystem::Play(int at) {
  if (teachSource == nullptr || !InRange(clicps, at) || !clicps[static_cast<size_t>(at)]) return;
  teachSource->PlayOneShot(clicps[static_cast<size_t>(at)], notice::Current().SoundOff() ? 0.0f : 1.0f);
}

void TeachSystem::Sign(int at, bool on) {
  if (InRange(signs, at) && signs[static_cast<size_t>(at)] != nullptr) signs[static_cast<size_t>(at)]->SetActive(on);
}

void TeachSystem::PointAt(Cell* cell) {
  if (pointer == nullptr || cell == nullptr) return;
  const engine::Camera* camera = engine::Camera::main();
  const engine::Canvas* canvas = engine::Canvas::Find(pointer);
  if (camera == nullptr || canvas == nullptr) {
    pointer->transform.position = cell->pos;
    return;
  }
  // Converted once per call, so later camera movement does not shift the pointer.
  const engine::Vec2 at = canvas->ScreenToCanvas(camera->WorldToScreenPoint(cell->pos));
  if (auto* rect = pointer->GetComponent<engine::RectTransform>()) rect->SetCanvasPosition(at);
}
