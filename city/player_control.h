// The tap handling of the map: a tap picks its cell, which opens the build list, a window or a building's panel.
#pragma once

#include <vector>

#include "core/game_types.h"
#include "engine/input.h"
#include "engine/mono_singleton.h"
#include "engine/scene.h"

class Cell;

/// Told of every tap on a cell.
class ICellClick {
 public:
  virtual ~ICellClick() = default;
  virtual void OnCellClickCallBack(Cell* cell) = 0;
};

/// The drag flag of the old mouse camera; set by nothing now, cleared by the next press on a cell.
struct MouseMove {
  static inline bool isMoveing = false;
};

class PlayerControl : public MonoSingleton<PlayerControl> {
 public:
  engine::Ref<Cell> tempCell;  ///< the cell found for the last tap (null off the grid)
  bool canClick = true;
  engine::SceneObject* hilightCell = nullptr;  ///< the marker on the selected cell
  engine::Ref<Cell> lastCell;                  ///< the cell selected last: the build list builds on it

  void Awake() override;
  void OnDestroy() override;

  /// The tap handler: the finger's world point to a cell, and the cell's tap.
  void OnClick(const engine::Tap& finger);
  /// What a tap on a cell does (also after a build, so that the windows show the new building at once).
  void OnCellClick(Cell* cell);
  /// Appends a listener; one that is a component is skipped once it is destroyed.
  void AddOnCellClickHandler(ICellClick* listener);
  void HighLightCell(Cell* cell);
  void OnCellClickDown(Cell* cell);
  size_t ListenerCount() const { return cellClick_.size(); }

  /// A coordinate to the nearest integer with halves going down: floor(w), plus 1 above the half.
  static int RoundTap(float w);
  /// The grid coordinates under a world point: the map lays cell (x, y) at (size/2 − x, size/2 − y) with
  /// unit spacing (25 − x, 25 − y on the game's 50 × 50 map).
  static Int2 TapToCell(engine::Vec2 world, int mapSize);

 private:
  struct Listener {
    ICellClick* listener = nullptr;
    engine::Ref<engine::Component> guard;  ///< set when the listener is a component
    bool isComponent = false;
  };
  std::vector<Listener> cellClick_;
  uint64_t tapToken_ = 0;
  bool subscribed_ = false;
};
