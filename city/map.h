// The map grid: cells, their resource signs, the cell factory, the map singleton and its generation, the
// cell-to-building-id helper and the restore of a saved cell record.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/game_records.h"
#include "core/game_types.h"
#include "engine/mono_singleton.h"
#include "engine/routine.h"
#include "engine/scene.h"

class Building;

class Cell : public engine::Component {
 public:
  bool isEmpty = true;  ///< no building stands on the cell (the lord hall and the market count as buildings)
  Location location;
  CellType type = CellType::None;
  Building* currentBuilding = nullptr;  ///< null on the lord-hall and market cells
  engine::Vec2 pos;                     ///< world position
  std::vector<Cell*> round;             ///< the neighbours, filled by GetRound
  bool isUnLocke = false;               ///< inside a centre-government building's range
  engine::SceneObject* sighGo = nullptr;  ///< the resource sign shown on the cell
  bool isLongHouse = false;
  bool isMarket = false;
  bool inEmptyList = false;  ///< listed in Map::emptyCell as a candidate of the resource scatter

  virtual void OnClcik();
  virtual void OnClcikDown();
  void ChangeCellType(CellType t);
  void GetRound();
  /// Returns the sign, if any, and clears sighGo.
  void RemoveSign();
  /// After a building was placed: the sign, if still shown, goes.
  void OnBuild();
  /// After the building on the cell was sold: a new sign for the cell's type, and the cell is empty again.
  void OnDestory();
  /// |Δx| + |Δy|; 1000000 for no cell.
  int Distance(const Cell* target) const;
  bool IsOverUi_Android() const { return false; }
};

class TreeCell : public Cell {};

/// A cell template: the object's name and the cell type it carries.
struct CellTemplate {
  std::string name;
  CellType type = CellType::None;
  bool tree = false;  ///< made as a TreeCell
};

class CellFactory : public MonoSingleton<CellFactory> {
 public:
  CellTemplate emptyCell{"emptyCell", CellType::None};
  CellTemplate treeCell{"treeCell", CellType::TreeCell, true};
  CellTemplate cowCell{"cowCell", CellType::CowCell};
  CellTemplate stoneCell{"stoneCell", CellType::StoneCell};
  CellTemplate sheepCell{"sheepCell", CellType::SheepCell};
  CellTemplate horseCell{"horseCell", CellType::HorseCell};
  // Sign templates, by name.
  std::string treeSign = "treeSign";
  std::string cowSign = "cowSign";
  std::string stoneSign = "stoneSign";
  std::string sheepSign = "sheepSign";
  std::string horseSign = "horseSign";
  std::string coalSign = "coalSign";
  std::string oilSign = "oilSign";

  /// A random cell template: empty 80 %, tree 8 %, cow 4 %, stone 4 %, sheep 8/3 %, horse 4/3 %.
  const CellTemplate& GetCell();
  /// The sign template's name of a type; null for None (and any value without a sign).
  const std::string* GetSign(CellType type) const;
  /// A new sign object at the origin with scale 0.7, no parent; null when the type has no sign.
  engine::SceneObject* GetCellSign(CellType type);
  /// Sets the type, replaces the sign and keeps Map::emptyCell listing exactly the cells of type None.
  void ChangeCellType(Cell* cell, CellType type);
  /// The cell object of a template (named later by the map).
  Cell* MakeCell(const CellTemplate& t, engine::SceneObject* parent);
};

class Map : public MonoSingleton<Map> {
 public:
  int32_t size = 50;  ///< cells per side; the tap mapping needs 50 with spacing 1
  float xOff = 1;
  float yOff = 1;
  std::vector<Cell*> mapCells;   ///< the grid, [x * size + y]
  std::vector<Cell*> emptyCell;  ///< candidates of the resource scatter: the cells of type None
  bool isMapGenerateDone = false;
  bool hasMapInited = false;
  int32_t midIndex = 0;
  std::vector<Direction> allDir;

  void Awake() override;

  /// Starts the generation and the centre set-up; hasMapInited tells when both are done.
  void StartMap();
  /// The lord hall at the centre and the market on its Right neighbour.
  void SetUpNewmap();
  /// A new game's tent (Left of the centre) and gathering camp (Up of the centre).
  void SetStartBuilding();

  /// The cell at the coordinates, null off the grid.
  static Cell* GetCell(Int2 at);
  Cell* GetCell(Direction dir, const Cell* current) const;
  Cell* GetCell(Location at) const;
  Cell* CellAt(int32_t x, int32_t y) const;
  /// The existing neighbours in the order Up, Down, Left, Right.
  std::vector<Cell*> GetRoundCells(const Cell* current) const;
  /// Turns up to amount listed empty cells into the type, each recorded in its saved cell.
  void GenerateRes(CellType type, int amount);
  engine::Vec2 WorldPos(int32_t x, int32_t y) const;

 private:
  engine::Routine StartMapRoutine();
  engine::Routine Generate();
  engine::SceneObject* cellRoot_ = nullptr;
};

/// For every cell that carries an open building, the building's id (and "领主大厅" and "市场" for the
/// two centre cells).
class CellHelper {
 public:
  static inline std::unordered_map<const Cell*, std::string> cellByBuildingType;

  static void RecordBuildingType(const Cell* cell, const std::string& id);
  static void OnRemove(const Cell* cell);
  static std::string GetBuildingType(const Cell* cell);
  static bool CheckBuildingType(const Cell* cell, const std::string& id);
  /// Forgets every entry (a new map is being built).
  static void Clear() { cellByBuildingType.clear(); }
};

/// Puts one saved cell record on the map: its terrain and its building, old building types included.
void SetCell(CellData& record, Map& map);
