// Playing the war in the real game scene: a new world trains troops, accepts an offer through the war
// window, fights it to the end and is paid; a save and a reload in mid-battle keep the army whole; and the
// window draws the offers, the battle and its result.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/game/game_scenes.h"
#include "app/game/map_painter.h"
#include "play_fixture.h"
#include "shell/ui_manager.h"
#include "city/all_buildings.h"
#include "city/building.h"
#include "city/building_info.h"
#include "city/building_kinds.h"
#include "city/city_ui_scene.h"
#include "city/map.h"
#include "core/game_data.h"
#include "core/game_saver.h"
#include "core/load_scence.h"
#include "core/player_info.h"
#include "engine/frame_loop.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "engine/storage/paths.h"
#include "engine/storage/prefs.h"
#include "engine/ui.h"
#include "engine/ui_query.h"
#include "military/battle_manager.h"
#include "military/battle_result.h"
#include "military/battle_window.h"
#include "military/enemytroop_manager.h"
#include "military/troop_manager.h"
#include "military/troop_windows.h"
#include "military/war_mission.h"
#include "military/war_window.h"
#include "progression/daily_mission_mgr.h"
#include "services/ads_button.h"
#ifdef CIV_WINDOW
#include "engine/sdl/window.h"
#endif

namespace {

struct WarPlay : PlayFixture {
  WarPlay() { prefix = "war_play"; }

  /// The war window's row of the offer with the smallest enemy force.
  static WarMissionUI* WeakestRow() {
    AtWarWindow* w = EnemytroopManager::Instance()->warWindow.get();
    WarMissionUI* best = nullptr;
    for (WarMissionUI* row : w->allMission)
      if (best == nullptr || warmission::BattleForce(row->currnet) < warmission::BattleForce(best->currnet)) best = row;
    return best;
  }
  /// An army as training leaves it.
  static void GiveArmy(TroopType type, int64_t amount) { TroopManager::Instance()->AddTroops(type, amount); }
};

}  // namespace

TEST_F(WarPlay, ANewWorldTrainsAcceptsAnOfferFightsItAndIsPaid) {
  ASSERT_TRUE(BootGame());
  // The first report comes a second after the start, sized on an army of nobody.
  WaitFor([] { return !EnemytroopManager::missions().empty(); }, 600);
  ASSERT_FALSE(EnemytroopManager::missions().empty());

  // A stone-thrower camp far along, the tents to man it and the food and stone they use: it trains every
  // few passes.
  PlayerInfo::SetMoney(BigInteger(1'000'000'000'000LL));
  GameData::I().playerRes["石头"] = 1'000'000'000;
  GameData::I().playerRes["食物"] = 1'000'000'000;
  for (Building* tent : Building::allBuildingByType["帐篷"]) {
    tent->level = 299;
    tent->Upgrade();
  }
  Cell* cell = NearTheCentre();
  ASSERT_NE(cell, nullptr);
  Building* camp = BuildControl::Build(cell, AllBuildings::Instance()->Template("投石营"), true);
  ASSERT_NE(camp, nullptr);
  camp->level = 199;
  camp->Upgrade();
  TroopManager* army = TroopManager::Instance();
  EXPECT_GT(army->GetTroopLimit(TroopType::ThrowRock), 100000);

  // The war window lists the offers; train until the weakest is well beaten on paper.
  Press(EnemytroopManager::Instance()->warWindow->warButton);
  Frames(2);
  AtWarWindow* window = EnemytroopManager::Instance()->warWindow.get();
  ASSERT_TRUE(window->OpenSelf());
  ASSERT_EQ(window->allMission.size(), EnemytroopManager::missions().size());
  EXPECT_FALSE(engine::UiQuery::TextOf("AtWarWindow/Panel/List/Root/WarMissionUI/Name").empty());
  const int64_t target = warmission::BattleForce(WeakestRow()->currnet).ToInt64Saturated();
  WaitFor([&] { return army->TotalBattleForce() > 3 * target; }, 200000, 0.05f);
  ASSERT_GT(army->TotalBattleForce(), 3 * target) << "trained " << TroopManager::TotalTroopAmount();
  const int64_t sent = TroopManager::TotalTroopAmount();

  // Accept it: the battle window shows both sides' panels and the enemy's cards.
  WarMissionUI* row = WeakestRow();
  const WarMission offer = row->currnet;
  const BattleReward reward = warmission::ToReward(offer);
  Press(row->btn);
  BattleManager* battle = BattleManager::Instance();
  ASSERT_TRUE(battle->isBattle);
  EXPECT_EQ(battle->targetBattleforce, BigInteger(target));
  BattleWindow* bw = BattleWindowMgr::Instance()->battleWindow;
  ASSERT_TRUE(bw->window->activeInHierarchy());
  EXPECT_GT(bw->troopRootsUI->CardCount(), 0);
  EXPECT_FALSE(bw->enemyBattleInfo->battleForeceAmoun->text.empty());
  EXPECT_EQ(TroopManager::TotalTroopAmount(), sent) << "the army stays whole while it fights";

  // Start: the player's cards, the dice and the turns; it plays in real time to its end.
  Press(bw->startBtn);
  WaitFor([&] { return battle->currentRound() > 2; }, 2000);
  EXPECT_GT(bw->playerTroopRootsUI->CardCount(), 0);
  EXPECT_TRUE(bw->playerBattleInfo->diceGo->activeSelf());
  EXPECT_NE(bw->turnText->text.find("回合"), std::string::npos);
  BattleResult* result = battle->battleResultUI;
  WaitFor([&] { return result->shown(); }, 200000);
  ASSERT_TRUE(result->shown());
  ASSERT_TRUE(battle->isWin);
  EXPECT_TRUE(result->winSelection->activeSelf());
  EXPECT_TRUE(result->adsButton->gameObject()->activeSelf()) << "the doubled reward is offered for an ad";
  EXPECT_EQ(GameData::I().legacyData.warWinCount, 1);
  for (const WarMission& m : EnemytroopManager::missions()) EXPECT_FALSE(warmission::SameOffer(m, offer));
  EXPECT_EQ(window->allMission.size(), EnemytroopManager::missions().size()) << "the war window shows the list as it is";

  // Paid on the choice, then back to the city.
  const BigInteger money = PlayerInfo::money();
  const int64_t legacy = GameData::I().legacyData.legacyPoint;
  Press(result->normalButton);
  if (reward.rewardType == WarRewardType::Money) {
    EXPECT_GE(PlayerInfo::money(), money + reward.amount);
  } else {
    EXPECT_EQ(GameData::I().legacyData.legacyPoint, legacy + reward.amount.ToInt64Saturated());
  }
  EXPECT_FALSE(result->shown());
  EXPECT_FALSE(bw->window->activeInHierarchy());
  EXPECT_LE(TroopManager::TotalTroopAmount(), sent + 1000) << "survivors back, with what trained meanwhile";
}

