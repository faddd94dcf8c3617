// The city's commands played without any window: what each checks, applies and counts, and what it tells the
// player through the notices.
#include <gtest/gtest.h>

#include <string>

#include "city/building_cmd.h"
#include "city/market.h"
#include "city/market_cmd.h"
#include "city/market_scene.h"
#include "city_fixture.h"
#include "core/notice.h"
#include "progression/guide_manager.h"

namespace {

// Plays the city's commands straight against the fixture's record and map, with a recorder
// standing in for the notices. The money and parts tests set the amount one short of the need and
// then high enough, so a refusal and a success are seen side by side. A refusal is read from the
// result's reason and from what stayed unchanged in the record, the build count and the guide's
// checks. Commands on a whole kind finish over frames, so those tests step the frame loop before
// looking. MarketCommands adds the market's objects on top.
struct CityCommands : CityFixture {
  notice::RecordingNotices notices;
  void SetUp() override {
    CityFixture::SetUp();
    // The recorder is a member of the fixture, so each test starts with an empty one.
    notice::Use(&notices);
  }
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) engine::FrameLoop::Step(1.0f / 60);
  }
  static int64_t Counted() { return GameData::I().legacyData.buildAndUpgradeCount; }
  Cell* Empty() {
    // Searches afresh on each call, so once a cell is built on the next call gives another one;
    // null when none is left.
    for (Cell* c : map->mapCells)
      if (c->isEmpty && c->type == CellType::None) return c;
    return nullptr;
  }
  BigInteger PriceOf(const std::string& id) {
    // Reads moneyCost(), the price with the civilisation's fix, not the base cost.
    return BigInteger(catalogue->Template(id)->GetComponent<Building>()->moneyCost());
  }
};

TEST_F(CityCommands, BuildChecksTheMoneyAndTheCellBeforeItPays) {
  Cell* cell = Empty();
  ASSERT_NE(cell, nullptr);
  const BigInteger price = PriceOf("工坊");
  ASSERT_GT(price, BigInteger(0));

  record.SetMoney(price - BigInteger(1));
  EXPECT_EQ(citycmd::Build(cell, "工坊").reason, citycmd::kNoMoney);
  EXPECT_TRUE(cell->isEmpty);

  record.SetMoney(price);
  // The money now suffices, so the refusal can come from the missing cell alone.
  EXPECT_EQ(citycmd::Build(nullptr, "工坊").reason, citycmd::kNoCell);
  // Place goes round the command, so it neither pays nor counts; the checks below still expect
  // zero.
  Place("帐篷", cell->location.x, cell->location.y);
  const CommandResult taken = citycmd::Build(cell, "工坊");
  EXPECT_FALSE(taken.ok);
  EXPECT_NE(taken.reason.find("无法在这里建造"), std::string::npos) << taken.reason;
  // After three refusals the money, the count and the guide must all be untouched.
  EXPECT_EQ(record.Money(), price);
  EXPECT_EQ(Counted(), 0);
  EXPECT_EQ(GuideManager::checks, 0);

  Cell* free = Empty();
  const CommandResult built = citycmd::Build(free, "工坊");
  ASSERT_TRUE(built.ok) << built.reason;
  ASSERT_NE(free->currentBuilding, nullptr);
  EXPECT_EQ(free->currentBuilding->bulidngID(), "工坊");
  EXPECT_EQ(record.Money(), BigInteger(0));
  EXPECT_EQ(Counted(), 1);
  EXPECT_EQ(GuideManager::checks, 1);
  EXPECT_EQ(GuideManager::lastBuildType, "工坊");
  EXPECT_NE(std::find(notices.refreshed.begin(), notices.refreshed.end(), notice::Status::Money),
            notices.refreshed.end());
}

TEST_F(CityCommands, UpgradesPayTheirStepAndCountItOrChangeNothing) {
  // One building runs through the rows in order, each starting where the last ended: 1 + 1 = 2, 2
  // + 5 = 7, then 3 more to 10. Reordering the rows would break the expected levels.
  struct Case {
    citycmd::UpgradeStep step;
    int64_t levelAfter;
    int64_t counted;  // one, five, and the levels to the tenth as they were before (3, not 10)
  } cases[] = {{citycmd::UpgradeStep::One, 2, 1}, {citycmd::UpgradeStep::Five, 7, 5}, {citycmd::UpgradeStep::ToTenth, 10, 3}};
  Building* b = Place("工坊", 0, 0);
  for (const Case& c : cases) {
    // Read anew in each round, since the previous upgrade changed the prices.
    const BigInteger price = c.step == citycmd::UpgradeStep::One    ? b->upGradeCost
                             : c.step == citycmd::UpgradeStep::Five ? b->upGradeCostx5
                                                                     : b->upGradeCostx10;
    const int64_t counted = Counted();
    record.SetMoney(price - BigInteger(1));
    EXPECT_EQ(citycmd::Upgrade(b, c.step).reason, citycmd::kNoMoney);
    EXPECT_EQ(Counted(), counted);
    record.SetMoney(price);
    EXPECT_TRUE(citycmd::Upgrade(b, c.step).ok);
    EXPECT_EQ(b->level, c.levelAfter);
    EXPECT_EQ(record.Money(), BigInteger(0));
    EXPECT_EQ(Counted(), counted + c.counted);
  }
  // Three upgrades succeeded and three were refused for money; the refusals do not reach the
  // guide.
  EXPECT_EQ(GuideManager::checks, 3);
  EXPECT_FALSE(citycmd::Upgrade(nullptr, citycmd::UpgradeStep::One).ok);
}

