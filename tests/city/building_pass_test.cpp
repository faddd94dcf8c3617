// The production pass: produce rates, manpower pools in tick order, GDP, adjacency, open, close and selling.
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "city/city_math.h"
#include "city/res_mgr.h"
#include "core/helpers.h"
#include "tests/city/city_fixture.h"

namespace {

struct PassTest : CityFixture {};

TEST_F(PassTest, PlacesABuildingOnAFreeCellOnly) {
  Building* b = Place("工坊", 1, 1);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->level, 1);
  EXPECT_TRUE(b->isActive);
  EXPECT_EQ(At(1, 1)->currentBuilding, b);
  EXPECT_FALSE(At(1, 1)->isEmpty);
  EXPECT_EQ(CellHelper::GetBuildingType(At(1, 1)), "工坊");
  const CellData* rec = GameData::CellDataMap().find(Int2(1, 1))->get();
  EXPECT_EQ(rec->buildingID, "工坊");
  EXPECT_TRUE(rec->isBuildingOpen);
  const BigInteger money = PlayerInfo::money();
  const size_t queued = time->QueuedActionCount();

  EXPECT_EQ(Place("钱庄", 1, 1), nullptr);  // occupied
  EXPECT_EQ(At(1, 1)->currentBuilding, b);
  EXPECT_EQ(Building::allbuildings.size(), 1u);
  EXPECT_EQ(Building::allBuildingByType["工坊"].size(), 1u);
  EXPECT_EQ(time->QueuedActionCount(), queued);
  EXPECT_EQ(PlayerInfo::money(), money);
  EXPECT_EQ(rec->buildingID, "工坊");
}

TEST_F(PassTest, ProduceRateIsTheSmallestShareTheStockCanPay) {
  // 铁匠 needs 木材 2 and 石头 4 a pass.
  struct Case {
    int64_t wood, stone;
    float adjoin;
    float rate;
  } cases[] = {
      {2, 4, 0, 1.0f},     // exactly at the need
      {1, 4, 0, 0.5f},     // half the wood
      {2, 1, 0, 0.25f},    // a quarter of the stone wins
      {1, 1, 0, 0.25f},    // the smallest share over all entries
      {0, 4, 0, 0.0f},     // none at all
      {2, 4, 0.1f, 1.0f},  // need (1.1 × 2) and (1.1 × 4) truncate to 2 and 4
      {2, 5, 0.5f, 2.0f / 3.0f},
  };
  Building* b = Place("铁匠", 2, 2);
  for (const Case& c : cases) {
    SetStock("木材", c.wood);
    SetStock("石头", c.stone);
    b->adjoinAddtional = c.adjoin;
    EXPECT_FLOAT_EQ(b->GetProduceRate(), c.rate) << c.wood << " " << c.stone << " " << c.adjoin;
    EXPECT_EQ(b->isWorking, c.rate != 0);
  }
}

// A step reaches the stock through entries it found before: after the entries moved (a resource removed and
// added again, the whole stock replaced by a copy) it must take and give from the right ones.
TEST_F(PassTest, TheStockIsReachedRightAfterItsEntriesMoved) {
  Building* b = Place("铁匠", 2, 2);  // 木材 2 and 石头 4 → 木材 3 and 工具 1
  auto pass = [&] {
    NeutralStability();
    player->_workPowerLeft = 1000000;
    player->OnBuildingRefreshBegin();
    for (size_t k = 0; k < time->buildingActions.size(); ++k) time->RunBucket(k);
    player->OnBuildingRefreshOver();
  };
  SetStock("木材", 10);
  SetStock("石头", 10);
  pass();
  ASSERT_EQ(Stock("石头"), 6);
  ASSERT_EQ(Stock("木材"), 11);

  record.playerRes.erase("木材");  // the entries behind it move down, 木材 comes back last
  SetStock("木材", 20);
  pass();
  EXPECT_EQ(Stock("木材"), 21);
  EXPECT_EQ(Stock("石头"), 2);
  EXPECT_EQ(Stock("工具"), 2);

  Ledger::Tally reordered;
  reordered["工具"] = Stock("工具");
  reordered["石头"] = 8;
  reordered["木材"] = Stock("木材");
  record.playerRes = reordered;  // the same keys in other places of the same block
  pass();
  EXPECT_EQ(Stock("石头"), 4);
  EXPECT_EQ(Stock("木材"), 22);
  EXPECT_EQ(Stock("工具"), 3);
  EXPECT_EQ(reordered.at("石头"), 8);
  EXPECT_EQ(b->currentCost[1].amount, 4);
}

