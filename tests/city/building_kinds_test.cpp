// The kinds' outputs by level, the catalogue's derived costs and indexes, and the upgrade-price curve.
#include <cmath>
#include <vector>

#include "military/troop_manager.h"
#include "progression/player_ky_fix.h"
#include "tests/city/city_fixture.h"

namespace {

// Pins the formulas of the building kinds to worked numbers. A test places buildings through the
// fixture, sets level, stock or pools by hand, runs a step or a recalculation and compares the
// fields. Rows of a table often reuse the same building, so the level is set again in each.
// KindRegistryTest further down takes another way: it runs a kind twice, with and without its pass
// rules, and compares the two outcomes as text. Tests that change a registered kind or the
// civilisation's price fixes put them back before they go on.
struct KindsTest : CityFixture {
  /// Brings a placed building to level L the way a restore does: L − 1, then one upgrade.
  static void ToLevel(Building* b, int64_t L) {
    b->level = L - 1;
    // The upgrade recalculates the outputs; writing the level alone would leave the figures of the
    // old one.
    b->Upgrade();
  }
};

TEST_F(KindsTest, OutputsJumpAtEveryTenthLevel) {
  // The numbers fit fixRate = 1 + L / 10 in whole numbers: 1 at level 9, 2 at 10 and 19, 3 at 20.
  // Money is (0.05 × L + fixRate) × 10 × L, cut to a whole: at 19, 2.95 × 190 = 560.5 gives 560.
  // Technology rounds before it multiplies: at 19, 19^1.5 × 2 = 165.6 becomes 166, times 2 is 332,
  // where rounding last would give 331.
  struct Row {
    int64_t level;
    int64_t factor;  // fixRate × L
    int64_t money;   // moneyIncome of base 10
    int32_t tech;    // techIncome of base 2
    int64_t control; // controlForceIncome of base 10
    int32_t troops;  // TroopIncome
  } rows[] = {
      {9, 9, 130, 54, 90, 5},
      {10, 20, 250, 126, 200, 7},
      {19, 38, 560, 332, 380, 9},
      {20, 60, 800, 537, 600, 11},
  };
  auto* camp = PlaceAs<Camp>("帐篷", 0, 0);
  Building* shop = Place("铁匠", 2, 0);
  auto* bank = PlaceAs<MoneyBuilding>("钱庄", 4, 0);
  auto* school = PlaceAs<TechBuilding>("书院", 6, 0);
  auto* barracks = PlaceAs<ControlForceBuilding>("兵营", 8, 0);
  for (const Row& r : rows) {
    for (Building* b : std::vector<Building*>{camp, shop, bank, school, barracks}) ToLevel(b, r.level);
    EXPECT_EQ(camp->point, r.factor * 100) << r.level;
    EXPECT_EQ(shop->incomes[0].amount, r.factor * 1);
    EXPECT_EQ(shop->incomes[1].amount, r.factor * 3);
    EXPECT_EQ(shop->maintainCosts[1].amount, r.factor * 4);
    EXPECT_EQ(shop->workPowerCost, r.factor * 27);
    // The control cost grows evenly and skips the jump at the tens: 41 at level 20, not 121.
    EXPECT_EQ(shop->controlForceCost, r.level * 2 + 1);
    EXPECT_EQ(bank->moneyIncome, BigInteger(r.money)) << r.level;
    EXPECT_EQ(school->techIncome, r.tech) << r.level;
    EXPECT_EQ(barracks->controlForceIncome, r.control) << r.level;
    EXPECT_EQ(barracks->TroopIncome(), r.troops);
    // Worked in float like the 1.8f exponent and then rounded: at level 10, 63.1 × 30 gives 1893.
    EXPECT_EQ(barracks->currentTroopLimit, std::llround(std::pow(static_cast<float>(r.level), 1.8f) * 30.0f));
    EXPECT_EQ(GameData::CellDataMap().find(Int2(2, 0))->get()->buildingLevel, r.level);
  }
  // A re-pricing on the civilisation change gives the same technology income.
  PlayerKyFix::OnKySet().Invoke();
  // The school still stands at level 20 from the last row, hence 537.
  EXPECT_EQ(school->techIncome, 537);
}

TEST_F(KindsTest, CampFeedsItsPoolAndStopsWhenClosed) {
  auto* camp = PlaceAs<Camp>("帐篷", 0, 0);
  auto* workers = PlaceAs<Camp>("宿舍", 2, 0);
  auto* power = PlaceAs<Camp>("电站", 4, 0);
  EXPECT_TRUE(camp->generateManpower);
  EXPECT_EQ(camp->workPowerCost, 0);
  player->manPowerCurrent = 0;
  // One step of each fills a different pool: 帐篷 manpower, 宿舍 workers, 电站 energy.
  for (Building* b : std::vector<Building*>{camp, workers, power}) Step(b);
  EXPECT_EQ(player->manPowerCurrent, 100);
  EXPECT_EQ(player->workerCurrent, 50);
  EXPECT_EQ(player->energyCurrent, 100);
  camp->Close();
  EXPECT_EQ(camp->pointProfit, 0);
  Step(camp);
  EXPECT_EQ(player->manPowerCurrent, 100);
}

TEST_F(KindsTest, MoneyBuildingPaysThreeTimesEveryOpenPass) {
  auto* bank = PlaceAs<MoneyBuilding>("钱庄", 0, 0);
  ASSERT_EQ(bank->moneyIncome, BigInteger(10));  // (0.05 + 1) × 10 truncated
  // A static sum shared by the money buildings, so it is cleared before counting.
  MoneyBuilding::allProfit = 0;
  const BigInteger start = PlayerInfo::money();
  Step(bank);
  EXPECT_EQ(bank->lastMoneyIncome, BigInteger(30));
  Step(bank);
  EXPECT_EQ(PlayerInfo::money(), start + BigInteger(60));
  EXPECT_EQ(MoneyBuilding::allProfit, BigInteger(60));
  bank->Close();
  EXPECT_TRUE(bank->lastMoneyIncome.IsZero());
  Step(bank);
  EXPECT_EQ(PlayerInfo::money(), start + BigInteger(60));
  // The start of a pass moves the running sum into lastAllProfit and begins again at zero. The
  // closed step before it added nothing, so 60 moves over.
  CityPassBegin();
  EXPECT_EQ(MoneyBuilding::lastAllProfit, BigInteger(60));
  EXPECT_TRUE(MoneyBuilding::allProfit.IsZero());
}

TEST_F(KindsTest, TechnologyTurnsProgressAboveOneIntoPoints) {
  auto* school = PlaceAs<TechBuilding>("书院", 0, 0);
  ASSERT_EQ(school->techIncome, 2);  // round(1^1.5 × 2)
  PlayerInfo::SetCurrentTech(0);
  school->progress = 1.0f;
  // A time of 0 adds no progress, which leaves it at exactly 1 to test the limit.
  school->Production(0.0f, 1.0f);
  EXPECT_EQ(PlayerInfo::currentTech(), 0);  // exactly 1 converts nothing
  school->Production(1.0f, 1.5f);           // + 0.15
  // 1 + 0.15 = 1.15: the whole 1 pays a techIncome of 2, and 0.15 stays for the next pass.
  EXPECT_EQ(PlayerInfo::currentTech(), 2);
  EXPECT_NEAR(school->progress, 0.15f, 1e-6);
  EXPECT_EQ(school->TechIncomePreMin(1), std::lround(0.15f * 60 * 2));
  school->Close();
  EXPECT_EQ(school->lastTechProfress, 0.0f);
}

TEST_F(KindsTest, ControlForceTrainsTroopsFromWholeProgressOnly) {
  engine::CreateObject("TroopManager")->AddComponent<TroopManager>();  // the army the troops join
  auto* barracks = PlaceAs<ControlForceBuilding>("兵营", 0, 0);
  EXPECT_EQ(barracks->baseControlForceCost(), 3);  // the template's own value
  EXPECT_EQ(barracks->controlForceIncome, 10);

  barracks->Production(0.04f, 1.0f);  // round(10 × 0.04) = 0: trains nothing
  EXPECT_EQ(barracks->controFroceprofit, 0);
  EXPECT_EQ(barracks->trainingProgress, 0.0f);

  // Written by hand to stand just short of a third whole step. The pass adds 0.0025, giving
  // 2.7025: two whole steps train 3 troops each, 6 in all, and 0.7025 is carried on.
  barracks->trainingProgress = 2.7f;
  barracks->Production(1.0f, 1.0f);  // p = 0.5 × 0.005
  EXPECT_EQ(barracks->controFroceprofit, 10);
  ASSERT_EQ(TroopManager::playerTroops().size(), 1u);
  EXPECT_EQ(TroopManager::GetTroopAmount(TroopType::SpearMan), int64_t{2 * 3});
  EXPECT_NEAR(barracks->trainingProgress, 0.7025f, 1e-5);
  // The building's 10 come on top of the player's base income, and closing takes them away at
  // once.
  EXPECT_EQ(player->ControlForceIncome(), 10 + player->baseControlForceIncome);
  barracks->Close();
  EXPECT_EQ(player->ControlForceIncome(), player->baseControlForceIncome);
}

TEST_F(KindsTest, WorkPlaceStopsAtTheFirstEntryThatYieldsNothing) {
  Building* shop = Place("铁匠", 0, 0);  // 工具 1, 木材 3
  // A large pool, so manpower does not cut the output and the amounts show the rate and the
  // stability alone.
  player->_workPowerLeft = 1000000;
  NeutralStability();
  // 工具 comes first and gives 0, so the pass ends with that one entry. 木材 would have given 1.5, cut
  // to 1, but is not reached.
  shop->CalculateProduction(0.5f);  // 工具 0.5 → 0: nothing more this pass
  ASSERT_EQ(shop->currentProfit.size(), 1u);
  EXPECT_EQ(shop->currentProfit[0].amount, 0);
  EXPECT_EQ(Stock("木材"), 0);
  player->baseControlForceIncome = 1000000;  // stability 1.5
  shop->CalculateProduction(2.0f);           // 工具 2 → 3, 木材 6 → 9
  ASSERT_EQ(shop->currentProfit.size(), 2u);
  EXPECT_EQ(shop->currentProfit[1].amount, 9);
  // The part owed to stability: 9 made, less the 6 of the plain rate.
  EXPECT_EQ(shop->profiFromStability[1].amount, 3);
  EXPECT_EQ(Stock("工具"), 3);
  EXPECT_EQ(Stock("木材"), 9);
}

TEST_F(KindsTest, CentreGovernmentTaxesOnlyCellsThatExist) {
  SetBasePrices({{"木材", 3}});
  CityPassBegin();
  auto* gov = PlaceAs<CenterGoverment>("府邸", 0, 0);  // a corner: 4 of the 9 cells exist
  // Of the 3 × 3 block around (0, 0) just (0, 0), (1, 0), (0, 1) and (1, 1) lie on the map, while
  // locations keeps all nine.
  EXPECT_EQ(gov->allTargetCells.size(), 4u);
  EXPECT_EQ(gov->locations.size(), 9u);
  EXPECT_TRUE(At(1, 1)->isUnLocke);
  // Stands on one of the four cells, so its GDP is taxed: 2 木材 at 3 each, times 60, is 360.
  Building* shop = Place("工坊", 1, 0);
  SetStock("木材", 100);
  Step(shop);
  ASSERT_EQ(shop->Gdp(), BigInteger(2 * 3 * 60));
  const BigInteger start = PlayerInfo::money();
  // The first step reaches 1.25 s, below the 2 s limit, and pays nothing. The second reaches 2.5
  // s, pays 360 and sets the clock to 0, so the half second over is dropped.
  time->unitTime = 1.25f;
  Step(gov);
  EXPECT_EQ(PlayerInfo::money(), start);
  Step(gov);  // 2.5 s ≥ 2 s
  EXPECT_EQ(gov->lastGdp, BigInteger(360));
  EXPECT_EQ(PlayerInfo::money(), start + BigInteger(360));
  EXPECT_EQ(gov->currentTime, 0.0f);
}

TEST_F(KindsTest, CatalogueDerivesCostsPerKindAndAge) {
  struct Row {
    const char* id;
    int64_t money;
    int64_t manpower;
    int64_t control;
    float pow;
  } rows[] = {
      {"帐篷", 20, 0, 1, 1.5f},      {"采集营地", 50, 0, 1, 1.5f},  // no manpower whatever its kind
      {"采石场", 50, 5, 1, 1.5f},    {"工坊", 751, 27, 2, 1.5f},    {"钱庄", 2253, 3, 5, 2.0f},
      {"书院", 8051, 42, 9, 1.5f},   {"兵营", 1502, 21, 3, 1.5f},  // keeps its own control cost
      {"府邸", 954033, 118, 529, 1.5f}, {"工厂", 24613528, 181, 1448, 1.5f},
      {"宿舍", 19690822, 0, 15, 1.5f}, {"罗马营", 193882, 76, 2, 1.5f},
  };
  for (const Row& r : rows) {
    const auto* t = catalogue->Template(r.id)->GetComponent<Building>();
    ASSERT_NE(t, nullptr) << r.id;
    EXPECT_FALSE(t->isOnMap);
    // The margin is a millionth of the price plus one, about 25.6 for 工厂, as float arithmetic
    // cannot hold the large prices to the unit.
    EXPECT_NEAR(static_cast<double>(t->baseMoneyCost()), static_cast<double>(r.money), r.money / 1e6 + 1.0) << r.id;
    EXPECT_EQ(t->baseworkPowerCost(), r.manpower) << r.id;
    EXPECT_EQ(t->baseControlForceCost(), r.control) << r.id;
    EXPECT_EQ(t->powAmount(), r.pow) << r.id;
  }
}

TEST_F(KindsTest, CatalogueIndexes) {
  EXPECT_EQ(catalogue->Template("市场"), catalogue->market);
  EXPECT_NE(catalogue->Template("领主大厅"), nullptr);
  EXPECT_EQ(catalogue->allbuilding.size(), 15u);
  // Two groupings exist: this index files 采石场 under 矿, while its buildingSortType below reads 生产.
  EXPECT_EQ(catalogue->allbuildingBySort.at("矿"), std::vector<std::string>{"采石场"});
  auto label = [&](const char* id) { return catalogue->Template(id)->GetComponent<Building>()->buildingSortType(); };
  EXPECT_EQ(label("采石场"), "生产");
  EXPECT_EQ(label("帐篷"), "人力");
  EXPECT_EQ(label("宿舍"), "人力");
  EXPECT_EQ(label("电站"), "能源");
  EXPECT_EQ(label("兵营"), "权威");
  EXPECT_EQ(label("书院"), "科技");
  EXPECT_EQ(label("府邸"), "管理");
  EXPECT_EQ(label("工厂"), "工业");
  EXPECT_EQ(label("钱庄"), "金钱");
  // A reward template has no icon or name and is listed only among the rewards.
  EXPECT_FALSE(catalogue->buildingIcons.contains("赏赐营地"));
  EXPECT_FALSE(catalogue->buildingName.contains("赏赐营地"));
  EXPECT_EQ(catalogue->allRewardBuings.size(), 1u);
  // The lists by age must hold neither the reward nor the civilisation's own building; 罗马营 is
  // found through buildingsByKy.
  for (const auto& [age, ids] : catalogue->buildingsByAge)
    for (const std::string& id : ids) EXPECT_TRUE(id != "赏赐营地" && id != "罗马营");
  EXPECT_EQ(catalogue->buildingsByKy.at(CiviliztionType::Rome), std::vector<std::string>{"罗马营"});
  EXPECT_EQ(catalogue->buildingByCellTypes.at("采石场"), CellType::StoneCell);

  // 罗马营 needs both the right civilisation and the right age: Rome in the stone age gets an empty
  // list, and so does China in the iron age.
  record.kyType = CiviliztionType::Rome;
  record.currentAge = AgeType::StoneAge;
  EXPECT_TRUE(catalogue->GetKyBuildingByCurrentAge().empty());
  record.currentAge = AgeType::IronAge;
  EXPECT_EQ(catalogue->GetKyBuildingByCurrentAge(), std::vector<std::string>{"罗马营"});
  record.kyType = CiviliztionType::China;
  EXPECT_TRUE(catalogue->GetKyBuildingByCurrentAge().empty());
}

TEST_F(KindsTest, UpgradePriceCurve) {
  // 工坊: baseMoneyCost 751, exponent 1.5 (+ 0.35 from L + 1 = 10, + 0.7 from L + 1 = 20).
  struct Row {
    // The next level sets the exponent: at 9, 751 × 10^1.85 = 53166. The bundles keep the exponent
    // of their starting level, so from level 1 even the step to 10 is priced with 1.5. The sale
    // pays half of 751 × L to the same exponent: at 9, 43751 / 2 gives 21875.
    int64_t level;
    int64_t up, x5, x10, sell;
  } rows[] = {
      {1, 2124, 31467, 106393, 375},
      {9, 53166, 376539, 53166, 21875},
      {10, 63418, 435939, 1228378, 26583},
      {19, 546897, 3390798, 546897, 244268},
  };
  Building* shop = Place("工坊", 0, 0);
  for (const Row& r : rows) {
    shop->level = r.level;
    shop->RefreshUpgradeCost();
    EXPECT_EQ(shop->upGradeCost, BigInteger(r.up)) << r.level;
    EXPECT_EQ(shop->upGradeCostx5, BigInteger(r.x5)) << r.level;
    // x10 runs to the next multiple of ten, so at 9 and 19 it equals a single upgrade, and at 10
    // it sums ten steps.
    EXPECT_EQ(shop->upGradeCostx10, BigInteger(r.x10)) << r.level;
    EXPECT_EQ(shop->sellPrice, BigInteger(r.sell)) << r.level;
  }
  // Half the build price through the civilisation: the sale still pays half the base price.
  PlayerKyFix::Instance()->buildPriceFixList["工坊"] = -0.5f;
  shop->level = 1;
  shop->RefreshUpgradeCost();
  // 751 × 0.5 = 375.5, cut to 375. The sale gives the same figure by another way, as half of the
  // unfixed 751.
  EXPECT_EQ(shop->moneyCost(), 375);
  EXPECT_EQ(shop->sellPrice, BigInteger(375));
  EXPECT_EQ(shop->upGradeCost, BigInteger(static_cast<int64_t>(std::pow(2.0f, 1.5f) * 375.0)));
  // The fixes belong to a shared instance, so they are emptied once the half price has been
  // checked.
  PlayerKyFix::Instance()->buildPriceFixList.clear();

  // A level far beyond the float range keeps finite, rising prices.
  shop->level = 2000000000;
  shop->RefreshUpgradeCost();
  EXPECT_GT(shop->upGradeCost, BigInteger(0));
  EXPECT_GE(shop->upGradeCostx5, shop->upGradeCost);
}

TEST_F(KindsTest, UpgradeToCeilGoesToTheNextMultipleOfTen) {
  Building* shop = Place("工坊", 0, 0);
  shop->level = 9;
  // The level was written by hand, so the prices must be refreshed before they are compared.
  shop->RefreshUpgradeCost();
  EXPECT_EQ(shop->NearCell(), 1);
  EXPECT_EQ(shop->upGradeCostx10, shop->upGradeCost);
  shop->UpgradeToCeil();
  EXPECT_EQ(shop->level, 10);
  // On a multiple of ten the distance is a full 10, not 0, so UpgradeToCeil goes on from 10 to 20.
  EXPECT_EQ(shop->NearCell(), 10);
  EXPECT_EQ(shop->incomes[0].amount, 20);
  shop->UpgradeToCeil();
  EXPECT_EQ(shop->level, 20);
  shop->Upgradex5();
  EXPECT_EQ(shop->level, 25);
  // Level 25 lies in the third band: 3 × 25 × 1 = 75.
  EXPECT_EQ(shop->fixRate, 3);
  EXPECT_EQ(shop->incomes[0].amount, 75);
}

}  // namespace

