// The sailing lines: level scaling, one pass's payment and yield against the stock and the sail, the zero
// need, the balance, and opening a line.
#include <gtest/gtest.h>

#include "military/sail_window.h"
#include "military/sailling_system.h"
#include "military_fixture.h"

namespace {

// Tests the sailing system on the live record. A line is scaled from its asset and stored in
// record.sailDatas; sail is then added, Refresh turns sail and need into a share, and OnPass takes
// the cost from the stock and adds the yield. Refresh also clears the balance and the sail
// gathered so far, so a pass is judged between two refreshes. The last tests open lines directly
// and through the choice window.
struct Sailing : MilitaryFixture {
  SaillingSystem* sys = nullptr;
  void SetUp() override {
    MilitaryFixture::SetUp();
    sys = engine::CreateObject("sailing")->AddComponent<SaillingSystem>();
  }
  SailData Line(const std::string& id, int32_t level, int32_t sailCost) {
    SailData line;
    line.id = id;
    line.level = level;
    line.sailCost = sailCost;
    // Init comes after the id and the level are set, because it scales the values by them. The
    // line is only returned; a test that needs it in the record stores it itself.
    sail::Init(line);
    return line;
  }
};

}  // namespace

TEST_F(Sailing, LevelsScaleTheBaseValuesOnce) {
  // The factors fit level × (1 + level / 10) in whole numbers: 12 × 2 = 24 and 25 × 3 = 75.
  const std::pair<int32_t, int64_t> levels[] = {{1, 1}, {10, 20}, {12, 24}, {25, 75}};
  for (const auto& [level, factor] : levels) {
    const SailData line = Line("S_盐", level, 0);
    EXPECT_EQ(line.income.amount, 10 * factor) << level;
    EXPECT_EQ(line.cost.amount, 5 * factor) << level;
    EXPECT_EQ(line.income.resID, "盐");
  }
  SailData line = Line("S_盐", 1, 0);
  sail::OnUpgrade(line, 11);
  EXPECT_EQ(line.level, 12);
  EXPECT_EQ(line.income.amount, 240) << "scaled from the base, not from the scaled values";
  // An upgrade by zero levels works the values out again and must not scale them a second time.
  sail::OnUpgrade(line, 0);
  EXPECT_EQ(line.income.amount, 240);
  const SailData none = Line("S_无", 3, 0);
  EXPECT_TRUE(none.income.resID.empty());
}