TEST_F(PassTest, ConsumesProducesAndValuesWhatItConsumed) {
  SetBasePrices({{"木材", 3}, {"石头", 7}});
  CityPassBegin();
  Building* b = Place("铁匠", 2, 2);
  SetStock("木材", 10);
  SetStock("石头", 10);
  Step(b);
  EXPECT_EQ(Stock("木材"), 10 - 2 + 3);
  EXPECT_EQ(Stock("石头"), 6);
  EXPECT_EQ(Stock("工具"), 1);
  ASSERT_EQ(b->currentCost.size(), 2u);
  EXPECT_EQ(b->currentCost[0].amount, 2);
  EXPECT_EQ(b->currentCost[1].amount, 4);
  EXPECT_EQ(b->gdp, BigInteger(2 * 3 + 4 * 7));
  EXPECT_EQ(b->Gdp(), BigInteger(34 * 60));
  EXPECT_EQ(player->GetKeep("石头"), 4);
  EXPECT_EQ(player->GetProduce("工具"), 1);
  EXPECT_EQ(player->allResporfit.at("木材"), 3 - 2);

  // A building without maintenance consumes nothing and adds no GDP.
  Building* g = Place("采集营地", 3, 3);
  EXPECT_FLOAT_EQ(g->GetProduceRate(), 1.0f);
  Step(g);
  EXPECT_TRUE(g->gdp.IsZero());
  EXPECT_TRUE(g->currentCost.empty());
}

TEST_F(PassTest, TheClocksPassRunsAnUpgradedBuildingAtItsNewLevel) {
  // Level 6 through the clock's own buckets consumes and yields the new level's full amounts.
  Building* b = Place("铁匠", 2, 2);
  b->Upgradex5();
  NeutralStability();
  SetStock("木材", 1000);
  SetStock("石头", 1000);
  player->_workPowerLeft = 1000000;
  player->OnBuildingRefreshBegin();
  for (size_t bucket = 0; bucket < time->buildingActions.size(); ++bucket) time->RunBucket(bucket);
  ASSERT_EQ(b->maintainCosts.size(), 2u);
  EXPECT_EQ(b->maintainCosts[0].amount, 12);
  ASSERT_EQ(b->currentCost.size(), b->maintainCosts.size());
  for (size_t i = 0; i < b->maintainCosts.size(); ++i)
    EXPECT_EQ(b->currentCost[i].amount, b->maintainCosts[i].amount) << b->maintainCosts[i].resID;
  ASSERT_EQ(b->currentProfit.size(), b->incomes.size());
  for (size_t i = 0; i < b->incomes.size(); ++i)
    EXPECT_EQ(b->currentProfit[i].amount, b->incomes[i].amount) << b->incomes[i].resID;
  EXPECT_EQ(player->GetKeep("石头"), b->maintainCosts[1].amount);
}

TEST_F(PassTest, AnEmptyStockBooksTheFullDemandAndConsumesNothing) {
  Building* b = Place("铁匠", 2, 2);
  b->adjoinAddtional = 0.5f;
  SetStock("木材", 0);
  SetStock("石头", 100);
  Step(b);
  EXPECT_EQ(Stock("石头"), 100);
  EXPECT_EQ(b->currentCost[1].amount, 0);
  // kyProductFixRate × work power × (1 + a) × amount
  EXPECT_EQ(player->GetKeep("木材"), 3);
  EXPECT_EQ(player->GetKeep("石头"), 6);
  EXPECT_EQ(Stock("工具"), 0);
}