namespace {

struct KindRegistryTest : CityFixture {
  /// What one step of a freshly placed building leaves: the stock, the pass's books, money, points,
  /// troops, the control sums and the building's own figures.
  std::string StepOnce(const std::string& id, int x, int y) {
    // Everything the result reports is set back first; anything left from an earlier run would
    // show up as a difference between the two.
    record.playerRes.clear();
    SetStock("木材", 500);
    SetStock("石头", 500);
    SetStock("工具", 500);
    player->manPowerCurrent = player->workerCurrent = player->energyCurrent = 0;
    record.SetMoney(BigInteger(1000));
    record.techPoint = 0;
    // The army the troops join.
    if (TroopManager::InstanceIfAny() == nullptr) engine::CreateObject("TroopManager")->AddComponent<TroopManager>();
    TroopManager::playerTroops().clear();
    Building* b = Place(id, x, y);
    EXPECT_NE(b, nullptr) << id;
    if (b == nullptr) return "";
    if (b->canIndustry()) b->SetIndustry();
    player->OnBuildingRefreshBegin();
    // Set after the pass has begun, so that its start cannot overwrite them.
    player->workerLeft = 1000;
    player->energy = 1000;
    Step(b);
    // A second step runs on the stock and progress the first left, so a difference in what is
    // carried over shows too.
    Step(b);
    // Publishes the pass's figures before resProduction and resCost are read below.
    player->PublishPassFigures();
    Json j;
    j["stock"] = Json(record.playerRes);
    j["made"] = Json(player->resProduction);
    j["used"] = Json(player->resCost);
    j["money"] = record.money;
    j["tech"] = record.techPoint;
    j["troops"] = Json(troop::GetPlayerTroopLeft(TroopManager::playerTroops()));
    j["sums"] = {Building::ControlForceCostSum(), Building::ControlForceIncomeSum(), Building::WorkPowerCostSum()};
    j["cost"] = Json(b->currentCost);
    j["profit"] = Json(b->currentProfit);
    j["stability"] = Json(b->profiFromStability);
    j["gdp"] = b->gdp.ToString();
    j["industry"] = b->industary;
    j["manpower"] = b->workPowerCostFix;
    j["pools"] = {player->manPowerCurrent, player->workerCurrent, player->energyCurrent};
    // Sold last, because the sale pays money and changes the sums noted above. It also frees the
    // cell for the next call, which uses the same one.
    b->OnDestory();
    return j.dump();
  }
};

}  // namespace

