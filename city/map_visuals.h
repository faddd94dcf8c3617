// The map's decorations: link lines between a building and its suppliers and consumers, and carriers that
// travel between two points. Both are pooled scene objects that the window's world painter draws; without
// templates (a headless run) nothing is made.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "city/city_types.h"
#include "engine/color.h"
#include "engine/mono_singleton.h"
#include "engine/ordered_map.h"
#include "engine/routine.h"
#include "engine/scene.h"

class Building;

/// One shown line: two world points and a colour at each end.
class LinkLine : public engine::Component {
 public:
  engine::Vec2 from, to;
  Color startColor = Color::white(), endColor = Color::white();
};

class LineMgr : public engine::Component {
 public:
  engine::SceneObject* linePrefab = nullptr;  ///< the line template; none, no line is made
  std::vector<engine::SceneObject*> allLine;  ///< the lines shown

  static LineMgr* Find();
  /// A pooled line from orginal to to in the colour.
  void Show(engine::Vec2 orginal, engine::Vec2 to, Color color);
  /// Every line back to the pool.
  void Hide();
};

/// The lines of one building: to its suppliers in green, to its consumers in red.
class Line {
 public:
  std::vector<std::pair<engine::Vec2, engine::Vec2>> allLineRoot;  ///< one recorded line per start position
  engine::Vec2 thisPos;

  void Show(const std::vector<engine::Vec2>& allProvider, const std::vector<engine::Vec2>& allCoster);
  /// Records a line (a later one from the same start replaces it).
  void Show(engine::Vec2 transform1, engine::Vec2 transform2);
  void ShowAllLine();
  void HideAllLine();
  void Init() { allLineRoot.clear(); }
};

class Carrier : public engine::Component {
 public:
  engine::Vec2 from, to;
  float movespeed = 2.0f;  ///< world units per second of game time
  void StartMove(engine::Vec2 from, engine::Vec2 to);

 private:
  engine::Routine Move();
};

class CarrierManager : public MonoSingleton<CarrierManager> {
 public:
  engine::SceneObject* carrierPrefasb = nullptr;  ///< the carrier template; none, no carrier is made
  /// A carrier from one point to another; nothing in low-performance mode or without a template.
  engine::SceneObject* Create(engine::Vec2 from, engine::Vec2 to);
  static void LowPerformenceSwtich(bool on);
  static bool isGenerate();
  static void SetIsGenerate(bool on) { LowPerformenceSwtich(on); }
};

namespace mapvisuals {

/// The building window's links: lines from the building to the placed buildings near it that make what it
/// uses (green) and that use what it makes (red), and a carrier from each supplier to it.
void ShowBuildingLinks(const Building* building);
void HideBuildingLinks();
/// The distance (in cells, along the grid) within which a building's links are drawn.
inline constexpr int kLinkReach = 4;

/// Makes the line and carrier templates under the scene's visual objects (the desktop window).
void MakeTemplates(engine::Scene& s);

/// A placed building's tile on the map, by what the building does; and its label's colour on a tile
/// (dark on a pale tile, white on the others). Whatever shows a building as the map does uses them.
Color BuildingTileColor(FunctionType f);
Color LabelOnTile(Color tile);

}  // namespace mapvisuals
