// The chat box against the loopback server: a line sent and shown when it comes back, the name entry, the
// history, broadcasts that cannot be spoofed, the UTF-16 limits, the broadcast lines and the cool-downs.
#include "services/content_box.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/ui_rich_text.h"
#include "services_fixture.h"
#include "support/toasts.h"

namespace {

using Lines = std::optional<std::vector<std::string>>;

struct ChatTest : ServicesFixture {
  ContentBox* box() const { return ui.chat; }
  static std::vector<std::string> Texts(const std::vector<engine::Ref<engine::Text>>& list) {
    std::vector<std::string> out;
    for (const auto& t : list) out.push_back(t ? t->text : "<gone>");
    return out;
  }
  std::vector<std::string> Sent() const {
    std::vector<std::string> out;
    for (const auto& p : Calls("Chat")) out.push_back(p.at(0).value.text);
    return out;
  }
  /// Lines the chat box raised, whether or not they could go out.
  std::vector<std::string> raised;
  void Capture() {
    box()->OnMsgSend.Subscribe([this](const std::string& l) { raised.push_back(l); });
  }
};

}  // namespace

TEST_F(ChatTest, NameThenALineThatShowsOnlyWhenTheServerSendsItBack) {
  server.On("ChangeName", [](const net::WireCall& c, LoopbackGameServer& s) {
    s.SendCall("ChangeNameCallBack", {net::Param(true), net::Param(c.params.at(0).value.text), net::Param(std::string("改名成功"))});
  });
  server.On("Chat", [](const net::WireCall& c, LoopbackGameServer& s) {
    s.SendCall("Chat", {net::Param("张三丰：" + c.params.at(0).value.text)});
  });
  Open(true);
  ASSERT_TRUE(engine::UiQuery::Press("LastContent"));
  // Without a name the name entry comes first.
  EXPECT_TRUE(box()->setNameBpx->activeSelf());
  EXPECT_FALSE(box()->IsOpen());
  box()->nameInput->SetText("张三丰");
  ASSERT_TRUE(engine::UiQuery::Press("SetName/Panel/EnterName"));
  ASSERT_TRUE(FramesUntil([&] { return box()->IsOpen(); }));
  EXPECT_EQ(GameData::I().legacyData.playerName, "张三丰");
  EXPECT_FALSE(box()->setNameBpx->activeSelf());

  const size_t before = box()->allTextChat.size();  // the connection's own line is there already
  box()->input->SetText("大家好");
  ASSERT_TRUE(engine::UiQuery::Press("ChatBox/Send"));
  EXPECT_EQ(box()->input->text(), "");
  EXPECT_EQ(box()->allTextChat.size(), before) << "nothing shows before the server sends it back";
  // A second line within the cool-down is not sent and stays in the input.
  box()->input->SetText("再见");
  Step(0.25f);
  box()->Send();
  EXPECT_EQ(box()->input->text(), "再见");
  ASSERT_TRUE(FramesUntil([&] { return box()->allTextChat.size() == before + 1; }));
  EXPECT_EQ(Sent(), (std::vector<std::string>{"大家好"}));
  EXPECT_EQ(Texts(box()->allTextChat).back(), "张三丰：大家好");
  EXPECT_EQ(Texts(box()->allText).back(), "张三丰：大家好");
  EXPECT_EQ(box()->lastContent->text, "张三丰：大家好");
  EXPECT_TRUE(box()->allTextAc.empty());
  Step(0.5f);
  box()->Send();
  ASSERT_TRUE(FramesUntil([&] { return Sent().size() == 2; }));
  EXPECT_EQ(Sent().back(), "再见");
}