TEST_F(PassTest, ManpowerGoesToTheFirstBuildingsAndThePoolGoesNegative) {
  // Each 工坊 needs 27 manpower at level 1.
  std::vector<Building*> shops;
  for (int i = 0; i < 3; ++i) shops.push_back(Place("工坊", i, 0));
  ASSERT_EQ(shops[0]->workPowerCost, 27);
  int64_t pool = 40;
  EXPECT_FLOAT_EQ(shops[0]->CalculateWorkFroce(pool), 1.0f);
  EXPECT_FLOAT_EQ(shops[1]->CalculateWorkFroce(pool), 13.0f / 27.0f);
  EXPECT_FLOAT_EQ(shops[2]->CalculateWorkFroce(pool), 0.0f);
  EXPECT_EQ(pool, 40 - 3 * 27);
  EXPECT_EQ(shops[0]->currentWorkPower, 27);
  EXPECT_EQ(shops[1]->currentWorkPower, 13);
  EXPECT_EQ(shops[2]->currentWorkPower, 0);
  EXPECT_EQ(shops[2]->workPowerCostFix, 27);

  // In a pass the first-queued building is served first; a pool of 0 stops everything it pays for.
  SetStock("木材", 100);
  player->_workPowerLeft = 30;
  for (Building* s : shops) s->OnPass(player);
  EXPECT_EQ(player->_workPowerLeft, 30 - 81);
  EXPECT_EQ(shops[0]->currentCost[0].amount, 2);
  EXPECT_EQ(shops[1]->currentCost[0].amount, 0);  // 3/27 of 2 truncates to 0
  EXPECT_EQ(shops[2]->currentCost[0].amount, 0);
  EXPECT_EQ(Stock("木材"), 98);

  // A building without manpower leaves the pool alone.
  Building* g = Place("采集营地", 5, 0);
  int64_t untouched = -7;
  EXPECT_FLOAT_EQ(g->CalculateWorkFroce(untouched), 1.0f);
  EXPECT_EQ(untouched, -7);
}

TEST_F(PassTest, WorkersAndEnergyServeIndustrialisedBuildingsInOrder) {
  // 工厂 yields 零件 2 a pass: workers 2 × 500/632 × 1.45 → 2, energy 2 × 2.9 → 5.
  Building* a = Place("工厂", 0, 0);
  Building* b = Place("工厂", 2, 0);
  ASSERT_EQ(a->WorkerUsage(), 2);
  ASSERT_EQ(a->EnergyUsage(), 5);
  SetStock("木材", 100);
  Step(a);
  EXPECT_EQ(Stock("零件"), 0);  // not industrialised: no output at all
  a->SetIndustry();
  b->SetIndustry();
  player->workerLeft = 3;
  player->energy = 6;
  Step(a);
  EXPECT_FLOAT_EQ(a->industary, 1.0f);
  EXPECT_EQ(Stock("零件"), 2);
  EXPECT_EQ(player->workerLeft, 1);
  EXPECT_EQ(player->energy, 1);
  Step(b);  // half the workers; of the energy it then needs (2) one is left
  EXPECT_EQ(b->currentWorker, 1);
  EXPECT_EQ(player->workerLeft, -1);
  EXPECT_EQ(player->energyNeed, 10);
  EXPECT_FLOAT_EQ(b->industary, 0.25f);
  EXPECT_EQ(player->energy, 1 - 1);  // the partial branch takes r × E again

  // Industrialising twice changes nothing; a cheap building still needs at least one part.
  const engine::SceneObject* sign = a->industrySign;
  a->SetIndustry();
  EXPECT_EQ(a->industrySign, sign);
  EXPECT_GE(Place("采集营地", 4, 0)->MechPartNeed(), 1);
}

