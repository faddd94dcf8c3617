// Daily missions: the counters from each kind of action, the ad cap, the window's tabs, rows and marks,
// claiming once and the rewards, the new day at load and while the game runs, and the data checker.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>

#include "engine/time.h"
#include "engine/ui_build.h"
#include "mission_fixture.h"
#include "progression/daily_cmd.h"
#include "progression/daily_mission_window.h"
#include "progression/legacy.h"
#include "shell/window_controls.h"

namespace stdfs = std::filesystem;

namespace {

// Follows a daily mission from the counted action to the paid reward, then checks the mission data
// itself. Actions raise counters in record.dailyMissionData; rows, tabs and marks show what those
// counters make claimable, and a claim pays and stores the mission's id in doneMissionId. The
// manager compares the published network time with lastSave, at load and while frames run, and
// replaces the whole day's data when a later date has come. DailyData further down needs no game:
// it points the asset path at a directory and reads the checker's report.
struct DailyTest : MissionFixture {
  DailyMissionWindow* window = nullptr;
  MarkButton* openMark = nullptr;

  void SetUp() override {
    MissionFixture::SetUp();
    engine::Canvas* canvas = engine::ui::MakeCanvas("ProgressionCanvas", 50);
    window = MakeDailyMissionWindow(canvas->gameObject());
    daily->window = window;
    engine::SceneObject* open = engine::ui::MakeObject(canvas->gameObject(), "Daily", {0, 0, 90, 30});
    openMark = open->AddComponent<MarkButton>();
    openMark->mark = engine::ui::MakeObject(open, "Mark", {0, 0, 10, 10});
    daily->mark = openMark;
    // Comes last, so nothing counted during the set-up reaches a test.
    record.dailyMissionData = DailyMissionData{};
  }
  DailyMissionData& day() { return record.dailyMissionData; }

  void Open() {
    daily->Show();
    Frames(1);
    // A failed assertion leaves only this helper; the calling test still runs on.
    ASSERT_TRUE(window->OpenSelf());
  }
  // Returns the active rows in the order of the content's children, which is what the sorting test
  // compares. Inactive children are passed over.
  std::vector<DailyMissonContent*> Rows() const {
    std::vector<DailyMissonContent*> out;
    for (engine::SceneObject* o : window->contentRoot->children())
      if (o->activeSelf())
        if (auto* r = o->GetComponent<DailyMissonContent>()) out.push_back(r);
    return out;
  }
  // Gives null when no active row carries the id. Look the row up again after anything that may
  // rebuild the list, because a kept pointer can belong to an earlier state.
  DailyMissonContent* Row(const std::string& id) const {
    for (DailyMissonContent* r : Rows())
      if (r->missionId == id) return r;
    return nullptr;
  }
  std::vector<std::string> Tabs() const {
    std::vector<std::string> out;
    for (engine::SceneObject* o : window->buttonRoot->children())
      if (o->activeSelf()) out.push_back(o->GetComponentInChildren<engine::Text>()->text);
    return out;
  }
  // False means either an unlit mark or no tab for the group, so a false answer does not prove
  // that the tab exists.
  bool TabMark(const std::string& group) const {
    MarkButton* const* tab = daily->markButtonByGroup.find(group);
    return tab != nullptr && (*tab)->mark->activeSelf();
  }
};

}  // namespace

TEST_F(DailyTest, EachKindOfActionCountsIntoItsCounter) {
  // The builds and upgrades arrive through the legacy's count; a delivery counts the trade.
  Legacy::AddBuildingAndUpgradeCount(3);
  EXPECT_EQ(day().buildingAmount, 3);
  DailyMissionMgr::AddAdsAmount(2);
  DailyMissionMgr::AddWarAmount(1);
  record.playerRes["木材"] = 10;
  // The order asks for exactly the ten 木材 held, so the delivery succeeds and raises tradeAmount by
  // one.
  record.orderMission = {Order("木材", 10, 100000, 60)};
  ASSERT_TRUE(orders->Deliver(record.orderMission[0]).ok);
  EXPECT_EQ(day().dailyAdsAmount, 2);
  EXPECT_EQ(day().battleAmount, 1);
  EXPECT_EQ(day().tradeAmount, 1);
  for (int bad : {0, -5}) DailyMissionMgr::AddBuildingAmount(bad);
  EXPECT_EQ(day().buildingAmount, 3) << "nothing or less counts nothing";
  // One below the limit plus 5 would pass it by 4. The counter has to stop at the limit, since a
  // wrapped negative number would undo the day's progress.
  day().buildingAmount = std::numeric_limits<int32_t>::max() - 1;
  DailyMissionMgr::AddBuildingAmount(5);
  EXPECT_EQ(day().buildingAmount, std::numeric_limits<int32_t>::max());
  EXPECT_EQ(dailydata::GetCurrent(day(), static_cast<int>(CheckType::War)), "1");
  // All four counters are above zero by now, so "0" shows that 9 reads none of them.
  EXPECT_EQ(dailydata::GetCurrent(day(), 9), "0");
}

