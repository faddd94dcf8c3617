// The developer panel in the real game scene: shut to every code while its setting is empty; opened by the
// code the settings file gives; each of its grants; the last age as a limit; a map filled with camps twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "city/all_buildings.h"
#include "city/buildable.h"
#include "city/map.h"
#include "core/game_data.h"
#include "core/game_saver.h"
#include "core/player_info.h"
#include "engine/big_integer.h"
#include "engine/storage/save_file.h"
#include "engine/ui_query.h"
#include "military/troop_manager.h"
#include "progression/age_manager.h"
#include "progression/age_upgrade_fx.h"
#include "play_fixture.h"
#include "services/devtools/adm_manager.h"
#include "services/group_reword.h"
#include "shell/massage_window.h"

namespace {

using engine::UiQuery;

struct DevPanelPlay : PlayFixture {
  DevPanelPlay() { prefix = "dev_panel_play"; }

  /// The code typed into the community-reward box and claimed.
  static void TypeCode(const std::string& code) {
    GroupReword* reward = GroupReword::Instance();
    reward->OpenBox();
    reward->inputField->SetText(code);
    ASSERT_TRUE(UiQuery::Press("RewardBox/Panel/Claim"));
    Frames(1);
  }
  static bool PanelShown() {
    const AdmManager* adm = AdmManager::InstanceIfAny();
    return adm != nullptr && adm->panel != nullptr && adm->panel->activeInHierarchy();
  }
  /// A press on one of the panel's buttons (no frame passes: the economy changes nothing meanwhile).
  static void Grant(const std::string& button) { ASSERT_TRUE(UiQuery::Press("AdmPanel/Panel/" + button)) << button; }
};

}  // namespace

TEST_F(DevPanelPlay, NoCodeOpensThePanelWhileItsSettingIsEmpty) {
  ASSERT_TRUE(BootGame());
  GroupReword* reward = GroupReword::Instance();
  EXPECT_TRUE(reward->cheatPassCode.empty());
  ASSERT_NE(reward->cheatMode, nullptr);
  for (const std::string code : {"", " ", "admin", "cheat"}) {
    SCOPED_TRACE(code);
    TypeCode(code);
    EXPECT_FALSE(PanelShown());
    EXPECT_TRUE(reward->error->activeSelf());
  }
}

