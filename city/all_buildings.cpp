// The building catalogue, its derived costs, the builder and the old building-type map.
#include "city/all_buildings.h"

#include "city/building.h"
#include "city/building_kinds.h"
#include "city/city_math.h"
#include "city/map.h"
#include "core/game_data.h"
#include "engine/log.h"
#include "engine/process_state.h"
#include "engine/storage/assets.h"

using citymath::FinitePow;

// Turns building records into inactive template objects, files them in lookup tables, and places
// working copies on map cells. Awake runs Load unless isAwaked is already set, and Load reads the
// tuning numbers first because InitBuilding prices the templates from them. Build takes such a
// template, checks the cell, makes an object of the same kind pointing at the same record, and
// then starts it through Init and OnBuild. The map of old building types at the end is static and
// does not depend on the catalogue.
void AllBuildings::Awake() {
  MonoSingleton<AllBuildings>::Awake();
  if (!isAwaked) Load();
}

// Works without a catalogue in the scene: the default of BuildingTuning then stands in for the
// loaded rate.
float AllBuildings::AdjoinRate() {
  const AllBuildings* a = InstanceIfAny();
  return a != nullptr ? a->adjoinAddtionalRate : BuildingTuning{}.adjoinAddtionalRate;
}

engine::SceneObject* AllBuildings::Template(const std::string& id) const {
  engine::SceneObject* const* t = allBuildings.find(id);
  return t != nullptr ? *t : nullptr;
}

void AllBuildings::Load() {
  // Set before any reading, so a failed load is not tried again by Awake.
  isAwaked = true;
  allBuildings.clear();

  // If LoadTuning throws, the assignment never happens and t keeps its defaults, so the catalogue
  // is still priced.
  BuildingTuning t;
  try {
    t = citydata::LoadTuning();
  } catch (const std::exception& e) {
    Debug::LogError(std::string("建筑参数无法读取: ") + e.what());
  }
  adjoinAddtionalRate = t.adjoinAddtionalRate;
  baseBuildCost_workPlace = t.baseBuildCost_workPlace;
  baseBuildCost_baseWorkPlace = t.baseBuildCost_baseWorkPlace;
  baseBuildCost_camp = t.baseBuildCost_camp;
  baseBuildCost_controlForce = t.baseBuildCost_controlForce;
  baseBuildCost_money = t.baseBuildCost_money;
  baseManCost_workPlace = t.baseManCost_workPlace;
  baseManCost_baseWorkPlace = t.baseManCost_baseWorkPlace;
  baseManCost_controlForce = t.baseManCost_controlForce;
  baseControl_money = t.baseControl_money;
  basePow = t.basePow;
  money_basePow = t.money_basePow;

  defs_.clear();
  try {
    // The records are moved into the deque before any template is made, because ApplyDef stores
    // the address of a record and that address has to stay valid.
    for (BuildingDef& d : citydata::LoadBuildings()) defs_.push_back(std::move(d));
  } catch (const std::exception& e) {
    Debug::LogError(std::string("建筑模板无法读取: ") + e.what());
    // Drops records already moved when the failure came, so the catalogue is either complete or
    // empty.
    defs_.clear();
  }

  // Templates hang under an inactive object: they never wake, tick or count as placed buildings.
  templateRoot_ = engine::CreateObject("BuildingTemplates", gameObject());
  templateRoot_->SetActive(false);

  for (BuildingDef& d : defs_) {
    // The first record of an id wins. A second one would otherwise replace the template object
    // while the lists by sort, age and civilisation held the id twice.
    if (allBuildings.contains(d.bulidngID)) {
      Debug::LogError("重复的建筑ID: " + d.bulidngID + " (" + d.origin + "), 只用第一个");
      continue;
    }
    engine::SceneObject* o = engine::CreateObject(d.bulidngID, templateRoot_);
    Buildable* made = AddBuildableKind(d.kind, o);
    if (made == nullptr) {
      Debug::LogError("未知的建筑类型: " + d.kind + " (" + d.origin + ")");
      continue;
    }
    made->ApplyDef(d);
    // Placeables that are not a Building have no derived costs or index entries. The two centre
    // ids are still made available to Template; another such kind is left out of allBuildings.
    auto* b = dynamic_cast<Building*>(made);
    if (b == nullptr) {
      if (d.bulidngID == "市场" || d.bulidngID == "领主大厅") allBuildings[d.bulidngID] = o;
      if (d.bulidngID == "市场") market = o;
      continue;
    }
    // Must come before GetSoryTypeBuilding, which overwrites the category in the same record. This
    // index is therefore keyed by the category the data supplied, not by the label.
    if (!b->buildingSortType().empty()) allbuildingBySort[b->buildingSortType()].push_back(d.bulidngID);
    buildingByCellTypes.insert(d.bulidngID, b->needCell());
    if (!b->isReward()) {
      buildingIcons.insert(d.bulidngID, b->sprite());
      buildingName.insert(d.bulidngID, b->bulidngName());
    }
    GetSoryTypeBuilding(b, d);
    allBuildings[d.bulidngID] = o;
    // Runs after ApplyDef, since it reads the kind's figures through the template and writes the
    // derived costs back into the shared record, where placed copies find them.
    InitBuilding(b, d);
    // A reward building or one tied to a civilisation stays out of the age lists. One that is both
    // is filed under its civilisation and among the rewards.
    if (!b->isKySpecial() && !b->isReward()) buildingsByAge[b->buildingAge()].push_back(d.bulidngID);
    if (b->isKySpecial()) {
      buildingsByKy[b->ky()].push_back(d.bulidngID);
      buildingsByKy_B[b->ky()].push_back(b);
    }
    if (b->isReward()) allRewardBuings.push_back(b);
    buildingAge[d.bulidngID] = b->buildingAge();
  }
}

