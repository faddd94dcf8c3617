// The status bar's texts, colours and thresholds, and the panel coordination's memory of recent builds.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "city/building.h"
#include "city/market.h"
#include "core/game_data.h"
#include "core/format_ex.h"
#include "core/game_time.h"
#include "core/helpers.h"
#include "core/player_info.h"
#include "engine/frame_loop.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "military/troop_manager.h"
#include "shell/coin_fx.h"
#include "shell/info_panel.h"
#include "shell/ui_manager.h"

namespace {

// Builds a status bar by hand, without a scene: each text and flag the tests read is a child of
// the bar. The tests set figures on player, the bound record or static members, call one of the
// bar's refresh methods, and compare text and colour.
struct StatusBar : ::testing::Test {
  GameData record;
  PlayerInfo* player = nullptr;
  InfoPanel* bar = nullptr;
  const ColorMgr* colors = ColorMgr::Instance();

  engine::Text* Text(const std::string& name) {
    return engine::CreateObject(name, bar->gameObject())->AddComponent<engine::Text>();
  }
  engine::SceneObject* Flag(const std::string& name) {
    engine::SceneObject* o = engine::CreateObject(name, bar->gameObject());
    // Flags start hidden, so one found active was switched on by the bar.
    o->SetActive(false);
    return o;
  }

  void SetUp() override {
    // The record is bound before any component is created, so that whatever reads the game data
    // during the test finds this fixture's record.
    GameData::Bind(&record);
    player = engine::CreateObject("PlayerInfo")->AddComponent<PlayerInfo>();
    bar = engine::CreateObject("StatusBar")->AddComponent<InfoPanel>();
    bar->info = player;
    // The figures of the market and the army, as the city's and the military's builders wire them.
    bar->marketProfit = &Market::AllProFit;
    bar->battleForce = &TroopManager::ArmyBattleForce;
    player->closedPasses = 1;  // the figures of a real pass
    // The loop goes over the addresses of the bar's members so that it can assign to them. A text
    // field added to the bar needs an entry here if a refresh writes to it.
    for (engine::Text** t : {&bar->population, &bar->money, &bar->moneyprofit, &bar->residenceLevel, &bar->currentManPower,
                             &bar->controlForceProfit, &bar->upgradeAnima, &bar->age, &bar->kyName,
                             &bar->currentBattleForce, &bar->legacyPoint, &bar->worker, &bar->mechPart, &bar->energy,
                             &bar->controlNeed})
      *t = Text("t");
    bar->notEnoughControl = Flag("stabilityWarning");
    bar->manPowerForceWorning = Flag("manpowerWarning");
  }
};

}  // namespace

// The steps depend on their order: one bar runs through all of them, and a flash is due only when
// the tier differs from the one already on show. The first step flashes because no tier is shown
// yet, and the last shows that a fall flashes like a rise.
TEST_F(StatusBar, ResidenceTiersAndThePopulationsNoRangeCovers) {
  struct Step {
    int64_t population;
    const char* shown;
    bool flash;
  };
  // Between two ranges, and above the last, the tier on show stays and nothing flashes.
  const Step steps[] = {
      {0, "定居点", true},        {99, "定居点", false},    {100, "定居点", false},     {101, "村庄", true},
      {1200, "村庄", false},      {1201, "小型部落", true}, {5000, "小型部落", false},  {29999, "城市", true},
      {30000, "城市", false},     {149999, "大型城市", true}, {150001, "都城", true},   {450001, "公国", true},
      {1500001, "王国", true},    {6000000, "王国", false}, {14999999, "帝国", true}, {15000000, "帝国", false},
      {1199, "村庄", true},
  };
  for (const Step& s : steps) {
    // Hidden by hand before each step, so that an active flash can come only from this call and
    // not from an earlier step.
    bar->upgradeAnima->gameObject()->SetActive(false);
    player->population = s.population;
    bar->RefreshResidence();
    EXPECT_EQ(bar->residenceLevel->text, s.shown) << s.population;
    EXPECT_EQ(bar->upgradeAnima->gameObject()->activeSelf(), s.flash) << s.population;
    if (s.flash) {
      EXPECT_EQ(bar->upgradeAnima->text, s.shown);
    }
  }
  // The flash goes after half a second of game time.
  for (int i = 0; i < 40; ++i) engine::FrameLoop::Step(1.0f / 60);
  // The last step did flash, and 40 frames of 1/60 s make about 0.67 s, past its half second.
  EXPECT_FALSE(bar->upgradeAnima->gameObject()->activeSelf());
}

