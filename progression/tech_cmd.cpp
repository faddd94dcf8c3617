// The player's action on the technologies.
#include "progression/tech_cmd.h"

#include "core/player_info.h"
#include "progression/technology_system.h"

namespace progcmd {

CommandResult Research(const std::string& techName) {
  // Checked at the press: the button's state may be older than the points (or the research).
  TechnologySystem* system = TechnologySystem::InstanceIfAny();
  if (system != nullptr && TechnologySystem::IsTechDone(techName)) return CommandResult::Refused(kResearched);
  Technology* tech = system != nullptr ? system->FindShown(techName) : nullptr;
  if (tech == nullptr) return CommandResult::Refused(kNoTech);
  if (PlayerInfo::currentTech() < tech->cost) return CommandResult::Refused(kNoTechPoints);
  const int64_t cost = tech->cost;
  system->OnTechUnLock(tech);
  PlayerInfo::AddTechPoint(-cost);
  return CommandResult::Done();
}

}  // namespace progcmd