TEST_F(DailyTest, TheAdCapIsReachedAt150) {
  // Only the first element needs to name std::pair: the list's type is deduced from it, and the
  // bare braces after it convert.
  for (auto [ads, limit] : {std::pair{149, false}, {150, true}, {151, true}}) {
    day().dailyAdsAmount = ads;
    EXPECT_EQ(DailyMissionMgr::IsAdsLimit(), limit) << ads;
  }
  // Starts one short and counts up through the manager, so the cap is also proved for an ad that
  // is added and not just for a number set by hand.
  day().dailyAdsAmount = 149;
  DailyMissionMgr::AddAdsAmount(1);
  EXPECT_TRUE(DailyMissionMgr::IsAdsLimit()) << "the 150th ad of the day";
}

TEST_F(DailyTest, TheWindowShowsTabsInLoadOrderAndMissionsByTheirNumber) {
  // Five builds meet b9 exactly and fall short of b10, which gives one enabled and one disabled
  // button in the same tab.
  day().buildingAmount = 5;
  Open();
  EXPECT_EQ(Tabs(), (std::vector<std::string>{"建造任务", "综合任务", "传承任务", "权力任务"}));
  std::vector<std::string> ids;
  for (DailyMissonContent* r : Rows()) ids.push_back(r->missionId);
  // The group index is text in the data and has to be compared as a number: as text, "10" would
  // sort ahead of "9".
  EXPECT_EQ(ids, (std::vector<std::string>{"b2", "b9", "b10"})) << "9 before 10";
  EXPECT_EQ(window->rewardType->text, "奖励类型：金钱");
  EXPECT_EQ(Row("b9")->content->text, "今日“建造”达到数量");
  EXPECT_EQ(Row("b9")->amount->text, "(5/5)");
  EXPECT_EQ(Row("b9")->rewardAmount->text, "300");
  EXPECT_EQ(Row("b10")->rewardAmount->text, "150.00K") << "in the game's number format";
  EXPECT_TRUE(Row("b9")->button->interactable);
  EXPECT_FALSE(Row("b10")->button->interactable);

  (*daily->markButtonByGroup.find("G_Mixed"))->button->Click();
  EXPECT_EQ(window->rewardType->text, "奖励类型：声望");
  EXPECT_EQ(Rows().size(), 3u);
  EXPECT_EQ(Row("a150")->content->text, "今日“观看广告”达到数量");
}

TEST_F(DailyTest, MarksTellOfAClaimableMission) {
  // Counted before Open, so the mark on the opening button must follow the counter and cannot
  // depend on the window having drawn its rows.
  DailyMissionMgr::AddWarAmount(1);
  EXPECT_TRUE(openMark->mark->activeSelf()) << "counted before the window was ever opened";
  Open();
  EXPECT_TRUE(TabMark("G_Mixed")) << "its first mission is not done, its second is";
  EXPECT_FALSE(TabMark("G_Build"));
  // Claims through the command and not through a row, so the tab and the opening button must be
  // refreshed by the claim itself. w1 was the one claimable mission, and both marks go out.
  ASSERT_TRUE(progcmd::ClaimDaily("w1").ok);
  EXPECT_FALSE(TabMark("G_Mixed"));
  EXPECT_FALSE(openMark->mark->activeSelf());
}

TEST_F(DailyTest, AMissionIsClaimedOnceADay) {
  day().buildingAmount = 5;
  // Starting from 1 tells adding from setting: the reward of 100 must give 101.
  PlayerInfo::SetMoney(BigInteger(1));
  Open();
  Row("b2")->button->Click();
  EXPECT_EQ(PlayerInfo::money(), BigInteger(101));
  EXPECT_EQ(day().doneMissionId, std::vector<std::string>{"b2"});
  EXPECT_EQ(record.legacyData.missionCompletTime, 1);
  EXPECT_EQ(MassageWindow::msg, std::vector<std::string>{"完成任务获得=100"});
  EXPECT_EQ(Row("b2")->rewardAmount->text, "已完成");
  EXPECT_FALSE(Row("b2")->button->interactable);

  // A second press, a later count and a reopened window pay nothing more.
  Row("b2")->OnClick();
  // This command and the row's direct OnClick both bypass the disabled button, so the refusal has
  // to come from the claim.
  EXPECT_FALSE(progcmd::ClaimDaily("b2").ok);
  // 5 + 20 builds are far above the two that b2 asks; only its id in doneMissionId still keeps it
  // from being claimable.
  DailyMissionMgr::AddBuildingAmount(20);
  EXPECT_FALSE(DailyMissionMgr::IsClaimable(*daily->Find("b2")));
  window->Close();
  Frames(1);
  Open();
  EXPECT_EQ(Row("b2")->rewardAmount->text, "已完成");
  EXPECT_FALSE(Row("b2")->button->interactable);
  EXPECT_EQ(PlayerInfo::money(), BigInteger(101));
  EXPECT_EQ(record.legacyData.missionCompletTime, 1);
}