TEST_F(StatusBar, ManpowerWorkersAndEnergy) {
  struct Case {
    int64_t amount;
    const char* text;
    bool warning;
    bool red;
  };
  // The largest int64 stands for a figure not worked out yet and shows 计算中 without a warning.
  // Otherwise only amounts below zero warn and turn red; zero is still green.
  for (const Case& c : {Case{std::numeric_limits<int64_t>::max(), "计算中", false, false}, Case{-5, "-5", true, true},
                        Case{1234, "1.23K", false, false}, Case{0, "0", false, false}}) {
    bar->SetManpower(c.amount);
    EXPECT_EQ(bar->currentManPower->text, c.text);
    EXPECT_EQ(bar->manPowerForceWorning->activeSelf(), c.warning);
    EXPECT_EQ(bar->currentManPower->color, c.red ? colors->textRed : colors->textGreen);
  }
  bar->SetWorker(-1);
  EXPECT_EQ(bar->worker->color, colors->textRed);
  bar->SetWorker(0);
  EXPECT_EQ(bar->worker->color, colors->textGreen);
  // The text is the supply less the need: 100 - 150 gives -50W in red. An exact balance has its
  // own colour, orange.
  player->lastRoundEnergy = 100;
  player->energyNeed = 150;
  bar->RefreshEnergy();
  EXPECT_EQ(bar->energy->text, "-50W");
  EXPECT_EQ(bar->energy->color, colors->textRed);
  player->energyNeed = 100;
  bar->RefreshEnergy();
  EXPECT_EQ(bar->energy->text, "0W");
  EXPECT_EQ(bar->energy->color, colors->textOrange);
}

TEST_F(StatusBar, StabilityWarningAndSignedFigures) {
  struct Case {
    float s;
    bool protect;
    bool warning;
    const char* text;
  };
  // The warning limit is 0.4 itself: 0.39 warns and 0.4 does not. Protection hides the warning but
  // leaves the percentage as it is.
  for (const Case& c : {Case{0.39f, false, true, "/39.0%"}, Case{0.39f, true, false, "/39.0%"},
                        Case{0.4f, false, false, "/40.0%"}, Case{1.0f, false, false, "/100.0%"}}) {
    player->stabilityAmount = c.s;
    GameTime::startProtect = c.protect;
    bar->InfoUpdate();
    EXPECT_EQ(bar->notEnoughControl->activeSelf(), c.warning) << c.s << " " << c.protect;
    EXPECT_EQ(bar->controlNeed->text, c.text);
    // Red falls as green rises: 0.39 gives (0.61, 0.39, 0.5). The comparison is exact, so the
    // expected colour uses the same arithmetic on the same float.
    EXPECT_EQ(bar->controlNeed->color, Color(1 - c.s, c.s, 0.5f, 1));
  }

  // Gains from 0 up carry a plus and are green; a loss keeps its minus and is red.
  struct Signed {
    int64_t cost, profit;
    const char* control;
    const char* market;
  };
  // The control figure is 20 less the cost: a cost of 25 gives -5, and a cost of 20 gives +0,
  // still green. The market figure is shortened to one decimal, so -1234 reads -1.2K.
  for (const Signed& c : {Signed{0, 0, "+20", "+0"}, Signed{25, -1234, "-5", "-1.2K"}, Signed{20, 999, "+0", "+999"}}) {
    Building::controlCostSum = c.cost;
    // The market's profit: what the one entry on sale brought in its last sale.
    record.saleCacah["木材"] = SaleRes{"木材", c.profit, 1, true};
    bar->InfoUpdate();
    EXPECT_EQ(bar->controlForceProfit->text, c.control);
    EXPECT_EQ(bar->controlForceProfit->color, c.cost > 20 ? colors->textRed : colors->textGreen);
    EXPECT_EQ(bar->moneyprofit->text, c.market);
    EXPECT_EQ(bar->moneyprofit->color, c.profit < 0 ? colors->textRed : colors->textGreen);
  }
}

TEST_F(StatusBar, BeforeTheFirstRealPassTheFiguresOfNoPassStayBlank) {
  player->closedPasses = 0;
  player->population = 0;
  // This sum is static and outlives a test, so each test that checks the control figure sets its
  // own value first.
  Building::controlCostSum = 169;
  bar->residenceLevel->text = "村庄";
  bar->Refresh();
  for (engine::Text* t : {bar->population, bar->controlForceProfit, bar->controlNeed}) EXPECT_EQ(t->text, "");
  EXPECT_FALSE(bar->notEnoughControl->activeSelf());
  EXPECT_EQ(bar->residenceLevel->text, "村庄") << "no tier of a pass that counted no one";
  // Money is shown even before the first pass, since it doesn't come from a pass.
  EXPECT_EQ(bar->money->text, FormatEx::Format(PlayerInfo::money()));
  player->closedPasses = 1;
  player->population = 94;
  bar->Refresh();
  EXPECT_EQ(bar->population->text, "94");
  // 20 - 169 = -149. The same cost was set before the pass too, but the figure was held back until
  // closedPasses reached 1.
  EXPECT_EQ(bar->controlForceProfit->text, "-149");
  EXPECT_EQ(bar->residenceLevel->text, "定居点");
}

