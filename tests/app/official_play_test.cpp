// Ranks, officials and generals in the real game scene: upgrades earn power and a new rank, an official is
// recruited and seated and the economy makes more, a general is recruited and leads the army into battle, and
// a saved world keeps it all; and the windows' pictures under a virtual display.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "city/building.h"
#include "city/building_cmd.h"
#include "city/map.h"
#include "core/game_data.h"
#include "core/game_saver.h"
#include "core/game_time.h"
#include "core/player_info.h"
#include "engine/ui_query.h"
#include "military/battle_manager.h"
#include "military/enemytroop_manager.h"
#include "military/troop_manager.h"
#include "military/troop_panel.h"
#include "core/format_ex.h"
#include "play_fixture.h"
#include "support/toasts.h"
#include "progression/charac_mgr.h"
#include "progression/general_window.h"
#include "progression/official_cmd.h"
#include "progression/official_manager.h"
#include "progression/official_windows.h"
#include "shell/ui_manager.h"
#include "shell/window_controls.h"
#ifdef CIV_WINDOW
#include "engine/sdl/window.h"
#endif

namespace {

struct OfficialPlay : PlayFixture {
  OfficialPlay() { prefix = "civ_official_play_"; }

  static OfficalData& Offices() { return GameData::I().officalData; }
  static Building* Camp() {
    for (Building* b : Building::allbuildings)
      if (b->bulidngID() == "采集营地") return b;
    return nullptr;
  }
  /// The office panel's slot of an office, scrolled into view as the player would.
  static CharacterButton* Slot(const std::string& office) {
    OfficialManager* m = OfficialManager::Instance();
    for (engine::SceneObject* row : m->root->children()) {
      if (!row->activeSelf()) continue;
      for (engine::SceneObject* s : row->GetComponent<OfficalLayout>()->root->children())
        if (auto* b = s->GetComponent<CharacterButton>(); b != nullptr && s->activeSelf() && b->offId == office) {
          auto* scroll = m->root->parent()->GetComponent<ListScroll>();
          scroll->ScrollBy(engine::CanvasRectOf(row).y - engine::CanvasRectOf(m->root->parent()).y - scroll->scroll);
          return b;
        }
    }
    return nullptr;
  }
  static engine::SceneObject* PickerRow(const std::string& id) {
    for (engine::SceneObject* row : OfficialManager::Instance()->characterSelect->root->children())
      if (auto* r = row->GetComponent<CharacterSelectUI>(); r != nullptr && row->activeSelf() && r->current == id) return row;
    return nullptr;
  }
  static engine::SceneObject* GeneralCard(const std::string& code) {
    for (engine::SceneObject* row : GeneralWindow::I->root->children())
      if (auto* c = row->GetComponent<GeneralCell>(); c != nullptr && row->activeSelf() && c->current == code) return row;
    return nullptr;
  }
  /// Frames until n more economy passes have closed; false when they do not within a minute of game time.
  static bool Passes(int n) {
    GameTime* time = GameTime::Instance();
    const int64_t target = time->passesCompleted + n;
    for (float t = 0; t < 60 && time->passesCompleted < target; t += 0.1f) engine::FrameLoop::Step(0.1f);
    return time->passesCompleted >= target;
  }
};

}  // namespace

