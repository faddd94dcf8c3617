// Technology discovery by chance, research, the bonuses the economy reads, and rebuilding the lists at a load.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "tech_fixture.h"

using Strings = std::vector<std::string>;

// Checks the technology rules without a window: the discovery threshold as plain arithmetic, then
// discovery, research, loading and the summed bonuses over the fixture's small data set. The
// scripted roll replaces chance, so a test can place a roll exactly on either side of a threshold
// and count how many were drawn. A technology waits as a listener once its prerequisite is
// researched, moves to the shown list when a check discovers it, and leaves that list when
// researched. The system's lists and the record's names are compared side by side because a load
// rebuilds the former from the latter.
TEST(TechThreshold, FromProductionAgainstTheNeededAmounts) {
  struct Case {
    const char* what;
    int32_t chance;
    std::vector<Res> need;
    std::map<std::string, int64_t> produced;
    int32_t threshold;
    int32_t addtional;  ///< -1: not written (the check stopped at a resource)
  } cases[] = {
      {"at the amount blocks", 20, {{"木材", 100}}, {{"木材", 100}}, 0, -1},
      {"one above the amount", 20, {{"木材", 100}}, {{"木材", 101}}, 25, 5},
      {"450 of 100", 20, {{"木材", 100}}, {{"木材", 450}}, 40, 20},
      {"far above falls back to 80", 20, {{"木材", 100}}, {{"木材", 10000}}, 80, 500},
      {"a total of exactly 100", 50, {{"木材", 10}}, {{"木材", 40}}, 100, 50},
      {"a half rounds to even", 10, {{"木材", 10}}, {{"木材", 15}}, 12, 2},
      {"and up to the even one", 30, {{"木材", 10}}, {{"木材", 15}}, 38, 8},
      {"the average of two, truncated", 20, {{"木材", 10}, {"石头", 10}}, {{"木材", 30}, {"石头", 20}}, 32, 12},
      {"one of two short blocks", 20, {{"木材", 10}, {"石头", 10}}, {{"木材", 30}, {"石头", 5}}, 0, -1},
      {"nothing needed: the chance alone", 30, {}, {}, 30, 0},
      {"an amount of 0 counts as 1", 20, {{"木材", 0}}, {{"木材", 3}}, 35, 15},
      {"no overflow on huge production", 100, {{"木材", 1}}, {{"木材", INT64_MAX}}, 80, INT32_MAX},
  };
  // Each resource adds its whole multiple of the need times a quarter of the chance: 450 of 100
  // gives 4 × 20 × 0.25 = 20, so 20 + 20 = 40. Several resources are averaged: 15 and 10 give
  // 12.5, cut to 12. A total above 100 becomes 80, while exactly 100 stands.
  for (const Case& c : cases) {
    ResourcesCheck check;
    check.chance = c.chance;
    check.resourceNeed = c.need;
    // A value the calculation does not produce here, so a blocked check can be told from one that
    // added 0.
    check.addtionalChance = -1;
    const int32_t t = check.Threshold([&](const std::string& id) {
      auto it = c.produced.find(id);
      // A resource missing from the table counts as not produced.
      return it == c.produced.end() ? int64_t{0} : it->second;
    });
    EXPECT_EQ(t, c.threshold) << c.what;
    EXPECT_EQ(check.addtionalChance, c.addtional) << c.what;
  }
}

