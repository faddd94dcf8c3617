// Tests of the market building: wake, sale pass, unit price, level rule, window and slot limit, save and reload.
#include <set>

#include "city/market.h"
#include "city/market_scene.h"
#include "city/market_window.h"
#include "city/resources_price.h"
#include "core/format_ex.h"
#include "shell/massage_window.h"
#include "shell/warning_window.h"
#include "tests/city/city_fixture.h"

namespace {

// Runs the real market building through its life: waking on its cell, selling a share of the stock
// each pass, upgrading, being shown in its window and surviving a save. The stock, prices, sale
// entries and level live in the record, while the market, the price table and the window are scene
// objects that work on it. Tests therefore prepare the record, trigger a pass, a click or an
// upgrade, and compare the record and the widgets. After a rebuild, StartMarket has to run again
// before the pointers are used.
struct MarketTest : CityFixture {
  // This pointer and the two below are borrowed from the scene; they dangle once its objects are
  // torn down.
  Market* market = nullptr;
  ResourcesPrice* rp = nullptr;
  MarketWindow* window = nullptr;

  // Set in the constructor because the fixture needs the choice before its SetUp builds the map.
  MarketTest() { realMarket = true; }
  void SetUp() override {
    CityFixture::SetUp();
    StartMarket();
  }
  void StartMarket() {
    // The objects must exist before their instances are read below.
    BuildMarketObjects(engine::CurrentScene());
    rp = ResourcesPrice::Instance();
    window = MarketWindow::I.get();
    market = Market::Instance;
    ASSERT_NE(market, nullptr);
    ASSERT_NE(window, nullptr);
  }
  // Gives 0 when no market stands, so it can still be asked after the market was destroyed.
  static int64_t SaleAmount() { return Market::Instance != nullptr ? Market::Instance->saleAmount : 0; }

