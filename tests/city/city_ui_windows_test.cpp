// The city's windows on a small map: cell taps, the build list's filters, order, rows and builds, and the
// building window's texts, colours, upgrades and sales.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "city/building_info.h"
#include "city/building_list.h"
#include "city/city_fixture.h"
#include "city/city_ui_scene.h"
#include "city/player_control.h"
#include "city/profit_ui.h"
#include "core/format_ex.h"
#include "core/helpers.h"
#include "engine/input.h"
#include "engine/ui_query.h"
#include "progression/guide_manager.h"
#include "progression/legacy.h"
#include "shell/localization.h"
#include "shell/massage_window.h"
#include "shell/shell_scene.h"
#include "shell/ui_manager.h"
#include "shell/warning_window.h"
#include "shell/window_controls.h"
#include "shell/window_ui.h"

namespace {

struct CityUiWindows : CityFixture {
  BuildingListWindow* list = nullptr;
  BuildingInfo* info = nullptr;
  CityUiWindows() { mapSize = 12; }

  void SetUp() override {
    CityFixture::SetUp();
    if (HasFatalFailure()) return;
    engine::Scene& s = engine::CurrentScene();
    BuildShellObjects(s);
    BuildCityUiObjects(s);
    WindowManager::InitAll(s);
    list = BuildingListWindow::I;
    info = dynamic_cast<BuildingInfo*>(UIManager::Instance()->buildingInfo.get());
    ASSERT_NE(list, nullptr);
    ASSERT_NE(info, nullptr);
    player->allCanbuildID = {"帐篷", "采集营地", "采石场", "工坊", "铁匠", "钱庄", "兵营", "缺失"};
  }
  /// Builds and upgrades counted for the legacy statistics, and the tutorial's checks asked for.
  static int64_t Counted() { return GameData::I().legacyData.buildAndUpgradeCount; }
  static int GuideChecks() { return GuideManager::checks; }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine::FrameLoop::Step(1.0f / 60);
  }
  /// An empty cell of the type, not on the map's centre row.
  Cell* Empty(CellType type) {
    for (Cell* c : map->mapCells)
      if (c->isEmpty && c->type == type && c->location.y != map->size / 2) return c;
    return nullptr;
  }
  /// A cell of the type, turned from an empty one when the map has none.
  Cell* EmptyOf(CellType type) {
    if (Cell* c = Empty(type)) return c;
    Cell* c = Empty(CellType::None);
    c->ChangeCellType(type);
    return c;
  }
  void Tap(Cell* c) { PlayerControl::Instance()->OnCellClick(c); }
  /// Shows a building's window as a tap on it does.
  void Open(Building* b) {
    Tap(b->cell);
    ASSERT_TRUE(info->shown());
    ASSERT_EQ(info->current.get(), b);
  }
};

struct Throwing : ICellClick {
  void OnCellClickCallBack(Cell*) override { throw std::runtime_error("listener broke"); }
};
struct Counting : ICellClick {
  int calls = 0;
  void OnCellClickCallBack(Cell*) override { ++calls; }
};

}  // namespace

TEST_F(CityUiWindows, CellTapsOpenTheListOrTheBuildingAndAListenerCannotStopTheOthers) {
  Throwing broken;
  Counting after;
  PlayerControl* control = PlayerControl::Instance();
  control->AddOnCellClickHandler(&broken);
  control->AddOnCellClickHandler(&after);

  Cell* empty = Empty(CellType::None);
  Tap(empty);
  Frames(1);
  EXPECT_TRUE(list->OpenSelf());
  EXPECT_EQ(after.calls, 1) << "the listener after the broken one is still told";
  EXPECT_EQ(control->lastCell.get(), empty);
  EXPECT_TRUE(control->hilightCell->activeSelf());
  EXPECT_EQ(control->hilightCell->transform.position, empty->pos);

  // A tap on a building marks every building of its id, opens its window and closes the list.
  Building* a = Place("铁匠", 0, 0);
  Building* b = Place("铁匠", 0, 2);
  Building* other = Place("工坊", 2, 0);
  Tap(a->cell);
  Frames(1);
  EXPECT_FALSE(list->OpenSelf());
  EXPECT_TRUE(info->shown());
  EXPECT_EQ(info->current.get(), a);
  const Color selected = ColorMgr::Instance()->selectColor;
  EXPECT_EQ(a->spriteRenderer->color, selected);
  EXPECT_EQ(b->spriteRenderer->color, selected);
  EXPECT_NE(other->spriteRenderer->color, selected);

  // The lord hall's cell: the window closes and the marks go.
  Tap(map->CellAt(map->size / 2, map->size / 2));
  EXPECT_FALSE(info->shown());
  EXPECT_NE(a->spriteRenderer->color, selected);

  // A tap through the touch input on a point off the grid finds no cell and does nothing.
  engine::Tap far;
  far.worldPosition = {-40.0f, 3.0f};
  control->OnClick(far);
  EXPECT_EQ(control->tempCell.get(), nullptr);
  EXPECT_EQ(after.calls, 3);
}

