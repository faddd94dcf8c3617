// Selling the civilisation in the real game scene: a world grows some GDP, the legacy window sells it, a new
// world starts from the first age with the points, a bonus bought with them raises production, and the
// achievements show the sale.
#include <gtest/gtest.h>

#include <string>

#include "core/game_data.h"
#include "city/building.h"
#include "core/format_ex.h"
#include "core/game_saver.h"
#include "core/player_info.h"
#include "engine/ui_query.h"
#include "play_fixture.h"
#include "progression/legacy.h"
#include "progression/legacy_window.h"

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
