// Selling the civilisation in the real game scene: a world grows some GDP, the legacy window sells it, a new
// world starts from the first age with the points, a bonus bought with them raises production, and the
// achievements show the sale.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/game_data.h"
#include "city/building.h"
#include "core/format_ex.h"
#include "core/game_saver.h"
#include "core/player_info.h"
#include "engine/input.h"
#include "engine/ui_events.h"
#include "engine/ui_query.h"
#include "play_fixture.h"
#include "core/store_platform.h"
#include "progression/age_manager.h"
#include "progression/legacy.h"
#include "progression/legacy_window.h"
#include "services/content_box.h"
#include "shell/localization.h"
#include "shell/warning_window.h"

namespace {

struct LegacyPlay : PlayFixture {
  LegacyPlay() { prefix = "civ_legacy_play_"; }
  /// Frames until the scene of the old saver is gone and the new world has booted.
  static bool WaitNewScene(const GameSaver* old) {
    WaitFor([old] { return GameSaver::InstanceIfAny() != old; }, 600);
    return GameSaver::InstanceIfAny() != old && WaitBoot();
  }
};

}  // namespace

// What the game's scene does with the legacy's achievements and the age-ups (the chat box sends their lines)
// and with the review the legacy asks for (the store account opens the review page once it is accepted).
TEST_F(LegacyPlay, TheChatAnnouncesAchievementsAndAgeUpsAndAnAcceptedReviewOpensTheStore) {
  ASSERT_TRUE(BootGame());
  auto book = std::make_shared<RecordingStorePlatform::Book>();
  book->storeAppInstalled = true;
  StorePlatform::Use(std::make_unique<RecordingStorePlatform>(book));
  std::vector<std::string> sent;
  ContentBox::Instance()->OnMsgSend.Subscribe([&sent](const std::string& line) { sent.push_back(line); }, &sent);
  LegacyData& legacy = GameData::I().legacyData;
  legacy.playerName = "甲";

  legacy.buildAndUpgradeCount = 10000;
  Legacy::AddBuildingAndUpgradeCount(1);
  ASSERT_TRUE(AgeManager::Instance()->AdvanceAge());
  EXPECT_EQ(sent, (std::vector<std::string>{
                      ContentBox::AchievementLine("甲", "初具规模"),
                      ContentBox::AgeUpLine("甲", Localization::GetStr(ToString(PlayerInfo::currentAge())))}));

  Frames(2);
  EXPECT_TRUE(book->Calls("OpenReviewPage").empty()) << "asked, not yet accepted";
  Press(WarningUI::Instance()->enter);
  EXPECT_EQ(book->Calls("OpenReviewPage"), (std::vector<std::string>{"OpenReviewPage " + PlatformSettings::Load().reviewAppId}));
  ContentBox::Instance()->OnMsgSend.UnsubscribeOwner(&sent);
}