TEST_F(ChatTest, HistoryReplacesEveryTabAndDroppedLinesLeaveTheScreen) {
  Open(true);
  std::vector<std::string> history;
  for (int i = 0; i < 300; ++i)
    history.push_back(i % 3 == 0 ? ContentBox::AgeUpLine("玩家" + std::to_string(i), "石器时代") : "行" + std::to_string(i));
  for (int round = 0; round < 2; ++round) {
    ServerCalls("HistortMsg", {net::Param(Lines(history))});
    ASSERT_EQ(box()->allText.size(), ContentBox::kListLimit + 1);
    // Each tab keeps its newest lines once, however often the history comes; what it dropped is off screen.
    EXPECT_EQ(Texts(box()->allText).front(), history[300 - ContentBox::kListLimit - 1]);
    EXPECT_EQ(box()->allTextAc.size(), 100u);
    EXPECT_EQ(box()->allTextChat.size(), 200u);
    EXPECT_EQ(RowsInUse(box()->root), box()->allText.size());
    EXPECT_EQ(RowsInUse(box()->achiveroot), box()->allTextAc.size());
    EXPECT_EQ(RowsInUse(box()->chatroot), box()->allTextChat.size());
    EXPECT_EQ(box()->lastContent->text, "行299");
  }
  // An empty history empties every tab and the preview, and the pool takes every line back.
  ServerCalls("HistortMsg", {net::Param(Lines(std::vector<std::string>{}))});
  EXPECT_TRUE(box()->allText.empty());
  EXPECT_TRUE(box()->allTextAc.empty());
  EXPECT_TRUE(box()->allTextChat.empty());
  EXPECT_EQ(box()->lastContent->text, "");
  for (engine::SceneObject* tab : {box()->root, box()->achiveroot, box()->chatroot}) EXPECT_EQ(RowsInUse(tab), 0u);
  // The lines in view of the open box fit in it, newest at the bottom.
  ServerCalls("HistortMsg", {net::Param(Lines(history))});
  GameData::I().legacyData.playerName = "张三";
  box()->Open();
  const engine::Rect view = engine::CanvasRectOf(box()->scrollView->gameObject());
  const engine::Rect newest = engine::CanvasRectOf(box()->allText.back()->gameObject());
  EXPECT_TRUE(box()->allText.back()->gameObject()->activeInHierarchy());
  EXPECT_FALSE(box()->allText.front()->gameObject()->activeSelf()) << "the oldest line is scrolled out of view";
  EXPECT_LE(newest.y + newest.h, view.y + view.h + 1);
  EXPECT_GT(newest.y + newest.h, view.y + view.h - 10);
}

TEST_F(ChatTest, OnlyTheGamesOwnBroadcastsShowAsBroadcasts) {
  CivilisationFigures f;
  f.playerName = "张三";
  f.civilisation = "中华";
  f.age = "铁器时代";
  f.rankTitle = "伯爵";
  f.money = BigInteger(int64_t{123456789});
  f.stability = 0.755f;
  struct Case {
    std::string line;
    bool broadcast;
  };
  const Case cases[] = {
      {ContentBox::AchievementLine("张三", "初出茅庐"), true},
      {ContentBox::AgeUpLine("", "石器时代"), true},
      {ContentBox::RareRecruitLine("张三", "诸葛亮"), true},
      {ContentBox::AchievementShareLine(f), true},
      {ContentBox::InfoShareLine(f), true},
      {ContentBox::AchievementLine("<color=#FF0000>坏</color>", "x"), true},  // a name cannot break out of it
      {"<color=#FF0000>红字</color>", false},
      {"我喜欢color这个词", false},
      {"<color=#D74947>张三 达成成就“x”！</color><b>尾巴</b>", false},
      {"<color=#D74947>张<color=#00FF00>三</color> 达成成就“x”！</color>", false},
      {"<color=#BADC58>张三 进入了</color>", false},
      {"网络连接成功", false},
  };
  for (const Case& c : cases) EXPECT_EQ(ContentBox::IsBroadcast(c.line), c.broadcast) << c.line;

  // Through the server: a player's tagged line is plain text in the chat tab and the preview; a real
  // broadcast is coloured in the achievements tab and leaves the preview alone.
  Open(true);
  const std::string spoof = "<color=#BADC58>我 进入了神的时代！</color>";
  ServerCalls("Chat", {net::Param(std::string("<color=#FF0000>红字</color>"))});
  ServerCalls("Chat", {net::Param(ContentBox::AchievementLine("李四", "百战百胜"))});
  ASSERT_FALSE(box()->allTextChat.empty());
  ASSERT_EQ(box()->allTextAc.size(), 1u);
  EXPECT_EQ(box()->allTextChat.back()->text, "<color=#FF0000>红字</color>");
  EXPECT_FALSE(box()->allTextChat.back()->richText);
  EXPECT_EQ(box()->lastContent->text, "<color=#FF0000>红字</color>");
  EXPECT_FALSE(box()->lastContent->richText);
  EXPECT_TRUE(box()->allTextAc.back()->richText);
  EXPECT_EQ(engine::StripRichText(box()->allTextAc.back()->text), "李四 达成成就“百战百胜”！");
  // A typed line of a broadcast's exact shape goes out in full-width brackets: it can never come back as one.
  GameData::I().legacyData.playerName = "张三";
  box()->input->SetText(spoof);
  box()->Send();
  ASSERT_TRUE(FramesUntil([&] { return !Sent().empty(); }));
  EXPECT_EQ(Sent().back(), "＜color=#BADC58＞我 进入了神的时代！＜/color＞");
  EXPECT_FALSE(ContentBox::IsBroadcast(Sent().back()));
}

