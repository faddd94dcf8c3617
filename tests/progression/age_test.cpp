// The ages over the game's own data: the check of an age, the advance and its order, the unlocks at a load and
// for a civilisation, the delivery of missions, and the last age.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "city/city_fixture.h"
#include "progression/age_cmd.h"
#include "progression/age_manager.h"
#include "progression/guide_manager.h"
#include "progression/player_ky_fix.h"

namespace {

// Drives the age manager over the shipped data, with no map started, by changing the record and
// the current age and then reading back what became buildable. Hold stocks what an age's missions
// ask, progcmd::DeliverAgeMission pays them one by one, and SetMissionDone marks them without
// payment where only the check matters. Completing the last mission of an age by delivery starts
// the advance within the same call. The manager and the player outlive one table row, so looping
// tests clear the lists before each case.
struct AgeTest : CityFixture {
  AgeManager* ages = nullptr;

  void SetUp() override {
    startMap = false;
    Build(CIV_SOURCE_DIR "/data");
    ages = AgeManager::Instance();
  }
  bool CanBuild(const std::string& id) const {
    const auto& list = player->allCanbuildID;
    return std::find(list.begin(), list.end(), id) != list.end();
  }
  // Counts entries instead of asking for presence: a building unlocked twice gives 2 here, while
  // CanBuild would still say true.
  int Times(const std::string& id) const {
    const auto& list = player->allCanbuildID;
    return static_cast<int>(std::count(list.begin(), list.end(), id));
  }
  /// Holds exactly what every mission of the age asks.
  void Hold(AgeType age) {
    // Assigns instead of adding, so any earlier stock is replaced and the missions of one age must
    // each ask for a different resource.
    for (const AgeMissonSO& m : ages->MissionsOf(age)) record.playerRes[m.resID] = m.amount;
  }
};

}  // namespace

TEST_F(AgeTest, AnAgeIsCompleteOnlyWithMissionsAllDone) {
  ASSERT_FALSE(ages->MissionsOf(AgeType::PrimitiveAge).empty());
  EXPECT_FALSE(ages->CheckAge(AgeType::PrimitiveAge));
  EXPECT_FALSE(ages->CheckAge(AgeType::SteamAge)) << "an age without missions is never complete";
  const auto& missions = ages->MissionsOf(AgeType::PrimitiveAge);
  // Stops one before the last mission, so three missions mark 0 and 1. Writing i + 1 < size also
  // keeps an empty list from wrapping, as size - 1 would.
  for (size_t i = 0; i + 1 < missions.size(); ++i) ages->SetMissionDone(missions[i].id);
  EXPECT_FALSE(ages->CheckAge(AgeType::PrimitiveAge));
  ages->SetMissionDone(missions.back().id);
  EXPECT_TRUE(ages->CheckAge(AgeType::PrimitiveAge));
}

TEST_F(AgeTest, TheLastDeliveryAdvancesTheAgeInItsOrder) {
  ages->OnLoadUnlock();
  ASSERT_TRUE(CanBuild("伐木场"));
  ASSERT_FALSE(CanBuild("农场"));
  std::vector<std::string> events;  // what the unlock listeners saw
  // Each event joins the age at the moment of the broadcast with a "+" if 农场 is already listed, so
  // one string proves both halves of the order.
  ages->OnAgeUnLock.Subscribe([&] { events.push_back(std::string(ToString(PlayerInfo::currentAge())) + (CanBuild("农场") ? "+" : "")); }, this);
  const int checks = GuideManager::checks;

  Hold(AgeType::PrimitiveAge);
  // Whatever share of 食物 the missions take, 7 must be left at the end; a delivery that emptied the
  // stock would leave 0.
  record.playerRes["食物"] += 7;  // a little more than asked: the rest stays
  const auto& missions = ages->MissionsOf(AgeType::PrimitiveAge);
  for (size_t i = 0; i + 1 < missions.size(); ++i) ASSERT_TRUE(progcmd::DeliverAgeMission(missions[i].id).ok);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(PlayerInfo::currentAge(), AgeType::PrimitiveAge);

  ASSERT_TRUE(progcmd::DeliverAgeMission(missions.back().id).ok);
  // Both unlock broadcasts come while the age is still the old one, with the new age's buildings listed.
  EXPECT_EQ(events, (std::vector<std::string>{"PrimitiveAge+", "PrimitiveAge+"}));
  EXPECT_EQ(PlayerInfo::currentAge(), AgeType::StoneAge);
  EXPECT_EQ(GuideManager::checks, checks + 1);
  EXPECT_EQ(ages->firstInto.back(), AgeType::StoneAge);
  EXPECT_EQ(record.firstEnableAgeType, ages->firstInto);
  EXPECT_EQ(record.savedAgeMission.size(), missions.size());
  EXPECT_EQ(PlayerInfo::GetRes("食物"), 7);
  EXPECT_EQ(PlayerInfo::GetRes(missions.back().resID), 0) << "paid after the age moved on";
  // The handler holds the local events by reference, so it has to go before the test returns.
  ages->OnAgeUnLock.UnsubscribeOwner(this);
}