TEST_F(KindRegistryTest, AKindsPassRulesGiveWhatItsVirtualRulesGive) {
  // Each kind stepped as its kind makes it (its pass rules) and as made without them (the virtual
  // functions): the same cell, the same stock, the same outcome.
  const struct {
    const char* id;
    const char* kind;
  } rows[] = {{"帐篷", "Camp"},           {"宿舍", "WorkerCamp"},          {"铁匠", "WorkPlace"},
              {"工厂", "InBuilding"},     {"钱庄", "MoneyBuilding"},       {"书院", "TechBuilding"},
              {"兵营", "ControlForceBuilding"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.id);
    const BuildableKind* kind = FindBuildableKind(r.kind);
    ASSERT_NE(kind, nullptr);
    ASSERT_NE(kind->pass, nullptr) << "an exact kind brings its rules";
    // A copy is kept so that the entry can be restored whatever the pointer shows after the
    // replacement.
    const BuildableKind defined = *kind;
    const std::string withRules = StepOnce(r.id, 1, 1);
    BuildableKind plain = defined;
    plain.pass = nullptr;
    ReplaceBuildableKind(plain);
    const std::string withoutRules = StepOnce(r.id, 1, 1);
    // Restored before the comparison, so the next row and the checks after the loop find the kind
    // as it was.
    ReplaceBuildableKind(defined);
    EXPECT_EQ(withRules, withoutRules);
  }
  EXPECT_EQ(FindBuildableKind("CenterGoverment")->pass, nullptr) << "a kind with its own pass step has none";
  EXPECT_EQ(FindBuildableKind("NoSuchKind"), nullptr);
}

