// The level number over every building and the link signs on the neighbours of the same id.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/mono_singleton.h"
#include "engine/scene.h"

class BuildingLevelText;
class Cell;

/// Its texts and signs are world objects under its own object, which stays at the world's origin.
class LevelTextMgr : public MonoSingleton<LevelTextMgr> {
 public:
  engine::SceneObject* textPrefabs = nullptr;  ///< the level-text template
  engine::SceneObject* linkSign = nullptr;     ///< the link-sign template
  std::vector<engine::SceneObject*> allSign;   ///< the link signs shown

  void Awake() override;
  /// A pooled level text at a world position, showing the level.
  BuildingLevelText* SetLevelText(engine::Vec2 pos, int64_t level);
  /// The level text of a sold building goes back to the pool.
  void CollectLevelText(BuildingLevelText* text);
  /// Link signs on the neighbours of the cell that carry the id of the building on it.
  void ShowLinkSign(Cell* cell);
  void HideLinkSign();

 private:
  void MakeTemplates();
};
