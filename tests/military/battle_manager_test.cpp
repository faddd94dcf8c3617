// A battle from the accepted offer to its end: sized on the chosen offer, the army whole until the end, the
// outcome applied once; and the result panel's losses, recovery and reward.
#include <gtest/gtest.h>

#include "engine/ui_build.h"
#include "military/battle_result.h"
#include "military/troop_cmd.h"
#include "military/troop_panel.h"
#include "military/war_mission.h"
#include "military/war_window.h"
#include "services/ads_button.h"
#include "military_fixture.h"

namespace {

struct BattleFlow : MilitaryFixture {
  TroopPanel* panel = nullptr;
  WarMissionUI* row = nullptr;
  int refused = 0;

  void SetUp() override {
    MilitaryFixture::SetUp();
    panel = engine::CreateObject("panel")->AddComponent<TroopPanel>();
    panel->OnMissionSelect.Subscribe([this] { battle->BeforeWar(); });
    panel->OnTroopNotEnough.Subscribe([this] { ++refused; });
    row = engine::CreateObject("row")->AddComponent<WarMissionUI>();
    battle->roundTime = 0.2f;
    battle->warDelayTime = 0.5f;
  }
  static WarMission Offer(const std::string& force, WarRewardType type, const std::string& amount) {
    WarMission m;
    m.battleforce = force;
    m.difficulties = "普通";
    m.timeLefe = 600;
    m.warRewardType = type;
    m.amountStr = amount;
    m.missionName = "北方蛮族";
    return m;
  }
  /// The offer taken through its command; the preparation follows, as the war window's row raises it.
  void Accept(const WarMission& m) {
    ASSERT_TRUE(militarycmd::AcceptWarOffer(m).ok);
    panel->MissionSelece();
  }
  /// Frames of a tenth of a second until the fight is over (or the frames run out).
  void FightToTheEnd(int frames = 20000) {
    for (int i = 0; i < frames && battle->isBattle; ++i) Frames(1, 0.1f);
  }
};

}  // namespace

TEST_F(BattleFlow, TheChosenOfferSizesTheEnemyAndTheArmyStaysWholeUntilTheEnd) {
  Hold(TroopType::SpearMan, 200);  // as training leaves it: no attributes yet
  const WarMission first = Offer("1000", WarRewardType::Legacy, "5");
  // The chosen offer stands second, behind a much stronger one, so a battle sized on the first
  // entry would show.
  record.warMissions = {Offer("99999", WarRewardType::Money, "8"), first};
  // One kind, weight 3, the riders (third of the candidates); the enemy's three tactics.
  draws.Script({1, 3, 2, 0, 1, 2});
  Accept(first);
  ASSERT_TRUE(battle->isBattle);
  EXPECT_EQ(battle->targetBattleforce, BigInteger(1000));
  ASSERT_EQ(battle->battle.enemytroops.size(), 1u);
  EXPECT_EQ(battle->battle.enemytroops[0].troopType, TroopType::LightCavalry);
  // The only kind takes the whole force of 1000; at 9 per rider that is 111, with the remainder
  // dropped.
  EXPECT_EQ(battle->battle.enemytroops[0].amount, 1000 / 9);
  EXPECT_EQ(battle->battle.enemy_tactics, (std::vector<std::string>{"T_Charge", "T_Rain", "T_Charge"}));
  EXPECT_EQ(battle->battle.playerTroop[0].hp, 120.0f) << "the fighting copy carries its attributes";
  EXPECT_EQ(battle->battle.originalPlayer, (TroopAmounts{{TroopType::SpearMan, 200}}));
  EXPECT_EQ(TroopManager::GetTroopAmount(TroopType::SpearMan), 200) << "the army is not taken out";

  // The fight runs in real time: a time scale of 0 does not halt it, a save in the middle writes the whole army.
  WarRandom::Use(nullptr);
  battle->BeginWar();
  // One second covers the 0.5 s delay and leaves time for a round of 0.2 s, so the copy of the
  // record below is taken in mid-fight.
  Frames(10, 0.1f);
  ASSERT_GT(battle->currentRound(), 0);
  Time::SetTimeScale(0);
  const GameData saved = record;
  EXPECT_EQ(saved.playerTroops[0].amount, 200);
  // These seven arrive during the fight and must outlast it: the end takes the losses off the army
  // and does not overwrite the count with the survivors.
  troops->AddTroops(TroopType::SpearMan, 7);  // trained meanwhile
  FightToTheEnd();
  ASSERT_FALSE(battle->isBattle);
  ASSERT_TRUE(battle->isWin);
  // The result of find is dereferenced unchecked; the win asserted above means that the only kind
  // sent still has units left.
  const int64_t survivors = *battle->battle.playerTroopLeft.find(TroopType::SpearMan);
  EXPECT_LT(survivors, 200);
  EXPECT_EQ(TroopManager::GetTroopAmount(TroopType::SpearMan), survivors + 7);
  ASSERT_EQ(record.warMissions.size(), 1u) << "the won offer leaves the list";
  EXPECT_EQ(record.warMissions[0].battleforce, "99999");
  // The result panel returns the survivors again: nothing changes twice.
  battle->ReturnToTroop();
  EXPECT_EQ(TroopManager::GetTroopAmount(TroopType::SpearMan), survivors + 7);
}

