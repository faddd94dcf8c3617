// The civilisation's bonuses: the chosen civilisation's specialities turned into multipliers per building id
// and bonus kind (read by the building model), with their descriptions for the building window, and the
// event raised when they are set.
#pragma once

#include <string>
#include <vector>

#include "city/city_types.h"
#include "core/game_types.h"
#include "engine/event.h"
#include "engine/mono_singleton.h"
#include "engine/ordered_map.h"
#include "progression/ky_data.h"

/// The display word of a bonus kind ("" for a value outside the enumeration).
std::string FixTypeStr(FixType type);

/// One bonus text of a building: "产出额外增加10.00%".
struct BuildingDes {
  FixType type = FixType::Profit;
  std::string des;
  std::string Result() const { return FixTypeStr(type) + des; }
};

class PlayerKyFix : public MonoSingleton<PlayerKyFix> {
 public:
  Speciality profitSpeciality, costSpeciality, manpowerSpeciality, buildpriceSpeciality, controlSpeciality;
  /// Bonus fractions by building id, one map per bonus kind.
  engine::OrderedMap<std::string, float> productFixList, costFixList, manPowerFixList, buildPriceFixList,
      contorlforceList;
  engine::OrderedMap<std::string, std::vector<BuildingDes>> desList;
  std::vector<CiviliztionBoardData> boards;  ///< the civilisations that can be chosen, from the data
  /// The civilisation whose bonuses this scene holds (None until one is applied).
  CiviliztionType applied = CiviliztionType::None;

  void Awake() override;

  /// The map of one bonus kind.
  engine::OrderedMap<std::string, float>& ListOf(FixType type);
  /// The board of a civilisation, or null.
  const CiviliztionBoardData* Board(CiviliztionType type) const;
  /// Chooses a civilisation: its bonuses (set once per scene: a second call for the same civilisation
  /// changes nothing, another one replaces them), the record's choice, its own buildings.
  void Apply(const CiviliztionBoardData& board);
  /// Computes every bonus kind from the held specialities and raises OnKySet.
  void EnharenceFix();
  void CalculateFix(const Speciality& spec, FixType type);
  void KyBuildingDes(const std::string& buildingID, float amount, FixType fixType);

  /// 1 + the bonus of that kind for the building (1 when it has none). Read for every building every pass.
  static float GetFixRate(FixType type, const std::string& buildingID);
  /// Whether the civilisation gives the building a bonus, and the bonus texts, each followed by a blank.
  static bool IsFix(const std::string& buildingID);
  static std::string BuildingFixDes(const std::string& buildingID);

  /// Raised once the civilisation's bonuses are set: every placed building re-prices itself.
  static engine::Event<>& OnKySet();

  /// Applies the board of that civilisation; false (nothing changes) when no board carries it.
  static bool EnterKy(CiviliztionType ky);
  /// Shows the civilisation chooser (when the scene has one).
  static void ShowKyWindow();
};
