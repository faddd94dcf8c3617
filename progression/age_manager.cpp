// The age manager's unlocks of the buildable list.
#include "progression/age_manager.h"

#include <algorithm>

#include "city/all_buildings.h"
#include "city/building_list.h"
#include "core/player_info.h"
#include "shell/info_panel.h"

void AgeManager::UnlockUpToCurrentAge() {
  PlayerInfo* player = PlayerInfo::Instance();
  const AllBuildings* catalogue = AllBuildings::Instance();
  const int current = static_cast<int>(PlayerInfo::currentAge());
  for (int a = 0; a <= current; ++a) {
    const std::vector<std::string>* ids = catalogue->buildingsByAge.find(static_cast<AgeType>(a));
    if (ids == nullptr) continue;
    for (const std::string& id : *ids)
      if (std::find(player->allCanbuildID.begin(), player->allCanbuildID.end(), id) == player->allCanbuildID.end())
        player->allCanbuildID.push_back(id);
  }
  if (current >= static_cast<int>(AgeType::SteamAge)) {
    if (BuildingListWindow* list = BuildingListWindow::I) list->OnIndustry();
    if (InfoPanel* bar = InfoPanel::InstanceIfAny()) bar->OnIndustry();
  }
}
