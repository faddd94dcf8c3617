// Level texts and link signs from the object pool.
#include "city/level_text.h"

#include "city/building.h"
#include "city/map.h"
#include "core/game_object_pool.h"

namespace {
// The level pointer goes through the clone map, because a plain copy would leave the new text
// pointing at whatever the source points at. The shown value holds no link and is copied as it is.
const bool kLevelTextCopy =
    ComponentCopy::Register<BuildingLevelText>([](const BuildingLevelText& from, BuildingLevelText& to, const CloneMap& map) {
      to.level = map(from.level);
      to.shown = from.shown;
    });
}  // namespace

void LevelTextMgr::Awake() {
  MonoSingleton<LevelTextMgr>::Awake();
  MakeTemplates();
}

// Creates a template only while its field is null, so repeated calls cost nothing and a template
// set earlier is kept. SetLevelText and ShowLinkSign call it too and so do not depend on Awake
// having run.
void LevelTextMgr::MakeTemplates() {
  if (textPrefabs == nullptr) {
    textPrefabs = engine::CreateObject("BuildingLevelText", gameObject());
    textPrefabs->AddComponent<BuildingLevelText>();
    textPrefabs->SetActive(false);
  }
  if (linkSign == nullptr) {
    linkSign = engine::CreateObject("LinkSign", gameObject());
    linkSign->SetActive(false);
  }
}

BuildingLevelText* LevelTextMgr::SetLevelText(engine::Vec2 pos, int64_t level) {
  MakeTemplates();
  engine::SceneObject* o = GameObjectPool::Instance()->Create(textPrefabs->name(), textPrefabs, pos, gameObject());
  if (o == nullptr) return nullptr;
  auto* t = o->GetComponent<BuildingLevelText>();
  if (t != nullptr) t->SetLevel(level);
  return t;
}

void LevelTextMgr::CollectLevelText(BuildingLevelText* text) {
  if (text != nullptr && !text->destroyed()) GameObjectPool::Instance()->Collect(text->gameObject());
}

// The old signs go first, even for a null or unbuilt cell, so such a call only hides. The
// neighbours come from the cell's round list, which GetRound must have filled.
void LevelTextMgr::ShowLinkSign(Cell* cell) {
  HideLinkSign();
  if (cell == nullptr || cell->currentBuilding == nullptr) return;
  MakeTemplates();
  const std::string& id = cell->currentBuilding->bulidngID();
  for (Cell* n : cell->round) {
    if (!CellHelper::CheckBuildingType(n, id)) continue;
    if (engine::SceneObject* s = GameObjectPool::Instance()->Create(linkSign->name(), linkSign, n->pos, gameObject()))
      allSign.push_back(s);
  }
}

void LevelTextMgr::HideLinkSign() { GameObjectPool::Instance()->Collect(allSign); }
