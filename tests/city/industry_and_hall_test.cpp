// The industrialisation panel's rule and colours, and the lord-hall window's lines.
#include <gtest/gtest.h>

#include <string>

#include "city/building_industry_panel.h"
#include "city/long_house_window.h"
#include "city/resources_info.h"
#include "city_fixture.h"
#include "core/format_ex.h"
#include "core/helpers.h"
#include "engine/ui_build.h"

namespace {

// Drives the industrialisation panel against one placed shop and, in the last test, the lord-hall
// window against the stock in the record. Each test writes the stock or the shop's bonus, calls
// the panel or window directly and reads its widgets back. The bar and the hall are read only
// after frames were stepped, since their state settles over frames.
struct IndustryTest : CityFixture {
  BuildingIndustryPanel* panel = nullptr;
  Building* shop = nullptr;
  void SetUp() override {
    CityFixture::SetUp();
    engine::SceneObject* canvas = engine::ui::MakeCanvas("TestCanvas", 0)->gameObject();
    engine::SceneObject* block = engine::ui::MakeObject(canvas, "IndustryPanel", {0, 0, 680, 88});
    panel = MakeBuildingIndustryPanel(block);
    shop = Place("工坊", 2, 2);
    ASSERT_NE(shop, nullptr);
    engine::FrameLoop::Step(1.0f / 60);
  }
};

}  // namespace

TEST_F(IndustryTest, TheStepNeedsThePartsAndIsTakenOnce) {
  const int64_t need = shop->MechPartNeed();
  ASSERT_GT(need, 0);
  // One part short of the need, the nearest amount that must still be refused.
  record.playerRes[BuildingIndustryPanel::kMechPart] = need - 1;
  panel->Show(shop);
  EXPECT_TRUE(panel->industrizedPanel->activeSelf());
  EXPECT_FALSE(panel->industrizeButton->interactable);
  // Calling the handler directly bypasses the disabled button, so the handler itself has to refuse
  // too.
  panel->OnIndusrtized();
  EXPECT_FALSE(shop->isIndustary);

  record.playerRes[BuildingIndustryPanel::kMechPart] = need;
  panel->Show(shop);
  EXPECT_TRUE(panel->industrizeButton->interactable);
  panel->OnIndusrtized();
  EXPECT_TRUE(shop->isIndustary);
  EXPECT_EQ(PlayerInfo::GetRes(BuildingIndustryPanel::kMechPart), 0);
  // The stock is refilled so that a shortage cannot be what stops the second call: a second charge
  // would leave 0 instead of the full need.
  record.playerRes[BuildingIndustryPanel::kMechPart] = need;
  panel->OnIndusrtized();
  EXPECT_EQ(PlayerInfo::GetRes(BuildingIndustryPanel::kMechPart), need) << "no parts for a second step";
}

TEST_F(IndustryTest, TheBonusShowsRedBelowAHundredPercentAndFillsTheBar) {
  shop->OnIndustryed();
  const ColorMgr* colors = ColorMgr::Instance();
  struct Case {
    float industary;
    Color text;
    float fill;
  };
  // The bonus shown is industary minus 1 and the fill is capped at 1: 1.8 gives 80% and 0.8, while
  // 2.5 gives 150% but a full bar. Green starts at exactly 2.0.
  const Case cases[] = {{1.8f, colors->textRed, 0.8f}, {2.0f, colors->textGreen, 1.0f}, {2.5f, colors->textGreen, 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.industary);
    shop->industary = c.industary;
    panel->Show(shop);
    EXPECT_FALSE(panel->industrizedPanel->activeSelf());
    EXPECT_EQ(panel->progressText->color, c.text);
    EXPECT_EQ(panel->progressText->text, FormatEx::Format_1((c.industary - 1.0f) * 100.0f) + "%");
    EXPECT_EQ(panel->buttonText->text, panel->progressText->text);
    panel->RefreshInfo(shop);
    for (int i = 0; i < 60; ++i) engine::FrameLoop::Step(1.0f / 60);  // 1 s: more than the bar needs
    EXPECT_FLOAT_EQ(panel->progress->fillAmount, c.fill);
  }
}

TEST_F(IndustryTest, TheLordHallListsEveryResourceAndNoMissionsInTheSteamAge) {
  engine::SceneObject* canvas = engine::ui::MakeCanvas("HallCanvas", 0)->gameObject();
  LongHouseWindow* hall = MakeLongHouseWindow(canvas);
  record.playerRes["木材"] = 10;
  record.playerRes["石头"] = 3;
  PlayerInfo::SetCurrentAge(AgeType::SteamAge);
  hall->Open();
  engine::FrameLoop::Step(1.0f / 60);
  engine::FrameLoop::Step(1.0f / 60);
  ASSERT_TRUE(hall->OpenSelf());
  ASSERT_EQ(hall->uiDic.size(), 2u) << "filled when it opens";
  EXPECT_EQ((*hall->uiDic.find("木材"))->containsAmount->text, "10");
  // The mission rows still exist in this age; they are only switched off.
  for (engine::SceneObject* row : hall->agemissionRoot->children()) EXPECT_FALSE(row->activeSelf());

  // A resource new to the stock gets its line at the end; the old lines stay.
  record.playerRes["食物"] = 1;
  // The pointer is kept to prove that Show reuses the line instead of building a new one.
  ResourcesInfo* wood = *hall->uiDic.find("木材");
  hall->Show();
  EXPECT_EQ(*hall->uiDic.find("木材"), wood);
  EXPECT_EQ(hall->uiDic.size(), 3u);
  std::string last;
  // Iteration follows insertion order, so the key left after the loop is the newest line.
  for (const auto& [id, line] : hall->uiDic) last = id;
  EXPECT_EQ(last, "食物");
}