TEST_F(CityCommands, ASaleIsPaidOnceAndAllOfAKindSellsEveryOne) {
  Building* a = Place("工坊", 0, 0);
  Building* b = Place("工坊", 0, 2);
  Building* tent = Place("帐篷", 0, 4);
  record.SetMoney(BigInteger(0));
  const BigInteger price = a->sellPrice;
  EXPECT_TRUE(citycmd::Sell(a, false).ok);
  EXPECT_EQ(record.Money(), price);
  EXPECT_EQ(citycmd::Sell(a, false).reason, citycmd::kNoBuilding) << "sold already";
  EXPECT_EQ(record.Money(), price);

  // The cell is kept because b is sold by the time of the check.
  const Cell* cellB = b->cell;
  EXPECT_TRUE(citycmd::Sell(b, true).ok);
  Frames(10);
  EXPECT_TRUE(cellB->isEmpty);
  EXPECT_FALSE(tent->IsSold()) << "another kind";
}

TEST_F(CityCommands, OpenAndCloseActOnTheBuildingOrItsWholeKind) {
  Building* a = Place("工坊", 0, 0);
  Building* b = Place("工坊", 0, 2);
  // The second argument says open or closed, the third whether the whole kind follows.
  EXPECT_TRUE(citycmd::SetOpen(a, false, false).ok);
  EXPECT_FALSE(a->isActive);
  EXPECT_TRUE(b->isActive);
  // The whole kind is walked over frames.
  EXPECT_TRUE(citycmd::SetOpen(a, false, true).ok);
  Frames(10);
  EXPECT_FALSE(b->isActive);
  EXPECT_TRUE(citycmd::SetOpen(b, true, true).ok);
  Frames(10);
  EXPECT_TRUE(a->isActive);
  EXPECT_TRUE(b->isActive);
}

TEST_F(CityCommands, IndustrialisingTakesThePartsOnce) {
  Building* shop = Place("工坊", 2, 2);
  const int64_t need = shop->MechPartNeed();
  ASSERT_GT(need, 0);
  SetStock(citycmd::kMechPart, need - 1);
  EXPECT_EQ(citycmd::Industrialise(shop).reason, citycmd::kNoParts);
  EXPECT_FALSE(shop->isIndustary);
  // Twice the need, so the second call is not refused for want of parts, and the need left over
  // shows that one payment was taken.
  SetStock(citycmd::kMechPart, 2 * need);
  EXPECT_TRUE(citycmd::Industrialise(shop).ok);
  EXPECT_TRUE(shop->isIndustary);
  EXPECT_FALSE(citycmd::Industrialise(shop).ok);
  EXPECT_EQ(PlayerInfo::GetRes(citycmd::kMechPart), need);
}

struct MarketCommands : CityCommands {
  // Set in the constructor so that it already holds when the base SetUp runs.
  MarketCommands() { realMarket = true; }
  void SetUp() override {
    CityCommands::SetUp();
    BuildMarketObjects(engine::CurrentScene());
    ASSERT_NE(Market::Instance, nullptr);
  }
};

TEST_F(MarketCommands, TheMarketUpgradesForItsPriceAndSalesStayWithinTheSlots) {
  Market* m = Market::Instance;
  record.SetMoney(m->upGradeCost - BigInteger(1));
  EXPECT_EQ(citycmd::UpgradeMarket(citycmd::MarketStep::One).reason, citycmd::kNoMoney);
  EXPECT_EQ(m->level, 1);
  record.SetMoney(m->upGradeCostx5);
  EXPECT_TRUE(citycmd::UpgradeMarket(citycmd::MarketStep::Five).ok);
  EXPECT_EQ(m->level, 6);
  EXPECT_EQ(record.Money(), BigInteger(0));

  // Read after the upgrade, so the loop fills the slots of level 6.
  const int32_t slots = m->lengthSale;
  for (int32_t i = 0; i < slots; ++i) EXPECT_TRUE(citycmd::SetSale("货物" + std::to_string(i), true).ok);
  EXPECT_EQ(citycmd::SetSale("多一个", true).reason, citycmd::kSaleSlotsFull);
  EXPECT_EQ(record.saleCacah.find("多一个"), nullptr);
  // Switching a sale off keeps its entry but frees the slot, so the good refused before now fits
  // and the count is back at the full number. This needs at least one slot.
  EXPECT_TRUE(citycmd::SetSale("货物0", false).ok);
  EXPECT_FALSE(record.saleCacah.at("货物0").canSale);
  EXPECT_TRUE(citycmd::SetSale("多一个", true).ok);
  EXPECT_EQ(Market::CurrentSaleAmount(), slots);
}

}  // namespace
