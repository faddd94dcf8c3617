// The build list: its filters and order, its rows and the build from a row; its layout.
#include "city/building_list.h"

#include <algorithm>
#include <exception>

#include "city/all_buildings.h"
#include "city/building.h"
#include "city/building_cmd.h"
#include "city/building_kinds.h"
#include "city/city_math.h"
#include "city/city_ui_scene.h"
#include "city/map.h"
#include "city/res_mgr.h"
#include "core/format_ex.h"
#include "core/game_saver.h"
#include "core/helpers.h"
#include "core/player_info.h"
#include "engine/log.h"
#include "engine/ui_build.h"
#include "shell/localization.h"
#include "shell/massage_window.h"
#include "shell/sound_manager.h"
#include "shell/ui_manager.h"

namespace ui = engine::ui;

namespace {

void SetText(engine::Text* t, const std::string& s) {
  if (t != nullptr) t->text = s;
}
// Accepts null, which is how Show passes "no icon" for a kind it does not know and copes with
// members that were never set.
void Active(engine::SceneObject* o, bool on) {
  if (o != nullptr) o->SetActive(on);
}
bool Contains(const std::vector<std::string>& list, const std::string& id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

/// "name xamount" for each entry, joined by " , ".
std::string Entries(const std::vector<Res>& list) {
  std::string out;
  for (size_t i = 0; i < list.size(); ++i) {
    out += ResMgr::GetResName(list[i].resID) + " x" + std::to_string(list[i].amount);
    if (i + 1 < list.size()) out += " , ";
  }
  return out;
}

// Walks depth first and includes the starting object itself. A destroyed object cuts off its whole
// subtree, but an inactive one does not, so tabs that are still hidden get collected and wired as
// well.
void CollectTabs(engine::SceneObject* o, std::vector<BuildSortButton*>& out) {
  if (o == nullptr || o->destroyed()) return;
  if (auto* tab = o->GetComponent<BuildSortButton>()) out.push_back(tab);
  for (engine::SceneObject* ch : o->children()) CollectTabs(ch, out);
}

}  // namespace

// ---- BuildSortButton ----

void BuildSortButton::OnChange(const std::string& sortType1) {
  // Turns the mark off but never on. The pressed tab shows its mark through its own click handler,
  // and because its key matches here, the order in which the two handlers run does not matter.
  if (sortType1 != sortType && sign != nullptr) sign->SetActive(false);
}

// ---- BuildingListCell ----

void BuildingListCell::Show(const std::string& id) {
  // The same row can be filled again with another id, so all eight icons go off before one is
  // chosen; otherwise the previous building's kind would stay visible beside the new one.
  for (engine::SceneObject* icon : {manPower, produce, controlPower, tech, gov, money, industry, energy}) Active(icon, false);
  buildingID = id;
  engine::SceneObject* t = AllBuildings::Instance()->Template(id);
  thisBuilidng = t != nullptr ? t->GetComponent<Building>() : nullptr;
  const Building* b = thisBuilidng;
  // An id without a template still gets a row, with the raw id as its name and a price of zero.
  if (b == nullptr) {
    SetText(buildingName, id);
    priceAmount = 0;
    return;
  }
  const std::string& sort = b->buildingSortType();
  // The labels must match the template's sort type exactly. An unlisted one yields null, which
  // Active ignores, so the row has no kind icon.
  engine::SceneObject* icon = sort == "工业"   ? industry
                              : sort == "生产" ? produce
                              : sort == "管理" ? gov
                              : sort == "能源" ? energy
                              : sort == "权威" ? controlPower
                              : sort == "金钱" ? money
                              : sort == "人力" ? manPower
                              : sort == "科技" ? tech
                                               : nullptr;
  Active(icon, true);
  SetText(neededCellType,
          b->needCell() != CellType::None ? Localization::GetStr(ToString(b->needCell())) : std::string());
  SetText(buildingName, b->bulidngName());
  // Kept for display and the colour test below; OnBuild passes just the cell and the id to
  // citycmd::Build, not this figure.
  priceAmount = b->moneyCost();
  SetText(price, FormatEx::Format(priceAmount));
  // A price out of reach reads red: the press on it only shakes it.
  if (price != nullptr) {
    const ColorMgr* colors = ColorMgr::Instance();
    // The comparison is strict: at a price of 500, a balance of 499 turns the text red and 500
    // leaves it gold. The colour is settled when the row is filled and stays until Show runs
    // again.
    price->color = PlayerInfo::money() < BigInteger(priceAmount) ? colors->textRed : colors->goldText;
  }
  // The row states twice the template's base control-force cost, so a base of 30 reads as 60.
  SetText(controlPowerCost, "需要" + FormatEx::Format(citymath::SatMul(2, b->baseControlForceCost())));
  Active(special, b->isKySpecial());

  SetText(maintianDes, Entries(b->baseMaintainCosts()));
  std::string incomes = Entries(b->baseIncomes());
  // These classes hold their output in a field of their own rather than in baseIncomes, so it is
  // added to the text here. The first matching cast wins. A camp whose consumable is Worker and
  // whose basePoint is 5 adds "工人 x5"; a consumable type outside the three adds nothing.
  if (const auto* camp = dynamic_cast<const Camp*>(b)) {
    const char* what = camp->cosumableType() == CosumableType::Manpower ? "劳动力 x"
                       : camp->cosumableType() == CosumableType::Worker ? "工人 x"
                       : camp->cosumableType() == CosumableType::Energy ? "能源 x"
                                                                       : nullptr;
    if (what != nullptr) incomes += what + std::to_string(camp->basePoint());
  } else if (const auto* force = dynamic_cast<const ControlForceBuilding*>(b)) {
    incomes += "控制力 x" + std::to_string(force->basecontrolForceIncome());
  } else if (const auto* techB = dynamic_cast<const TechBuilding*>(b)) {
    incomes += "知识点 x" + std::to_string(techB->baseTechIncome());
  } else if (const auto* moneyB = dynamic_cast<const MoneyBuilding*>(b)) {
    incomes += "金钱 x" + std::to_string(moneyB->baseMoneyIncome());
  }
  SetText(incomeDes, incomes);

  const bool maintains = !b->baseMaintainCosts().empty();
  Active(maintianRoot, maintains);
  // The parent is switched along with the block, so maintianRoot needs a holder of its own, as
  // MakeRowView gives it. Placed directly under the row, it would hide the entire row for a
  // building without upkeep.
  if (maintianRoot != nullptr) Active(maintianRoot->parent(), maintains);
  const FunctionType f = b->functionType();
  // An empty income list is not enough to hide this block: five function types keep it visible
  // regardless.
  Active(incomeRoot, !b->baseIncomes().empty() || f == FunctionType::Camp || f == FunctionType::ControlForce ||
                         f == FunctionType::Tech || f == FunctionType::Industry || f == FunctionType::MoneyIncrease);
  SetText(manPowerCost, FormatEx::Format(b->baseworkPowerCost()));
}

// Passes the selected cell and this row's id to citycmd::Build and acts on the result. Nothing
// after the failure branch runs unless the build succeeded, so a refused building is not recorded
// as a recent one.
void BuildingListCell::OnBuild() {
  SoundManager::Instance()->PlayCellClick();
  try {
    PlayerControl* control = PlayerControl::Instance();
    Cell* cell = control->lastCell.get();
    const CommandResult r = citycmd::Build(cell, buildingID);
    if (!r.ok) {
      // Lack of money is answered by the price animation alone, a missing cell by nothing at all,
      // and other reasons by a message window showing the reason text.
      if (r.reason == citycmd::kNoMoney) Error();
      else if (r.reason != citycmd::kNoCell) MassageWindow::Post(r.reason);
      return;
    }
    // Runs the cell tap again now that the build is done. The window's own tap handler closes the
    // list when the cell it receives is no longer empty.
    control->OnCellClick(cell);
    UIManager::Instance()->AddLastBuildingType(buildingID);
  } catch (const std::exception& e) {
    // The exception stops here, so it does not travel on into the button's click event.
    Debug::LogError(std::string("建造出错: ") + e.what());
  }
}

void BuildingListCell::Error() {
  // Restart is used so that a further press while the animation is still running begins it afresh.
  for (engine::Tween* t : animations)
    if (t != nullptr && !t->destroyed()) t->Restart();
}

// ---- BuildingListWindow ----

AllBuildings* BuildingListWindow::Catalogue() {
  // The cached pointer is fetched again once its object is destroyed, so callers should go through
  // this method instead of reading the field.
  if (_buildidngMgr == nullptr || _buildidngMgr->destroyed()) _buildidngMgr = AllBuildings::Instance();
  return _buildidngMgr;
}

void BuildingListWindow::WindowInit() {
  WindowInstance<BuildingListWindow>::WindowInit();
  // The base initialisation runs on each call, the wiring below once. Subscribing twice would make
  // one tab press or age change load the list twice.
  if (wired_) return;
  wired_ = true;
  if (GameSaver* saver = GameSaver::InstanceIfAny())
    saver->OnLoadDone.Subscribe(LoadDonePhase::BuildList, [this] { if (I == this) OnLoadDone(); }, this);
  PlayerControl::Instance()->AddOnCellClickHandler(this);
  allSortButtons.clear();
  CollectTabs(sortBtnRoot, allSortButtons);
  for (BuildSortButton* tab : allSortButtons) {
    if (tab->button == nullptr) continue;
    tab->button->onClick.Subscribe(
        [this, tab] {
          // The choice is stored as well as used, because a later cell tap or age change reloads
          // the list with the same tab.
          currentSort = tab->sortType;
          LoadData(currentSort);
          for (BuildSortButton* t : allSortButtons) t->OnChange(currentSort);
        },
        this);
  }
  if (ageSelect != nullptr) ageSelect->onValueChanged.Subscribe([this](int v) { OnDropDownChange(v); }, this);
  if (scroller != nullptr) scroller->dataSource = this;
}

BuildingListWindow::~BuildingListWindow() {
  // Repeats the removal made in OnDestroy, which covers a window deleted without that call.
  if (GameSaver* saver = GameSaver::InstanceIfAny()) saver->OnLoadDone.UnsubscribeOwner(this);
}

void BuildingListWindow::OnDestroy() {
  WindowInstance<BuildingListWindow>::OnDestroy();
  if (GameSaver* saver = GameSaver::InstanceIfAny()) saver->OnLoadDone.UnsubscribeOwner(this);
  // Cleared only while it still points here, so a source that someone else has since set is left
  // alone.
  if (scroller != nullptr && !scroller->destroyed() && scroller->dataSource == this) scroller->dataSource = nullptr;
}

void BuildingListWindow::OnCellClickCallBack(Cell* cell) {
  if (cell == nullptr) return;
  if (cell->isEmpty) {
    // Must be set before LoadData, whose filter compares each building's needed cell with it. The
    // list is reloaded even when already open, since the newly tapped cell may be of another type.
    currentType = cell->type;
    LoadData(currentSort);
    if (!openSelf) Open();
  } else if (openSelf || PendingCalls() > 0) {
    Close();
  }
}

// Rebuilds the rows from nothing: the player's unlocked ids first, then the civilisation's ids for
// the current age. Each id passes the cell, kind and age filters in turn, and an id present in
// both lists gets one row.
void BuildingListWindow::LoadData(const std::string& sort) {
  _data.clear();
  // Copies: the lists may grow while the rows are filled.
  const std::vector<std::string> unlocked = PlayerInfo::Instance()->allCanbuildID;
  for (const std::string& id : unlocked) AddInData_FilterSort(sort, id);
  for (const std::string& id : Catalogue()->GetKyBuildingByCurrentAge()) AddInData_FilterSort(sort, id);
  if (scroller != nullptr) scroller->ReloadData(0);
}

void BuildingListWindow::AddInData_FilterSort(const std::string& sort, const std::string& id) {
  AllBuildings* catalogue = Catalogue();
  const CellType* needed = catalogue->buildingByCellTypes.find(id);
  // An id the catalogue has no cell entry for is logged and left out; the rest of the list still
  // loads.
  if (needed == nullptr) {
    Debug::Log(kMissingId + id);
    return;
  }
  // A building that needs no particular cell passes on any type; one that does must match the
  // tapped cell exactly.
  if (*needed != CellType::None && *needed != currentType) return;
  // An empty key behaves like "全部" and skips the kind filter.
  if (!sort.empty() && sort != kAll) {
    // A kind no building has lists nothing.
    const std::vector<std::string>* ofSort = catalogue->allbuildingBySort.find(sort);
    if (ofSort == nullptr || !Contains(*ofSort, id)) return;
  }
  // Buildings tied to a cell type ask for a place at the top, since they suit the tapped cell in
  // particular.
  AddInData_FilterAge(id, *needed != CellType::None);
}

void BuildingListWindow::AddInData_FilterAge(const std::string& id, bool insert) {
  if (filerAge) {
    const AgeType* age = Catalogue()->buildingAge.find(id);
    // The age must be equal, not merely reached: choosing one age leaves out buildings of earlier
    // ages. An id without an age entry is dropped while this filter is on.
    if (age == nullptr || *age != selectAge) return;
  }
  if (Contains(_data, id)) return;
  const UIManager* ui = UIManager::Instance();
  if (insert || Contains(ui->lastBuildType, id) || Contains(ui->roundTypes, id)) {
    // Inserting at the front reverses the order among the preferred ids. With A and D ordinary and
    // B and C preferred, the input A, B, C, D gives the rows C, B, A, D.
    _data.insert(_data.begin(), id);
  } else {
    _data.push_back(id);
  }
}

void BuildingListWindow::OnLoadDone() {
  if (ageSelect == nullptr) return;
  ageSelect->ClearOptions();
  std::vector<std::string> options{kAll};
  const int current = static_cast<int>(PlayerInfo::currentAge());
  // Ages take positions from 1 because "全部" holds position 0. With a current age of 2 the list has
  // four options, the last being age 2. OnDropDownChange relies on this offset.
  for (int a = 0; a <= current; ++a) options.push_back(Localization::GetStr(ToString(static_cast<AgeType>(a))));
  ageSelect->AddOptions(options);
  ageSelect->SetValueWithoutNotify(0);
}

void BuildingListWindow::OnDropDownChange(int value) {
  if (value <= 0) {
    filerAge = false;
  } else {
    filerAge = true;
    // Undoes the offset of the option list: position 3 is age 2. Both directions need the option
    // order to follow the numeric values of AgeType.
    selectAge = static_cast<AgeType>(value - 1);
  }
  LoadData(currentSort);
}

void BuildingListWindow::OnIndustry() {
  // Reveals the tabs that MakeBuildingListWindow hid; nothing in this class hides them again.
  for (engine::SceneObject* o : industryGos) Active(o, true);
}

// ---- rows and layout ----

namespace {

const Color kPanel = Color::FromBytes(0x2F, 0x35, 0x42);
const Color kRow = Color::FromBytes(0x3D, 0x44, 0x54);
const Color kTab = Color::FromBytes(0x48, 0x6A, 0xA8);

engine::Text* Line(engine::SceneObject* p, const std::string& name, const engine::Rect& r, int size, Color c,
                   engine::TextAnchor a = engine::TextAnchor::MiddleLeft) {
  engine::Text* t = ui::MakeText(p, name, r, "", size, c, a);
  t->wrap = false;
  return t;
}

engine::SceneObject* Icon(engine::SceneObject* row, const std::string& name, const std::string& label, Color c) {
  // All eight kind icons share this rectangle, which works because Show leaves at most one of them
  // active.
  engine::Image* img = ui::MakePanel(row, name, {292, 10, 64, 32}, c);
  // Lets a press on the icon reach the row's button beneath it.
  img->raycastTarget = false;
  ui::MakeText(img->gameObject(), "Label", {0, 0, 64, 32}, label, 20, Color::white());
  img->gameObject()->SetActive(false);
  return img->gameObject();
}

}  // namespace

engine::SceneObject* BuildingListWindow::MakeRowView(engine::ScrollList&, engine::SceneObject* parent) {
  const ColorMgr* colors = ColorMgr::Instance();
  engine::Image* bg = ui::MakePanel(parent, "BuildingListCell", {0, 0, 680, cellSize}, kRow);
  engine::SceneObject* row = bg->gameObject();
  auto* cell = row->AddComponent<BuildingListCell>();
  cell->button = row->AddComponent<engine::Button>();
  cell->button->onClick.Subscribe([cell] { cell->OnBuild(); }, cell);
  // Inside the row's height less a gap, so that neighbouring rows stand apart.
  cell->buildingName = Line(row, "Name", {12, 6, 276, 40}, 28, colors->goldText);
  cell->industry = Icon(row, "industry", "工业", Color::FromBytes(0x7F, 0x8C, 0x8D));
  cell->produce = Icon(row, "produce", "生产", Color::FromBytes(0x27, 0xAE, 0x60));
  cell->gov = Icon(row, "gov", "管理", Color::FromBytes(0x8E, 0x44, 0xAD));
  cell->energy = Icon(row, "energy", "能源", Color::FromBytes(0xE6, 0x7E, 0x22));
  cell->controlPower = Icon(row, "controlPower", "权威", Color::FromBytes(0xC0, 0x39, 0x2B));
  cell->money = Icon(row, "money", "金钱", Color::FromBytes(0xF1, 0xC4, 0x0F));
  cell->manPower = Icon(row, "manPower", "人力", Color::FromBytes(0x29, 0x80, 0xB9));
  cell->tech = Icon(row, "tech", "科技", Color::FromBytes(0x16, 0xA0, 0x85));
  engine::Image* special = ui::MakePanel(row, "Special", {362, 10, 32, 32}, colors->goldText);
  special->raycastTarget = false;
  ui::MakeText(special->gameObject(), "Label", {0, 0, 32, 32}, "特", 20, Color::black());
  cell->special = special->gameObject();
  // The top line is packed by hand: the name ends at 288, the icon spans 292 to 356, the special
  // mark 362 to 394, this text 400 to 510 and the price 510 to 670. Widening one means moving its
  // neighbours.
  cell->neededCellType = Line(row, "NeedCell", {400, 6, 110, 40}, 22, colors->blueText);
  cell->price = Line(row, "Price", {510, 6, 160, 40}, 28, colors->goldText, engine::TextAnchor::MiddleRight);
  cell->controlPowerCost = Line(row, "ControlPower", {12, 48, 200, 32}, 22, colors->textOrange);
  ui::MakeText(row, "ManPowerCaption", {220, 48, 80, 32}, "劳动力", 20, colors->grayText, engine::TextAnchor::MiddleLeft);
  cell->manPowerCost = Line(row, "ManPower", {300, 48, 160, 32}, 22, Color::white());
  cell->incomeRoot = ui::MakeObject(row, "Income", {12, 82, 660, 30});
  ui::MakeText(cell->incomeRoot, "Caption", {0, 0, 60, 30}, "产出", 20, colors->textGreen, engine::TextAnchor::MiddleLeft);
  cell->incomeDes = Line(cell->incomeRoot, "IncomeDes", {60, 0, 600, 30}, 20, Color::white());
  // The lowest block ends at 112 + 30 = 142, leaving 8 of the default cellSize of 150 as the gap.
  // A smaller cellSize needs this layout changed too.
  engine::SceneObject* maintain = ui::MakeObject(row, "Maintain", {12, 112, 660, 30});
  cell->maintianRoot = ui::MakeObject(maintain, "MaintainRoot", {0, 0, 660, 30});
  ui::MakeText(cell->maintianRoot, "Caption", {0, 0, 60, 30}, "消耗", 20, colors->textRed, engine::TextAnchor::MiddleLeft);
  cell->maintianDes = Line(cell->maintianRoot, "MaintainDes", {60, 0, 600, 30}, 20, Color::white());
  auto* shake = cell->price->gameObject()->AddComponent<engine::PunchScaleTween>();
  shake->punch = {0.25f, 0.25f};
  shake->duration = 0.4f;
  shake->realTime = true;
  // Error plays whatever is in this list, so an animation has to be added here to run on a refused
  // payment.
  cell->animations.push_back(shake);
  return row;
}

void BuildingListWindow::BindRow(engine::ScrollList&, engine::SceneObject* view, int row) {
  // Ignores a row number that no longer fits the data, and ensures the cast to size_t below never
  // sees a negative value.
  if (row < 0 || row >= static_cast<int>(_data.size())) return;
  if (auto* cell = view->GetComponent<BuildingListCell>()) cell->Show(_data[static_cast<size_t>(row)]);
}

BuildingListWindow* MakeBuildingListWindow(engine::SceneObject* parent) {
  const ColorMgr* colors = ColorMgr::Instance();
  engine::SceneObject* o = parent->scene()->CreateObject("BuildingListWindow", parent);
  // The lower part of the screen, ending where the chat bar begins.
  ui::Place(o, {0, 620, 720, 604});
  auto* w = o->AddComponent<BuildingListWindow>();
  ui::Fill(ui::MakePanel(o, "Panel", {0, 0, 0, 0}, kPanel)->gameObject());
  ui::MakeText(o, "Title", {16, 6, 200, 48}, "建造", 32, colors->goldText, engine::TextAnchor::MiddleLeft);
  w->ageSelect = ui::MakeDropdown(o, "AgeSelect", {360, 8, 220, 44});
  w->exitButton = ui::MakeButton(o, "Exit", {600, 8, 110, 44}, "关闭", Color::FromBytes(0x74, 0x7D, 0x8C), 24);

  // WindowInit collects the tabs from under this object and also reads ageSelect and scroller. It
  // wires once, so it has to run after these are set.
  w->sortBtnRoot = ui::MakeObject(o, "Sort", {0, 60, 720, 52});
  const char* sorts[] = {"全部", "生产", "人力", "权威", "科技", "管理", "金钱", "能源", "工业"};
  for (int i = 0; i < 9; ++i) {
    // Tabs are 76 wide at steps of 79, leaving gaps of 3. The ninth starts at 4 + 8 * 79 = 636 and
    // ends at 712, inside the 720 of the strip; a tenth would not fit.
    const float x = 4 + 79.0f * static_cast<float>(i);
    engine::Button* b = ui::MakeButton(w->sortBtnRoot, sorts[i], {x, 0, 76, 48}, sorts[i], kTab, 22);
    auto* tab = b->gameObject()->AddComponent<BuildSortButton>();
    // The label doubles as the filter key, so it must equal the catalogue's sort name, or kAll for
    // the first tab.
    tab->sortType = sorts[i];
    tab->button = b;
    tab->sign = ui::MakePanel(b->gameObject(), "Sign", {0, 42, 76, 6}, colors->goldText)->gameObject();
    // The first tab starts marked to agree with currentSort, whose initial value is kAll.
    tab->sign->SetActive(i == 0);
    b->onClick.Subscribe([tab] { tab->sign->SetActive(true); }, tab);
    if (std::string(sorts[i]) == "能源" || std::string(sorts[i]) == "工业") {
      w->industryGos.push_back(b->gameObject());
      b->gameObject()->SetActive(false);
    }
  }
  w->scroller = ui::MakeScrollList(o, "List", {20, 118, 680, 480});
  // Starts hidden; a tap on an empty cell opens it.
  o->SetActive(false);
  return w;
}
