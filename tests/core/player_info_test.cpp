// The player economy: stock rules, money floor, pass closing, GDP, stability and residence tiers.
#include <gtest/gtest.h>

#include <optional>

#include "city/building.h"
#include "city/building_kinds.h"
#include "core/game_data.h"
#include "core/game_time.h"
#include "core/player_info.h"
#include "engine/frame_loop.h"
#include "engine/scene.h"
#include "shell/localization.h"

namespace {

// Checks the player's economy against a record bound as the current game data, with a fresh player
// component for each test. Stock and money go through PlayerInfo's static functions, and their
// results are read from the bound record. The pass tests call OnBuildingRefreshBegin, then the Add
// functions, then OnBuildingRefreshOver or DoRefreshGDP, since closing works on what was added
// since the begin. Protection, control force sums, research buildings and localization are static
// state, which the tests set by hand.
struct EconomyFixture : ::testing::Test {
  GameData record;
  PlayerInfo* player = nullptr;
  void SetUp() override {
    GameData::Bind(&record);
    player = engine::CreateObject("player")->AddComponent<PlayerInfo>();
  }
  void SetBasePrice(const std::string& id, int32_t price) { record.resPrice[id].basePrice = price; }
  // Empties the whole stock first. No amount means no entry at all, which the tests keep apart
  // from an entry of zero.
  void Stock(const char* id, std::optional<int64_t> amount) {
    record.playerRes.clear();
    if (amount) record.playerRes[id] = *amount;
  }
};

}  // namespace

// Adding a negative amount goes through only if the stock covers it: 8 - 5 gives 3, but 3 stays 3,
// and a missing entry becomes 0. MinusRes ignores the sign, so -5 takes 5 from 8, stops at 0 when
// 2 are left, and creates no entry for a missing resource.
TEST_F(EconomyFixture, AddAndMinusRes) {
  struct Case {
    bool add;
    std::optional<int64_t> before;
    int64_t amount;
    std::optional<int64_t> after;
  } cases[] = {
      {true, std::nullopt, -5, 0}, {true, 3, -5, 3},  {true, 8, -5, 3},          {true, std::nullopt, 7, 7},
      {false, 8, -5, 3},           {false, 2, -5, 0}, {false, std::nullopt, 5, std::nullopt},
  };
  for (const auto& c : cases) {
    Stock("A", c.before);
    if (c.add) {
      PlayerInfo::AddRes("A", c.amount);
    } else {
      PlayerInfo::MinusRes("A", c.amount);
    }
    const int64_t* got = record.playerRes.find("A");
    // Fatal on purpose: past this line both sides agree on whether an entry exists, so neither
    // dereference below can hit an empty value.
    ASSERT_EQ(got != nullptr, c.after.has_value()) << (c.add ? "add " : "minus ") << c.amount;
    if (got) {
      EXPECT_EQ(*got, *c.after) << (c.add ? "add " : "minus ") << c.amount;
    }
  }
  // The last case left the stock empty, so a size of 0 shows that an empty id adds no entry.
  PlayerInfo::MinusRes("", 5);
  EXPECT_EQ(record.playerRes.size(), 0u);
  Stock("A", std::numeric_limits<int64_t>::max() - 1);
  PlayerInfo::AddRes("A", 10);
  EXPECT_EQ(record.playerRes.at("A"), std::numeric_limits<int64_t>::max()) << "a full stock stays full";
}

TEST_F(EconomyFixture, MoneyNeverBelowZero) {
  PlayerInfo::SetMoney(10);
  // 10 - 25 would be -15 and is floored to 0, so the next add starts from 0 and not from a debt.
  PlayerInfo::AddMoney(-25);
  EXPECT_EQ(record.money, "0");
  PlayerInfo::AddMoney(BigInteger::Pow(10, 40));
  EXPECT_EQ(PlayerInfo::money(), BigInteger::Pow(10, 40));
}