// The building window of a control-force building shows its troop training; a plain building's shows none.
TEST_F(WarPlay, TheBuildingWindowShowsAControlForceBuildingsTraining) {
  ASSERT_TRUE(BootGame());
  Cell* cell = NearTheCentre();
  ASSERT_NE(cell, nullptr);
  Building* camp = BuildControl::Build(cell, AllBuildings::Instance()->Template("投石营"), true);
  ASSERT_NE(camp, nullptr);
  Frames(1);
  UIManager::Instance()->OpenBuildingInfo(camp);
  Frames(1);
  auto* window = engine::FindObjectOfType<BuildingInfo>();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->troopTrainingUI->activeSelf());
  const auto* training = window->troopTrainingUI->GetComponent<TroopTrainingUI>();
  ASSERT_NE(training, nullptr);
  const auto* force = dynamic_cast<const ControlForceBuilding*>(camp);
  ASSERT_NE(force, nullptr);
  EXPECT_EQ(training->troopType->text,
            TroopManager::Instance()->GetTroopName(force->troopType()) + "x" + std::to_string(force->TroopIncome()));

  Building* tent = nullptr;
  for (Building* b : Building::allbuildings)
    if (b->functionType() != FunctionType::ControlForce) tent = b;
  ASSERT_NE(tent, nullptr);
  UIManager::Instance()->OpenBuildingInfo(tent);
  Frames(1);
  EXPECT_FALSE(window->troopTrainingUI->activeSelf());
}