TEST_F(LegacyPlay, ASoldWorldStartsAgainWithThePointsAndABonusThatRaisesProduction) {
  ASSERT_TRUE(BootGame());
  ASSERT_TRUE(RunUntil([] { return PlayerInfo::Instance()->lastGdp > BigInteger(0); }, 600));
  GameData::I().techPoint = 77;
  GameData::I().legacyData.warWinCount = 5;

  ASSERT_TRUE(engine::UiQuery::Press("StatusBar/Legacy"));
  Frames(2);
  // A young world's GDP is worth nothing yet: the sale is priced on a rich one's.
  PlayerInfo::Instance()->lastGdp = BigInteger(123'456'789);
  ASSERT_TRUE(engine::UiQuery::Press("LegacyWindow/Panel/Sell"));
  const int32_t points = Legacy::Instance()->lagecyResult;
  ASSERT_EQ(points, 33997);
  EXPECT_EQ(engine::UiQuery::TextOf("SellPanel/SellPoint"), FormatEx::Format(static_cast<int64_t>(points)));
  const GameSaver* old = GameSaver::InstanceIfAny();
  ASSERT_TRUE(engine::UiQuery::Press("SellPanel/Confirm"));
  engine::UiQuery::Press("SellPanel/Confirm");  // a second confirm before the scene changes
  ASSERT_TRUE(WaitNewScene(old));

  // The new world: the first age, no research, the legacy record kept with the points credited once.
  const LegacyData& legacy = GameData::I().legacyData;
  EXPECT_EQ(legacy.legacyPoint, points);
  EXPECT_EQ(legacy.totalSource, points);
  EXPECT_EQ(legacy.remakeTime, 1);
  EXPECT_EQ(legacy.warWinCount, 5);
  EXPECT_EQ(legacy.bestKy.legacy, points);
  EXPECT_EQ(GameData::I().currentAge, AgeType::PrimitiveAge);
  EXPECT_EQ(GameData::I().techPoint, 0);
  EXPECT_EQ(Building::allbuildings.size(), 2u) << "the start buildings";
  EXPECT_LT(PlayerInfo::Instance()->lastGdp, BigInteger(1'000'000));

  // A bonus bought in the window raises the wood's production rate.
  const float before = PlayerInfo::GetResourcesRate("木材");
  ASSERT_TRUE(engine::UiQuery::Press("StatusBar/Legacy"));
  Frames(2);
  ASSERT_TRUE(engine::UiQuery::Press("Fix_木材/Upgrade"));
  EXPECT_EQ(Legacy::GetFix("木材").level, 1);
  EXPECT_NEAR(PlayerInfo::GetResourcesRate("木材") - before, 0.05f, 1e-6f);
  EXPECT_EQ(GameData::I().legacyData.legacyPoint, points - 2);

  // The achievements read the sale.
  ASSERT_TRUE(engine::UiQuery::Press("LegacyWindow/Panel/Achievements"));
  Frames(2);
  EXPECT_EQ(engine::UiQuery::TextOf("AchivementWindow/Panel/BestKyAmount"), FormatEx::Format(points));
  EXPECT_EQ(engine::UiQuery::TextOf("AchivementWindow/Panel/Win"), "5");
}

// In the Steam age the bonuses of every age's resources fill the list past its view: the wheel and a drag over
// it bring the last row into view, where its upgrade button takes the tap, and rows scrolled out are clipped.
TEST_F(LegacyPlay, TheWheelAndADragReachEveryBonusOfALateWorld) {
  ASSERT_TRUE(BootGame());
  GameData::I().currentAge = AgeType::SteamAge;
  ASSERT_TRUE(engine::UiQuery::Press("StatusBar/Legacy"));
  Frames(2);
  engine::SceneObject* view = engine::UiQuery::Find("LegacyWindow/Panel/List");
  ASSERT_NE(view, nullptr);
  engine::SceneObject* root = view->FindChild("Root");
  ASSERT_TRUE(root != nullptr && !root->children().empty());
  engine::SceneObject* last = root->children().back();
  engine::SceneObject* lastButton = last->FindChild("Upgrade");
  ASSERT_NE(lastButton, nullptr);
  const engine::Canvas* canvas = engine::Canvas::Find(view);
  ASSERT_NE(canvas, nullptr);
  const engine::Rect vr = engine::CanvasRectOf(view);
  ASSERT_GT(engine::CanvasRectOf(last).y, vr.y + vr.h) << "the list fits its view: nothing to scroll";
  auto tapTakenBy = [&](engine::SceneObject* o) {
    return engine::UiRaycast::Hit(canvas->CanvasToScreen(engine::CanvasRectOf(o).center())) == o;
  };
  EXPECT_FALSE(tapTakenBy(lastButton)) << "a row below the view takes presses";

  // The wheel: steps towards the player scroll down.
  const float firstY = engine::CanvasRectOf(root).y;
  const engine::Vec2 middle = canvas->CanvasToScreen(vr.center());
  engine::PointerInput::Wheel(middle, -3);
  Frames(1);
  EXPECT_LT(engine::CanvasRectOf(root).y, firstY) << "the wheel moves the list";

  // Drags upwards until the last row shows.
  for (int i = 0; i < 40 && engine::CanvasRectOf(last).y + engine::CanvasRectOf(last).h > vr.y + vr.h; ++i) {
    engine::PointerInput::Down(3, middle);
    for (int k = 1; k <= 10; ++k) engine::PointerInput::Move(3, {middle.x, middle.y - 30.0f * static_cast<float>(k)});
    engine::PointerInput::Up(3, {middle.x, middle.y - 300});
    Frames(1);
  }
  EXPECT_LE(engine::CanvasRectOf(last).y + engine::CanvasRectOf(last).h, vr.y + vr.h + 1) << "the last bonus is reached";
  EXPECT_TRUE(tapTakenBy(lastButton));
}