TEST_F(StatusBar, BattleForceAndLegacyShowOnTheFourthRefreshThenEveryThird) {
  // The army: one kind whose unit is worth 1 of battle force.
  auto* army = engine::CreateObject("TroopManager")->AddComponent<TroopManager>();
  Troop unit;
  unit.troopType = TroopType::SpearMan;
  // With a combat of 10 the unit is worth 1, so the number of troops added equals the expected
  // force.
  unit.combat = 10;
  army->troopList[TroopType::SpearMan] = unit;
  int64_t force = 0;  // the army's battle force
  std::vector<int> shownAt;
  for (int refresh = 1; refresh <= 10; ++refresh) {
    // A marker the bar never writes itself: if it is still there after Refresh, this refresh
    // skipped the two figures.
    bar->currentBattleForce->text = "old";
    bar->legacyPoint->text = "old";
    bar->Refresh();
    if (bar->currentBattleForce->text != "old") {
      shownAt.push_back(refresh);
      // Zero shows as an empty text, not "0".
      EXPECT_EQ(bar->currentBattleForce->text, force == 0 ? "" : FormatEx::Format_1(force));
      EXPECT_EQ(bar->legacyPoint->text, force == 0 ? "" : "1.50K");
      // Raised only after the checks, so the new force and legacy points are expected from the
      // next showing on: refresh 4 sees none, refresh 7 sees 12345 and 1.50K.
      force = 12345;
      // This branch runs at each showing. Without the clearing, the troops added at refresh 7
      // would come on top of those from refresh 4, and refresh 10 would show 24690.
      TroopManager::playerTroops().clear();
      army->AddTroops(TroopType::SpearMan, force);
      record.legacyData.legacyPoint = 1500;
    }
  }
  EXPECT_EQ(shownAt, (std::vector<int>{4, 7, 10}));
}

TEST(UIManagerRecentBuilds, KeepsTheLastThreeOldestFirst) {
  auto* m = engine::CreateObject("UIManager")->AddComponent<UIManager>();
  // Four are added to a list that holds three, so the first, 帐篷, drops out.
  for (const char* id : {"帐篷", "采集营地", "伐木场", "石器坊"}) m->AddLastBuildingType(id);
  EXPECT_EQ(m->lastBuildType, (std::vector<std::string>{"采集营地", "伐木场", "石器坊"}));
}

TEST(CoinFXShows, TwoShowsEachReturnOnlyTheirOwnCoins) {
  engine::SceneObject* canvas = engine::CreateObject("canvas");
  canvas->AddComponent<engine::Canvas>();
  auto* fx = engine::CreateObject("CoinFX", canvas)->AddComponent<CoinFX>();
  fx->amount = 3;
  // The time must outlast the 8 frames (0.13 s) stepped before the first count, or the first show
  // would be over before both can be seen flying together.
  fx->durain = 0.2f;
  fx->coin = engine::CreateObject("Coin", canvas);
  fx->coin->SetActive(false);
  fx->target = engine::CreateObject("Money", canvas);
  fx->target->transform.position = {300, 20};
  int arrived = 0;
  fx->OnMoneyChanged.Subscribe([&] { ++arrived; });
  auto flying = [&] {
    int n = 0;
    // Counts active children only, as returned coins may stay under the effect as hidden objects.
    for (const engine::SceneObject* c : fx->gameObject()->children()) n += c->activeSelf() ? 1 : 0;
    return n;
  };
  auto frames = [](int n) {
    for (int i = 0; i < n; ++i) engine::FrameLoop::Step(1.0f / 60);
  };
  engine::SceneObject* from = engine::CreateObject("From", canvas);
  CoinFX::OnShow(from);
  frames(6);  // 0.1 s later
  CoinFX::OnShow(from);
  frames(2);  // one coin a frame
  // Three coins from each show. The second show's last coin needs the two frames just stepped.
  EXPECT_EQ(flying(), 6);
  for (int i = 0; i < 60 && arrived == 0; ++i) frames(1);
  // The event fires once for a whole show, not once per coin: three coins have landed and the
  // count is 1.
  EXPECT_EQ(arrived, 1);
  EXPECT_EQ(flying(), 3) << "the first show took back its own three coins only";
  // Half a second more is enough for the second show to end, which brings its own single event and
  // leaves no coin active.
  frames(30);
  EXPECT_EQ(arrived, 2);
  EXPECT_EQ(flying(), 0);
}