TEST_F(WarPlay, ASaveAndAReloadInMidBattleKeepTheArmyWhole) {
  ASSERT_TRUE(BootGame());
  WaitFor([] { return !EnemytroopManager::missions().empty(); }, 600);
  ASSERT_FALSE(EnemytroopManager::missions().empty());
  GiveArmy(TroopType::SpearMan, 5000);
  GiveArmy(TroopType::Bow, 3000);
  const std::vector<Troop> before = GameData::I().playerTroops;

  FightOffer(EnemytroopManager::missions().front());
  BattleManager* battle = BattleManager::Instance();
  WaitFor([&] { return battle->currentRound() > 0; }, 2000);
  ASSERT_TRUE(battle->isBattle);

  // The autosave's save, then the game loaded again from the newest save, as after a quit.
  GameSaver::Instance()->Save();
  engine::SceneManager::LoadSceneNow(game::kGameScene);
  ASSERT_TRUE(WaitBoot());
  const std::vector<Troop>& after = GameData::I().playerTroops;
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i].troopType, before[i].troopType);
    EXPECT_EQ(after[i].amount, before[i].amount);
  }
  EXPECT_FALSE(BattleManager::Instance()->isBattle);
}

TEST_F(WarPlay, AWonRewardOutlivesASaveWhileItsResultShowsAndARefusedDoublePaysThePlainAmount) {
  ASSERT_TRUE(BootGame());
  WaitFor([] { return !EnemytroopManager::missions().empty(); }, 600);
  GiveArmy(TroopType::SpearMan, 5000);
  const BigInteger amount(39752);
  // A weak enemy paying money, accepted and fought to its result, whose panel is what is played here.
  auto winUntilTheResultShows = [&](int adsUsedToday) {
    WarMission offer;
    offer.missionName = "山贼";
    offer.difficulties = "简单";
    warmission::SetBattleForce(offer, BigInteger(100));
    offer.warRewardType = WarRewardType::Money;
    warmission::SetAmount(offer, amount);
    offer.timeLefe = 700;
    EnemytroopManager::missions() = {offer};
    DailyMissionMgr::day().dailyAdsAmount = adsUsedToday;
    const int wins = GameData::I().legacyData.warWinCount;
    FightOffer(offer);
    BattleManager* battle = BattleManager::Instance();
    BattleResult* result = battle->battleResultUI;
    // The win counts with the outcome: a save in the moment before the panel shows keeps it.
    WaitFor([&] { return battle->isWin; }, 200000);
    EXPECT_FALSE(result->shown());
    EXPECT_EQ(GameData::I().legacyData.warWinCount, wins + 1);
    WaitFor([&] { return result->shown(); }, 200000);
    EXPECT_EQ(GameData::I().legacyData.warWinCount, wins + 1) << "counted once";
    EXPECT_TRUE(result->shown());
    EXPECT_TRUE(battle->isWin);
    return result;
  };

  // Saved while the result shows, then loaded again (twice): the offer is gone and its reward paid, once.
  winUntilTheResultShows(0);
  const BigInteger money = PlayerInfo::money();
  GameSaver::Instance()->Save();
  for (int load = 1; load <= 2; ++load) {
    engine::SceneManager::LoadSceneNow(game::kGameScene);
    ASSERT_TRUE(WaitBoot());
    EXPECT_EQ(PlayerInfo::money().ToString(), (money + amount).ToString()) << "load " << load;
    EXPECT_EQ(GameData::I().legacyData.warWinCount, 1) << "load " << load;
    GameSaver::Instance()->Save();
  }

  // The double on the day's 150th ad: that use pays no double, the plain amount still.
  BattleResult* result = winUntilTheResultShows(AdsButton::kDailyCap - 1);
  ASSERT_TRUE(result->adsButton->gameObject()->activeInHierarchy());
  BigInteger before = PlayerInfo::money();
  result->adsButton->Click();
  EXPECT_EQ(PlayerInfo::money().ToString(), (before + amount).ToString());
  EXPECT_EQ(DailyMissionMgr::day().dailyAdsAmount, AdsButton::kDailyCap);
  EXPECT_FALSE(result->shown());

  // The day's ads run out while the result shows: the double is refused with its notice, the plain choice
  // stays and pays.
  result = winUntilTheResultShows(0);
  DailyMissionMgr::day().dailyAdsAmount = AdsButton::kDailyCap;
  before = PlayerInfo::money();
  result->adsButton->Click();
  EXPECT_EQ(PlayerInfo::money().ToString(), before.ToString());
  EXPECT_TRUE(result->shown());
  EXPECT_FALSE(result->adsButton->gameObject()->activeSelf());
  EXPECT_TRUE(NotEnoughAds::Instance()->mask->activeSelf());
  result->normalButton->Click();
  EXPECT_EQ(PlayerInfo::money().ToString(), (before + amount).ToString());
  EXPECT_FALSE(result->shown());
}

