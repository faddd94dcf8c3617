// Areas and territories.
#include "city/territory.h"

#include "core/game_saver.h"
#include "engine/log.h"
#include "engine/storage/save_file.h"

// Keeps the unlocked-area count in step with game saves and indexes the territory cells of the
// map. The count's manager hooks Load and Save onto the GameSaver's events on waking and unhooks
// them on destruction; the territory system gathers its cells on waking and later hands itself to
// the produce of the player's territories.
void PlayerAreaManager::Awake() {
  MonoSingleton<PlayerAreaManager>::Awake();
  if (GameSaver* saver = GameSaver::InstanceIfAny()) {
    saver->OnLoadEvent.Subscribe([this] { Load(); }, this);
    saver->OnSaveEvent.Subscribe([this] { Save(); }, this);
  }
}

void PlayerAreaManager::OnDestroy() {
  if (GameSaver* saver = GameSaver::InstanceIfAny()) {
    saver->OnLoadEvent.UnsubscribeOwner(this);
    saver->OnSaveEvent.UnsubscribeOwner(this);
  }
}

void PlayerAreaManager::Load() {
  try {
    // Without a saved key the count keeps its current value, 0 on a new manager.
    if (SaveFile::KeyExists(kKey)) unlockAmount = SaveFile::Load<int32_t>(kKey);
  } catch (const std::exception& e) {
    Debug::LogWarning(std::string("区域解锁数无法读取: ") + e.what());
  }
}

void PlayerAreaManager::Save() const {
  try {
    SaveFile::Save(kKey, unlockAmount);
  } catch (const std::exception& e) {
    Debug::LogWarning(std::string("区域解锁数无法保存: ") + e.what());
  }
}

void TerritorySystem::Awake() {
  MonoSingleton<TerritorySystem>::Awake();
  allTerritory.clear();
  territoryByName.clear();
  if (cellRoot == nullptr) return;
  for (engine::SceneObject* child : cellRoot->children()) {
    auto* cell = child->GetComponent<TerritoryCell>();
    if (cell == nullptr) continue;
    allTerritory.push_back(cell);
    // Of two cells at one location the later takes the map entry, while both stay in allTerritory.
    territoryByName[{cell->loc.x, cell->loc.y}] = cell;
  }
}

void TerritorySystem::RefreshTerritory() {
  for (TerritoryCell* t : allPlayerTerritory)
    if (t != nullptr && t->produce) t->produce->TerritoryFix(*this);
}
