// The remote settings and the version notice from the loopback server, and the community reward with its codes.
#include "services/group_reword.h"

#include <gtest/gtest.h>

#include <string>

#include "core/game_saver.h"
#include "engine/storage/save_file.h"
#include "engine/ui_build.h"
#include "services/update_detial_window.h"
#include "services_fixture.h"

namespace {

struct RemoteTest : ServicesFixture {
  GroupReword* reward() const { return ui.reward; }
  bool ButtonShown() const { return reward()->rewardButton->activeSelf(); }
  void Type(const std::string& code) {
    reward()->OpenBox();
    reward()->inputField->SetText(code);
    ASSERT_TRUE(engine::UiQuery::Press("RewardBox/Panel/Claim"));
  }
};

}  // namespace

TEST_F(RemoteTest, TheAnnouncementAndTheVersionMarkerFollowTheServer) {
  Open(true);
  struct Case {
    const char* value;  ///< of "关闭公告"; null: the key is not sent
    bool shown;
  };
  const Case cases[] = {{"true", false}, {" TRUE ", false}, {"false", true}, {"yes", true}, {"1", true}, {nullptr, true}};
  for (const Case& c : cases) {
    ui.announcement->SetActive(!c.shown);
    SaveData settings;
    settings.Set("其他", "任意");
    if (c.value != nullptr) settings.Set("关闭公告", c.value);
    ServerCalls("OnReciveSaveData", {net::Param(settings)});
    EXPECT_EQ(ui.announcement->activeSelf(), c.shown) << (c.value ? c.value : "(absent)");
  }

  UpdateDetialWindow* version = ui.version;
  EXPECT_EQ(version->versionIndex, GameSaver::VersionIndex());
  EXPECT_EQ(UpdateDetialWindow::staticVersionIndex, version->versionIndex);
  EXPECT_FALSE(version->newVersionGo->activeSelf());
  ServerCalls("CheckVersion", {net::Param(std::to_string(version->versionIndex + 1))});
  EXPECT_TRUE(version->newVersionGo->activeSelf());
  ServerCalls("CheckVersion", {net::Param(std::to_string(version->versionIndex))});
  EXPECT_FALSE(version->newVersionGo->activeSelf());

  // The notes window: each line of the notes ends with a line break.
  version->content = {"新增聊天", "修复排行榜"};
  version->Show();
  EXPECT_TRUE(version->mask->activeSelf());
  EXPECT_EQ(version->detial->text, "新增聊天\r\n修复排行榜\r\n");
  EXPECT_EQ(version->versionText->text, version->version);
  EXPECT_EQ(version->versionNum->text, std::string("版本") + UpdateDetialWindow::kAppVersion);
}

TEST_F(RemoteTest, TheRewardOffersByAgeAndShowsOnlyForASavedUnclaimedGameForTwoMinutes) {
  const std::pair<AgeType, int64_t> offers[] = {
      {AgeType::PrimitiveAge, 3'000'000}, {AgeType::StoneAge, 26'000'000},     {AgeType::CopperAge, 12'000'000},
      {AgeType::IronAge, 300'010'000},    {AgeType::EmpireAge, 6'500'000'000}, {AgeType::SailAge, 0},
      {AgeType::MarConloneAge, 0}};
  for (const auto& [age, money] : offers) EXPECT_EQ(GroupReword::RewardFor(age), BigInteger(money)) << ToString(age);

  Open(false);
  GameData::I().upLoadIndex = 9;
  reward()->StartInit();
  Step(3);
  EXPECT_FALSE(ButtonShown()) << "a game saved nine times is not offered the reward";

  GameData::I().upLoadIndex = 10;
  Step(1.1f);
  EXPECT_TRUE(ButtonShown());
  EXPECT_EQ(reward()->groupui->amount->text, "3.00M");
  GameData::I().currentAge = AgeType::IronAge;
  Step(1.1f);
  EXPECT_EQ(reward()->groupui->amount->text, "300.01M") << "the offer follows the age while the check runs";
  // A wrong code shows the notice and changes nothing: the button still goes away with the timer.
  Type("不对");
  EXPECT_TRUE(reward()->error->activeSelf());
  EXPECT_TRUE(ButtonShown());
  Step(GroupReword::kShowSeconds - 10);  // five seconds have passed since the start already
  EXPECT_TRUE(ButtonShown());
  Step(6);
  EXPECT_FALSE(ButtonShown()) << "two minutes after loading the button goes, open box or not";
  EXPECT_EQ(GameData::I().Money(), BigInteger(0));
}

TEST_F(RemoteTest, TheCodesClaimOnceGrantAnyNumberOfTimesAndTheDeveloperCodeIsOffByDefault) {
  Open(false);
  engine::SceneObject* panel = engine::UiQuery::Find("ServicesCanvas");
  ASSERT_NE(panel, nullptr);
  reward()->cheatMode = engine::ui::MakeObject(panel, "CheatPanel", {0, 0, 100, 100});
  reward()->cheatMode->SetActive(false);
  GameData::I().upLoadIndex = 12;

  // The developer panel's code is empty by default: neither nothing nor the old built-in code opens it.
  for (const std::string code : {"", "rovelt8270"}) {
    reward()->StartInit();
    Step(1.1f);
    Type(code);
    EXPECT_TRUE(reward()->error->activeSelf()) << code;
    EXPECT_FALSE(reward()->cheatMode->activeSelf()) << code;
  }
  // The grant code works every time and claims nothing.
  for (int i = 0; i < 2; ++i) {
    reward()->StartInit();
    Step(1.1f);
    Type(reward()->grantPassCode);
  }
  EXPECT_EQ(GameData::I().Money(), BigInteger(2 * GroupReword::kGrantMoney));
  EXPECT_FALSE(GameData::I().groupReword);
  // In an age without an offer the pass code claims nothing: the reward stays open.
  GameData::I().currentAge = AgeType::SailAge;
  reward()->StartInit();
  Step(1.1f);
  Type(reward()->passCode);
  EXPECT_FALSE(GameData::I().groupReword);
  EXPECT_EQ(GameData::I().Money(), BigInteger(2 * GroupReword::kGrantMoney));
  // The pass code claims the offer once; the button never comes back in this game.
  GameData::I().currentAge = AgeType::StoneAge;
  reward()->StartInit();
  Step(1.1f);
  ASSERT_TRUE(ButtonShown());
  Type(reward()->passCode);
  EXPECT_TRUE(GameData::I().groupReword);
  EXPECT_EQ(GameData::I().Money(), BigInteger(2 * GroupReword::kGrantMoney + 26'000'000));
  EXPECT_FALSE(ButtonShown());
  EXPECT_FALSE(reward()->rewardMask->activeSelf());
  reward()->ShowGroupReward();
  EXPECT_FALSE(ButtonShown());
}

TEST_F(RemoteTest, TheCodesComeFromTheSettingsFile) {
  GroupRewardSettings codes;
  codes.passCode = "社区口令";
  codes.cheatPassCode = "dev-2718";
  SaveFile::Save(GroupRewardSettings::kKey, codes, GameSaver::ConfigSettings());
  Open(false);
  EXPECT_EQ(reward()->passCode, "社区口令");
  engine::SceneObject* cheat = engine::ui::MakeObject(engine::UiQuery::Find("ServicesCanvas"), "CheatPanel", {0, 0, 10, 10});
  cheat->SetActive(false);
  reward()->cheatMode = cheat;
  reward()->StartInit();
  Type("dev-2718");
  EXPECT_TRUE(cheat->activeSelf());
  EXPECT_FALSE(reward()->error->activeSelf());
}