TEST_F(ChatTest, AnyReceivedLineIsCutToTheDisplayLimitAndNeverBringsTheGameDown) {
  auto repeat = [](const std::string& s, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) out += s;
    return out;
  };
  const std::string body = repeat("a", 60000);
  struct Case {
    const char* name;
    std::string line;
    bool broadcast;       ///< shown in colour in the achievements tab
    std::string shown;    ///< empty: the line whole
  };
  const size_t frame = ContentBox::Utf16Length(ContentBox::AchievementLine("张三", ""));
  const std::string cutBody = "<color=#D74947>" + repeat("a", ContentBox::kDisplayLimit - 1 - 15) + "…";
  const Case cases[] = {
      // Lines of a broadcast's opening that a long body once made the matcher recurse over, match or not.
      {"a long unclosed colour", "<color=#" + body, false, "<color=#" + body.substr(0, ContentBox::kDisplayLimit - 9) + "…"},
      {"a long achievement", "<color=#D74947>" + body + " 达成成就“x”！</color>", false, cutBody},
      {"a long age-up of wide characters", "<color=#BADC58>" + repeat("张", 20000) + " 进入了x！</color>", false,
       "<color=#BADC58>" + repeat("张", ContentBox::kDisplayLimit - 1 - 15) + "…"},
      {"four-byte characters at the cut", repeat("𝄞", 16000), false, repeat("𝄞", (ContentBox::kDisplayLimit - 1) / 2) + "…"},
      {"a broadcast at the limit", ContentBox::AchievementLine("张三", repeat("好", ContentBox::kDisplayLimit - frame)), true, ""},
      {"a line just past the limit", repeat("b", ContentBox::kDisplayLimit + 1), false,
       repeat("b", ContentBox::kDisplayLimit - 1) + "…"},
      {"an ordinary line", "你好", false, ""},
  };
  ASSERT_EQ(ContentBox::Utf16Length(cases[4].line), ContentBox::kDisplayLimit);
  Open(true);
  for (const bool history : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (history ? " (history)" : " (chat)"));
      const size_t achievements = history ? 0 : box()->allTextAc.size();  // a history replaces the tabs
      if (history) {
        ServerCalls("HistortMsg", {net::Param(Lines(std::vector<std::string>{"前一行", c.line}))});
      } else {
        ServerCalls("Chat", {net::Param(c.line)});
      }
      const std::string& shown = c.shown.empty() ? c.line : c.shown;
      ASSERT_FALSE(box()->allText.empty());
      EXPECT_EQ(box()->allText.back()->text, shown);
      EXPECT_LE(ContentBox::Utf16Length(box()->allText.back()->text), ContentBox::kDisplayLimit);
      EXPECT_EQ(box()->allTextAc.size(), achievements + (c.broadcast ? 1 : 0));
      EXPECT_EQ(box()->allText.back()->richText, c.broadcast);
      if (!c.broadcast) {
        EXPECT_EQ(box()->lastContent->text, shown);
      }
    }
  }
}

