// The civilisation's bonuses on buildings (multipliers per building id and bonus kind) and the event raised
// when they are set. Until the civilisation choice is built nothing sets a bonus: every multiplier is 1, and
// the calls of the choice itself answer neutrally here. The civilisation issue fills this class.
#pragma once

#include <string>
#include <unordered_map>

#include "city/city_types.h"
#include "core/game_types.h"
#include "engine/event.h"
#include "engine/ordered_map.h"
#include "engine/process_state.h"

class PlayerKyFix {
 public:
  /// The multipliers by building id and bonus kind; a missing one is 1 (empty in the game for now; tests
  /// fill it to drive bonuses through the economy).
  static inline std::unordered_map<std::string, engine::OrderedMap<FixType, float>> rates;

  /// The multiplier of one bonus kind for a building id (1 when none). Asked for every building every pass.
  static float GetFixRate(FixType type, const std::string& buildingID) {
    if (rates.empty()) return 1.0f;
    const auto it = rates.find(buildingID);
    if (it == rates.end()) return 1.0f;
    const float* v = it->second.find(type);
    return v != nullptr ? *v : 1.0f;
  }
  /// Whether the civilisation gives the building a bonus, and the bonus's description.
  static bool IsFix(const std::string& buildingID) { return rates.count(buildingID) != 0; }
  static std::string BuildingFixDes(const std::string& /*buildingID*/) { return ""; }

  /// Raised once the civilisation's bonuses are set: every placed building re-prices itself.
  static engine::Event<>& OnKySet() {
    static engine::Event<> event;
    return event;
  }

  /// The boot enters the record's civilisation, and shows the choice while none is chosen: nothing to enter
  /// or show yet.
  static void EnterKy(CiviliztionType /*ky*/) {}
  static void ShowKyWindow() {}
};

inline const bool kKyFixReset = engine::RegisterReset(engine::ResetStage::State, "the civilisation bonuses", [] {
  PlayerKyFix::rates.clear();
  PlayerKyFix::OnKySet().Clear();
});