TEST_F(DevPanelPlay, TheSettingsCodeOpensThePanelAndEachButtonGrants) {
  GroupRewardSettings codes;
  codes.cheatPassCode = "kaifa-2026";
  SaveFile::Save(GroupRewardSettings::kKey, codes, GameSaver::ConfigSettings());
  ASSERT_TRUE(BootGame());
  TypeCode("kaifa-2026");
  ASSERT_TRUE(PanelShown());
  GameData& g = GameData::I();

  const BigInteger money = PlayerInfo::money();
  Grant("GiveMoney");
  EXPECT_EQ(PlayerInfo::money() - money, BigInteger::Parse("1" + std::string(49, '0')));

  const int32_t prestige = g.officalData.prestige;
  Grant("GivePresige");
  EXPECT_EQ(g.officalData.prestige, prestige + 50'000);

  const int64_t legacy = g.legacyData.legacyPoint;
  Grant("GiveLegacy");
  Grant("GiveLegacy3");
  EXPECT_EQ(g.legacyData.legacyPoint, legacy + 500'000'003);
  g.legacyData.legacyPoint = INT64_MAX - 1;
  Grant("GiveLegacy");
  EXPECT_EQ(g.legacyData.legacyPoint, INT64_MAX);  // saturates

  const size_t offers = g.warMissions.size();
  Grant("GiveMission");
  EXPECT_EQ(g.warMissions.size(), offers + 6);

  const size_t orders = g.orderMission.size();
  Grant("GiveOrder");
  ASSERT_EQ(g.orderMission.size(), orders + 1);

  TroopManager* army = TroopManager::Instance();
  army->PlayerAdd({{TroopType::SpearMan, 10}});
  army->troopsLimit[TroopType::SpearMan] = 1'000'000;
  g.troopsMis[TroopType::SpearMan] = 2.0f;
  Grant("GiveTroop");
  EXPECT_EQ(TroopManager::GetTroopAmount(TroopType::SpearMan), 10 + 2 * 15);

  // The map filled with camps. While the camp's kind cannot be made, every empty cell fails, and says so.
  int empty = 0;
  for (const Cell* c : Map::Instance()->mapCells) empty += c->isEmpty ? 1 : 0;
  ASSERT_GT(empty, 0);
  const std::string kind = AllBuildings::Instance()->Template(AdmManager::kBuildingId)->GetComponent<Buildable>()->kind();
  const BuildableKind original = *FindBuildableKind(kind);
  BuildableKind broken = original;
  broken.make = [](engine::SceneObject*) -> Buildable* { return nullptr; };
  ReplaceBuildableKind(broken);
  MassageWindow::msg.clear();
  const AdmManager::BuildReport failing = AdmManager::Instance()->BuildBuilding();
  EXPECT_EQ(failing.built, 0);
  EXPECT_EQ(failing.failed, empty);
  EXPECT_NE(std::find(MassageWindow::msg.begin(), MassageWindow::msg.end(), "建造失败: " + std::to_string(empty) + " 格"),
            MassageWindow::msg.end());
  ReplaceBuildableKind(original);
  // Every empty cell taken, no failure; a second time changes nothing.
  const AdmManager::BuildReport first = AdmManager::Instance()->BuildBuilding();
  EXPECT_EQ(first.built, empty);
  EXPECT_EQ(first.failed, 0);
  for (const Cell* c : Map::Instance()->mapCells) EXPECT_FALSE(c->isEmpty);
  const AdmManager::BuildReport second = AdmManager::Instance()->BuildBuilding();
  EXPECT_EQ(second.built, 0);
  EXPECT_EQ(second.failed, 0);
  EXPECT_EQ(second.occupied, static_cast<int>(Map::Instance()->mapCells.size()));

  // The ages one by one to the last, unlocking their buildings and recording no age mission; then no further.
  const std::vector<std::string> missions = g.savedAgeMission;
  const int start = static_cast<int>(PlayerInfo::currentAge());
  size_t buildable = PlayerInfo::Instance()->allCanbuildID.size();
  // Each goes through the game's advance: its presentation shows, and the Steam age lays its 75 coal
  // deposits.
  auto coal = [] {
    int n = 0;
    for (const Cell* c : Map::Instance()->mapCells) n += c->type == CellType::CoalCell ? 1 : 0;
    return n;
  };
  const int coalBefore = coal();
  AgeUpgradeFx* fx = AgeUpgradeFx::InstanceIfAny();
  ASSERT_NE(fx, nullptr);
  for (int a = start + 1; a <= static_cast<int>(AgeType::MarConloneAge); ++a) {
    SCOPED_TRACE(a);
    fx->go->SetActive(false);
    Grant("UpGradeAge");
    EXPECT_EQ(static_cast<int>(PlayerInfo::currentAge()), a);
    EXPECT_TRUE(fx->go->activeSelf());
    EXPECT_EQ(AgeManager::Instance()->firstInto.back(), static_cast<AgeType>(a));
    EXPECT_GE(PlayerInfo::Instance()->allCanbuildID.size(), buildable);
    buildable = PlayerInfo::Instance()->allCanbuildID.size();
    if (static_cast<AgeType>(a) == AgeType::SteamAge) {
      EXPECT_EQ(coal() - coalBefore, 75);
    }
  }
  EXPECT_GT(buildable, 0u);
  EXPECT_FALSE(AdmManager::Instance()->UpGradeAge());
  Grant("UpGradeAge");
  EXPECT_EQ(PlayerInfo::currentAge(), AgeType::MarConloneAge);
  EXPECT_EQ(g.savedAgeMission, missions);

  // The authoring window opens from the panel; the panel closes.
  Grant("TechAssets");
  EXPECT_NE(UiQuery::Find("CreaterWindowT/Panel/Save"), nullptr);
  Grant("Exit");
  EXPECT_FALSE(PanelShown());
}