TEST_F(OfficialPlay, PowerRaisesTheRankAnOfficialRaisesProductionAndAGeneralLeadsTheArmy) {
  ASSERT_TRUE(BootGame());
  engine::SceneObject* rankButton = engine::UiQuery::Find("StatusBar/Rank");
  ASSERT_NE(rankButton, nullptr);
  EXPECT_EQ(Offices().current, OfficalLevel::Nan);
  EXPECT_EQ(engine::UiQuery::TextOf("StatusBar/Rank/Text"), "男爵");
  // The rank button shares the rows under the status bar and covers none of their buttons, shown or hidden.
  std::vector<engine::SceneObject*> barButtons;
  for (const char* holder : {"StatusBar", "ServicesHud"})
    if (engine::SceneObject* h = engine::UiQuery::Find(holder, true))
      for (engine::SceneObject* b : h->children())
        if (b->GetComponent<engine::Button>() != nullptr) barButtons.push_back(b);
  for (engine::SceneObject* b : barButtons) {
    if (b == rankButton) continue;
    const engine::Rect r = engine::CanvasRectOf(rankButton), o = engine::CanvasRectOf(b);
    EXPECT_FALSE(r.x < o.x + o.w && o.x < r.x + r.w && r.y < o.y + o.h && o.y < r.y + r.h) << b->name();
  }
  for (const char* name : {"Tech", "War", "Menu", "Daily", "NewVersion", "RankButton"})
    EXPECT_NE(std::find_if(barButtons.begin(), barButtons.end(), [&](engine::SceneObject* b) { return b->name() == name; }),
              barButtons.end())
        << name;

  // The camp's upgrades earn power, one a level, until the next rank.
  PlayerInfo::SetMoney(BigInteger::Parse("1" + std::string(60, '0')));
  GameData::I().playerRes["食物"] = 1'000'000'000;
  Building* camp = Camp();
  ASSERT_NE(camp, nullptr);
  const int32_t threshold = OfficialManager::Instance()->ziAmount;
  for (int i = 0; i < 200 && Offices().current == OfficalLevel::Nan; ++i)
    ASSERT_TRUE(citycmd::Upgrade(camp, citycmd::UpgradeStep::Five).ok);
  EXPECT_EQ(Offices().current, OfficalLevel::Zi);
  EXPECT_GE(Offices().power, threshold);
  Frames(1);
  EXPECT_EQ(engine::UiQuery::TextOf("StatusBar/Rank/Text"), "子爵");
  EXPECT_EQ(Offices().allUnLockedOff.size(), 4u) << "the baron's offices and the viscount's";

  // The food of a whole pass, read when the pass closes.
  int64_t food = 0;
  GameTime::Instance()->OnBuildingProfitRefreshDone.Subscribe([&] { food = PlayerInfo::Instance()->GetProduce("食物"); });
  ASSERT_TRUE(Passes(3));
  const int64_t before = food;
  ASSERT_GT(before, 0);

  // Prestige as the server's grant gives it; the next recruit's roll is a rare one on food.
  Offices().prestige = 200;
  GameData::I().cChangce.insert(GameData::I().cChangce.begin(), ChanceByRes(99, "食物"));
  Press(rankButton);
  OfficialManager* offices = OfficialManager::Instance();
  ASSERT_TRUE(offices->panel->activeInHierarchy());
  EXPECT_EQ(offices->currentLevel->text, "子爵");
  Press(offices->panel->FindChild("Officials"));
  CharacMgr* officials = CharacMgr::Instance();
  ASSERT_TRUE(officials->panel->activeInHierarchy());
  Press(officials->reCrewButton);
  ASSERT_TRUE(officials->recrewPanel->activeInHierarchy());
  Press(officials->collectRecrewButton);
  ASSERT_EQ(Offices().allCharacter.size(), 1u);
  const Character recruit = Offices().allCharacter[0];
  EXPECT_EQ(recruit.rarity, 4);
  EXPECT_EQ(recruit.fixResID, "食物");
  EXPECT_EQ(Offices().prestige, 160);
  Press(officials->panel->FindChild("Exit"));
  EXPECT_FALSE(officials->panel->activeInHierarchy());

  // Seated in the viscount's office from the office panel.
  CharacterButton* slot = Slot("司农");
  ASSERT_NE(slot, nullptr);
  Press(slot->button);
  ASSERT_TRUE(OfficialManager::Instance()->characterSelect->panel->activeInHierarchy());
  Press(PickerRow(recruit.id));
  EXPECT_FALSE(OfficialManager::Instance()->characterSelect->panel->activeInHierarchy());
  EXPECT_EQ(OfficialManager::GetOfficeByCharacter(recruit), "司农");
  const float bonus = CharacMgr::FixAmount(recruit);
  EXPECT_GT(bonus, 0.0f);
  EXPECT_FLOAT_EQ(PlayerInfo::GetResourcesRate("食物"), bonus);
  ASSERT_TRUE(Passes(3));
  EXPECT_GT(food, before) << "the camp makes more food with the official seated";

  // A general from the office panel's second button, made leader in its detail.
  GameData::I().generalChangces.insert(GameData::I().generalChangces.begin(),
                                       GeneralRarity{{"Tactic_Phalanx", "Tactic_Blitz", "Tactic_Charge"}});
  Press(offices->panel->FindChild("Generals"));
  Frames(1);
  GeneralWindow* generals = GeneralWindow::I;
  ASSERT_TRUE(generals->OpenSelf());
  Press(generals->recrewBtn);
  EXPECT_EQ(Offices().prestige, 110);
  ASSERT_EQ(GameData::I().allGenerals.size(), 1u);
  const General general = GameData::I().allGenerals.begin()->second;
  EXPECT_EQ(general.tacticID, (std::vector<std::string>{"Tactic_Phalanx", "Tactic_Blitz", "Tactic_Charge"}));
  Press(generals->enterBtn);
  Press(GeneralCard(general.sncCode));
  Frames(1);
  GeneralDetial* detail = GeneralDetial::I;
  ASSERT_TRUE(detail->OpenSelf());
  EXPECT_EQ(detail->tacticName[0]->text, "方阵");
  Press(detail->equip);
  Frames(1);
  EXPECT_EQ(GameData::I().currentGeneral, general.sncCode);
  EXPECT_TRUE(GeneralCard(general.sncCode)->GetComponent<GeneralCell>()->isLead->activeSelf());
  Press(generals->exit);
  Press(offices->panel->FindChild("Exit"));
  Frames(1);

  // The army goes to war under the general: its tactics are the player's in the fight.
  WaitFor([] { return !EnemytroopManager::missions().empty(); }, 600);
  ASSERT_FALSE(EnemytroopManager::missions().empty());
  TroopManager::Instance()->AddTroops(TroopType::SpearMan, 5000);
  FightOffer(EnemytroopManager::missions().front());
  BattleManager* battle = BattleManager::Instance();
  EXPECT_EQ(battle->battle.player_tactics, general.tacticID);
  WaitFor([&] { return battle->currentRound() > 0; }, 2000);
  const std::string& used = battle->battle.currentPlayerTactic;
  EXPECT_NE(std::find(general.tacticID.begin(), general.tacticID.end(), used), general.tacticID.end()) << used;

  // The saved world, loaded again: rank, seat, bonus and leader are back.
  GameSaver::Instance()->Save();
  engine::SceneManager::LoadSceneNow(game::kGameScene);
  ASSERT_TRUE(WaitBoot());
  EXPECT_EQ(Offices().current, OfficalLevel::Zi);
  EXPECT_EQ(engine::UiQuery::TextOf("StatusBar/Rank/Text"), "子爵");
  ASSERT_NE(OfficialManager::GetCharacter("司农"), nullptr);
  EXPECT_EQ(OfficialManager::GetCharacter("司农")->id, recruit.id);
  EXPECT_FLOAT_EQ(PlayerInfo::GetResourcesRate("食物"), bonus);
  EXPECT_EQ(GameData::I().currentGeneral, general.sncCode);
}

