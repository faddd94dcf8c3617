// The civilisation's bonuses over the game's own data: the sums of age and building entries, their texts,
// a choice applied once however often it is entered, and a civilisation without a board.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "city/city_fixture.h"
#include "city/ky_bonus.h"
#include "progression/age_manager.h"
#include "progression/player_ky_fix.h"

namespace {

struct KyFixTest : CityFixture {
  PlayerKyFix* fix = nullptr;
  void SetUp() override {
    startMap = false;
    Build(CIV_SOURCE_DIR "/data");
    fix = PlayerKyFix::Instance();
  }
  /// A board of its own: the Primitive age's buildings and 伐木场 in both lists of the profit kind.
  static CiviliztionBoardData TestBoard() {
    CiviliztionBoardData b;
    b.kyType = CiviliztionType::Rome;
    b.profitSpeciality.ageType = {{AgeType::PrimitiveAge, 0.1f}, {AgeType::MarConloneAge, 0.5f}};
    b.profitSpeciality.buildingTypes = {{"伐木场", 0.05f}};
    b.costSpeciality.buildingTypes = {{"伐木场", -0.05f}};
    b.controlSpeciality.buildingTypes = {{"投石营", -0.25f}};
    return b;
  }
};

}  // namespace

TEST_F(KyFixTest, BonusesAddUpPerBuildingAndKind) {
  fix->Apply(TestBoard());
  struct Case {
    FixType type;
    const char* id;
    float rate;
  };
  const Case cases[] = {
      {FixType::Profit, "伐木场", 1.15f},      // the age entry and the building entry
      {FixType::Profit, "采石场", 1.1f},       // the age entry alone
      {FixType::Profit, "农场", 1.0f},         // another age
      {FixType::Cost, "伐木场", 0.95f},
      {FixType::ControlForce, "投石营", 0.75f},
      {FixType::Manpower, "伐木场", 1.0f},     // no entry of that kind
  };
  // The city reads the same bonuses.
  const KyBonus& city = KyBonus::Current();
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(PlayerKyFix::GetFixRate(c.type, c.id), c.rate) << c.id << " " << ToString(c.type);
    EXPECT_FLOAT_EQ(city.Rate(c.type, c.id), c.rate) << c.id << " " << ToString(c.type);
  }
  struct Text {
    const char* id;
    const char* des;
  };
  const Text texts[] = {
      {"伐木场", "产出额外增加15.00% 花费减少5.00% "},
      {"投石营", "产出额外增加10.00% 控制力需求减少25.00% "},
      {"农场", ""},
  };
  for (const Text& t : texts) {
    EXPECT_EQ(PlayerKyFix::BuildingFixDes(t.id), t.des) << t.id;
    EXPECT_EQ(PlayerKyFix::IsFix(t.id), *t.des != '\0') << t.id;
    EXPECT_EQ(city.Texts(t.id), t.des) << t.id;
    EXPECT_EQ(city.Has(t.id), *t.des != '\0') << t.id;
  }
  EXPECT_EQ(FixTypeStr(static_cast<FixType>(9)), "");
}

TEST_F(KyFixTest, ACivilisationIsAppliedOnceHoweverOftenItIsEntered) {
  int sets = 0;
  PlayerKyFix::OnKySet().Subscribe([&] { ++sets; }, this);
  ASSERT_TRUE(PlayerKyFix::EnterKy(CiviliztionType::China));
  const float once = PlayerKyFix::GetFixRate(FixType::Profit, "农场");
  EXPECT_GT(once, 1.0f);
  ASSERT_TRUE(PlayerKyFix::EnterKy(CiviliztionType::China));
  EXPECT_FLOAT_EQ(PlayerKyFix::GetFixRate(FixType::Profit, "农场"), once);
  EXPECT_EQ(sets, 1);
  EXPECT_EQ(PlayerInfo::kyType(), CiviliztionType::China);

  // No board carries Own: nothing changes.
  EXPECT_FALSE(PlayerKyFix::EnterKy(CiviliztionType::Own));
  EXPECT_EQ(PlayerInfo::kyType(), CiviliztionType::China);
  EXPECT_FLOAT_EQ(PlayerKyFix::GetFixRate(FixType::Profit, "农场"), once);
  PlayerKyFix::OnKySet().UnsubscribeOwner(this);
}

TEST_F(KyFixTest, TheChoiceUnlocksTheOwnBuildingsOfTheAgesReached) {
  PlayerInfo::SetCurrentAge(AgeType::CopperAge);
  ASSERT_TRUE(PlayerKyFix::EnterKy(CiviliztionType::China));
  const auto& list = player->allCanbuildID;
  EXPECT_NE(std::find(list.begin(), list.end(), "丝绸坊"), list.end());
}