TEST_F(Sailing, OnePassPaysWhatTheStockAllowsAndYieldsByPaymentAndSail) {
  struct Case {
    const char* what;
    int64_t stock;     // of the cost resource 粮 (line S_丝: 100 粮 → 1000 丝 per pass)
    int32_t sail, need;
    int64_t paid, yield, stockAfter;
    const char* shown;  // the sail share as the window prints it
  };
  // The yield is 1000 × the paid share × the sail share: 40 of 100 paid gives 400, and 50 of 100
  // sail gives 500. The sail share stops at 1, and it is 0 when nothing is needed. The cost is
  // taken whatever the sail, so a line without sail pays 100 and yields nothing.
  const Case cases[] = {
      {"paid in full, sail enough", 500, 100, 100, 100, 1000, 400, "100.0%"},
      {"part paid", 40, 100, 100, 40, 400, 0, "100.0%"},
      {"nothing to pay with", 0, 100, 100, 0, 0, 0, "100.0%"},
      {"half the sail", 500, 50, 100, 100, 500, 400, "50.0%"},
      {"more sail than needed", 500, 150, 100, 100, 1000, 400, "100.0%"},
      {"no sail", 500, 0, 100, 100, 0, 400, "0.0%"},
      {"no need", 500, 100, 0, 100, 0, 400, "0.0%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Goods yielded by the case before would otherwise add to the stock compared below.
    record.playerRes.clear();
    record.playerRes["粮"] = c.stock;
    SailData line = Line("S_丝", 1, c.need);
    // The leftover must be replaced, not added to, even by a pass that pays nothing.
    line.currentCost = Res("粮", 77);  // what the pass before paid
    record.sailDatas = {line};
    sys->AddSail(c.sail);
    // The share is worked out here from the stored line and the added sail, so both must be in
    // place before this call.
    sys->Refresh();
    EXPECT_EQ(SailSysWindow::EffectiveText(sys->effectives), c.shown);
    sys->OnPass();
    const SailData& after = record.sailDatas[0];
    EXPECT_EQ(after.currentCost.amount, c.paid);
    EXPECT_EQ(after.currentIncome.amount, c.yield);
    EXPECT_EQ(*record.playerRes.find("粮"), c.stockAfter);
    // A pass without yield may leave no entry for the goods, which counts as zero.
    EXPECT_EQ(record.playerRes.contains("丝") ? *record.playerRes.find("丝") : 0, c.yield);
    EXPECT_EQ(*sys->sailResBlance.find("粮"), -c.paid) << "the balance holds what was paid";
    EXPECT_EQ(*sys->sailResBlance.find("丝"), c.yield);
    sys->Refresh();
    EXPECT_TRUE(sys->sailResBlance.empty());
  }
}

TEST_F(Sailing, APassWithoutLinesOnlyTellsTheWindowsAndTheCloseResetsTheCounters) {
  int heard = 0;
  sys->OnSailPass.Subscribe([&] { ++heard; });
  // A pass adds the fleet's sail to the running counter; the next refresh moves it to the total
  // and sets the counter back to zero.
  sys->fleetSail = 30;
  sys->OnPass();
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(sys->currentSail, 30);
  EXPECT_TRUE(sys->sailResBlance.empty());
  sys->Refresh();
  EXPECT_EQ(sys->sail, 30);
  EXPECT_EQ(sys->currentSail, 0);
  EXPECT_EQ(sys->sailNeeds, 0);
  EXPECT_EQ(sys->effectives, 0.0f) << "no need: no share, never 0 ÷ 0";
}

TEST_F(Sailing, StartingALineStoresItOrSaysWhy) {
  std::string why;
  ASSERT_TRUE(sys->StartLine("S_盐", why)) << why;
  ASSERT_EQ(record.sailDatas.size(), 1u);
  EXPECT_EQ(record.sailDatas[0].level, 1);
  EXPECT_EQ(record.sailDatas[0].sailCost, 100) << "the line needs its goods' sail";
  EXPECT_EQ(record.sailDatas[0].income.amount, 10);
  // A second start of the same line is refused with a reason. This and the two refusals after it
  // must leave the stored list at one line.
  EXPECT_FALSE(sys->StartLine("S_盐", why));
  EXPECT_EQ(why, "该航线已经开辟");
  EXPECT_FALSE(sys->StartLine("S_无", why));
  EXPECT_EQ(why, "航线资源缺失");
  EXPECT_FALSE(sys->StartLine("S_铁", why)) << "its age has not come";
  EXPECT_EQ(record.sailDatas.size(), 1u);

  // The lands of the ages reached are discovered, once.
  sys->DiscoverLands();
  // The second call must not enter the same land again.
  sys->DiscoverLands();
  EXPECT_EQ(record.discoveredLandId, (std::vector<std::string>{"L1"}));
}

TEST_F(Sailing, TheGoodsOfALandAndTheStartButton) {
  engine::SceneObject* o = engine::CreateObject("choose");
  auto* choose = o->AddComponent<ChooseResWindow>();
  choose->resList = engine::CreateObject("list", o);
  engine::SceneObject* t = engine::CreateObject("SailChooseUI", o);
  t->AddComponent<SailChooseUI>();
  t->SetActive(false);
  choose->choiceTemplate = t;
  choose->Show(*sys->landAsset.find("L1"));
  std::vector<SailChooseUI*> choices;
  for (engine::SceneObject* c : choose->resList->children())
    if (c->activeSelf()) choices.push_back(c->GetComponent<SailChooseUI>());
  ASSERT_EQ(choices.size(), 3u);
  EXPECT_EQ(choices[2]->current, nullptr) << "goods without an asset: a blank choice";
  // Without a choice the start button must do nothing, so the record is checked before a choice is
  // clicked.
  choose->OnStartSail();
  EXPECT_TRUE(record.sailDatas.empty()) << "nothing chosen";
  // The click hands the choice's goods to the window, and the start button then opens the line for
  // them.
  choices[1]->OnClick();
  ASSERT_NE(choose->current, nullptr);
  choose->OnStartSail();
  ASSERT_EQ(record.sailDatas.size(), 1u);
  EXPECT_EQ(record.sailDatas[0].id, "S_丝");
}
