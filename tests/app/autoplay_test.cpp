// The scripted player: its choices on small cities, its options, its hand-ins on a booted world, and a short
// run from a new world to the Copper age.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/game/auto_play.h"
#include "core/game_data.h"
#include "core/game_time.h"
#include "core/player_info.h"
#include "engine/json.h"
#include "play_fixture.h"
#include "military/battle_result.h"
#include "military/enemytroop_manager.h"
#include "military/troop_manager.h"
#include "progression/age_manager.h"
#include "progression/technology_system.h"

namespace {

using game::BuildOption;
using game::CityView;
using game::Need;

std::vector<BuildOption> Kinds() {
  return {
      {"采集营地", {{"食物", 5}}, {}, 6},
      {"农场", {{"食物", 12}}, {}, 40},
      {"屠宰场", {{"肉", 2}, {"兽皮", 2}}, {{"牲畜", 1}}, 75},
      {"牧场", {{"牲畜", 3}}, {}, 45},
      {"弓坊", {{"弓", 2}}, {{"木板", 2}, {"兽皮", 4}}, 75},
      {"帐篷", {}, {{"食物", 2}}, 8, false, true},
      {"投石营", {}, {{"石头", 2}}, 15, false, false, true},
  };
}

TEST(AutoplayStrategy, ChoosesTheCheapestOptionForTheNeed) {
  std::vector<BuildOption> options = Kinds();
  options.push_back({"农场", {{"食物", 12}}, {}, 3, true});  // an upgrade cheaper than any new building
  struct Case {
    std::string want;
    Need need;
    std::string id;
    bool upgrade;
  } cases[] = {
      {"食物", Need::Resource, "农场", true},
      {"兽皮", Need::Resource, "屠宰场", false},
      {"", Need::Manpower, "帐篷", false},
      {"", Need::Control, "投石营", false},
  };
  for (const Case& c : cases) {
    const auto choice = game::ChooseOption(options, c.want, c.need);
    ASSERT_TRUE(choice) << c.want;
    EXPECT_EQ(choice->id, c.id) << c.want;
    EXPECT_EQ(choice->upgrade, c.upgrade) << c.want;
  }
  EXPECT_FALSE(game::ChooseOption(options, "铁锭", Need::Resource)) << "nothing makes it";
}

TEST(AutoplayStrategy, WantsTheSlowestMissionAndFollowsWhatHoldsItsProducersBack) {
  CityView city;
  city.stock = {{"弓", 10}, {"肉", 140}, {"兽皮", 0}, {"牲畜", 0}};
  city.rate = {{"弓", 0.5}, {"肉", 2}};
  city.missions = {{"肉", 150}, {"弓", 60}};
  // 10 meat at 2 a pass comes within the minute's passes; 50 bows at half a pass do not.
  EXPECT_EQ(game::WantedResource(city), "弓");
  city.stock["肉"] = 0;
  city.rate["肉"] = 1;
  EXPECT_EQ(game::WantedResource(city), "肉") << "150 meat at 1 a pass is slower than 50 bows at 0.5";

  // No producer yet: build one of the resource itself.
  EXPECT_EQ(game::ResolveInput(city, "弓"), "弓");
  // The bow workshop gets no hides, the slaughterhouse no cattle: the pasture is what is missing.
  city.producers["弓"] = {2, 0, {{"木板", 2}, {"兽皮", 4}}, {{"木板", 0}, {"兽皮", 0}}, false};
  city.stock["木板"] = 50;  // planks in stock are not what holds it back
  city.producers["兽皮"] = {2, 0, {{"牲畜", 1}}, {{"牲畜", 0}}, false};
  EXPECT_EQ(game::ResolveInput(city, "弓"), "牲畜");
  // Slaughterhouses at full rate: more of them.
  city.producers["兽皮"] = {2, 2, {{"牲畜", 1}}, {{"牲畜", 1}}, false};
  EXPECT_EQ(game::ResolveInput(city, "弓"), "兽皮");
  // Short of manpower: answered as "" (a camp).
  city.producers["兽皮"].made = 0;
  city.producers["兽皮"].manpowerShort = true;
  EXPECT_EQ(game::ResolveInput(city, "弓"), "");

  // A mission that fills within the minute wants nothing.
  CityView done;
  done.stock = {{"食物", 290}};
  done.rate = {{"食物", 5}};
  done.missions = {{"食物", 300}};
  EXPECT_EQ(game::WantedResource(done), "");
}

TEST(AutoplayStrategy, DeliversHeldMissionsSellsOnlySurplusAndFeedsTheCamp) {
  CityView city;
  city.stock = {{"食物", 300}, {"木材", 199}, {"石头", 5000}, {"石器", 0}};
  city.rate = {{"食物", 3}, {"石头", 4}, {"木材", -1}};
  city.missions = {{"食物", 300, "m_food"}, {"木材", 200, "m_wood"}, {"石头", 0, "m_none"}};
  EXPECT_EQ(game::DeliverableMissions(city), std::vector<std::string>{"m_food"}) << "held, and asking for something";
  EXPECT_TRUE(game::ShouldSell(city, "石头", 2)) << "far past 60 passes of its consumption";
  EXPECT_FALSE(game::ShouldSell(city, "食物", 2)) << "the mission asks for all of it";
  EXPECT_FALSE(game::ShouldSell(city, "木材", 0)) << "consumed faster than made";
  EXPECT_FALSE(game::ShouldSell(city, "石头", 100)) << "kept for its consumers";

  const BuildOption camp = Kinds()[5];
  EXPECT_EQ(game::ShortInput(city, camp), "") << "food stock covers the camp";
  city.stock["食物"] = 10;
  city.rate["食物"] = -1;
  EXPECT_EQ(game::ShortInput(city, camp), "食物");
}

TEST(AutoplayStrategy, SellsForItsCellOnlyWhatTheCityCanSpare) {
  CityView city;
  city.rate = {{"食物", 40}, {"木材", 3}, {"石头", 10}};
  city.missions = {{"石头", 200}};
  city.manpowerSpare = 50;
  struct Case {
    game::PlacedView building;
    bool spare;
    const char* why;
  } cases[] = {
      {{"采集营地", {{"食物", 5}}, 0, false, true}, true, "food stays in surplus without it"},
      {{"伐木场", {{"木材", 4}}, 0, false, true}, false, "without it wood runs short"},
      {{"采石场", {{"石头", 4}}, 0, false, true}, false, "the age's mission asks for stone"},
      {{"屠宰场", {{"食物", 5}, {"木材", 4}}, 0, false, true}, false, "one of its outputs would run short"},
      {{"帐篷", {}, 20, true, false}, true, "the manpower has twice its points to spare"},
      {{"泥屋", {}, 40, true, false}, false, "the manpower would run short"},
      {{"长老会", {}, 0, false, false}, false, "research, control force and money are kept"},
  };
  for (const Case& c : cases) EXPECT_EQ(game::MaySpare(city, c.building), c.spare) << c.building.id << ": " << c.why;
}

TEST(AutoplayStrategy, StartsTheSailingLineThatGainsMostAndTheCityCanFeed) {
  CityView city;
  city.rate = {{"木材", 30}, {"食物", 25}, {"木板", 5}};
  const game::LineOption spice{"S_香料", 20, 20, "木材", 40};
  const game::LineOption furs{"S_毛皮", 20, 40, "食物", 30};
  const game::LineOption copper{"S_铜矿", 60, 24, "木板", 50};
  const game::LineOption loss{"S_亏本", -5, 1, "木材", 10};
  struct Case {
    std::vector<game::LineOption> lines;
    int32_t sailLeft;
    const char* pick;  // "" for none
    const char* why;
  } cases[] = {
      {{spice, furs}, 100, "S_香料", "food is made in too small a surplus for the furs"},
      {{spice, copper}, 100, "S_香料", "planks are made in too small a surplus for the copper"},
      {{spice}, 30, "", "the fleet has too little sail left"},
      {{loss}, 100, "", "a line that takes more than its goods are worth"},
      {{}, 100, "", "no line"},
  };
  for (const Case& c : cases) {
    const std::optional<game::LineOption> got = game::ChooseLine(c.lines, city, c.sailLeft);
    EXPECT_EQ(got ? got->id : std::string(), c.pick) << c.why;
  }
  city.rate["木板"] = 24;
  EXPECT_EQ(game::ChooseLine({spice, copper}, city, 100)->id, "S_铜矿") << "the greater gain, now that planks suffice";
}

TEST(AutoplayOptions, ParsesTheToolsOptionsAndRefusesBadOnes) {
  std::string error;
  const auto o = game::ParseAutoplayOptions({"--hours", "2.5", "--seed", "7", "--until", "IronAge", "--data-dir", "d"},
                                            error);
  ASSERT_TRUE(o) << error;
  EXPECT_DOUBLE_EQ(o->hours, 2.5);
  EXPECT_EQ(o->seed, 7u);
  EXPECT_EQ(o->until, AgeType::IronAge);
  EXPECT_EQ(o->dataDir, "d");
  const auto defaults = game::ParseAutoplayOptions({}, error);
  ASSERT_TRUE(defaults);
  EXPECT_DOUBLE_EQ(defaults->hours, 48);
  EXPECT_EQ(defaults->until, AgeType::SteamAge);
  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{"--hours", "-1"}, {"--hours", "x"}, {"--seed", "-3"}, {"--until", "Bronze"},
        {"--speed", "2"}, {"--hours"}}) {
    error.clear();
    EXPECT_FALSE(game::ParseAutoplayOptions(bad, error)) << bad.front();
    EXPECT_FALSE(error.empty()) << bad.front();
  }
}