TEST_F(DailyTest, EachRewardPaysItsKind) {
  // One of each is enough to make l1, t1 and p1 claimable.
  day().dailyAdsAmount = 1;
  day().tradeAmount = 1;
  day().buildingAmount = 1;
  // value reads the balance that the reward goes to, before and after the claim, so the starting
  // amount does not matter. An empty toasts list means the reward is paid without a message, as
  // for power.
  struct Case {
    const char* id;
    std::function<int64_t()> value;
    int64_t paid;
    std::vector<std::string> toasts;
  };
  const Case cases[] = {
      {"l1", [&] { return record.legacyData.legacyPoint; }, 2, {"完成任务获得=2传承点"}},
      {"t1", [&] { return int64_t{record.officalData.prestige}; }, 5, {"完成任务获得=5声望点"}},
      {"p1", [&] { return int64_t{record.officalData.power}; }, 50, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // The messages pile up in a static list; clearing it leaves each case with its own.
    MassageWindow::msg.clear();
    const int64_t before = c.value();
    ASSERT_TRUE(progcmd::ClaimDaily(c.id).ok);
    EXPECT_EQ(c.value() - before, c.paid);
    EXPECT_EQ(MassageWindow::msg, c.toasts);
  }
  // Three claims count three times, whatever kind of reward they paid.
  EXPECT_EQ(record.legacyData.missionCompletTime, 3);
}

TEST_F(DailyTest, ALoadOnAnotherDateStartsANewDay) {
  const DateTime saved = DateTime::FromCivil(2024, 3, 10, 9, 0, 0);
  struct Case {
    const char* name;
    bool net;
    DateTime now;
    bool fresh;
  };
  // The whole date decides, not the hours passed or one part of the date. 23:59:59 is almost
  // fifteen hours later but the same day, while 10 April shares the day number and is still new.
  // 31 December 2023 is day 365 against day 70 for 10 March 2024, so comparing days of the year
  // alone would take an earlier date for a later one.
  const Case cases[] = {
      {"the same day", true, DateTime::FromCivil(2024, 3, 10, 23, 59, 59), false},
      {"days away", true, DateTime::FromCivil(2024, 3, 13, 8, 0, 0), true},
      {"a month later on the same day of the month", true, DateTime::FromCivil(2024, 4, 10, 9, 0, 0), true},
      {"a year later on the same day", true, DateTime::FromCivil(2025, 3, 10, 9, 0, 0), true},
      {"no network time", false, DateTime::MinValue(), false},
      {"a clock a day behind", true, DateTime::FromCivil(2024, 3, 9, 9, 0, 0), false},
      {"a clock behind by a year, later in its year", true, DateTime::FromCivil(2023, 12, 31, 9, 0, 0), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    day() = DailyMissionData{};
    day().lastSave = saved;
    day().dailyAdsAmount = 150;
    day().doneMissionId = {"b2"};
    day().hasRecorded = true;
    // Must be published before OnLoad, which judges the saved day by this time.
    GetTime::PublishForTest(c.net, c.now);
    daily->OnLoad();
    EXPECT_EQ(day().dailyAdsAmount, c.fresh ? 0 : 150);
    EXPECT_EQ(day().doneMissionId.empty(), c.fresh);
    EXPECT_EQ(day().hasRecorded, !c.fresh);
    // A refused day keeps the old lastSave. If a clock running behind could move it back, the next
    // correct reading would look like a new day and clear the counts again.
    EXPECT_EQ(day().lastSave, c.fresh ? c.now : saved);
  }
  // A new game's record holds the minimum date: its first load with a network time makes today's.
  day() = DailyMissionData{};
  NetTime(2024, 3, 1);
  daily->OnLoad();
  EXPECT_EQ(day().lastSave, DateTime::FromCivil(2024, 3, 1, 12, 0, 0));
}

TEST_F(DailyTest, MidnightWhileTheGameRunsStartsANewDay) {
  day().lastSave = DateTime::FromCivil(2024, 3, 10, 8, 0, 0);
  day().dailyAdsAmount = 150;
  day().buildingAmount = 5;
  NetTime(2024, 3, 10, 23, 59, 58);
  // Same date as lastSave, so the 150 ads and 5 builds stay and there is something for midnight to
  // clear.
  daily->OnLoad();
  Open();
  // Kept across midnight, to be pressed once the day has changed.
  DailyMissonContent* stale = Row("b2");
  ASSERT_TRUE(stale->button->interactable);
  // As many frames as the wait below that does notice midnight, so seeing no change here means the
  // date was compared.
  Frames(70);
  EXPECT_TRUE(DailyMissionMgr::IsAdsLimit()) << "still the same day";

  NetTime(2024, 3, 11, 0, 0, 1);
  Time::SetTimeScale(0);  // a paused game sees midnight too
  Frames(70);
  // The time scale is global and would stay at 0 for the tests that follow.
  Time::SetTimeScale(1);
  EXPECT_FALSE(DailyMissionMgr::IsAdsLimit()) << "the cap is lifted with the new day";
  EXPECT_EQ(day().buildingAmount, 0);
  EXPECT_EQ(day().lastSave, DateTime::FromCivil(2024, 3, 11, 0, 0, 1));
  // Row may answer null, and the next lines dereference it.
  ASSERT_NE(Row("b2"), nullptr);
  EXPECT_FALSE(Row("b2")->button->interactable) << "the open window shows the new day";
  EXPECT_EQ(Row("b2")->amount->text, "(0/2)");
  // A row left from before midnight claims nothing.
  stale->OnClick();
  EXPECT_TRUE(day().doneMissionId.empty());

  // A clock swinging back to the day before and forward again starts no day: the day's counts stay.
  day().buildingAmount = 1;
  // lastSave stays on the 11th through the swing. Were it set back on the 10th, the following 11th
  // would count as a later date and reset buildingAmount from 1 to 0.
  for (const int d : {10, 11, 10, 11}) {
    NetTime(2024, 3, d, 12, 0, 0);
    Frames(70);
    EXPECT_EQ(day().buildingAmount, 1) << "on the 3rd month's day " << d;
    EXPECT_EQ(day().lastSave, DateTime::FromCivil(2024, 3, 11, 0, 0, 1));
  }
}

namespace {

struct DailyData : ::testing::Test {
  // The process id keeps runs going on at the same time out of each other's directory.
  stdfs::path dir = stdfs::temp_directory_path() / ("civ_daily_data_" + std::to_string(::getpid()));
  // Runs after a failed assertion too, and remove_all accepts a directory that was never created.
  void TearDown() override { stdfs::remove_all(dir); }
  static dailydata::DailyCheckReport Check(const stdfs::path& data) {
    engine::Paths::SetDataPath(data);
    // Assets are cached across calls; without this, a second check could answer from the files of
    // the previous directory.
    engine::Assets::ClearCache();
    return dailydata::CheckDailyData();
  }
  static std::string All(const dailydata::DailyCheckReport& r) {
    std::string s;
    for (const auto& e : r.errors) s += e + "\n";
    return s;
  }
};

}  // namespace

TEST_F(DailyData, TheGamesMissionsPassAndEachFaultIsNamed) {
  const auto game = Check(stdfs::path(CIV_TEST_DATA_DIR) / ".." / ".." / "data");
  EXPECT_TRUE(game.ok()) << All(game);
  EXPECT_EQ(game.tabs, 4u);
  // A lower bound, so missions can be added to the data without touching the test, while the
  // number of tabs is fixed.
  EXPECT_GT(game.missions, 30u);

  stdfs::create_directories(dir / "DailyMission");
  // The stream is a temporary: it is closed at the end of this statement, so the file is complete
  // before Check reads it. The second entry carries four faults: a repeated id, a check of None,
  // an amount of 0, and Legacy in a group that pays Money. The third adds two: an index that is no
  // number and a reward of None.
  std::ofstream(dir / "DailyMission" / "a.json") << R"([
    {"id": "x", "groupID": "G", "groupIndex": "1", "checkType": "Build", "checkAmount": 1, "rewardType": "Money", "rewardAmount": 1},
    {"id": "x", "groupID": "G", "groupIndex": "2", "checkType": "None", "checkAmount": 0, "rewardType": "Legacy", "rewardAmount": 1},
    {"id": "y", "groupID": "H", "groupIndex": "第一", "checkType": "War", "checkAmount": 1, "rewardType": "None", "rewardAmount": 1}
  ])";
  const auto broken = Check(dir);
  const std::string all = All(broken);
  for (const char* fault : {"is already defined", "never done", "above 0", "pays Money", "no whole number", "pays nothing"})
    EXPECT_NE(all.find(fault), std::string::npos) << fault << "\n" << all;
  // 4 + 2 faults make exactly six errors, so none is reported twice and the valid first entry adds
  // nothing.
  EXPECT_EQ(broken.errors.size(), 6u) << all;
}