TEST_F(CityUiWindows, LoadDataFiltersAndOrdersTheRows) {
  UIManager* ui = UIManager::Instance();
  PlayerInfo::SetCurrentAge(AgeType::StoneAge);
  list->OnLoadDone();
  ASSERT_EQ(list->ageSelect->options, (std::vector<std::string>{"全部", Localization::GetStr("PrimitiveAge"),
                                                                Localization::GetStr("StoneAge")}));
  struct Case {
    const char* what;
    CellType cell;
    std::string sort;
    int age;  ///< dropdown option
    std::vector<std::string> lastBuilt, around;
    std::vector<std::string> rows;
  };
  const std::vector<Case> cases = {
      {"plain cell: no stone building", CellType::None, "全部", 0, {}, {},
       {"帐篷", "采集营地", "工坊", "铁匠", "钱庄", "兵营"}},
      {"stone cell: its own building first", CellType::StoneCell, "全部", 0, {}, {},
       {"采石场", "帐篷", "采集营地", "工坊", "铁匠", "钱庄", "兵营"}},
      {"favoured ids in reverse order of arrival", CellType::StoneCell, "", 0, {"钱庄"}, {"兵营"},
       {"兵营", "钱庄", "采石场", "帐篷", "采集营地", "工坊", "铁匠"}},
      {"a tab lists its kind only", CellType::StoneCell, "矿", 0, {}, {}, {"采石场"}},
      {"a tab no template names lists nothing", CellType::StoneCell, "生产", 0, {}, {}, {}},
      {"option 2 is the stone age", CellType::None, "全部", 2, {}, {}, {"工坊", "铁匠", "钱庄", "兵营"}},
      {"option 1 is the first age", CellType::StoneCell, "全部", 1, {"铁匠"}, {}, {"采石场", "帐篷", "采集营地"}},
  };
  for (const Case& c : cases) {
    ui->lastBuildType = c.lastBuilt;
    ui->roundTypes = c.around;
    list->currentType = c.cell;
    list->OnDropDownChange(c.age);
    list->LoadData(c.sort);
    EXPECT_EQ(list->_data, c.rows) << c.what;
    EXPECT_EQ(list->scroller->rowCount(), static_cast<int>(c.rows.size())) << c.what;
  }
  // Option 0 lifts the age filter again.
  list->OnDropDownChange(0);
  EXPECT_FALSE(list->filerAge);
}

TEST_F(CityUiWindows, RowsDescribeTheirBuilding) {
  list->currentType = CellType::None;
  player->allCanbuildID = {"铁匠", "宿舍", "兵营"};
  list->LoadData("全部");
  engine::SceneObject* view = list->scroller->ViewForRow(0);
  ASSERT_NE(view, nullptr);
  auto* row = view->GetComponent<BuildingListCell>();
  const Building* smith = catalogue->Template("铁匠")->GetComponent<Building>();
  EXPECT_EQ(row->buildingID, "铁匠");
  EXPECT_EQ(row->price->text, FormatEx::Format(smith->moneyCost()));
  EXPECT_EQ(row->priceAmount, smith->moneyCost());
  EXPECT_EQ(row->controlPowerCost->text, "需要" + FormatEx::Format(2 * smith->baseControlForceCost()));
  const std::string wood = ResMgr::GetResName("木材");
  EXPECT_EQ(row->incomeDes->text, ResMgr::GetResName("工具") + " x1 , " + wood + " x3");
  EXPECT_EQ(row->maintianDes->text, wood + " x2 , " + ResMgr::GetResName("石头") + " x4");
  EXPECT_TRUE(row->maintianRoot->activeSelf());
  EXPECT_TRUE(row->produce->activeSelf());

  // The same view refilled for a worker camp: its points, no maintenance, its own icon.
  row->Show("宿舍");
  EXPECT_EQ(row->incomeDes->text, "工人 x50");
  EXPECT_TRUE(row->incomeRoot->activeSelf());
  EXPECT_FALSE(row->maintianRoot->activeSelf());
  EXPECT_FALSE(row->produce->activeSelf());
  EXPECT_TRUE(row->manPower->activeSelf());
  row->Show("兵营");
  EXPECT_EQ(row->incomeDes->text, "控制力 x10");
  EXPECT_TRUE(row->controlPower->activeSelf());
}