  Price& SetPrice(const std::string& id, int32_t base, int32_t marketPrice, float fixRate = 1.0f) {
    // Indexing creates a missing entry and reuses an existing one, so a repeated call also resets
    // a fixRate that earlier sales lowered.
    Price& p = record.resPrice[id];
    p.resID = id;
    p.basePrice = base;
    p.marketPrice = marketPrice;
    p.fixRate = fixRate;
    return p;
  }
  // Writes the entry directly, without the slot limit that the window's buttons apply.
  SaleRes& PutOnSale(const std::string& id) {
    SaleRes& s = record.saleCacah[id];
    s.resID = id;
    s.canSale = true;
    return s;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine::FrameLoop::Step(0.02f);
  }
  void OpenWindow() {
    window->Open();
    Frames(2);
    // A failed assertion here leaves only this helper; the calling test goes on.
    ASSERT_TRUE(window->OpenSelf());
  }
  std::vector<SaleResUI*> Rows() const {
    std::vector<SaleResUI*> rows;
    // The list also holds spacer objects without a SaleResUI, which are skipped.
    for (engine::SceneObject* o : window->allSaleResUI)
      if (auto* r = o->GetComponent<SaleResUI>()) rows.push_back(r);
    return rows;
  }
  // Gives null when the resource has no row.
  SaleResUI* Row(const std::string& id) const {
    for (SaleResUI* r : Rows())
      if (r->resID == id) return r;
    return nullptr;
  }
};

TEST_F(MarketTest, WakesOnTheMarketCellWithPreliminaryPricesAndItsOwnPassStep) {
  Cell* cell = At(4, 5);  // Right of the centre (5, 5)
  ASSERT_TRUE(cell->isMarket);
  EXPECT_EQ(market->cell, cell);
  EXPECT_EQ(market->gameObject()->parent(), cell->gameObject());
  EXPECT_EQ(market->level, 1);
  EXPECT_EQ(market->saleAmount, 10);
  EXPECT_EQ(market->lengthSale, 3);
  EXPECT_EQ(SaleAmount(), 10);
  // 1², 1² … 5² and 1² … 9² (the levels the to-the-tenth upgrade climbs from level 1) times 500.
  EXPECT_EQ(market->upGradeCost, BigInteger(500));
  // A step from level n costs n² * 500, so five levels from level 1 cost (1 + 4 + 9 + 16 + 25) *
  // 500 = 27500.
  EXPECT_EQ(market->upGradeCostx5, BigInteger(55 * 500));
  EXPECT_EQ(market->upGradeCostx10, BigInteger(285 * 500));

  // Gone with its object, its step leaves the pass.
  const size_t queued = time->QueuedActionCount();
  engine::Destroy(market->gameObject());
  // Destruction takes effect with the frame, so one has to pass before the checks.
  Frames(1);
  EXPECT_EQ(time->QueuedActionCount(), queued - 1);
  EXPECT_EQ(Market::Instance, nullptr);
  EXPECT_EQ(SaleAmount(), 0);
}

TEST_F(MarketTest, APassSellsTheSaleAmountOrWhatIsLeftAtTheUnitPrice) {
  struct Row {
    const char* name;
    bool held;  // the stock has an entry for the resource
    int64_t stock;
    int64_t sold;
    int64_t left;
  };
  // The amount sold is the smaller of the stock and the sale amount of 10: a stock of 7 sells out,
  // and 15 leaves 5.
  const Row rows[] = {
      {"below", true, 7, 7, 0},  {"equal", true, 10, 10, 0},   {"above", true, 15, 10, 5},
      {"empty", true, 0, 0, 0},  {"not held", false, 0, 0, 0},
  };
  for (const Row& r : rows) {
    // Without this, an entry from the row before would make "not held" a held resource.
    record.playerRes.clear();
    if (r.held) SetStock("木材", r.stock);
    SetStock("石头", 50);  // held but not on sale: untouched
    SetPrice("木材", 10, 20);
    SaleRes& wood = PutOnSale("木材");
    // A pass that sells nothing must still overwrite these figures with 0.
    wood.currnetPrice = 99;  // a stale last sale
    wood.currentAmount = 5;
    // The entry exists without being put on sale: having one is not enough to be sold.
    record.saleCacah["石头"].resID = "石头";
    PlayerInfo::SetMoney(BigInteger(0));

    market->OnPass();

    const SaleRes& after = record.saleCacah.at("木材");
    EXPECT_EQ(after.currentAmount, r.sold) << r.name;
    EXPECT_EQ(after.currnetPrice, r.sold * 20) << r.name;
    EXPECT_TRUE(after.canSale) << r.name;
    EXPECT_EQ(Stock("木材"), r.left) << r.name;
    // Selling must neither drop an entry that reached 0 nor create one for a resource that was not
    // held.
    EXPECT_EQ(record.playerRes.contains("木材"), r.held) << r.name;
    EXPECT_EQ(Stock("石头"), 50) << r.name;
    EXPECT_EQ(PlayerInfo::money(), BigInteger(r.sold * 20)) << r.name;
    EXPECT_EQ(record.moneyIncome, r.sold * 20) << r.name;
    EXPECT_EQ(Market::AllProFit(), r.sold * 20) << r.name;
    // Each unit sold lowers the rate by 0.0015, so 10 units bring 1.0 down to 0.985. The whole lot
    // is still paid at the price from before the drop: 10 * 20 = 200.
    EXPECT_NEAR(record.resPrice.at("木材").fixRate, r.held ? 1.0f - 0.0015f * static_cast<float>(r.sold) : 1.0f, 1e-6f)
        << r.name;
  }
}

TEST_F(MarketTest, UnitPriceUsesAFixRateOfAtMostOneAndSellsAtLeastAtOne) {
  struct Row {
    float fix;
    int32_t price;
    int64_t unit;
    float fixAfter;
  };
  // The unit price is the rate, capped at 1, times the market price, rounded and then raised to at
  // least 1: 0.5 * 3 = 1.5 gives 2, 0.3 * 3 = 0.9 gives 1, and a price of 0 gives 1.
  const Row rows[] = {
      {1.4f, 20, 20, 1.0f},  // clamped, and the clamp is kept
      {0.5f, 30, 15, 0.5f}, {0.5f, 5, 2, 0.5f},  // 2.5 rounds to even
      {0.5f, 3, 2, 0.5f},   {0.3f, 3, 1, 0.3f}, {1.0f, 0, 1, 1.0f},
  };
  SaleRes s;
  s.resID = "木材";
  for (const Row& r : rows) {
    SetPrice("木材", 10, r.price, r.fix);
    EXPECT_EQ(UnitPrice(s), r.unit) << r.fix << " × " << r.price;
    // Asking for the price also writes the capped rate back: 1.4 is stored as 1.0.
    EXPECT_FLOAT_EQ(record.resPrice.at("木材").fixRate, r.fixAfter);
  }
  s.resID = "没有的";
  // Without a price entry the result is 0; the minimum of 1 does not apply.
  EXPECT_EQ(UnitPrice(s), 0);
}

TEST_F(MarketTest, EveryUpgradeAndTheRestoreGiveTheSameFiguresForALevel) {
  struct Row {
    const char* path;  // 'u' one level, '5' five levels, 'c' to the next tenth
    int64_t level;
    int64_t saleAmount;
    int32_t lengthSale;
  };
  // Each path starts at level 1: "55u" goes 6, 11, 12 and "uc" goes 2, 10. The sale amount here is
  // 10 plus the level reached, and the slots are 3 at level 5, 4 at 6 and 10, and 5 at 12 and 15,
  // whichever steps led there.
  const Row rows[] = {
      {"uuuu", 5, 15, 3}, {"uuuuu", 6, 16, 4}, {"5", 6, 16, 4},       {"c", 10, 20, 4},
      {"55u", 12, 22, 5}, {"c5", 15, 25, 5},   {"uc", 10, 20, 4},
  };
  // Puts back the market's own level, amount and slots but leaves the level in the record, which
  // the restore below reads.
  const auto reset = [&] {
    market->level = 1;
    market->saleAmount = market->baseSaleAmount();
    market->lengthSale = market->baseLengthSale();
  };
  for (const Row& r : rows) {
    reset();
    for (const char* c = r.path; *c != '\0'; ++c) {
      if (*c == 'u') market->Upgrade();
      if (*c == '5') market->Upgradex5();
      if (*c == 'c') market->UpgradeToCeil();
    }
    EXPECT_EQ(market->level, r.level) << r.path;
    EXPECT_EQ(market->saleAmount, r.saleAmount) << r.path;
    EXPECT_EQ(market->lengthSale, r.lengthSale) << r.path;
    EXPECT_EQ(record.MarketLevel, r.level) << r.path;
    // Kept to compare with the cost that the restore arrives at.
    const BigInteger cost = market->upGradeCost;

    // A reload rebuilds the market at its template's level and restores the saved one.
    reset();
    market->RestoreLevel(record.MarketLevel);
    EXPECT_EQ(market->level, r.level) << r.path;
    EXPECT_EQ(market->saleAmount, r.saleAmount) << r.path;
    EXPECT_EQ(market->lengthSale, r.lengthSale) << r.path;
    EXPECT_EQ(market->upGradeCost, cost) << r.path;
  }
}

TEST_F(MarketTest, TheWindowListsEverySaleEntryAndTogglesWithinTheSlotLimit) {
  // Four resources against three slots, so that the last one meets the limit.
  for (const char* id : {"木材", "石头", "工具", "零件"}) SetStock(id, 5);
  record.matketRefreshTime = 100;
  rp->Init();
  OpenWindow();
  ASSERT_EQ(Rows().size(), 4u);
  EXPECT_EQ(window->allSaleResUI.size(), 4u + 3u);  // two spaces before the rows, one after
  EXPECT_EQ(Row("工具")->typeName->text, "工具名");
  EXPECT_EQ(window->level->text, "1");
  EXPECT_EQ(window->saleLEnght->text, "3");

  const std::vector<std::string> order = {"木材", "石头", "工具", "零件"};
  // Goes through the buttons because the slot limit is applied on the click.
  for (int i = 0; i < 3; ++i) Row(order[i])->sellBtn->Click();
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(record.saleCacah.at(order[i]).canSale) << order[i];
  EXPECT_EQ(Row("木材")->sellText->text, "停止");
  EXPECT_TRUE(Row("木材")->sellGo->activeSelf());

  // A fourth is refused with the confirm box.
  Row("零件")->sellBtn->Click();
  EXPECT_FALSE(record.saleCacah.at("零件").canSale);
  // The row must not look switched on after the refusal.
  EXPECT_FALSE(Row("零件")->isOpen);
  EXPECT_EQ(WarningUI::Instance()->title->text, "市场同时售卖量不足");

  // Taking one off frees its slot.
  Row("木材")->sellBtn->Click();
  EXPECT_FALSE(record.saleCacah.at("木材").canSale);
  EXPECT_EQ(Row("木材")->sellText->text, "售卖");
  Row("零件")->sellBtn->Click();
  EXPECT_TRUE(record.saleCacah.at("零件").canSale);
  EXPECT_EQ(Market::CurrentSaleAmount(), 3);

  // An open window follows every pass; a closed one does not.
  market->OnPass();
  // The label is blanked as a probe: only a refresh can bring the "1" back.
  window->level->text = "";
  // Raising the event alone is enough, so no second sale changes the figures compared below.
  time->OnBuildingProfitRefreshDone.Invoke();
  EXPECT_EQ(window->level->text, "1") << "shown again";
  EXPECT_EQ(Row("零件")->currentProfit->text, "+" + FormatEx::Format(record.saleCacah.at("零件").currnetPrice));
  window->Close();
  Frames(2);
  ASSERT_FALSE(window->OpenSelf());
  window->level->text = "";
  time->OnBuildingProfitRefreshDone.Invoke();
  EXPECT_EQ(window->level->text, "") << "not shown";
}

TEST_F(MarketTest, ASaleRowWithoutAPriceOrAtABasePriceOfZeroStillShows) {
  SetStock("神秘物", 3);  // in the stock, not in the catalogue: no price
  SetStock("木材", 3);
  // A base price of 0 cannot serve as a divisor for the rate, which has to read 0%.
  SetPrice("木材", 0, 0);
  PutOnSale("神秘物");
  OpenWindow();
  ASSERT_NE(Row("神秘物"), nullptr);
  EXPECT_EQ(Row("神秘物")->price->text, "0");
  EXPECT_EQ(Row("神秘物")->rate->text, "0%");
  // The row has no price record to point to, and its texts must cope with that.
  EXPECT_EQ(Row("神秘物")->current(), nullptr);
  // The minimum unit price of 1 shows here although the market price is 0.
  EXPECT_EQ(Row("木材")->price->text, "1");
  EXPECT_EQ(Row("木材")->rate->text, "0%");
}

TEST_F(MarketTest, UpgradeButtonsChargeThePriceOrShakeIt) {
  OpenWindow();
  // One short of the 500 for the first step: the level and the money must stay as they are.
  PlayerInfo::SetMoney(BigInteger(499));
  window->upgradeBtn->Click();
  EXPECT_EQ(market->level, 1);
  EXPECT_TRUE(window->upgradeCosttween->isPlaying());
  EXPECT_EQ(PlayerInfo::money(), BigInteger(499));

  PlayerInfo::SetMoney(BigInteger(100000));
  window->upgradeBtn->Click();
  EXPECT_EQ(market->level, 2);
  EXPECT_EQ(PlayerInfo::money(), BigInteger(100000 - 500));
  EXPECT_EQ(window->level->text, "2");
  // The label must already show the cost of the next step, 2² * 500 = 2000.
  EXPECT_EQ(window->upgradeCost1->text, FormatEx::Format(market->upGradeCost));

  // Copied before the click, because the upgrade recalculates the cost. Money equal to the price
  // is enough and leaves exactly 0.
  const BigInteger x5 = market->upGradeCostx5;
  PlayerInfo::SetMoney(x5);
  window->upgradeBtn5->Click();
  EXPECT_EQ(market->level, 7);
  EXPECT_EQ(record.MarketLevel, 7);
  EXPECT_EQ(PlayerInfo::money(), BigInteger(0));
}

TEST_F(MarketTest, SaveAndReloadKeepPricesSaleEntriesAndTheMarketLevel) {
  SetStock("木材", 50);
  record.matketRefreshTime = 100;
  rp->Init();
  market->Upgradex5();
  PutOnSale("木材");
  // A sale before saving gives the record a lowered rate and last-sale figures that the reload
  // could lose.
  market->OnPass();
  ASSERT_EQ(record.MarketLevel, 6);

  // Everything to compare is turned into JSON before the teardown.
  const std::string saved = Json(record).dump();
  const Json prices = Json(record.resPrice);
  const Json sales = Json(record.saleCacah);

  CityFixture::TearDown();
  // The record is replaced after the old world is gone and before the new one is built, so the new
  // objects start from the loaded data.
  record = Json::parse(saved).get<GameData>();
  Build(CIV_TEST_DATA_DIR "/city");
  // The market, window and price pointers still refer to the destroyed scene until this call
  // renews them.
  StartMarket();
  // The boot's market steps, in its order.
  if (record.MarketLevel > 1) market->RestoreLevel(record.MarketLevel);
  // On a loaded record this has to keep the saved prices rather than set new ones; the comparison
  // of the prices below depends on it.
  rp->Init();
  Market::RefreshGolboRes();

  EXPECT_EQ(market->level, 6);
  EXPECT_EQ(market->saleAmount, 16);
  EXPECT_EQ(market->lengthSale, 4);
  EXPECT_EQ(Json(record.resPrice), prices);
  EXPECT_EQ(Json(record.saleCacah), sales);
  EXPECT_EQ(ResourcesPrice::GetBasePrice("工具"), 90);
}

TEST_F(MarketTest, PassesSellTheStockAtPricesThatMove) {
  map->SetStartBuilding();  // the gathering camp makes 木材
  // A short delay, so that the market price changes often enough within the 60 passes to show more
  // than two values.
  rp->refreshDelay = 2;
  rp->Init();
  PutOnSale("木材");
  std::set<int32_t> seen;
  const BigInteger start = PlayerInfo::money();
  time->unitTime = 0.2f;
  time->StartTime();
  int64_t sold = 0;
  for (int i = 0; i < 60; ++i) {
    RunPasses(1);
    seen.insert(record.resPrice.at("木材").marketPrice);
    sold += record.saleCacah.at("木材").currentAmount;
    const float f = record.resPrice.at("木材").fixRate;
    // Ten units sold in each of 60 passes would take 60 * 10 * 0.0015 = 0.9 off the rate and leave
    // 0.1, so sales alone must not push it below 0.3.
    EXPECT_GE(f, 0.3f);
    EXPECT_LE(f, 1.01f);
  }
  EXPECT_GT(sold, 0);
  EXPECT_LT(Stock("木材"), market->saleAmount);  // everything made is sold
  EXPECT_GT(PlayerInfo::money(), start);
  EXPECT_GT(seen.size(), 2u);
}

}  // namespace