TEST_F(EconomyFixture, MoneyTextStaysTheTruthAcrossAddsAndDirectWrites) {
  // The text written for a value is its decimal text, across the 64-bit edges and beyond.
  for (const char* v : {"0", "7", "-1", "9223372036854775807", "9223372036854775808", "-9223372036854775808",
                        "-9223372036854775809", "18446744073709551616", "123456789012345678901234567890"}) {
    // The record's own setter has no floor: -1 stays -1 here, while PlayerInfo::AddMoney stops at
    // zero.
    record.SetMoney(BigInteger::Parse(v));
    EXPECT_EQ(record.money, v);
    EXPECT_EQ(record.Money(), BigInteger::Parse(v)) << v;
  }
  PlayerInfo::SetMoney(100);
  PlayerInfo::AddMoney(23);
  EXPECT_EQ(record.money, "123");
  // A write of the text itself (a load, a reset) is what the next read and add start from.
  record.money = "5000";
  EXPECT_EQ(PlayerInfo::money(), BigInteger(5000));
  PlayerInfo::AddMoney(1);
  EXPECT_EQ(record.money, "5001");
  // Empty text reads as zero and the read rewrites it to "0". Text that is no number also reads as
  // zero but is left as it stands until the next add, which starts from zero: "12x" plus 4 gives
  // "4".
  record.money = "";
  EXPECT_EQ(PlayerInfo::money(), BigInteger(0));
  EXPECT_EQ(record.money, "0");
  record.money = "12x";
  EXPECT_EQ(PlayerInfo::money(), BigInteger(0));
  EXPECT_EQ(record.money, "12x");
  PlayerInfo::AddMoney(4);
  EXPECT_EQ(record.money, "4");
  // A copy of the record reads its own text.
  GameData copy = record;
  copy.money = "77";
  EXPECT_EQ(copy.Money(), BigInteger(77));
  EXPECT_EQ(record.Money(), BigInteger(4));
}

TEST_F(EconomyFixture, ClosingAPassMovesProducedPointsToTheNext) {
  player->OnBuildingRefreshBegin();
  player->AddConsumablePoint(1234, CosumableType::Manpower);
  player->AddConsumablePoint(50, CosumableType::Worker);
  player->AddConsumablePoint(70, CosumableType::Energy);
  player->AddResProduction("A", 10);
  player->AddResCost("B", 3);
  // Closing turns 1234 manpower into a population of 123, a tenth rounded down, and hands all 1234
  // on as work power. The running counter returns to 0 for the next pass. Profit is production
  // minus cost, so B, with a cost of 3 and no production, ends at -3.
  player->OnBuildingRefreshOver();
  EXPECT_EQ(player->population, 123);
  EXPECT_EQ(player->_workPowerLeft, 1234);
  EXPECT_EQ(player->workerLeft, 50);
  EXPECT_EQ(player->energy, 70);
  EXPECT_EQ(player->manPowerCurrent, 0);
  EXPECT_EQ(PlayerInfo::GetProfit("A"), 10);
  EXPECT_EQ(PlayerInfo::GetProfit("B"), -3);
  EXPECT_EQ(player->resLoss.size(), 1u);
}

// A protected pass (the first after a load) closes nothing and its counters are dropped: the first real
// pass counts the city once (carried over, they doubled the population).
TEST_F(EconomyFixture, ProtectedPassCountsNothingTwice) {
  GameTime::startProtect = true;
  player->OnBuildingRefreshBegin();
  player->AddConsumablePoint(100, CosumableType::Manpower);
  player->AddConsumablePoint(8, CosumableType::Worker);
  player->OnBuildingRefreshOver();
  // While protected, work power is the largest 64-bit value, so a lack of manpower holds nothing
  // back before the first real pass.
  EXPECT_EQ(player->_workPowerLeft, std::numeric_limits<int64_t>::max());
  EXPECT_EQ(player->manPowerCurrent, 0);
  EXPECT_EQ(player->closedPasses, 0);
  EXPECT_EQ(player->Stability(), 1.5f);
  // The flag is static and would outlive this test. The second pass then yields 100 / 10 = 10
  // people; 20 would mean that the protected pass had leaked in.
  GameTime::startProtect = false;
  player->OnBuildingRefreshBegin();
  player->AddConsumablePoint(100, CosumableType::Manpower);
  player->AddConsumablePoint(8, CosumableType::Worker);
  player->OnBuildingRefreshOver();
  EXPECT_EQ(player->population, 10);
  EXPECT_EQ(player->workerLeft, 8);
  EXPECT_EQ(player->closedPasses, 1);
}