TEST_F(TechFixture, DiscoveryByChanceFollowsThePrerequisites) {
  system->RefreshTech();
  // Without prerequisite: the fire waits, and so does the language, which has no condition at all.
  EXPECT_EQ(Names(system->currentListeners), (Strings{"火", "语言"}));

  // Production must be above the needed amount, not equal to it.
  Produce("木材", 10);  // exactly the amount: blocked before any roll
  system->TechCheck();
  EXPECT_EQ(roll.asked, 0);
  EXPECT_TRUE(system->allShowenTech.empty());

  Produce("木材", 45);  // 4 × 20 × 0.25 = 20 above the chance: below 40 discovers
  roll.next = {40};
  system->TechCheck();
  EXPECT_TRUE(system->allShowenTech.empty()) << "a roll of 40 is not below 40";
  roll.next = {39};
  // The missed roll left 火 among the listeners and the production is unchanged, so the same
  // threshold of 40 applies again.
  system->TechCheck();
  EXPECT_EQ(Names(system->allShowenTech), (Strings{"火"}));
  EXPECT_EQ(record.allShowenTechName, (Strings{"火"}));
  EXPECT_EQ(Names(system->currentListeners), (Strings{"语言"}));
  ASSERT_EQ(MassageWindow::msg.size(), 1u);
  EXPECT_EQ(MassageWindow::msg[0], "我们发现了新的技术“火”请查看科技面板");

  // Researching it makes both dependants wait at once; both are found by one later check.
  record.techPoint = 20;
  ASSERT_TRUE(progcmd::Research("火").ok);
  EXPECT_EQ(Names(system->currentListeners), (Strings{"语言", "陶器", "轮子"}));
  int shown = 0;
  // Subscribed after 火 was found, so this counts 2 while the message list, which includes 火, holds
  // 3.
  system->OnNewTechShown.Subscribe([&] { ++shown; });
  Produce("石头", 6);
  // One roll for each dependant: 石头 at 6 is above the 5 that 陶器 needs. 语言 has no condition and
  // takes no roll, otherwise it would use up the first one.
  roll.next = {0, 0};
  system->TechCheck();
  EXPECT_EQ(Names(system->allShowenTech), (Strings{"陶器", "轮子"})) << "a discovery must not skip the next listener";
  EXPECT_EQ(record.allShowenTechName, (Strings{"陶器", "轮子"}));
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(MassageWindow::msg.size(), 3u);
  EXPECT_EQ(Names(system->currentListeners), (Strings{"语言"}));
}

TEST_F(TechFixture, TheCheckRunsEveryThirtyClockTicks) {
  system->RefreshTech();
  Produce("木材", 45);
  // One tick short of the interval.
  for (int i = 0; i < 29; ++i) time->TimePass.Invoke();
  EXPECT_EQ(roll.asked, 0);
  time->TimePass.Invoke();
  EXPECT_EQ(roll.asked, 1);  // the fire; the language draws nothing
  // No rolls are listed, so the first check drew 100 and 火 is still waiting to be rolled for in
  // the second.
  for (int i = 0; i < 30; ++i) time->TimePass.Invoke();
  EXPECT_EQ(roll.asked, 2);
}

TEST_F(TechFixture, ResearchChecksThePointsAtThePressAndAppliesOnce) {
  record.allShowenTechName = {"火"};
  system->RefreshTech();
  // One below the cost of 20.
  record.techPoint = 19;
  EXPECT_FALSE(progcmd::Research("火").ok) << "a stale button must not push the points below 0";
  EXPECT_EQ(record.techPoint, 19);
  EXPECT_EQ(system->GetFix("木材"), 0.0f);

  record.techPoint = 25;
  ASSERT_TRUE(progcmd::Research("火").ok);
  // 25 less the cost of 20.
  EXPECT_EQ(record.techPoint, 5);
  EXPECT_FLOAT_EQ(system->GetFix("木材"), 0.05f);
  EXPECT_EQ(record.allUnLockTechsID, (Strings{"火"}));
  EXPECT_TRUE(record.allShowenTechName.empty());
  EXPECT_TRUE(system->allShowenTech.empty());

  record.techPoint = 100;
  // Points are plentiful from here on, so both refusals come from the state of the technology, and
  // neither may take points.
  EXPECT_FALSE(progcmd::Research("火").ok) << "researched already";
  EXPECT_FALSE(progcmd::Research("陶器").ok) << "not discovered yet";
  EXPECT_EQ(record.techPoint, 100);
  EXPECT_FLOAT_EQ(system->GetFix("木材"), 0.05f);
  EXPECT_EQ(record.allUnLockTechsID, (Strings{"火"}));
}

TEST_F(TechFixture, ALoadRestoresTheListsAndEachEffectOnce) {
  // 火 is listed twice as researched and, below, also as discovered. The load keeps its first entry
  // and drops it from the discovered names, since a researched technology is no longer on offer.
  record.allUnLockTechsID = {"火", "轮子", "火"};
  record.allShowenTechName = {"陶器", "火", "旧版本的科技"};
  system->OnLoad();
  EXPECT_EQ(record.allUnLockTechsID, (Strings{"火", "轮子"}));
  EXPECT_EQ(record.allShowenTechName, (Strings{"陶器", "旧版本的科技"})) << "an unknown name is kept";
  EXPECT_EQ(Names(system->allShowenTech), (Strings{"陶器"}));
  // 陶器 has its prerequisite but is already discovered, so it does not wait for a roll.
  EXPECT_EQ(Names(system->currentListeners), (Strings{"语言"}));
  // Locked means not researched: a discovered technology stays in this list until then.
  EXPECT_EQ(Names(system->allLockTechList), (Strings{"陶器", "语言"}));

  // A second refresh (a sale starts a new world in the same scene) gives exactly the same state.
  const float wood = system->GetFix("木材");
  // 0.05 from 火 and 0.10 from 轮子; applying the doubled 火 twice would give 0.20.
  EXPECT_FLOAT_EQ(wood, 0.15f);
  // Each refresh must start its sums and lists from nothing, or the bonuses and the technologies
  // would pile up with each round.
  for (int i = 0; i < 2; ++i) {
    system->RefreshTech();
    EXPECT_FLOAT_EQ(system->GetFix("木材"), wood);
    EXPECT_FLOAT_EQ(system->GetFix("石头"), 0.05f);
    EXPECT_EQ(system->allTech.size(), 4u);
    EXPECT_EQ(Names(system->allShowenTech), (Strings{"陶器"}));
    EXPECT_EQ(Names(system->currentListeners), (Strings{"语言"}));
    EXPECT_EQ(system->allLockTechList.size(), 2u);
  }
}

