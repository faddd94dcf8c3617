// Trade orders and daily missions in the real game scene: an order appears on the market, the player
// delivers it from the market window and is paid, then claims the daily mission it completed; and both
// windows' picture under a virtual display.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "app/game/runner.h"
#include "city/market_window.h"
#include "core/game_data.h"
#include "core/player_info.h"
#include "engine/json.h"
#include "engine/ui_query.h"
#include "play_fixture.h"
#include "progression/daily_mission_mgr.h"
#include "progression/daily_mission_window.h"
#include "progression/mission_data_ui.h"
#include "progression/mission_mgr.h"
#ifdef CIV_WINDOW
#include "engine/sdl/window.h"
#endif

namespace {

struct MissionPlay : PlayFixture {
  MissionPlay() { prefix = "mission_play"; }

  /// An order on the market soon: the next draw two seconds away.
  static bool AnOrderAppears() {
    GameData::I().matketMissionRefreshTime = 2;
    return RunUntil([] { return !GameData::I().orderMission.empty(); }, 10);
  }
  static MissionDataUI* OrderRow() {
    for (engine::SceneObject* o : MarketWindow::I->saleResUIRoot->children())
      if (auto* r = o->GetComponent<MissionDataUI>(); r != nullptr && o->activeSelf()) return r;
    return nullptr;
  }
  /// The daily missions' window the scene builder handed to their manager.
  static DailyMissionWindow* DailyWindow() { return dynamic_cast<DailyMissionWindow*>(DailyMissionMgr::Instance()->window); }
  static DailyMissonContent* DailyRow(const std::string& id) {
    for (engine::SceneObject* o : DailyWindow()->contentRoot->children())
      if (auto* r = o->GetComponent<DailyMissonContent>(); r != nullptr && o->activeSelf() && r->missionId == id)
        return r;
    return nullptr;
  }
};

}  // namespace

TEST_F(MissionPlay, AnOrderIsDeliveredAndItsDailyMissionClaimed) {
  ASSERT_TRUE(BootGame());
  ASSERT_TRUE(AnOrderAppears()) << "no order drawn";
  const MissionData order = GameData::I().orderMission.front();
  EXPECT_GT(order.amount, 0);
  EXPECT_GE(order.profit, 100000);

  // The player holds the goods (as production would bring them) and delivers from the market window.
  GameData::I().playerRes[order.resID] = order.amount;
  MarketWindow::I->Open();
  Frames(2);
  ASSERT_TRUE(MarketWindow::I->OpenSelf());
  MissionDataUI* row = OrderRow();
  ASSERT_NE(row, nullptr);
  ASSERT_TRUE(row->button->interactable);
  const BigInteger money = PlayerInfo::money();
  Press(row->button);
  EXPECT_EQ(PlayerInfo::money(), money + BigInteger(order.profit));
  EXPECT_EQ(PlayerInfo::GetRes(order.resID), 0);
  EXPECT_TRUE(std::none_of(GameData::I().orderMission.begin(), GameData::I().orderMission.end(),
                           [&](const MissionData& m) { return m.ID == order.ID; }));
  EXPECT_EQ(GameData::I().dailyMissionData.tradeAmount, 1);
  MarketWindow::I->Close();
  Frames(2);

  // The daily missions: the button's mark tells of the reward; the first tab pays money for one delivery.
  engine::SceneObject* open = engine::UiQuery::Find("StatusBar/Daily");
  ASSERT_NE(open, nullptr);
  EXPECT_TRUE(open->FindChild("Mark")->activeSelf());
  Press(open);
  Frames(1);
  ASSERT_TRUE(DailyWindow()->OpenSelf());
  DailyMissonContent* mission = DailyRow("money_03");
  ASSERT_NE(mission, nullptr);
  EXPECT_EQ(mission->amount->text, "(1/1)");
  const BigInteger beforeClaim = PlayerInfo::money();
  Press(mission->button);
  EXPECT_EQ(PlayerInfo::money(), beforeClaim + BigInteger(10000));
  EXPECT_EQ(mission->rewardAmount->text, "已完成");
  EXPECT_FALSE(open->FindChild("Mark")->activeSelf());

  const Json summary = Json::parse(game::SummaryJson());
  EXPECT_EQ(summary["ordersDelivered"], 1);
  EXPECT_EQ(summary["dailyClaimed"], 1);
}

#ifdef CIV_WINDOW
// Under a virtual display (the parent re-runs this binary with the filter): the market with an order row,
// then the daily missions window.
TEST_F(MissionPlay, WindowShowsTheOrderRowsAndTheDailyMissions) {
  if (std::getenv("CIV_MISSION_PLAY_CHILD") == nullptr) {
    RunUnderXvfb("MissionPlay.WindowShowsTheOrderRowsAndTheDailyMissions", "CIV_MISSION_PLAY_CHILD", "CIV_MISSION_SHOT",
                 "CIV_KEEP_MISSION_SHOT");
    return;
  }
  const char* shotEnv = std::getenv("CIV_MISSION_SHOT");
  const std::string shot = shotEnv != nullptr ? shotEnv : "";
  auto window = BootInWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(AnOrderAppears());
  std::string error;
  MarketWindow::I->Open();
  Frames(2);
  ASSERT_NE(OrderRow(), nullptr);
  ASSERT_TRUE(window->Render(shot.empty() ? "" : shot + ".market.png", &error)) << error;
  auto texts = engine::UiQuery::VisibleTexts();
  for (const char* expected : {"订单", "需求", "报酬", "库存", "交付"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end()) << expected;
  MarketWindow::I->Close();
  Frames(2);

  DailyMissionMgr::AddBuildingAmount(10);
  Press(engine::UiQuery::Find("StatusBar/Daily"));
  Frames(1);
  ASSERT_TRUE(window->Render(shot, &error)) << error;
  const auto stats = window->textStats();
  EXPECT_GT(stats.cjkTexts, 15);
  EXPECT_EQ(stats.missingGlyphs, 0);
  texts = engine::UiQuery::VisibleTexts();
  for (const char* expected : {"每日任务", "金钱任务", "声望任务", "传承任务", "权力任务", "奖励类型：金钱",
                               "今日“建造”达到数量", "(10/10)", "领取"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end()) << expected;
  window.reset();
}
#endif
