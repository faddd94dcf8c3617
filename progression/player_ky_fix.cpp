// The civilisation's bonuses and their texts.
#include "progression/player_ky_fix.h"

#include <cmath>
#include <cstdio>

#include "city/all_buildings.h"
#include "city/ky_bonus.h"
#include "core/player_info.h"
#include "engine/log.h"
#include "progression/age_manager.h"
#include "progression/ky_window.h"

namespace {

/// The city reads the bonuses of the scene's civilisation.
class SceneKyBonus : public KyBonus {
 public:
  // Each call goes to PlayerKyFix's static readers, which look up the scene's instance anew, so
  // this object keeps no state of its own. Without an instance the city gets a rate of 1, no bonus
  // and an empty text.
  float Rate(FixType type, const std::string& buildingID) const override {
    return PlayerKyFix::GetFixRate(type, buildingID);
  }
  bool Has(const std::string& buildingID) const override { return PlayerKyFix::IsFix(buildingID); }
  std::string Texts(const std::string& buildingID) const override { return PlayerKyFix::BuildingFixDes(buildingID); }
};

const SceneKyBonus gBonus;
// The initialiser registers gBonus during static initialisation. gBonus has to stay declared above
// it, because objects of one file are initialised in order of declaration.
const bool kBonus = KyBonus::SetDefault(&gBonus);

}  // namespace

std::string FixTypeStr(FixType type) {
  switch (type) {
    case FixType::Profit: return "产出";
    case FixType::Cost: return "花费";
    case FixType::Manpower: return "人力需求";
    case FixType::BuildPrice: return "建筑花费";
    case FixType::ControlForce: return "控制力需求";
  }
  return "";
}

engine::Event<>& PlayerKyFix::OnKySet() { return KyBonus::OnSet(); }

void PlayerKyFix::Awake() {
  MonoSingleton<PlayerKyFix>::Awake();
  // A failed load leaves boards empty: Board then returns null for every type and EnterKy returns
  // false.
  try {
    boards = kydata::LoadBoards();
  } catch (const std::exception& e) {
    Debug::LogError(std::string("文明数据读取失败: ") + e.what());
  }
}

// Profit leaves the switch and shares the last return with values outside the enumeration. The
// result is the member map itself, so callers can clear it or add to it.
engine::OrderedMap<std::string, float>& PlayerKyFix::ListOf(FixType type) {
  switch (type) {
    case FixType::Cost: return costFixList;
    case FixType::Manpower: return manPowerFixList;
    case FixType::BuildPrice: return buildPriceFixList;
    case FixType::ControlForce: return contorlforceList;
    case FixType::Profit: break;
  }
  return productFixList;
}

const CiviliztionBoardData* PlayerKyFix::Board(CiviliztionType type) const {
  for (const CiviliztionBoardData& b : boards)
    if (b.kyType == type) return &b;
  return nullptr;
}

void PlayerKyFix::Apply(const CiviliztionBoardData& board) {
  // The maps only add up: applied twice in one scene they would hold every bonus twice.
  if (applied != board.kyType) {
    for (FixType t : {FixType::Profit, FixType::Cost, FixType::Manpower, FixType::BuildPrice, FixType::ControlForce})
      ListOf(t).clear();
    desList.clear();
    profitSpeciality = board.profitSpeciality;
    costSpeciality = board.costSpeciality;
    manpowerSpeciality = board.manpowerSpeciality;
    buildpriceSpeciality = board.buildpriceSpeciality;
    controlSpeciality = board.controlSpeciality;
    // Set before EnharenceFix raises the event, so a listener already finds the new civilisation
    // here.
    applied = board.kyType;
    EnharenceFix();
  }
  // From here on the steps run on a repeated call too; only the bonuses are guarded by applied.
  PlayerInfo::SetKyType(board.kyType);
  AgeManager::Instance()->UnlockUnqueBuilding(PlayerInfo::currentAge(), board.kyType);
  if (KySettingPAnel* panel = KySettingPAnel::InstanceIfAny()) panel->Close();
  if (KyWindow* window = KyWindow::InstanceIfAny()) window->Close();
}