TEST_F(ChatTest, LimitsCountUtf16Units) {
  Open(false);
  auto repeat = [](const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  struct Case {
    std::string text;
    bool line;  ///< can be sent
    bool name;  ///< can be confirmed as a name
  };
  const Case cases[] = {
      {"ab", true, false},
      {"abc", true, true},
      {"张三", true, false},
      {"张三丰", true, true},
      {"六个字的名字", true, true},
      {"七个字的好名字", true, false},
      {"😀a", true, true},                      // a surrogate pair and one letter: three units
      {"😀😀😀😀", true, false},                // eight units in four characters
      {repeat("a", 40), true, false},
      {repeat("a", 41), false, false},
      {repeat("字", 40), true, false},          // 120 bytes, 40 units
      {repeat("字", 41), false, false},
      {repeat("😀", 20), true, false},          // 40 units
      {repeat("😀", 20) + "a", false, false},   // 41 units in 21 characters
  };
  for (const Case& c : cases) {
    box()->input->SetText(c.text);
    box()->nameInput->SetText(c.text);
    EXPECT_EQ(box()->send->interactable, c.line) << c.text;
    EXPECT_EQ(box()->enterNameButton->interactable, c.name) << c.text;
  }
}

TEST_F(ChatTest, BroadcastNamesAndTheSharedStatisticsCoolDown) {
  struct Case {
    std::string name;
    std::string achievement, ageUp, recruit;  ///< the name each line shows
  };
  const std::string fb = ContentBox::kFallbackName;
  const Case cases[] = {
      {"", fb, "", fb},
      {"张", fb, fb, fb},
      {"😀", "😀", "😀", "😀"},  // one character but two units: long enough for every line
      {"张三", "张三", "张三", "张三"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ContentBox::AchievementLine(c.name, "初出茅庐"), "<color=#D74947>" + c.achievement + " 达成成就“初出茅庐”！</color>");
    EXPECT_EQ(ContentBox::AgeUpLine(c.name, "石器时代"), "<color=#BADC58>" + c.ageUp + " 进入了石器时代！</color>");
    EXPECT_EQ(ContentBox::RareRecruitLine(c.name, "诸葛亮"), "<color=#BADC58>" + c.recruit + " 招募到了传奇角色诸葛亮！</color>");
  }
  CivilisationFigures f;
  f.playerName = "张三";
  f.civilisation = "中华";
  f.age = "铁器时代";
  f.rankTitle = "伯爵";
  f.totalSource = 12345;
  f.buildAndUpgradeCount = 67;
  f.warWinCount = 8;
  f.tradeMissionCount = 9;
  f.money = BigInteger(int64_t{123456789});
  f.stability = 0.755f;
  f.lastGdp = BigInteger(int64_t{4321});
  f.battleForce = 1500;
  f.population = 88;
  EXPECT_EQ(ContentBox::AchievementShareLine(f),
            "<color=#F9CA24>文明成就  张三  中华文明  铁器时代\r\n文明度 12.34K 建设67 战胜8 订单9 </color>");
  EXPECT_EQ(ContentBox::InfoShareLine(f),
            "<color=#DFF9FB>文明信息  伯爵张三  中华文明  铁器时代\r\n金库 123.45M 控制75.5% 生产4.32K 军队1.50K 人口 88</color>");

  // The two shares share one cool-down of 60 game seconds; the broadcasts of the game have none.
  Open(false);
  Capture();
  GameData::I().legacyData.playerName = "张三";
  box()->SendPlayerAhcivement();
  box()->SendPlayerCurrentAhcivement();
  box()->SendPlayerAhcivement();
  box()->Acivment("初出茅庐");
  box()->Acivment("初出茅庐");
  ASSERT_EQ(raised.size(), 3u);
  EXPECT_EQ(raised[0].rfind("<color=#F9CA24>文明成就", 0), 0u);
  Step(59.5f);
  box()->SendPlayerCurrentAhcivement();
  EXPECT_EQ(raised.size(), 3u);
  Step(1.0f);
  box()->SendPlayerCurrentAhcivement();
  ASSERT_EQ(raised.size(), 4u);
  EXPECT_EQ(raised[3].rfind("<color=#DFF9FB>文明信息", 0), 0u);
}

TEST_F(ChatTest, ServerMessagesHideAfterTenSecondsOfRealTime) {
  Open(true);
  ServerCalls("ServerChat", {net::Param(std::string("服务器将在五分钟后维护"))});
  ASSERT_EQ(RowsInUse(box()->serverRoot), 1u);
  EXPECT_EQ(engine::UiQuery::TextOf("ServerMessages/ServerMsgUI/Text"), "服务器将在五分钟后维护");
  Step(ServerMsgUI::kShowSeconds + 0.1f);
  EXPECT_EQ(RowsInUse(box()->serverRoot), 0u);
}

// Offline the name entry's 确定 says the game is not connected (and asks nothing); a name of the wrong length
// is refused with the rule. Once connected the same press asks the server.
TEST_F(ChatTest, OfflineTheNameEntrySaysTheGameIsNotConnected) {
  Open(false);
  ASSERT_TRUE(engine::UiQuery::Press("LastContent"));
  ASSERT_TRUE(box()->setNameBpx->activeSelf());
  box()->nameInput->SetText("张");
  EXPECT_FALSE(engine::UiQuery::Press("SetName/Panel/EnterName"));
  EXPECT_TRUE(civtest::ToastShown("3至6个字"));
  box()->nameInput->SetText("张三丰");
  ASSERT_TRUE(engine::UiQuery::Press("SetName/Panel/EnterName"));
  Step();
  EXPECT_TRUE(civtest::ToastShown(ContentBox::kOfflineText));
  EXPECT_TRUE(box()->setNameBpx->activeSelf());
  EXPECT_TRUE(server.Methods().empty());
}