// The switch works on the function kind and replaces whatever category the record had; a kind
// without a case gets an empty label.
void AllBuildings::GetSoryTypeBuilding(const Building* b, BuildingDef& description) {
  std::string& label = description.buildingSortType;
  switch (b->functionType()) {
    case FunctionType::WorkPlace:
    case FunctionType::BaseWorkPlace: label = "生产"; return;
    case FunctionType::Camp: {
      // Camps share one function kind, so the label depends on what the camp supplies. A template
      // that is not a Camp object counts as supplying nothing and gets an empty label.
      const auto* camp = dynamic_cast<const Camp*>(b);
      const CosumableType c = camp != nullptr ? camp->cosumableType() : CosumableType::None;
      if (c == CosumableType::Manpower || c == CosumableType::Worker) label = "人力";
      else if (c == CosumableType::Energy) label = "能源";
      else label = "";
      return;
    }
    case FunctionType::ControlForce: label = "权威"; return;
    case FunctionType::Tech: label = "科技"; return;
    case FunctionType::Goverment: label = "管理"; return;
    case FunctionType::Industry: label = "工业"; return;
    case FunctionType::MoneyIncrease: label = "金钱"; return;
    default: label = ""; return;
  }
}

void AllBuildings::InitBuilding(Building* building, BuildingDef& description) {
  building->isOnMap = false;
  const int g = static_cast<int>(building->buildingAge());
  // The age number becomes the base of the cost powers, with one step left out: ages 0, 1, 2 give
  // 1, 2, 3, while age 3 gives 5. At age 0 the base is 1, so a power of it is 1 and the money cost
  // equals the tuning number.
  const float a = static_cast<float>(g < 3 ? g + 1 : g + 2);
  // The exponent grows with the age as well, so money costs climb faster than a fixed power. For a
  // = 3 it is about 3.36, and 3 to that power is about 40 times the tuning number.
  const float p = a / 2.2f + 2.0f;
  const float bm = static_cast<float>(baseControl_money);
  float M;
  float W;
  // Default control cost, replaced in some cases below. For a = 3 it is about 4.2, against 9 for
  // the Tech case and about 47 for Goverment and Industry.
  float C = FinitePow(a, 1.3f);
  bool writeControl = true;
  switch (building->functionType()) {
    case FunctionType::WorkPlace:
      M = FinitePow(a, p) * static_cast<float>(baseBuildCost_workPlace);
      W = FinitePow(a, 1.45f) * static_cast<float>(baseManCost_workPlace);
      break;
    case FunctionType::BaseWorkPlace:
      M = FinitePow(a, p) * static_cast<float>(baseBuildCost_baseWorkPlace);
      W = FinitePow(a, 2.2f) * static_cast<float>(baseManCost_baseWorkPlace);
      break;
    case FunctionType::Camp:
      M = FinitePow(a, a / 2.2f + 3.0f) * static_cast<float>(baseBuildCost_camp);
      W = 0;
      break;
    case FunctionType::ControlForce:
      // The control-force kind keeps the control cost its template gives.
      M = FinitePow(a, p) * static_cast<float>(baseBuildCost_controlForce);
      W = FinitePow(a, 1.4f) * static_cast<float>(baseManCost_controlForce);
      writeControl = false;
      break;
    case FunctionType::Tech:
      M = FinitePow(a, p) * static_cast<float>(baseBuildCost_controlForce);
      W = FinitePow(a, 1.5f) * static_cast<float>(baseManCost_controlForce);
      C = a * a;
      break;
    case FunctionType::Goverment:
    case FunctionType::Industry:
      M = FinitePow(a, p) * static_cast<float>(baseBuildCost_controlForce);
      W = FinitePow(a, 1.5f) * static_cast<float>(baseManCost_controlForce);
      C = FinitePow(a, 3.5f);
      break;
    case FunctionType::MoneyIncrease:
      M = FinitePow(a, p) * static_cast<float>(baseBuildCost_money);
      W = FinitePow(a, 1.5f) * bm;
      // The tuning number sits inside the power here, so doubling it multiplies the control cost
      // by about 4.7 rather than by 2.
      C = FinitePow(bm * a, 2.23f);
      break;
    default:
      M = FinitePow(a, p) * static_cast<float>(baseBuildCost_workPlace);
      W = FinitePow(a, 1.5f) * static_cast<float>(baseManCost_workPlace);
      break;
  }
  description.baseMoneyCost = citymath::SatI64(M);
  if (writeControl) description.baseControlForceCost = citymath::RoundI32(C);
  description.powAmount = building->functionType() == FunctionType::MoneyIncrease ? money_basePow : basePow;
  // Tests the class as well as the function kind, so a Camp subclass that reports another function
  // kind also gets no manpower cost.
  const bool isCamp = building->functionType() == FunctionType::Camp || dynamic_cast<Camp*>(building) != nullptr;
  description.baseworkPowerCost = (building->bulidngID() == "采集营地" || isCamp) ? 0 : citymath::RoundI64(W);
  allbuilding.push_back(building);
}