TEST_F(WarPlay, ASavedListOfThousandsOfOffersIsCutAtLoadAndTheOpenWindowFollowsItsRows) {
  ASSERT_TRUE(BootGame());
  std::vector<WarMission>& offers = GameData::I().warMissions;
  offers.clear();
  for (int i = 0; i < 5000; ++i) {
    WarMission m;
    m.missionName = "战役_" + std::to_string(i);
    m.battleforce = "1000";
    m.amountStr = "10";
    m.timeLefe = 600 + i;
    offers.push_back(m);
  }
  GameSaver::Instance()->Save();
  std::vector<std::string> logs;
  const uint64_t token = engine::LogStream().Subscribe(
      [&](const std::string& m, const std::string&, engine::LogType) { logs.push_back(m); });
  engine::SceneManager::LoadSceneNow(game::kGameScene);
  ASSERT_TRUE(WaitBoot());
  engine::LogStream().Unsubscribe(token);
  const std::vector<WarMission>& loaded = EnemytroopManager::missions();
  ASSERT_EQ(loaded.size(), static_cast<size_t>(EnemytroopManager::kMaxList));
  EXPECT_EQ(loaded.front().missionName, "战役_0") << "the first offers stay";
  EXPECT_NE(std::find(logs.begin(), logs.end(), "存档的情报任务有 5000 个，只保留前 13 个"), logs.end());

  AtWarWindow* window = EnemytroopManager::Instance()->warWindow.get();
  Press(window->warButton);
  Frames(2);
  ASSERT_EQ(window->allMission.size(), loaded.size());
  Frames(3 * 60);
  for (size_t i = 0; i < loaded.size(); ++i) {
    EXPECT_EQ(window->allMission[i]->currnet.missionName, loaded[i].missionName);
    EXPECT_EQ(window->allMission[i]->timeLeft->text, warmission::TimeLeft(loaded[i])) << i;
  }
  // An offer that expires leaves the open window's rows with the list.
  EnemytroopManager::missions().front().timeLefe = 1;
  Frames(2 * 60);
  ASSERT_EQ(window->allMission.size(), static_cast<size_t>(EnemytroopManager::kMaxList - 1));
  EXPECT_EQ(window->allMission.front()->currnet.missionName, "战役_1");
}

#ifdef CIV_WINDOW
// Under a virtual display (the parent re-runs this binary with the filter): the war window with its offers,
// the battle in mid-fight and its result panel are drawn with every Chinese text.
TEST_F(WarPlay, WindowDrawsTheOffersTheBattleAndItsResult) {
  if (std::getenv("CIV_WAR_PLAY_CHILD") == nullptr) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string cmd = "xvfb-run -a -s '-screen 0 800x1400x24' env CIV_WAR_PLAY_CHILD=1 ASAN_OPTIONS=detect_leaks=0 " +
                            self + " --gtest_filter=WarPlay.WindowDrawsTheOffersTheBattleAndItsResult 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    const int raw = pclose(p);
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << out;
    return;
  }
  std::string error;
  auto window = engine::sdl::Window::Open({}, error);
  ASSERT_NE(window, nullptr) << error;
  window->SetWorldPainter([](engine::WorldPainter& p) { game::PaintMap(p); });
  ASSERT_TRUE(window->PumpEvents());
  ASSERT_TRUE(BootGame());
  WaitFor([] { return !EnemytroopManager::missions().empty(); }, 600);
  GiveArmy(TroopType::SpearMan, 3000);
  AtWarWindow* war = EnemytroopManager::Instance()->warWindow.get();
  Press(war->warButton);
  Frames(2);
  const std::string shots = std::getenv("CIV_WAR_SHOTS") != nullptr ? std::getenv("CIV_WAR_SHOTS") : "";
  auto render = [&](const std::string& name, int cjk) {
    ASSERT_TRUE(window->Render(shots.empty() ? "" : shots + "/" + name + ".png", &error)) << error;
    const auto stats = window->textStats();
    EXPECT_GT(stats.cjkTexts, cjk) << name;
    EXPECT_EQ(stats.missingGlyphs, 0) << name;
  };
  render("offers", 8);
  Press(war->allMission.front()->btn);
  BattleManager* battle = BattleManager::Instance();
  Press(BattleWindowMgr::Instance()->battleWindow->startBtn);
  WaitFor([&] { return battle->currentRound() > 3; }, 3000);
  render("battle", 10);
  WaitFor([&] { return battle->battleResultUI->shown(); }, 200000);
  ASSERT_TRUE(battle->battleResultUI->shown());
  render("result", 10);
  window.reset();
}
#endif