TEST_F(AgeTest, AMissionIsPaidOnceAndNeverWithTooLittle) {
  const AgeMissonSO mission = ages->MissionsOf(AgeType::PrimitiveAge).front();
  record.playerRes[mission.resID] = mission.amount - 1;
  EXPECT_FALSE(progcmd::DeliverAgeMission(mission.id).ok);
  EXPECT_FALSE(ages->IsMissionDone(mission.id));
  EXPECT_EQ(PlayerInfo::GetRes(mission.resID), mission.amount - 1);

  // Three times the price tells the outcomes apart: one payment leaves two prices, while a second
  // tap that also charged would leave one.
  record.playerRes[mission.resID] = mission.amount * 3;
  EXPECT_TRUE(progcmd::DeliverAgeMission(mission.id).ok);
  EXPECT_FALSE(progcmd::DeliverAgeMission(mission.id).ok) << "a second tap on a done mission";
  EXPECT_EQ(PlayerInfo::GetRes(mission.resID), mission.amount * 2);
  EXPECT_EQ(record.savedAgeMission, (std::vector<std::string>{mission.id}));
  EXPECT_FALSE(progcmd::DeliverAgeMission("no_such_mission").ok);
}

TEST_F(AgeTest, ALoadUnlocksEveryAgeUpToTheCurrentAndOwesACompletedAdvance) {
  struct Case {
    AgeType saved;
    bool allDone;
    AgeType after;
    const char* listed;
    const char* notListed;
  };
  const Case cases[] = {
      {AgeType::IronAge, false, AgeType::IronAge, "铜矿场", "风车农场"},
      {AgeType::PrimitiveAge, true, AgeType::StoneAge, "农场", "铜矿场"},
      {AgeType::SteamAge, false, AgeType::SteamAge, "焦炭厂", "电线厂"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToString(c.saved));
    // The first row lists 铜矿场, which the second row must not find, so the buildings and the done
    // missions cannot carry over between cases.
    player->allCanbuildID.clear();
    ages->ageMissionByResult.clear();
    PlayerInfo::SetCurrentAge(c.saved);
    if (c.allDone)
      for (const AgeMissonSO& m : ages->MissionsOf(c.saved)) ages->SetMissionDone(m.id);
    ages->CheckPlayerAge();
    EXPECT_EQ(PlayerInfo::currentAge(), c.after);
    // 伐木场 opens with the first age. Finding it after a load in IronAge or SteamAge shows that the
    // earlier ages are unlocked too, not just the saved one.
    EXPECT_TRUE(CanBuild("伐木场"));
    EXPECT_TRUE(CanBuild(c.listed));
    EXPECT_FALSE(CanBuild(c.notListed));
  }
}

TEST_F(AgeTest, TheCivilisationsOwnBuildingsFollowTheAge) {
  // 丝绸坊 is China's own building of the Copper age.
  struct Case {
    CiviliztionType ky;
    AgeType age;
    int listed;
  };
  // The list is empty before every row, so China at SailAge gets the Copper age's building only if
  // the unlock walks through the earlier ages as well.
  const Case cases[] = {{CiviliztionType::China, AgeType::StoneAge, 0},
                        {CiviliztionType::China, AgeType::CopperAge, 1},
                        {CiviliztionType::China, AgeType::SailAge, 1},
                        {CiviliztionType::Japan, AgeType::SailAge, 0},
                        {CiviliztionType::None, AgeType::SailAge, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(ToString(c.ky)) + " " + ToString(c.age));
    player->allCanbuildID.clear();
    ages->UnlockUnqueBuilding(c.age, c.ky);
    ages->UnlockUnqueBuilding(c.age, c.ky);  // never listed twice
    EXPECT_EQ(Times("丝绸坊"), c.listed);
  }
  player->allCanbuildID.clear();
  ages->UnlockUnqueBuilding(AgeType::SailAge, CiviliztionType::Japan);
  // Japan does get a building of its own at SailAge, so the 0 in its row above means the wrong
  // civilisation and not an unlock that did nothing.
  EXPECT_TRUE(CanBuild("武士营"));
}

TEST_F(AgeTest, NoAdvanceGoesPastTheLastAge) {
  PlayerInfo::SetCurrentAge(AgeType::ITAge);
  // ITAge is the last age but one: this advance succeeds, and the next has nowhere to go and must
  // answer false.
  EXPECT_TRUE(ages->AdvanceAge());
  EXPECT_EQ(PlayerInfo::currentAge(), AgeType::MarConloneAge);
  EXPECT_FALSE(ages->AdvanceAge());
  ages->UnlockNextAge();
  EXPECT_EQ(PlayerInfo::currentAge(), AgeType::MarConloneAge);
}

TEST_F(AgeTest, TheAgeRegistriesAnswerForUnknownAges) {
  EXPECT_EQ(ages->GetAge("no such resource"), AgeType::PrimitiveAge);
  EXPECT_EQ(ages->GetAgeTroop(-1), nullptr);
  // Drops the loaded troops so that the exact lists below hold just the two added here.
  ages->ageTroopList.clear();
  ages->AddTroopInAge(AgeType::PrimitiveAge, TroopType::ThrowRock);
  ages->AddTroopInAge(AgeType::CopperAge, TroopType::EliteCavaty);
  // Nothing was added for IronAge, yet the answer is the list holding ThrowRock from PrimitiveAge.
  // A non-null answer is therefore not proof that the age has troops of its own;
  // GetTroopTypesBeforeAge gathers both earlier entries.
  ASSERT_NE(ages->GetAgeTroop(static_cast<int>(AgeType::IronAge)), nullptr);
  EXPECT_EQ(*ages->GetAgeTroop(static_cast<int>(AgeType::IronAge)), std::vector<TroopType>{TroopType::ThrowRock});
  EXPECT_EQ(ages->GetTroopTypesBeforeAge(AgeType::IronAge),
            (std::vector<TroopType>{TroopType::ThrowRock, TroopType::EliteCavaty}));
}