TEST_F(BattleFlow, AnArmyOfTheLargestCountThatWinsKeepsItsSurvivors) {
  Hold(TroopType::SpearMan, INT64_MAX);
  const WarMission easy = Offer("1000", WarRewardType::Money, "8");
  record.warMissions = {easy};
  WarRandom::Use(nullptr);
  Accept(easy);
  ASSERT_TRUE(battle->isBattle);
  battle->BeginWar();
  FightToTheEnd();
  ASSERT_FALSE(battle->isBattle);
  ASSERT_TRUE(battle->isWin);
  const int64_t survivors = *battle->battle.playerTroopLeft.find(TroopType::SpearMan);
  EXPECT_LT(INT64_MAX - survivors, 100'000) << "a few hits against a force of 1000 cost a few units";
  EXPECT_EQ(TroopManager::GetTroopAmount(TroopType::SpearMan), survivors);
  EXPECT_EQ(record.legacyData.warWinCount, 1) << "counted with the outcome";
  EXPECT_EQ(record.dailyMissionData.battleAmount, 1);
}

TEST_F(BattleFlow, ALostBattleKeepsItsOfferAndAnEmptyArmyIsRefused) {
  // The offer's row, pressed with no army: the panel is told, and nothing is set up.
  row->currnet = Offer("1000", WarRewardType::Money, "8");
  row->OnClick();
  EXPECT_EQ(refused, 1);
  EXPECT_FALSE(battle->isBattle);
  EXPECT_EQ(battle->targetBattleforce, BigInteger(0));

  Hold(TroopType::Bow, 3);
  const WarMission hard = Offer("100000", WarRewardType::Money, "8");
  record.warMissions = {hard};
  WarRandom::Use(nullptr);
  Accept(hard);
  ASSERT_TRUE(battle->isBattle);
  battle->ConfigBattle(5, BattleReward{}, nullptr);
  EXPECT_EQ(battle->targetBattleforce, BigInteger(100000)) << "no new battle while one is on";
  battle->BeginWar();
  FightToTheEnd();
  EXPECT_FALSE(battle->isWin);
  EXPECT_EQ(record.legacyData.warLoseCount, 1) << "counted with the outcome";
  EXPECT_EQ(record.legacyData.warWinCount, 0);
  EXPECT_EQ(record.warMissions.size(), 1u);
  EXPECT_EQ(TroopManager::GetTroopAmount(TroopType::Bow), 0);
}

TEST_F(BattleFlow, TheResultPanelsArithmetic) {
  engine::CreateObject("AdsButton")->AddComponent<AdsButton>();  // the game's ad entry, with its daily cap
  engine::SceneObject* o = engine::CreateObject("result");
  auto* result = o->AddComponent<BattleResult>();
  result->recoverRateText = engine::ui::MakeText(o, "Rate", {0, 0, 10, 10}, "");
  result->adsrecoverRateText = engine::ui::MakeText(o, "AdsRate", {0, 0, 10, 10}, "");
  result->normalReward = engine::ui::MakeText(o, "Normal", {0, 0, 10, 10}, "");
  engine::SceneObject* adsButton = engine::CreateObject("ads", o);
  result->adsButtons = {adsButton};
  Barracks(TroopType::Bow, 30);
  troops->RefreshLimits();

  // A defeat: 100 spears sent, 40 back; 30 bows sent, none back.
  battle->battle.originalPlayer = {{TroopType::SpearMan, 100}, {TroopType::Bow, 30}};
  battle->battle.playerTroopRoots.currentTroops = {Group(TroopType::SpearMan, 40)};
  battle->isWin = false;
  Hold(TroopType::SpearMan, 40);
  Hold(TroopType::Bow, 0);
  result->CalculateLost();
  EXPECT_EQ(result->lostCache, (TroopAmounts{{TroopType::SpearMan, 60}, {TroopType::Bow, 30}}));
  EXPECT_EQ(result->recoverRateText->text, "15%");
  EXPECT_EQ(result->adsrecoverRateText->text, "30%");
  EXPECT_TRUE(adsButton->activeSelf()) << "the doubled choice is offered while the day's ads last";
  EXPECT_EQ(record.legacyData.warLoseCount, 0) << "the panel shows the outcome; the battle counted it";
  result->RecoverTroop(false);
  EXPECT_EQ(TroopManager::GetTroopAmount(TroopType::SpearMan), 49);  // 0.15 × 60
  EXPECT_EQ(TroopManager::GetTroopAmount(TroopType::Bow), 4);        // 4.5 to the even 4
  result->RecoverTroop(true);
  EXPECT_EQ(TroopManager::GetTroopAmount(TroopType::SpearMan), 49 + 18);
  record.playerTroops[1].amount = 30;
  result->RecoverTroop(false);
  EXPECT_EQ(TroopManager::GetTroopAmount(TroopType::Bow), 30) << "a kind at its limit recovers nothing";
  result->OnAdsRevover();
  EXPECT_EQ(TroopManager::GetTroopAmount(TroopType::SpearMan), 49 + 18 + 9 + 18) << "the doubled recovery, for an ad";
  EXPECT_EQ(record.dailyMissionData.dailyAdsAmount, 1);

  // A win of 39 legacy points (kept in the record by the win until a choice pays it): the doubled choice
  // pays 78 for an ad, once; refused at the cap it pays nothing and the plain choice pays 39.
  battle->isWin = true;
  battle->battleReward = BattleReward{WarRewardType::Legacy, BigInteger(39)};
  warmission::KeepWon(battle->battleReward);
  result->CalculateLost();
  EXPECT_EQ(result->normalReward->text, "39");
  EXPECT_EQ(record.legacyData.warWinCount, 0);
  EXPECT_EQ(record.dailyMissionData.battleAmount, 0);
  result->Ads();
  EXPECT_EQ(record.legacyData.legacyPoint, 78);
  result->Ads();
  result->Normal();
  EXPECT_EQ(record.legacyData.legacyPoint, 78) << "one win pays once";
  warmission::KeepWon(battle->battleReward);
  record.dailyMissionData.dailyAdsAmount = 150;
  result->Ads();
  EXPECT_EQ(record.legacyData.legacyPoint, 78) << "the day's ads are used up";
  EXPECT_FALSE(adsButton->activeSelf()) << "the refused double hides";
  result->CalculateLost();
  EXPECT_FALSE(adsButton->activeSelf()) << "no doubled choice once the day's ads are used up";
  result->Normal();
  EXPECT_EQ(record.legacyData.legacyPoint, 78 + 39);
  EXPECT_EQ(record.legacyData.totalSource, 78 + 39);
  battle->battleReward = BattleReward{WarRewardType::Money, BigInteger(788312)};
  warmission::KeepWon(battle->battleReward);
  const BigInteger before = record.Money();
  result->Normal();
  EXPECT_EQ(record.Money(), before + BigInteger(788312));
}

TEST_F(BattleFlow, TheLeadingGeneralBringsItsTacticsIntoTheFight) {
  Hold(TroopType::SpearMan, 200);
  General leader;
  leader.chaName = "韩信";
  leader.sncCode = "LEAD0001";
  leader.tacticID = {"T_Rain", "T_Charge"};
  record.AddGeneral(leader);
  const WarMission offer = Offer("1000", WarRewardType::Money, "8");

  // The code in leads goes into currentGeneral. It brings tactics when it matches the sncCode of a
  // held general; an empty or unmatched code leaves the list empty.
  struct Case {
    const char* what;
    std::string leads;
    std::vector<std::string> tactics;
  } cases[] = {
      {"no general leads", "", {}},
      {"the leader's code names no held general", "GONE0001", {}},
      {"a held general leads", "LEAD0001", {"T_Rain", "T_Charge"}},
  };
  WarRandom::Use(nullptr);
  for (const Case& c : cases) {
    record.currentGeneral = c.leads;
    // Put back for each case because a won offer leaves the list. The army is not refilled, so
    // each later battle is fought by what the one before left.
    record.warMissions = {offer};
    Accept(offer);
    ASSERT_TRUE(battle->isBattle) << c.what;
    EXPECT_EQ(battle->battle.player_tactics, c.tactics) << c.what;
    battle->BeginWar();
    for (int i = 0; i < 200 && battle->currentRound() == 0; ++i) Frames(1, 0.1f);
    // This refers to the live battle's own string, and tactics are drawn anew as a fight goes on,
    // so it is checked before FightToTheEnd.
    const std::string& used = battle->battle.currentPlayerTactic;
    if (c.tactics.empty()) {
      EXPECT_EQ(used, Battle::kNoTactic) << c.what;
    } else {
      // The draws are not scripted here, so either of the leader's two tactics is accepted.
      EXPECT_NE(std::find(c.tactics.begin(), c.tactics.end(), used), c.tactics.end()) << c.what << ": " << used;
    }
    FightToTheEnd();
    ASSERT_FALSE(battle->isBattle) << c.what;
    battle->ReturnToTroop();
  }
}
