// The rank-list window against the loopback server: the day's one submission, the lists in their tabs, the
// offline opening and the wait mask's time-out.
#include "services/rank_list_window.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "services_fixture.h"

namespace {

using Ranks = std::optional<std::vector<RankListData>>;

struct RankTest : ServicesFixture {
  RankListWindw* window() const { return ui.ranks; }
  void SetScores() {
    GameData& d = GameData::I();
    d.legacyData.totalSource = 9'000'000'000;
    d.legacyData.warWinCount = 12;
    d.legacyData.tradeMissionCount = 34;
    Character c;
    c.rarity = 2;
    c.level = 3;
    d.officalData.allCharacter = {c, c};  // 2 × (1400 + 800)
  }
  /// The server answers the request for the lists with one list per kind.
  void AnswerLists(std::vector<std::pair<RankListType, std::vector<RankListData>>> lists) {
    server.On("GetRankList", [lists](const net::WireCall&, LoopbackGameServer& s) {
      for (const auto& [type, list] : lists) s.SendCall("SendRankBack", {net::Param(type), net::Param(Ranks(list))});
    });
  }
  std::vector<std::string> Shown(engine::SceneObject* root) const {
    std::vector<std::string> out;
    for (const engine::SceneObject* row : root->children()) {
      const auto* mark = row->GetComponent<PooledObject>();
      const auto* ui = row->GetComponent<RankListUI>();
      if (mark == nullptr || mark->inPool() || ui == nullptr) continue;
      out.push_back(ui->rank->text + " " + ui->name->text + " " + ui->num->text);
    }
    return out;
  }
  void OpenWindow() {
    ASSERT_TRUE(engine::UiQuery::Press("ServicesHud/RankButton"));
    Step();
    Step();
    ASSERT_TRUE(window()->OpenSelf());
  }
  void CloseWindow() {
    ASSERT_TRUE(engine::UiQuery::Press("RankListWindw/Panel/Exit"));
    Step();
    Step();
  }
};

}  // namespace