// Nothing is cleared here, so a caller other than Apply has to empty the maps first. The event
// comes after the fifth kind, so listeners read finished rates.
void PlayerKyFix::EnharenceFix() {
  CalculateFix(profitSpeciality, FixType::Profit);
  CalculateFix(costSpeciality, FixType::Cost);
  CalculateFix(manpowerSpeciality, FixType::Manpower);
  CalculateFix(buildpriceSpeciality, FixType::BuildPrice);
  CalculateFix(controlSpeciality, FixType::ControlForce);
  OnKySet().Invoke();
}

// Age entries reach every building listed for that age, building entries a single id, and both add
// up: 0.10 from the age and 0.05 from the building give 0.15, which GetFixRate returns as 1.15.
// The text is rewritten at each step from the running sum, ending at 15.00%.
void PlayerKyFix::CalculateFix(const Speciality& spec, FixType type) {
  engine::OrderedMap<std::string, float>& map = ListOf(type);
  const AllBuildings* catalogue = AllBuildings::Instance();
  for (const AgeFix& fix : spec.ageType) {
    const std::vector<std::string>* ids = catalogue->buildingsByAge.find(fix.ageType);
    if (ids == nullptr) continue;
    for (const std::string& id : *ids) {
      map[id] += fix.addtionalAmount;
      KyBuildingDes(id, map[id], type);
    }
  }
  for (const BuildingFix& fix : spec.buildingTypes) {
    map[fix.buildingID] += fix.addtionalAmount;
    KyBuildingDes(fix.buildingID, map[fix.buildingID], type);
  }
}

void PlayerKyFix::KyBuildingDes(const std::string& buildingID, float amount, FixType fixType) {
  // A reduction is said once: "减少5.00%", not "减少-5.00%".
  char number[48];
  std::snprintf(number, sizeof number, "%.2f", static_cast<double>(std::fabs(amount * 100.0f)));
  const std::string text = std::string(amount > 0 ? "额外增加" : "减少") + number + "%";
  std::vector<BuildingDes>& list = desList[buildingID];
  // One text per kind: a later sum replaces the earlier text, or the building would show both
  // 10.00% and 15.00%.
  for (BuildingDes& d : list) {
    if (d.type == fixType) {
      d.des = text;
      return;
    }
  }
  list.push_back(BuildingDes{fixType, text});
}

// The stored fraction becomes a factor: 0.10 gives 1.10 and -0.05 gives 0.95.
float PlayerKyFix::GetFixRate(FixType type, const std::string& buildingID) {
  PlayerKyFix* self = InstanceIfAny();
  if (self == nullptr) return 1.0f;
  const float* v = self->ListOf(type).find(buildingID);
  return v != nullptr ? 1.0f + *v : 1.0f;
}

// CalculateFix writes a text with each amount, so an entry in desList stands for an amount of at
// least one kind.
bool PlayerKyFix::IsFix(const std::string& buildingID) {
  const PlayerKyFix* self = InstanceIfAny();
  return self != nullptr && self->desList.contains(buildingID);
}

std::string PlayerKyFix::BuildingFixDes(const std::string& buildingID) {
  const PlayerKyFix* self = InstanceIfAny();
  if (self == nullptr) return "";
  const std::vector<BuildingDes>* list = self->desList.find(buildingID);
  if (list == nullptr) return "";
  std::string out;
  for (const BuildingDes& d : *list) out += d.Result() + " ";
  return out;
}

bool PlayerKyFix::EnterKy(CiviliztionType ky) {
  PlayerKyFix* self = Instance();
  const CiviliztionBoardData* board = self->Board(ky);
  if (board == nullptr) return false;
  self->Apply(*board);
  return true;
}

void PlayerKyFix::ShowKyWindow() {
  if (KyWindow* window = KyWindow::InstanceIfAny()) window->Open();
}