#ifdef CIV_WINDOW
// Under a virtual display (the parent re-runs this binary with the filter): the office panel with a seated
// official, the officials panel with its detail, and the generals' window with a general's detail.
TEST_F(OfficialPlay, WindowShowsTheRankOfficialsAndGenerals) {
  if (std::getenv("CIV_OFFICIAL_PLAY_CHILD") == nullptr) {
    RunUnderXvfb("OfficialPlay.WindowShowsTheRankOfficialsAndGenerals", "CIV_OFFICIAL_PLAY_CHILD", "CIV_OFFICIAL_SHOT",
                 "CIV_KEEP_OFFICIAL_SHOT");
    return;
  }
  const std::string shot = std::getenv("CIV_OFFICIAL_SHOT") != nullptr ? std::getenv("CIV_OFFICIAL_SHOT") : "";
  auto window = BootInWindow();
  ASSERT_NE(window, nullptr);
  // Three officials, the first seated: the windows below are drawn over them.
  OfficalData& d = Offices();
  d.prestige = 500;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(progcmd::RecruitOfficial().ok);
    ASSERT_TRUE(progcmd::TakeRecruit().ok);
  }
  ASSERT_EQ(d.allCharacter.size(), 3u);
  ASSERT_TRUE(progcmd::SeatOfficial(d.allCharacter[0].id, "管家").ok);
  Press(engine::UiQuery::Find("StatusBar/Rank"));
  OfficialManager* offices = OfficialManager::Instance();
  CharacMgr* officials = CharacMgr::Instance();
  Slot("管家");

  struct View {
    const char* name;
    std::vector<std::string> texts;
  };
  std::string error;
  // Each view is drawn into the picture the parent checks; with the keep switch each is also kept apart.
  const bool keep = std::getenv("CIV_KEEP_OFFICIAL_SHOT") != nullptr;
  const auto check = [&](const View& v) {
    ASSERT_TRUE(window->Render(shot, &error)) << error;
    if (keep && !shot.empty()) {
      ASSERT_TRUE(window->Render(shot + "." + v.name + ".png", &error)) << error;
    }
    const auto stats = window->textStats();
    EXPECT_GT(stats.cjkTexts, 10) << v.name;
    EXPECT_EQ(stats.missingGlyphs, 0) << v.name;
    const auto texts = engine::UiQuery::VisibleTexts();
    for (const std::string& t : v.texts)
      EXPECT_NE(std::find(texts.begin(), texts.end(), t), texts.end()) << v.name << ": " << t;
  };
  check({"offices", {"爵位与官职", "男爵", "管家", "税吏", "子爵", "未开放", "官员", "将军", "权力", "威望"}});

  Press(offices->panel->FindChild("Officials"));
  for (engine::SceneObject* row : officials->root->children())
    if (row->activeSelf()) {
      Press(row);
      break;
    }
  check({"officials", {"官员", "招募官员", "看广告 威望+50", "消耗威望", "40", "升级", "罢免", "成功率50%", "管家", "升级消耗威望"}});
  Press(officials->panel->FindChild("Exit"));

  GameData::I().generalChangces.insert(GameData::I().generalChangces.begin(),
                                       GeneralRarity{{"Tactic_Phalanx", "Tactic_Blitz", "Tactic_Charge"}});
  ASSERT_TRUE(progcmd::RecruitGeneral().ok);
  Press(offices->panel->FindChild("Generals"));
  Frames(1);
  Press(GeneralCard(GameData::I().allGenerals.begin()->first));
  Frames(1);
  check({"generals", {"将军", "招募将军", "方阵", "闪电战", "冲锋", "任命为统帅", "解雇", "关闭"}});

  // The army list opens with the troop panel: the total force and the general just made leader.
  ASSERT_TRUE(progcmd::LeadGeneral(GameData::I().allGenerals.begin()->first).ok);
  const std::string leader = GameData::I().allGenerals.begin()->second.chaName;
  UIManager::Instance()->CloseAll();
  for (WindowUI* w : {static_cast<WindowUI*>(GeneralDetial::I), static_cast<WindowUI*>(GeneralWindow::I)}) w->Close();
  offices->Close();
  Frames(2);
  Press(engine::UiQuery::Find("StatusBar/Army"));
  Frames(2);
  check({"army", {"军队", "总战力", "统帅", leader, "兵种", "数量", "单兵战力"}});
  window.reset();
}
#endif