TEST_F(TechFixture, TheEconomyReadsTheSummedBonuses) {
  record.allShowenTechName = {"火"};
  system->RefreshTech();
  record.techPoint = 1000;
  ASSERT_TRUE(progcmd::Research("火").ok);
  record.allShowenTechName = {"陶器", "轮子"};
  // Takes up the two names just written to the record; 火 is applied again from the researched
  // list, so its bonus is kept.
  system->RefreshTech();
  // Researched before 陶器 on purpose: stone then enters the sums ahead of clay. A load would apply
  // them in the records' order and put clay first.
  ASSERT_TRUE(progcmd::Research("轮子").ok);
  ASSERT_TRUE(progcmd::Research("陶器").ok);  // its troop entry changes nothing
  struct Row {
    const char* resID;
    float rate;
  } rows[] = {{"木材", 0.15f}, {"石头", 0.05f}, {"陶土", 0.2f}, {"铁", 0.0f}};
  for (const Row& r : rows) EXPECT_FLOAT_EQ(PlayerInfo::GetResourcesRate(r.resID), r.rate) << r.resID;
  // The order the bonuses were first added in, which the bonus panel shows.
  Strings order;
  for (const auto& [id, rate] : system->allresourceFix) order.push_back(id);
  EXPECT_EQ(order, (Strings{"木材", "石头", "陶土"}));
  // The player's bonus detail names the research part.
  EXPECT_FLOAT_EQ(PlayerInfo::GetResourcesRateDetial("木材")[1].fixRate, 0.15f);
  EXPECT_EQ(PlayerInfo::GetResourcesRateDetial("木材")[1].fixType, "科技");
}

TEST_F(TechFixture, EffectsDescribeThemselves) {
  system->RefreshTech();
  Technology* pottery = *system->allTech.find("陶器");
  ASSERT_EQ(pottery->attributes.size(), 2u);
  EXPECT_EQ(pottery->attributes[0]->GetDes(), "提高 陶土名产量 20%");
  EXPECT_EQ(pottery->attributes[1]->GetDes(), "") << "a troop entry shows an empty row";
  // The export form uses the resource id and the raw rate, where the description uses the display
  // name and a percentage. The casts are to references, so an effect of another type throws and
  // fails the test.
  EXPECT_EQ(dynamic_cast<ProductFix&>(*pottery->attributes[0]).ToExcel(), "陶土:0.2");
  EXPECT_EQ(dynamic_cast<ResourcesCheck&>(*pottery->showCondition).ToExcel(), "石头:5");
  EXPECT_EQ(dynamic_cast<TroopAttributeFix&>(*pottery->attributes[1]).ToExcel(), "Hp:0.1");
  // No condition at all, which is why 语言 goes on waiting in the tests above without drawing a
  // roll.
  EXPECT_EQ((*system->allTech.find("语言"))->showCondition, nullptr);
  EXPECT_EQ(system->techs[1].Compare(), 1 * 10000 + 2 * 1000 + 2);

  TechTroopFix troops;
  troops.troopType = TroopType::SpearMan;
  // Two entries, to show how the lines are joined.
  troops.fix = {TroopAttributeFix{}, TroopAttributeFix{}};
  troops.fix[0].type = TroopAttributeType::Hp;
  troops.fix[0].rate = 0.1f;
  troops.fix[1].type = TroopAttributeType::Combat;
  troops.fix[1].rate = 0.25f;
  // One line per entry with a break between them and none at the end. The rate is shown times 100
  // without a percent sign: 0.25 becomes 25.
  EXPECT_EQ(troops.GetDes(), "提高 SpearMan Hp 10\r\n提高 SpearMan Combat 25");
}
