// The player's production bonus on a resource, from the legacy, the research, the seated officials and the
// cabinet. PlayerInfo's members, defined here because the bonuses are the progression's logic.
#include "core/player_info.h"
#include "progression/legacy.h"
#include "progression/official_manager.h"
#include "progression/technology_system.h"

namespace {
/// The research bonus of a resource; none in a scene without the technologies.
float TechnologyFix(const std::string& resID) {
  const TechnologySystem* techs = TechnologySystem::InstanceIfAny();
  return techs != nullptr ? techs->GetFix(resID) : 0.0f;
}
/// The seated officials' bonus of a resource and the cabinet's on every resource; none without the offices.
float OfficeFix(const std::string& resID) {
  const OfficialManager* offices = OfficialManager::InstanceIfAny();
  return offices != nullptr ? offices->GetFix(resID) : 0.0f;
}
float CabinetFix() {
  const OfficialManager* offices = OfficialManager::InstanceIfAny();
  return offices != nullptr ? offices->globalEffviveAddition : 0.0f;
}
}  // namespace

float PlayerInfo::GetResourcesRate(const std::string& resID) {
  float rate = 0;
  rate += Legacy::GetFix(resID).fixAmount;
  rate += TechnologyFix(resID);
  rate += OfficeFix(resID);
  rate += CabinetFix();
  return rate;
}

std::vector<AddtionalType> PlayerInfo::GetResourcesRateDetial(const std::string& resID) {
  return {
      {Legacy::GetFix(resID).fixAmount, "传承"},
      {TechnologyFix(resID), "科技"},
      {OfficeFix(resID), "官位"},
      {CabinetFix(), "内阁"},
  };
}
