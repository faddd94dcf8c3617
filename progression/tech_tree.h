// The technology tree view: every technology laid out by prerequisite, built once and refreshed on each show.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "engine/mono_singleton.h"
#include "engine/ordered_map.h"
#include "engine/ui.h"
#include "progression/tech_data.h"

/// One technology of the tree; its dependants are its children, one column to the right.
class TechCell : public engine::Component {
 public:
  engine::Text* techname = nullptr;
  engine::Text* age = nullptr;
  engine::Image* background = nullptr;  ///< coloured by the technology's state
  std::vector<TechCell*> childCell;
  std::string currenttechname;
  std::string needName;
  int culomCount = 0;  ///< the column (depth) of the cell

  void Show(const TechnologySO& tech, int count);
  /// Makes child a child of this cell, one column to the right (the tree's layout then gives it its row).
  void Add(TechCell* child);
};

/// The first column: the technologies without prerequisite, spread up and down from its middle.
class TechTreeColum : public engine::Component {
 public:
  int currentAmount = 0;  ///< objects placed so far
  int index = 0;
  float distance = 15;  ///< canvas units between two rows
  std::vector<engine::SceneObject*> allGos;

  /// At local x 0 and y = distance × n for an even n, -(distance × n) - distance for an odd one.
  void Add(engine::SceneObject* object);
  void Add(engine::SceneObject* object, float yPos);
};

class TechTreeMgr : public MonoSingleton<TechTreeMgr> {
 public:
  static constexpr float kCellWidth = 190;
  static constexpr float kCellHeight = 64;
  static constexpr float kColumnStep = 220;  ///< from a cell to its dependants
  static constexpr float kRowStep = 74;      ///< between two rows of cells

  std::vector<TechnologySO> alltechs;
  engine::SceneObject* techCell = nullptr;  ///< cell template (hidden)
  engine::SceneObject* content = nullptr;   ///< what the view drags
  TechTreeColum* start = nullptr;
  std::vector<TechTreeColum*> allTechTreeColums;
  std::deque<const TechnologySO*> openList;
  engine::OrderedMap<std::string, int> techColom;  ///< name → column
  std::map<int, TechTreeColum*> columsDic;
  engine::OrderedMap<std::string, TechCell*> techCellDic;
  bool built = false;

  /// Builds the view's elements on its object (hidden), unless done.
  void Build();
  /// The tree (made on the first show only), its cells coloured by state, and the view shown.
  void Show();
  void Hide();
  /// Colours every cell: researched, discovered, waiting or hidden.
  void Refresh();

 private:
  void MakeTree();
  void AddCulom(int current, const TechnologySO& tech);
  /// Rows for the cell's subtree from nextRow on: a leaf takes the next row, a cell the row of its first
  /// dependant, so no two cells meet. Returns the cell's row.
  int LayoutCell(TechCell* cell, int& nextRow);
  TechCell* NewCell(const TechnologySO& tech, int column, engine::SceneObject* parent);
};

/// The tree view under a parent (the technology window's panel), hidden.
TechTreeMgr* MakeTechTree(engine::SceneObject* parent);
