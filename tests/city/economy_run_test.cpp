// Headless runs of the economy through the clock's own pass: the fixture's few buildings over many passes, and a
// new world of the game's data growing from its two start buildings.
#include <cmath>

#include "tests/city/city_fixture.h"

namespace {

struct RunTest : CityFixture {};

TEST_F(RunTest, ProducesConsumesAndPaysAsTheFormulasSayOverManyPasses) {
  prices = {{"木材", 3}};
  map->SetStartBuilding();  // 帐篷 (6, 5) and 采集营地 (5, 4)
  Building* shop = Place("工坊", 0, 0);
  auto* bank = PlaceAs<MoneyBuilding>("钱庄", 9, 9);
  ASSERT_NE(shop, nullptr);
  ASSERT_NE(bank, nullptr);
  // Control costs 2 + 2 + 3 + 6 against the base income of 20.
  ASSERT_EQ(PlayerInfo::ControlForceCost(), 13);
  const float s = std::pow(20.0f / 13.0f, 0.59f);
  const BigInteger start = PlayerInfo::money();

  time->unitTime = 0.2f;
  time->StartTime();
  const int n = 12;
  RunPasses(n);
  ASSERT_EQ(time->passesCompleted, n);

  // The first pass is protected (stability 1.5) but has no manpower yet: only the buildings that need none work.
  const auto t = [](float v) { return static_cast<int64_t>(v); };
  EXPECT_EQ(Stock("木材"), t(5 * 1.5f) + (n - 1) * (t(5 * s) - 2));
  EXPECT_EQ(Stock("工具"), (n - 1) * t(1 * s));
  // A money building takes no stability: three times its income of 10 each pass it has its manpower.
  EXPECT_EQ(PlayerInfo::money(), start + BigInteger((n - 1) * 3 * 10));
  EXPECT_EQ(bank->lastMoneyIncome, BigInteger(30));
  EXPECT_EQ(shop->gdp, BigInteger(2 * 3));
  EXPECT_EQ(shop->currentWorkPower, 27);
  // The camp's 100 a pass make the next pass's pool, from which the shop and the bank draw 27 and 3.
  EXPECT_EQ(player->_workPowerLeft, 100);
  EXPECT_EQ(player->population, 10);
  EXPECT_EQ(shop->workPowerCostFix + bank->workPowerCostFix, 27 + 3);
  EXPECT_EQ(record.moneyIncome, (n - 1) * 3 * 10);
  EXPECT_EQ(Boot().buildingCount(), 4);
}

struct NewWorldTest : CityFixture {
  void SetUp() override {
    mapSize = 50;
    Build(std::filesystem::path(CIV_TEST_DATA_DIR) / ".." / ".." / "data");
  }
};

TEST_F(NewWorldTest, GrowsFromTheTentAndTheGatheringCamp) {
  map->SetStartBuilding();
  PlayerInfo::SetMoney(player->startFounds);
  // The start money buys a handful of every ordinary building of the first age.
  for (const std::string& id : catalogue->buildingsByAge.at(AgeType::PrimitiveAge)) {
    const auto* t = catalogue->Template(id)->GetComponent<Building>();
    EXPECT_LE(t->moneyCost() * 10, player->startFounds) << id;
  }
  time->unitTime = 0.2f;
  time->StartTime();
  RunPasses(3);
  const int64_t food = Stock("食物");
  EXPECT_GT(food, 0);
  EXPECT_GT(player->_workPowerLeft, 0);
  RunPasses(10);
  EXPECT_GT(Stock("食物"), food);  // the tent eats less than the camp gathers

  // With that manpower a stone cutter works from its first pass on.
  Cell* stone = nullptr;
  for (Cell* c : map->mapCells)
    if (c->type == CellType::StoneCell && c->isEmpty) stone = c;
  ASSERT_NE(stone, nullptr);
  ASSERT_NE(BuildControl::Build(stone, catalogue->Template("采石场"), true), nullptr);
  RunPasses(2);
  EXPECT_GT(Stock("石头"), 0);
}

}  // namespace