TEST_F(CityUiWindows, ARowChargesOnlyForABuildingThatStands) {
  Cell* cell = Empty(CellType::None);
  Tap(cell);
  list->LoadData("全部");
  auto* row = list->scroller->ViewForRow(0)->GetComponent<BuildingListCell>();
  const int64_t price = row->priceAmount;

  // One short: the price reads red, and nothing happens but the refusal.
  record.SetMoney(BigInteger(price));
  row->Show(row->buildingID);
  EXPECT_EQ(row->price->color, ColorMgr::Instance()->goldText);
  record.SetMoney(BigInteger(price - 1));
  row->Show(row->buildingID);
  EXPECT_EQ(row->price->color, ColorMgr::Instance()->textRed);
  row->OnBuild();
  EXPECT_TRUE(cell->isEmpty);
  EXPECT_EQ(record.Money(), BigInteger(price - 1));
  EXPECT_TRUE(row->animations.front()->isPlaying());

  // The selected cell was built on meanwhile: the build fails, costs nothing and the player is told.
  record.SetMoney(BigInteger(price));
  Place("工坊", cell->location.x, cell->location.y);
  row->OnBuild();
  EXPECT_EQ(record.Money(), BigInteger(price));
  ASSERT_FALSE(MassageWindow::msg.empty());
  EXPECT_EQ(Counted(), 0);

  // On an empty cell: built, paid, counted, remembered, and its window open.
  Cell* free = Empty(CellType::None);
  Tap(free);
  row = list->scroller->ViewForRow(0)->GetComponent<BuildingListCell>();
  record.SetMoney(BigInteger(row->priceAmount));
  row->OnBuild();
  ASSERT_NE(free->currentBuilding, nullptr);
  EXPECT_EQ(free->currentBuilding->bulidngID(), row->buildingID);
  EXPECT_EQ(record.Money(), BigInteger(0));
  EXPECT_EQ(Counted(), 1);
  EXPECT_EQ(GuideChecks(), 1);
  EXPECT_EQ(GuideManager::lastBuildType, row->buildingID);
  EXPECT_EQ(UIManager::Instance()->lastBuildType, std::vector<std::string>{row->buildingID});
  EXPECT_EQ(info->current.get(), free->currentBuilding);
}

TEST_F(CityUiWindows, WindowTextsAndColours) {
  const ColorMgr* colors = ColorMgr::Instance();
  Building* b = Place("铁匠", 0, 0);
  Open(b);
  struct Stability {
    float s;
    const char* text;
    Color color;
  };
  for (const Stability& c : {Stability{0.5f, "50.0%", colors->textGreen}, Stability{0.499f, "49.9%", colors->textRed}}) {
    player->stabilityAmount = c.s;
    info->ShowInfo();
    EXPECT_EQ(info->controlRate->text, c.text);
    EXPECT_EQ(info->controlRate->color, c.color);
  }
  EXPECT_EQ(info->typeInfo->text, "生产");
  EXPECT_EQ(info->manPowerCostTitle->text, "劳动力消耗");

  // Level 7: three levels to the tenth, their summed price, and a button off when that sum cannot be paid.
  b->level = 6;
  b->Upgrade();
  record.SetMoney(b->upGradeCost);
  info->ShowInfo();
  EXPECT_EQ(info->nearClieText->text, "x3");
  EXPECT_EQ(info->upgradeCostx10->text, FormatEx::Format(b->upGradeCostx10));
  EXPECT_TRUE(info->up1->interactable);
  EXPECT_FALSE(info->upceil->interactable);
  b->UpgradeToCeil();
  info->ShowInfo();
  EXPECT_EQ(info->nearClieText->text, "x10");
  EXPECT_EQ(info->level->text, "10");

  // The legacy badge shows on a production row whose bonus is non-zero, never on a maintenance row.
  auto badges = [&] {
    std::vector<bool> shown;
    for (engine::SceneObject* o : info->allList)
      if (const auto* row = o->GetComponent<ProfitUI>()) shown.push_back(row->resFixGo->activeSelf());
    return shown;
  };
  record.legacyData.allresourceFixNew["木材"] = ResourceFix{3, 0.0f};
  info->ShowInfo();
  EXPECT_EQ(badges(), (std::vector<bool>{false, false, false, false}));
  record.legacyData.allresourceFixNew["木材"] = ResourceFix{3, 0.05f};
  info->ShowInfo();
  EXPECT_EQ(badges(), (std::vector<bool>{false, true, false, false})) << "production 工具, 木材; maintenance 木材, 石头";

  // A camp short of its points shows them in red; an energy camp's title reads "提供能源".
  auto* tent = PlaceAs<Camp>("帐篷", 2, 0);
  Open(tent);
  tent->pointProfit = tent->point - 1;
  info->ShowInfo();
  EXPECT_EQ(info->manPowerCostTitle->text, "提供劳动力");
  EXPECT_EQ(info->currentManPower->color, colors->textRed);
  tent->pointProfit = tent->point;
  info->ShowInfo();
  EXPECT_EQ(info->currentManPower->color, colors->textGreen);
  Open(Place("电站", 4, 0));
  EXPECT_EQ(info->manPowerCostTitle->text, "提供能源");
  EXPECT_EQ(info->manPowerCostTitle->color, colors->textOrange);
  EXPECT_EQ(info->typeInfo->text, "能源");
}