TEST_F(PassTest, NeighboursOfTheSameIdShareTheBonusWhileOpen) {
  Building* a = Place("工坊", 1, 1);
  Building* b = Place("工坊", 2, 1);
  EXPECT_FLOAT_EQ(a->adjoinAddtional, 0.1f);
  EXPECT_FLOAT_EQ(b->adjoinAddtional, 0.1f);
  Building* c = Place("工坊", 3, 1);
  EXPECT_FLOAT_EQ(b->adjoinAddtional, 0.2f);
  EXPECT_FLOAT_EQ(c->adjoinAddtional, 0.1f);
  Place("钱庄", 1, 2);  // another id next door counts for nothing
  EXPECT_FLOAT_EQ(a->adjoinAddtional, 0.1f);

  b->Close();
  EXPECT_FLOAT_EQ(a->adjoinAddtional, 0.0f);
  EXPECT_FLOAT_EQ(c->adjoinAddtional, 0.0f);
  EXPECT_FLOAT_EQ(GameData::CellDataMap().find(Int2(1, 1))->get()->adjoinAddtional, 0.0f);
  b->Open(true);
  EXPECT_FLOAT_EQ(a->adjoinAddtional, 0.1f);
  EXPECT_FLOAT_EQ(b->adjoinAddtional, 0.2f);
}

TEST_F(PassTest, AClosedBuildingKeepsItsTurnAndYieldsNothing) {
  Building* b = Place("采集营地", 1, 1);
  const size_t queued = time->QueuedActionCount();
  b->Close();
  EXPECT_FALSE(b->isActive);
  EXPECT_FALSE(GameData::CellDataMap().find(Int2(1, 1))->get()->isBuildingOpen);
  EXPECT_EQ(CellHelper::GetBuildingType(At(1, 1)), "");
  Step(b);
  EXPECT_EQ(Stock("木材"), 0);
  EXPECT_EQ(time->QueuedActionCount(), queued);
  b->Open(true);
  Step(b);
  EXPECT_EQ(Stock("木材"), 5);
}

TEST_F(PassTest, SellingPaysOnceAndRemovesItsOwnActionOnly) {
  // Another action at (0, 0) (the market queues one there) must survive the sale of a building on (0, 0).
  int marketRuns = 0;
  BuildingAction market;
  market.loc = Location(0, 0);
  market.action = [&] { ++marketRuns; };
  time->AddBuildingPass(market);
  Building* b = Place("工坊", 0, 0);
  const BigInteger price = b->sellPrice;
  ASSERT_GT(price, BigInteger(0));
  const BigInteger before = PlayerInfo::money();

  b->OnDestory();
  b->OnDestory();  // a second sale of the same building does nothing
  EXPECT_EQ(PlayerInfo::money(), before + price);
  EXPECT_EQ(time->QueuedActionCount(), 1u);
  time->buildingActions[0][0].OnAction();
  EXPECT_EQ(marketRuns, 1);
  EXPECT_TRUE(At(0, 0)->isEmpty);
  EXPECT_EQ(At(0, 0)->currentBuilding, nullptr);
  EXPECT_TRUE(Building::allbuildings.empty());
  EXPECT_TRUE(Building::allBuildingByType["工坊"].empty());
  EXPECT_TRUE(GameData::CellDataMap().find(Int2(0, 0))->get()->buildingID.empty());
  engine::FrameLoop::Step(0.01f);
  EXPECT_NE(Place("钱庄", 0, 0), nullptr);  // the cell is free again
}

TEST_F(PassTest, SellAllSellsEachOnceTheChosenLastWithAHandSaleInBetween) {
  std::vector<Building*> b;
  for (int i = 0; i < 5; ++i) b.push_back(Place("工坊", 2 * i, 8));
  BigInteger expected = PlayerInfo::money();
  for (Building* x : b) expected += x->sellPrice;
  Building* chosen = b[1];
  Building* byHand = b[4];
  chosen->SellAll();  // sells b[0] at once, then one a frame
  EXPECT_TRUE(b[0]->IsSold());
  EXPECT_FALSE(chosen->IsSold());
  byHand->OnDestory();
  for (int i = 0; i < 10; ++i) engine::FrameLoop::Step(0.01f);
  EXPECT_EQ(PlayerInfo::money(), expected);
  EXPECT_TRUE(Building::allbuildings.empty());
  EXPECT_TRUE(Building::allBuildingByType["工坊"].empty());
  EXPECT_EQ(time->QueuedActionCount(), 0u);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(At(2 * i, 8)->isEmpty);
}

