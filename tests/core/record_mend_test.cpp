// The load's drop of ids no catalogue knows: each room's catalogue checks its own fields, and the checks
// run, and warn, in one fixed order whatever order the rooms registered them in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/game_data.h"
#include "core/record_mend.h"
#include "engine/log.h"
#include "engine/process_state.h"
#include "engine/scene.h"
#include "military/sailling_system.h"
#include "military/tactics_mgr.h"
#include "progression/official_manager.h"
#include "progression/technology_system.h"
#include "support/unknown_ids.h"

namespace {

// The catalogues are filled by hand with a few known entries: technologies 采集 and 伐木, office 管家,
// tactic Tactic_Charge and land Land_Copper. Whatever else a record names counts as unknown to
// them.
struct UnknownIds : ::testing::Test {
  GameData record;
  std::vector<std::string> warnings;
  uint64_t logToken = 0;

  void SetUp() override {
    GameData::Bind(&record);
    engine::SceneObject* o = engine::CreateObject("catalogues");
    auto* techs = o->AddComponent<TechnologySystem>();
    // assign replaces the whole list, so the entries a test sees are these two whatever the
    // component held after it was added.
    techs->techs.assign(2, TechnologySO{});
    techs->techs[0].techNanme = "采集";
    techs->techs[1].techNanme = "伐木";
    auto* offices = o->AddComponent<OfficialManager>();
    offices->allOffAss.assign(1, OfficalAsset{});
    offices->allOffAss[0].allUnlockList.push_back(UnLockList{OfficalLevel::None, {"管家"}});
    auto* tactics = o->AddComponent<TacticsMgr>();
    tactics->allDic.clear();
    tactics->allDic.insert("Tactic_Charge", TacticsAsset{});
    auto* sail = o->AddComponent<SaillingSystem>();
    sail->landAsset.clear();
    sail->landAsset.insert("Land_Copper", LandAsset{});
    // The record as the catalogues' own loads left it: only what the test puts in.
    record = GameData();
    // The subscription comes last, so warnings raised while the catalogues were being set up are
    // not collected. A warning is cut at its first colon, which leaves the field name the tests
    // compare; one without a colon is kept whole, since find then gives npos.
    logToken = engine::LogStream().Subscribe([this](const std::string& m, const std::string&, engine::LogType type) {
      if (type == engine::LogType::Warning) warnings.push_back(m.substr(0, m.find(':')));
    });
  }
  void TearDown() override {
    // The subscriber holds this fixture's address, so it must go before the fixture does.
    engine::LogStream().Unsubscribe(logToken);
    engine::ResetProcessState();
  }
};

TEST_F(UnknownIds, EveryCatalogueChecksItsFieldsInTheFixedOrder) {
  std::vector<std::string> names;
  for (const recordmend::RegisteredIdCheck& c : recordmend::RegisteredIdChecks()) names.push_back(c.name);
  EXPECT_EQ(names, (std::vector<std::string>{"technologies", "offices", "general in command", "tactics", "lands"}));

  record = civtest::RecordWithUnknownIds();
  recordmend::DropUnknownIds(record);

  // Five checks give seven warnings, because a check may look after two fields: technologies and
  // offices each report two, the other three report one.
  EXPECT_EQ(warnings, (std::vector<std::string>{"allUnLockTechsID", "allShowenTechName", "officalData.allUnLockedOff",
                                                "officalData.characterList", "currentGeneral", "allGenerals.tacticID",
                                                "discoveredLandId"}));
  EXPECT_EQ(record.allUnLockTechsID, std::vector<std::string>{"采集"});
  EXPECT_EQ(record.allShowenTechName, std::vector<std::string>{"伐木"});
  EXPECT_EQ(record.officalData.allUnLockedOff, std::vector<std::string>{"管家"});
  EXPECT_FALSE(record.officalData.characterList.contains("无名之官"));
  EXPECT_TRUE(record.currentGeneral.empty());
  // The known tactic stays in the list twice: the drop goes by whether the id is known, not by
  // whether it repeats.
  EXPECT_EQ(record.allGenerals.find("G1")->tacticID, (std::vector<std::string>{"Tactic_Charge", "Tactic_Charge"}));
  EXPECT_EQ(record.discoveredLandId, std::vector<std::string>{"Land_Copper"});
}

// With an empty catalogue each id would look unknown, and a check run against it would strip good
// data from the record. The ids must therefore stay and no warning may appear.
TEST_F(UnknownIds, ACatalogueThatHoldsNothingChecksNothing) {
  TechnologySystem::Instance()->techs.clear();
  TacticsMgr::Instance()->allDic.clear();
  record.allUnLockTechsID = {"没有的科技"};
  record.allGenerals.insert("G1", General{});
  record.allGenerals.find("G1")->tacticID = {"Tactic_Nowhere"};
  recordmend::DropUnknownIds(record);
  EXPECT_EQ(record.allUnLockTechsID, std::vector<std::string>{"没有的科技"});
  EXPECT_EQ(record.allGenerals.find("G1")->tacticID, std::vector<std::string>{"Tactic_Nowhere"});
  EXPECT_TRUE(warnings.empty());
}

}  // namespace