struct AutoplayWorld : PlayFixture {
  AutoplayWorld() { prefix = "autoplay_world"; }
};

// Held missions are handed in at the passes the player acts, one a pass, not a pass late; the research the
// points already buy comes before the last one, which moves the age on.
TEST_F(AutoplayWorld, HandsInAHeldMissionEachPassAndResearchesBeforeTheOneThatMovesTheAge) {
  ASSERT_TRUE(BootGame());
  const std::vector<AgeMissonSO>& missions = AgeManager::Instance()->MissionsOf(AgeType::PrimitiveAge);
  ASSERT_GE(missions.size(), 2u);
  std::map<std::string, int64_t> asked;
  for (const AgeMissonSO& m : missions) asked[m.resID] += m.amount;
  for (const auto& [id, amount] : asked) GameData::I().playerRes[id] = 2 * amount;  // what the passes use meanwhile
  TechnologySystem* techs = TechnologySystem::Instance();
  GameData::I().allShowenTechName = {"采集"};
  techs->RefreshTech();
  ASSERT_NE(techs->FindShown("采集"), nullptr);
  PlayerInfo::SetCurrentTech((*techs->allTech.find("采集"))->cost);

  game::AutoPlayer player;
  const GameTime* time = GameTime::Instance();
  const int64_t start = time->passesCompleted;
  int64_t researchedAt = -1, advancedAt = -1;
  std::vector<int64_t> handedInAt;
  for (int frame = 0; frame < 20 * 40 && advancedAt < 0; ++frame) {
    engine::FrameLoop::Step(1.25f / 20);
    player.Step();
    const int64_t pass = time->passesCompleted - start;
    if (static_cast<size_t>(AgeManager::Instance()->DoneCount()) > handedInAt.size()) handedInAt.push_back(pass);
    if (researchedAt < 0 && TechnologySystem::IsTechDone("采集")) researchedAt = pass;
    if (PlayerInfo::currentAge() != AgeType::PrimitiveAge) advancedAt = pass;
  }
  ASSERT_EQ(handedInAt.size(), missions.size());
  ASSERT_GE(advancedAt, 0) << "the age never moved";
  for (size_t i = 1; i + 1 < handedInAt.size(); ++i) EXPECT_EQ(handedInAt[i], handedInAt[i - 1] + 1) << "mission " << i;
  ASSERT_GE(researchedAt, 0) << "the points bought nothing";
  EXPECT_EQ(researchedAt, handedInAt[handedInAt.size() - 2] + 1) << "researched the pass after the last but one";
  EXPECT_EQ(handedInAt.back(), researchedAt + 1) << "the last mission the pass after the research";
  EXPECT_EQ(advancedAt, handedInAt.back());
}