TEST_F(PassTest, OpenAllAndCloseAllActOnEveryBuildingOfTheId) {
  std::vector<Building*> b;
  for (int i = 0; i < 3; ++i) b.push_back(Place("采集营地", 2 * i, 6));
  Building* other = Place("工坊", 1, 8);
  b[1]->CloseAllTheType();
  for (int i = 0; i < 5; ++i) engine::FrameLoop::Step(0.01f);
  for (Building* x : b) EXPECT_FALSE(x->isActive);
  EXPECT_TRUE(other->isActive);
  b[2]->OpenAllTheType();
  for (int i = 0; i < 5; ++i) engine::FrameLoop::Step(0.01f);
  for (Building* x : b) EXPECT_TRUE(x->isActive);
}

TEST_F(PassTest, SelectionHighlightsEveryBuildingOfTheId) {
  Building* a = Place("工坊", 1, 1);
  Building* b = Place("工坊", 5, 5 - 2);
  Building* c = Place("钱庄", 7, 7);
  Building::OnBuildingSelected("工坊");
  EXPECT_EQ(Building::LastSelectedBuildings.size(), 2u);
  EXPECT_EQ(a->spriteRenderer->color, ColorMgr::Instance()->selectColor);
  EXPECT_EQ(b->spriteRenderer->color, ColorMgr::Instance()->selectColor);
  EXPECT_EQ(c->spriteRenderer->color, Color::white());
  Building::OnBuildingSelected("钱庄");
  EXPECT_EQ(a->spriteRenderer->color, Color::white());
  EXPECT_EQ(c->spriteRenderer->color, ColorMgr::Instance()->selectColor);
}

TEST_F(PassTest, ControlForceSumsFollowOpeningClosingAndSelling) {
  Building* a = Place("工坊", 1, 1);     // 2 × 1 + 1
  Building* b = Place("采集营地", 3, 3);  // 1 × 1 + 1
  EXPECT_EQ(PlayerInfo::ControlForceCost(), 3 + 2);
  a->Close();
  EXPECT_EQ(PlayerInfo::ControlForceCost(), 2);
  a->Open(true);
  b->Upgrade();  // 2 × round(1) + 1
  EXPECT_EQ(PlayerInfo::ControlForceCost(), 3 + 3);
  b->OnDestory();
  EXPECT_EQ(PlayerInfo::ControlForceCost(), 3);
  Building::RecountSums();
  EXPECT_EQ(PlayerInfo::ControlForceCost(), 3);
}

// The pass's float-to-integer conversions at the edges of the integer ranges, against the plain rule: a NaN is
// 0, anything at or past an end is that end, the rest truncates toward zero.
TEST(SaturatingConversions, MatchTheRuleAtTheEdges) {
  const auto rule64 = [](double v) -> int64_t {
    if (std::isnan(v)) return 0;
    if (v >= 9223372036854775808.0) return INT64_MAX;
    if (v <= -9223372036854775808.0) return INT64_MIN;
    return static_cast<int64_t>(v);
  };
  const auto rule32 = [](double v) -> int32_t {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(v);
  };
  std::vector<double> edges = {0.0, -0.0, 0.5, -0.5, 1.0, -1.0, 1e300, -1e300, std::nan(""),
                               std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
  for (double e : {2147483647.0, 2147483648.0, -2147483648.0, -2147483649.0, 9223372036854775808.0,
                   -9223372036854775808.0}) {
    edges.push_back(e);
    edges.push_back(std::nextafter(e, 0.0));
    edges.push_back(std::nextafter(e, e * 2));
    edges.push_back(static_cast<double>(std::nextafter(static_cast<float>(e), 0.0f)));
    edges.push_back(static_cast<double>(std::nextafter(static_cast<float>(e), static_cast<float>(e) * 2)));
    edges.push_back(e - 0.5);
    edges.push_back(e + 0.5);
  }
  for (double v : edges) {
    const auto f = static_cast<float>(v);
    EXPECT_EQ(citymath::SatI64(v), rule64(v)) << v;
    EXPECT_EQ(citymath::SatI32(v), rule32(v)) << v;
    EXPECT_EQ(citymath::SatI64(f), rule64(static_cast<double>(f))) << f;
    EXPECT_EQ(citymath::SatI32(f), rule32(static_cast<double>(f))) << f;
  }
}

}  // namespace