TEST_F(CityUiWindows, UpgradeButtonsChargeCountAndRefuse) {
  Building* b = Place("工坊", 0, 0);
  Open(b);
  record.SetMoney(BigInteger(1'000'000'000));
  // Counted: 1, then 5, then the levels to the tenth as they were before the upgrade (3, not 10).
  const BigInteger one = b->upGradeCost;
  info->OnUpGrade();
  EXPECT_EQ(b->level, 2);
  EXPECT_EQ(Counted(), 1);
  const BigInteger five = b->upGradeCostx5;
  info->OnUpGrade5();
  EXPECT_EQ(b->level, 7);
  EXPECT_EQ(Counted(), 1 + 5);
  const BigInteger ceil = b->upGradeCostx10;
  info->OnUpGrade10();
  EXPECT_EQ(b->level, 10);
  EXPECT_EQ(Counted(), 1 + 5 + 3);
  EXPECT_EQ(record.Money(), BigInteger(1'000'000'000) - one - five - ceil);
  EXPECT_EQ(GuideChecks(), 3);

  // Too little money: the buttons are drawn dimmed, and a press on one shakes that button alone.
  record.SetMoney(b->upGradeCost - BigInteger(1));
  info->ShowInfo();
  EXPECT_FALSE(info->up5->interactable);
  EXPECT_FALSE(engine::UiQuery::Press(info->up5->gameObject()));
  EXPECT_TRUE(info->upShake5->isPlaying());
  EXPECT_FALSE(info->upShake1->isPlaying());
  EXPECT_EQ(b->level, 10);

  // Pressed however: the press changes nothing, shakes its button, and the window still hears of it.
  int events = 0;
  info->OnBuildingUpgade.Subscribe([&] { ++events; });
  info->OnUpGrade();
  info->OnUpGrade5();
  info->OnUpGrade10();
  EXPECT_EQ(b->level, 10);
  EXPECT_EQ(record.Money(), b->upGradeCost - BigInteger(1));
  EXPECT_EQ(events, 3);
  EXPECT_EQ(Counted(), 1 + 5 + 3);
  EXPECT_TRUE(info->upShake1->isPlaying());
  EXPECT_TRUE(info->upShakeCeil->isPlaying());
}

TEST_F(CityUiWindows, SalesActOnTheBuildingAskedForAndAHiddenWindowStaysAsItIs) {
  Building* a = Place("工坊", 0, 0);
  Building* b = Place("工坊", 0, 2);
  const Cell* cellA = a->cell;
  record.SetMoney(BigInteger(0));
  const BigInteger price = a->sellPrice;
  Open(a);
  info->Destory();
  WarningUI* confirm = WarningUI::Instance();
  // The player looks at another building before answering: the answer still sells the first.
  Open(b);
  confirm->OnClick();
  Frames(1);
  EXPECT_TRUE(cellA->isEmpty);
  EXPECT_EQ(record.Money(), price);
  EXPECT_NE(b->cell->currentBuilding, nullptr);
  EXPECT_FALSE(info->shown());
  EXPECT_EQ(info->current.get(), nullptr);

  // A hidden window is not refreshed by the passes; shown again on a building sold meanwhile, it closes.
  Open(b);
  info->taxAmount->text = "kept";
  info->gameObject()->SetActive(false);
  info->ShowInfo();
  EXPECT_EQ(info->taxAmount->text, "kept");
  info->gameObject()->SetActive(true);
  b->OnDestory();
  Frames(1);
  info->ShowInfo();
  EXPECT_FALSE(info->shown());
}

TEST_F(CityUiWindows, TheAllOfKindPriceIsSummedOverFrames) {
  std::vector<Building*> tents;
  for (Cell* c : map->mapCells)
    if (c->isEmpty && tents.size() < 120) tents.push_back(Place("帐篷", c->location.x, c->location.y));
  ASSERT_EQ(tents.size(), 120u);
  BigInteger sum;
  for (const Building* t : tents) sum += t->sellPrice;
  Open(tents.front());
  // Waits after the buildings 0, 50 and 100: the sum shows on the third frame.
  EXPECT_EQ(info->allSellPrice->text, "计算中");
  Frames(2);
  EXPECT_EQ(info->allSellPrice->text, "计算中");
  Frames(1);
  EXPECT_EQ(info->allSellPrice->text, FormatEx::Format(sum));
}