// A war offer the army beats is taken through its command and fought on the battle window to its result,
// whose choice is taken: the offer is gone, the win counted and paid, and the player is back in the city.
TEST_F(AutoplayWorld, TakesAWarOfferItWinsFightsItAndTakesTheResultsChoice) {
  ASSERT_TRUE(BootGame());
  TroopManager::Instance()->AddTroops(TroopType::SpearMan, 5000);
  WarMission weak;
  weak.missionName = "山贼";
  weak.difficulties = "简单";
  warmission::SetBattleForce(weak, BigInteger(100));
  weak.warRewardType = WarRewardType::Money;
  warmission::SetAmount(weak, BigInteger(39752));
  weak.timeLefe = 100000;
  EnemytroopManager::missions() = {weak};
  const BigInteger money = PlayerInfo::money();

  game::AutoPlayer player;
  BattleManager* battle = BattleManager::Instance();
  for (int frame = 0; frame < 20 * 600 && player.stats().wars == 0; ++frame) {
    engine::FrameLoop::Step(1.25f / 20);
    player.Step();
  }
  ASSERT_EQ(player.stats().wars, 1) << "no offer taken in 600 passes";
  auto inBattle = [&] {
    return battle->isBattle || battle->battleResultUI->shown() ||
           BattleWindowMgr::Instance()->battleWindow->window->activeInHierarchy();
  };
  for (int frame = 0; frame < 20 * 600 && (inBattle() || GameData::I().legacyData.warWinCount == 0); ++frame) {
    engine::FrameLoop::Step(1.25f / 20);
    player.Step();
  }
  EXPECT_EQ(GameData::I().legacyData.warWinCount, 1);
  EXPECT_FALSE(battle->isBattle);
  EXPECT_FALSE(battle->battleResultUI->shown()) << "the result's choice was taken";
  EXPECT_FALSE(BattleWindowMgr::Instance()->battleWindow->window->activeInHierarchy());
  EXPECT_TRUE(std::none_of(EnemytroopManager::missions().begin(), EnemytroopManager::missions().end(),
                           [&](const WarMission& m) { return warmission::SameOffer(m, weak); }));
  EXPECT_GE(PlayerInfo::money(), money + BigInteger(39752)) << "the plain reward paid";
}

// A change that breaks the first ages' progression fails here: a new world reaches the Stone age within the
// first game hour, and the Copper age after it.
TEST(AutoplayRun, ANewWorldReachesTheStoneAgeWithinAnHourAndTheCopperAgeFollowingTheTutorial) {
  game::AutoplayOptions o;
  o.hours = 2;
  o.until = AgeType::CopperAge;
  std::ostringstream out;
  ASSERT_EQ(game::RunAutoplay(o, out), 0) << out.str();
  const std::string text = out.str();
  const std::string last = text.substr(text.rfind('\n', text.size() - 2) + 1);
  const Json summary = Json::parse(last);
  EXPECT_EQ(summary["age"], "CopperAge");
  ASSERT_TRUE(summary["ageHours"].contains("StoneAge"));
  EXPECT_LT(summary["ageHours"]["StoneAge"].get<double>(), 1.0);
  EXPECT_GE(summary["missionsDone"].get<int>(), 8);
  EXPECT_GT(summary["buildings"].get<int>(), 2);
  // The tutorial's building steps are done and handed in, and the research building pays for research.
  EXPECT_GE(summary["tutorialSteps"].get<int>(), 5);
  EXPECT_GE(summary["techsResearched"].get<int>(), 1);
}

}  // namespace