// A refused press says why, and an open window follows the figures it shows: 招募官员 without the prestige
// shakes and toasts, and a recruit made from the officials panel shows at once in the rank window under it.
TEST_F(OfficialPlay, ARefusedRecruitSaysWhyAndTheRankWindowFollowsThePrestige) {
  ASSERT_TRUE(BootGame());
  Offices().prestige = 10;
  Press(engine::UiQuery::Find("StatusBar/Rank"));
  OfficialManager* offices = OfficialManager::Instance();
  ASSERT_TRUE(offices->panel->activeInHierarchy());
  EXPECT_EQ(offices->persige->text, "10");
  Press(offices->panel->FindChild("Officials"));
  CharacMgr* officials = CharacMgr::Instance();
  ASSERT_TRUE(officials->panel->activeInHierarchy());
  Press(officials->reCrewButton);
  EXPECT_FALSE(officials->recrewPanel->activeInHierarchy());
  EXPECT_TRUE(civtest::ToastShown("威望不足")) << testing::PrintToString(civtest::ShownToasts());

  // Prestige won while the panel is open (a battle, a delivered order) shows, and the recruit is pressable.
  Offices().prestige = 200;
  Frames(1);
  EXPECT_EQ(officials->persige->text, "200");
  Press(officials->reCrewButton);
  ASSERT_TRUE(officials->recrewPanel->activeInHierarchy());
  Press(officials->collectRecrewButton);

  // The panel's ad button pays its prestige through the one ad entry, counted among the day's ads.
  const int32_t before = Offices().prestige;
  const int32_t ads = GameData::I().dailyMissionData.dailyAdsAmount;
  ASSERT_TRUE(officials->adsButton->gameObject()->activeInHierarchy());
  Press(officials->adsButton);
  WaitFor([&] { return Offices().prestige > before; }, 60 * 5);
  EXPECT_EQ(Offices().prestige, before + CharacMgr::kAdsPrestige);
  EXPECT_EQ(GameData::I().dailyMissionData.dailyAdsAmount, ads + 1);
  EXPECT_TRUE(officials->collectRewardMask->activeInHierarchy());
  officials->Close();
  Frames(1);
  EXPECT_EQ(offices->persige->text, std::to_string(200 - CharacMgr::kRecrewCost + CharacMgr::kAdsPrestige));
}