std::vector<std::string> AllBuildings::GetKyBuildingByCurrentAge() {
  std::vector<std::string> out;
  const CiviliztionType ky = GameData::I().kyType;
  const AgeType age = GameData::I().currentAge;
  // No civilisation chosen yet is the normal state of a young game, not an error.
  if (ky == CiviliztionType::None) return out;
  const std::vector<Building*>* list = buildingsByKy_B.find(ky);
  if (list == nullptr) {
    Debug::LogError(std::string("GetKyBuildingByCurrentAge错误=") + "no buildings of " + ToString(ky));
    return out;
  }
  // Ages are compared by their enum numbers, so the enum has to stay in chronological order.
  for (const Building* b : *list)
    if (static_cast<int>(b->buildingAge()) <= static_cast<int>(age)) out.push_back(b->bulidngID());
  return out;
}

// ---- the builder ----

Building* BuildControl::Build(Cell* cell, engine::SceneObject* building, bool findadjtion) {
  // The checks up to the centre test change nothing on the cell, so a refusal there leaves the map
  // as it was.
  if (cell == nullptr || building == nullptr) return nullptr;
  if (!cell->isEmpty) return nullptr;
  const Buildable* tmpl = building->GetComponent<Buildable>();
  if (tmpl == nullptr || tmpl->def == nullptr) {
    Debug::LogError("建造失败: " + building->name() + " 不是建筑模板");
    return nullptr;
  }
  // The two centre cells accept placeables that are not a Building; elsewhere the later steps need
  // a Building to register and run.
  const bool centre = cell->isLongHouse || cell->isMarket;
  if (!centre && dynamic_cast<const Building*>(tmpl) == nullptr) {
    Debug::LogError("建造失败: " + tmpl->bulidngID() + " 只能放在中心区格");
    return nullptr;
  }
  if (cell->sighGo != nullptr) cell->RemoveSign();

  // Made inactive and filled in first, so that the copy wakes with its template's fields.
  engine::SceneObject* o = engine::CreateObject(building->name(), cell->gameObject());
  o->SetActive(false);
  o->transform.position = cell->pos;
  Buildable* b = AddBuildableKind(tmpl->kind(), o);
  if (b == nullptr) {
    Debug::LogError("建造失败: 未知的建筑类型 " + tmpl->kind());
    engine::Destroy(o);
    return nullptr;
  }
  b->ApplyDef(*tmpl->def);
  // The image is attached before the object is activated, because Building::Awake collects
  // spriteRenderer into the list used for selection colours.
  b->spriteRenderer = o->AddComponent<engine::Image>();
  b->spriteRenderer->sprite = b->sprite();
  auto* placed = dynamic_cast<Building*>(b);
  if (placed != nullptr) {
    placed->progressImage = engine::CreateObject("progress", o);
    placed->progressImage->SetActive(false);  // shown when the building opens
  }
  cell->isEmpty = false;
  o->SetActive(true);

  // The centre cells are recorded under fixed ids whatever template was placed; other cells use
  // the building's own id, which the adjacency check compares.
  if (cell->isLongHouse) {
    if (auto* hall = dynamic_cast<LongHouse*>(b)) hall->currentCell = cell;
    CellHelper::RecordBuildingType(cell, "领主大厅");
  } else if (cell->isMarket) {
    CellHelper::RecordBuildingType(cell, "市场");
  } else {
    CellHelper::RecordBuildingType(cell, b->bulidngID());
  }
  if (!centre) {
    cell->currentBuilding = placed;
    // The cell has to be set before OnBuild, which takes its location for the pass and its
    // neighbours for adjacency.
    placed->cell = cell;
    // Init sets level 1, fills the resource lists and registers the building. OnBuild relies on
    // that when it joins the pass and opens the building.
    placed->Init();
    placed->OnBuild(findadjtion);
    GameData::BuildBuilding(Int2(cell->location), placed->bulidngID());
    // Prices start empty on a new object, so upgrade and sell prices exist only after this call.
    placed->RefreshUpgradeCost();
    Debug::Log("成功建造" + placed->bulidngID());
  }
  cell->OnBuild();
  // Null does not mean failure on a centre cell: the hall or market has been placed, but it is not
  // handed back as a producing building.
  return centre ? nullptr : placed;
}

// ---- old building types ----

bool BuildingTypeToString::Load() {
  const std::string name = citydata::kBuildingKeyFile;
  const auto text = engine::Assets::ReadStreamingText(name);
  if (!text) return false;
  try {
    // The map is assigned after the whole text has parsed, so an exception leaves the earlier
    // entries in place.
    typeToString = citydata::ParseBuildingTypeMap(*text, "streaming asset " + name);
  } catch (const std::exception& e) {
    Debug::LogError(e.what());
    return false;
  }
  return true;
}

std::string BuildingTypeToString::GetString(BuildingType cellBuildingType) {
  const std::string* id = typeToString.find(cellBuildingType);
  return id != nullptr ? *id : std::string();
}

namespace {
// The map is static and outlives any component, so a state reset has to empty it explicitly.
const bool kReset = engine::RegisterReset(engine::ResetStage::State, "the old building types' ids", [] {
  BuildingTypeToString::typeToString.clear();
});
}  // namespace
