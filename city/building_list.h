// The build list: the buildings the player may build on the tapped empty cell, its sort tabs and age filter,
// and one row per building that builds it on the selected cell.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "city/player_control.h"
#include "core/game_types.h"
#include "engine/tween.h"
#include "engine/ui.h"
#include "engine/ui_scroll_list.h"
#include "shell/window_ui.h"

class AllBuildings;
class Building;

/// One sort tab: a building kind ("全部" for every kind).
class BuildSortButton : public engine::Component {
 public:
  std::string sortType;
  engine::Button* button = nullptr;
  engine::SceneObject* sign = nullptr;  ///< the mark of the chosen tab (the tab shows its own on a press)

  /// Hides the mark unless the key is this tab's.
  void OnChange(const std::string& sortType1);
};

class BuildingListCell : public engine::Component {
 public:
  std::string buildingID;
  Building* thisBuilidng = nullptr;  ///< the catalogue's template
  int64_t priceAmount = 0;           ///< the price when the row was filled
  engine::Text *buildingName = nullptr, *price = nullptr, *controlPowerCost = nullptr, *manPowerCost = nullptr,
               *neededCellType = nullptr, *incomeDes = nullptr, *maintianDes = nullptr;
  engine::SceneObject *manPower = nullptr, *produce = nullptr, *controlPower = nullptr, *tech = nullptr, *gov = nullptr,
                      *money = nullptr, *industry = nullptr, *energy = nullptr;  ///< the kind icons
  engine::SceneObject* special = nullptr;  ///< the civilisation's own building
  engine::SceneObject* incomeRoot = nullptr;
  engine::SceneObject* maintianRoot = nullptr;
  std::vector<engine::Tween*> animations;  ///< played when the player cannot pay
  engine::Button* button = nullptr;

  void Show(const std::string& id);
  /// Builds on the selected cell. The money goes only once a building stands there; a build that fails is
  /// logged, told to the player and costs nothing.
  void OnBuild();
  void Error();
};

class BuildingListWindow : public WindowInstance<BuildingListWindow>,
                           public ICellClick,
                           public engine::ScrollListDataSource {
 public:
  static constexpr const char* kAll = "全部";
  static constexpr const char* kMissingId = "缺少id";

  AllBuildings* _buildidngMgr = nullptr;  ///< the catalogue (its singleton when not set)
  std::vector<std::string> _data;         ///< the rows, in order
  engine::ScrollList* scroller = nullptr;
  float cellSize = 150;
  engine::SceneObject* sortBtnRoot = nullptr;
  std::vector<BuildSortButton*> allSortButtons;
  std::string currentSort = kAll;
  CellType currentType = CellType::None;
  engine::Dropdown* ageSelect = nullptr;
  bool filerAge = false;
  AgeType selectAge = AgeType::PrimitiveAge;
  std::vector<engine::SceneObject*> industryGos;  ///< shown from the Steam age on

  /// Registers as the cell-tap listener, wires the tabs, the age list and the list view (once).
  /// The age list is filled again when the boot's load is done.
  void WindowInit() override;
  void OnDestroy() override;
  ~BuildingListWindow() override;

  void OnCellClickCallBack(Cell* cell) override;
  void LoadData(const std::string& sort);
  /// Fills the age list: "全部", then every age up to the current one.
  void OnLoadDone();
  void OnDropDownChange(int value);
  void OnIndustry();

  int RowCount(engine::ScrollList&) override { return static_cast<int>(_data.size()); }
  float RowHeight(engine::ScrollList&) override { return cellSize; }
  engine::SceneObject* MakeRowView(engine::ScrollList& list, engine::SceneObject* parent) override;
  void BindRow(engine::ScrollList& list, engine::SceneObject* view, int row) override;

 private:
  AllBuildings* Catalogue();
  void AddInData_FilterSort(const std::string& sort, const std::string& id);
  void AddInData_FilterAge(const std::string& id, bool insert);
  bool wired_ = false;
};

/// The build list under a parent (its canvas), hidden, with its tabs, age list and list view.
BuildingListWindow* MakeBuildingListWindow(engine::SceneObject* parent);