TEST_F(RankTest, FirstOpeningOfTheDaySubmitsOnceAndEveryOpeningShowsTheKeptLists) {
  SetScores();
  AnswerLists({{RankListType::Civilization, {{1, "甲", 9'100'000'000}, {2, "乙", 8'000}}},
               {RankListType::War, {{3, "丙", 30}}},
               {RankListType::Order, {}},
               {RankListType::Cabinet, {{4, "丁", 4400}}}});
  Open(true);
  OpenWindow();
  EXPECT_TRUE(window()->waitMask->activeSelf()) << "up until a list arrives";
  EXPECT_FALSE(window()->offlineNote->activeInHierarchy());
  // An empty list travels as no list at all: it is not kept, and its tab stays empty.
  ASSERT_TRUE(FramesUntil([&] { return GameData::I().allRanks.size() == 3; }));
  EXPECT_FALSE(window()->waitMask->activeSelf());

  // The four scores in their order, then the request for the lists.
  const auto adds = Calls("AddRankList");
  ASSERT_EQ(adds.size(), 4u);
  const std::pair<RankListType, int64_t> expected[] = {
      {RankListType::Civilization, 9'000'000'000}, {RankListType::Cabinet, 4400}, {RankListType::War, 12}, {RankListType::Order, 34}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(adds[i].at(0).value.bits, static_cast<uint64_t>(expected[i].first)) << i;
    EXPECT_EQ(adds[i].at(1).type->name, "System.Int64");
    EXPECT_EQ(static_cast<int64_t>(adds[i].at(1).value.bits), expected[i].second) << i;
  }
  EXPECT_EQ(Calls("GetRankList").size(), 1u);
  EXPECT_TRUE(GameData::I().dailyMissionData.hasRecorded);

  // Rows in the server's order, ranked by place; an empty list leaves its tab empty; the lists are kept once,
  // in the record's map, and not copied into the day's record.
  EXPECT_EQ(Shown(window()->kyRoot), (std::vector<std::string>{"1 甲 9.10B", "2 乙 8.00K"}));
  EXPECT_EQ(Shown(window()->warroot), (std::vector<std::string>{"1 丙 30"}));
  EXPECT_EQ(Shown(window()->chararoot), (std::vector<std::string>{"1 丁 4.40K"}));
  EXPECT_TRUE(Shown(window()->orderroot).empty());
  const DailyMissionData& daily = GameData::I().dailyMissionData;
  EXPECT_TRUE(daily.ciR.empty() && daily.war.empty() && daily.character.empty() && daily.order.empty());

  // A newer list redraws its tab whole: the rows it no longer needs go back to the pool.
  ServerCalls("SendRankBack", {net::Param(RankListType::Civilization), net::Param(Ranks(std::vector<RankListData>{{5, "戊", 1}}))});
  EXPECT_EQ(Shown(window()->kyRoot), (std::vector<std::string>{"1 戊 1"}));
  EXPECT_EQ(RowsInUse(window()->kyRoot), 1u);

  // A server's list of tens of thousands of rows keeps and shows its first ones only.
  std::vector<RankListData> huge;
  for (int32_t i = 0; i < 60'000; ++i) huge.push_back({i, "某" + std::to_string(i), 60'000 - i});
  ServerCalls("SendRankBack", {net::Param(RankListType::War), net::Param(Ranks(huge))});
  ASSERT_EQ(GameData::I().allRanks.at(RankListType::War).size(), RankListData::kMaxRows);
  EXPECT_EQ(GameData::I().allRanks.at(RankListType::War).back().name, "某" + std::to_string(RankListData::kMaxRows - 1));
  EXPECT_EQ(RowsInUse(window()->warroot), RankListData::kMaxRows);
  EXPECT_TRUE(daily.war.empty());

  // Later openings that day ask for nothing and show the kept lists at once.
  CloseWindow();
  OpenWindow();
  Step(0.5f);
  EXPECT_FALSE(window()->waitMask->activeSelf());
  EXPECT_EQ(Calls("AddRankList").size(), 4u);
  EXPECT_EQ(Calls("GetRankList").size(), 1u);
  EXPECT_EQ(Shown(window()->kyRoot), (std::vector<std::string>{"1 戊 1"}));

  // A new day's record submits again.
  CloseWindow();
  GameData::I().dailyMissionData = DailyMissionData{};
  OpenWindow();
  ASSERT_TRUE(FramesUntil([&] { return Calls("GetRankList").size() == 2; }));
  EXPECT_EQ(Calls("AddRankList").size(), 8u);
}

TEST_F(RankTest, AnOfflineOpeningSubmitsNothingAndLeavesTheDaysSubmissionToCome) {
  GameData::I().allRanks[RankListType::War] = {{1, "甲", 5}};
  Open(false);
  OpenWindow();
  Step(0.5f);
  EXPECT_FALSE(window()->waitMask->activeSelf());
  EXPECT_FALSE(GameData::I().dailyMissionData.hasRecorded);
  EXPECT_EQ(Shown(window()->warroot), (std::vector<std::string>{"1 甲 5"}));
  EXPECT_TRUE(server.Methods().empty());
  // Offline the window says why its lists are old or empty.
  EXPECT_TRUE(window()->offlineNote->activeInHierarchy());
}

TEST_F(RankTest, TheWaitMaskGivesUpWhenNoListComes) {
  GameData::I().allRanks[RankListType::Order] = {{1, "甲", 7}};
  Open(true);  // the server never answers "GetRankList"
  OpenWindow();
  ASSERT_TRUE(FramesUntil([&] { return Calls("GetRankList").size() == 1; }));
  EXPECT_TRUE(window()->waitMask->activeSelf());
  EXPECT_TRUE(Shown(window()->orderroot).empty());
  Step(RankListWindw::kWaitSeconds);
  EXPECT_FALSE(window()->waitMask->activeSelf());
  EXPECT_EQ(Shown(window()->orderroot), (std::vector<std::string>{"1 甲 7"}));
}