TEST_F(KindRegistryTest, ACampIsKnownByItsKindWithoutACast) {
  const struct {
    const char* id;
    bool camp;
  } rows[] = {{"帐篷", true}, {"宿舍", true}, {"铁匠", false}, {"书院", false}, {"兵营", false}};
  int x = 0;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.id);
    Building* b = Place(r.id, x, 0);
    x += 2;
    ASSERT_NE(b, nullptr);
    // The cast is the measure: for a camp both must give the same address, for the others Of must
    // give null.
    EXPECT_EQ(Camp::Of(*b), r.camp ? dynamic_cast<const Camp*>(b) : nullptr);
  }
  // A camp kind made without its pass rules is still a camp.
  const BuildableKind defined = *FindBuildableKind("Camp");
  BuildableKind plain = defined;
  plain.pass = nullptr;
  ReplaceBuildableKind(plain);
  Building* bare = Place("帐篷", 1, 1);
  // Restored before the ASSERT, which would leave the test at once and keep the altered kind
  // registered. The building was made from the altered kind and keeps that state.
  ReplaceBuildableKind(defined);
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(Camp::Of(*bare), dynamic_cast<const Camp*>(bare));
  // Needed beside the line above, which would also hold if both sides were null.
  EXPECT_NE(Camp::Of(*bare), nullptr);
}