TEST_F(EconomyFixture, TroopAndTechIncomeEveryFourthPass) {
  // A research building that makes 7 points a minute.
  auto* school = engine::CreateObject("school")->AddComponent<TechBuilding>();
  school->techIncome = 7;
  school->lastTechProfress = 1.0f / 60.0f;
  TechBuilding::allTechBuilding.push_back(school);
  std::vector<int> at;
  for (int pass = 1; pass <= 12; ++pass) {
    // -1 marks the income as untouched, so any other value after the pass shows that this pass
    // wrote it.
    record.techIncome = -1;
    player->OnBuildingRefreshBegin();
    player->OnBuildingRefreshOver();
    if (record.techIncome != -1) at.push_back(pass);
  }
  EXPECT_EQ(at, (std::vector<int>{4, 8, 12}));
  EXPECT_EQ(record.techIncome, 7);
}

TEST_F(EconomyFixture, GdpValuesProductionAndShortages) {
  SetBasePrice("A", 5);
  SetBasePrice("B", 20);
  struct Case {
    int64_t lossB;
    // Production is worth 10 * 5 = 50. A shortage of 2 B costs 40 and leaves 10; a shortage of 3
    // costs 60, and the result of -10 is floored to 0.
    const char* gdp;
  } cases[] = {{2, "10"}, {3, "0"}};
  for (const auto& c : cases) {
    player->OnBuildingRefreshBegin();
    player->AddResProduction("A", 10);
    player->AddResCost("B", c.lossB);
    player->DoRefreshGDP();
    EXPECT_EQ(player->lastGdp.ToString(), c.gdp);
  }
  // Products beyond 64 bits stay exact.
  SetBasePrice("A", std::numeric_limits<int32_t>::max());
  player->OnBuildingRefreshBegin();
  player->AddResProduction("A", std::numeric_limits<int64_t>::max());
  player->DoRefreshGDP();
  EXPECT_EQ(player->lastGdp,
            BigInteger(std::numeric_limits<int64_t>::max()) * BigInteger(std::numeric_limits<int32_t>::max()));
  EXPECT_EQ(record.gdps.back(), player->lastGdp.ToString());
}

TEST_F(EconomyFixture, StabilityFromControlForce) {
  struct Case {
    int64_t income, cost;
    float stability, amount;
  } cases[] = {
      {100, 100, 1.0f, 0.56f}, {400, 100, 1.5f, 1.0f}, {100, 0, 1.5f, 1.0f},
      {0, 100, 0.85f, 0.0f},   {0, 0, 1.0f, 0.56f},    {-50, 100, 0.85f, 0.0f},
  };
  // With the base income at zero, the ratio depends on the two static sums alone. No cost with
  // some income counts as the best case, nothing on both sides counts as balanced, and a negative
  // income counts like none.
  player->baseControlForceIncome = 0;
  for (const auto& c : cases) {
    Building::controlIncomeSum = c.income;
    Building::controlCostSum = c.cost;
    // Must run before the next check, because Stability() also stores stabilityAmount.
    EXPECT_FLOAT_EQ(player->Stability(), c.stability) << c.income << "/" << c.cost;
    EXPECT_FLOAT_EQ(player->stabilityAmount, c.amount) << c.income << "/" << c.cost;
  }
}

TEST_F(EconomyFixture, ResidenceTiersIncludingTheGaps) {
  struct Case {
    int64_t population;
    // Upper bounds belong to the lower tier: 100 is still a settlement and 101 a village. The top
    // tier has no upper end.
    ResidenceLevel tier;
  } cases[] = {
      {0, ResidenceLevel::R_Settlement},       {100, ResidenceLevel::R_Settlement},
      {101, ResidenceLevel::R_Village},        {1200, ResidenceLevel::R_Village},
      {1201, ResidenceLevel::R_Tribe},         {5001, ResidenceLevel::R_City},
      {30001, ResidenceLevel::R_Capital},      {150001, ResidenceLevel::R_LittleCountry},
      {450001, ResidenceLevel::R_MidCountry},  {1500001, ResidenceLevel::R_Country},
      {6000001, ResidenceLevel::R_Empire},     {99999999, ResidenceLevel::R_Empire},
  };
  for (const auto& c : cases) {
    player->population = c.population;
    EXPECT_EQ(player->ResidenceTier(), c.tier) << c.population;
  }
  // The tier's enumerator text is the lookup key, so a population of 5 finds the entry under
  // R_Settlement.
  Localization::allStr = {{"R_Settlement", "<R_Settlement>"}};
  Localization::isInited = true;
  player->population = 5;
  EXPECT_EQ(player->ResidenceName(), "<R_Settlement>");
}