// The troop panel at the head of the army list: the army's total force follows the clock's tick while the
// list is open, and the general made leader in the generals' detail shows there with its name.
TEST_F(OfficialPlay, TheArmyListHeadShowsTheTotalForceAndTheLeadingGeneral) {
  ASSERT_TRUE(BootGame());
  Press(engine::UiQuery::Find("StatusBar/Army"));
  TroopPanel* head = TroopPanel::Instance();
  ASSERT_TRUE(head->isOpen);
  ASSERT_TRUE(head->panel->activeInHierarchy());
  EXPECT_TRUE(head->noneGeneral->activeInHierarchy());
  EXPECT_FALSE(head->hasGeneral->activeInHierarchy());
  EXPECT_EQ(head->totalBattleForce->text, FormatEx::Format_1(TroopManager::ArmyBattleForce()));

  TroopManager::Instance()->AddTroops(TroopType::SpearMan, 5000);
  const std::string shown = head->totalBattleForce->text;
  WaitFor([&] { return head->totalBattleForce->text != shown; }, 120);
  EXPECT_EQ(head->totalBattleForce->text, FormatEx::Format_1(TroopManager::ArmyBattleForce()));

  General g;
  g.chaName = "韩信";
  g.sncCode = "G-test";
  g.tacticID = {"Tactic_Phalanx", "Tactic_Blitz", "Tactic_Charge"};
  GameData::I().allGenerals[g.sncCode] = g;
  GeneralDetial* detail = GeneralDetial::I;
  detail->Show(g);
  Frames(1);
  ASSERT_TRUE(engine::UiQuery::Press(detail->equip->gameObject()));
  EXPECT_EQ(GameData::I().currentGeneral, g.sncCode);
  EXPECT_TRUE(head->hasGeneral->activeSelf());
  EXPECT_FALSE(head->noneGeneral->activeSelf());
  EXPECT_EQ(head->currentGeneralNamel->text, "韩信");
}
