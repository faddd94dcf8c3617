// The game-server client: login, the grants and corrections, generals and officials, rank lists, history and
// bug reports, against the loopback server in a small scene.
#include "services/net_work_plyaer_mgr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "city/res_mgr.h"
#include "core/data_manager.h"
#include "core/game_data.h"
#include "core/player_info.h"
#include "core/save_codec.h"
#include "engine/frame_loop.h"
#include "engine/log.h"
#include "engine/process_state.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "engine/storage/paths.h"
#include "progression/age_manager.h"
#include "progression/mission_mgr.h"
#include "progression/recruit_draws.h"
#include "services/local_log.h"
#include "services/net/net_client_mgr.h"
#include "services/net/wire_game_types.h"
#include "shell/massage_window.h"
#include "support/frames_until.h"
#include "support/loopback_game_server.h"
#include "support/temp_dir.h"

namespace {

namespace stdfs = std::filesystem;
using NetWork::NetWorkPlyaerMgr;
using Ranks = std::optional<std::vector<RankListData>>;

// Holds everything a test needs around the client: a loopback server, a save folder, the bound
// game record, a clock under test control and the captured log. SetUp opens no scene, so a test
// can script the server's answers and write save files before it calls Open.
struct NetWorkFixture : ::testing::Test {
  LoopbackGameServer server;
  stdfs::path dir;
  // Bind receives the raw pointer and the fixture keeps ownership, so the record has to outlive
  // the scene; TearDown ends the scene before the members are destroyed.
  std::unique_ptr<GameData> record = std::make_unique<GameData>();
  // The client's clock reads this through clockMs, so its time stands still until a test adds to
  // it. Frame steps do not move it.
  std::atomic<int64_t> fakeMs{0};
  std::vector<std::pair<engine::LogType, std::string>> logs;
  NetWorkPlyaerMgr* net = nullptr;

  void SetUp() override {
    dir = civtest::TempDir("netmgr");
    // Removes what an earlier run left behind. The folder is not created again here, so tests that
    // write a save call create_directories first.
    stdfs::remove_all(dir);
    engine::Paths::SetPersistentDataPath(dir);
    GameData::Bind(record.get());
    // A fixed seed makes the random draws repeat from run to run.
    Random::InitState(5);
    engine::LogStream().Subscribe(
        [this](const std::string& m, const std::string&, engine::LogType t) { logs.emplace_back(t, m); }, this);
  }
  /// The scene ends (the connection closes) while the record and the logged lines are still here.
  void TearDown() override {
    engine::ResetProcessState();
    stdfs::remove_all(dir);
  }

  /// The client's objects in a scene of their own; connect says whether the client connects at start.
  void Open(bool connect, bool debug = false) {
    // The lambda runs when the scene is loaded below, and it sets the client's address, clock and
    // connect flag before the first frame is stepped.
    engine::SceneManager::RegisterScene("NetTest", [this, connect, debug](engine::Scene& s) {
      auto* mgr = s.CreateObject("NetClientMgr")->AddComponent<NetClientMgr>();
      mgr->serverOverride = ServerAddress{"127.0.0.1", server.Port()};
      mgr->connectAtStart = connect;
      mgr->clockMs = [this] { return fakeMs.load(); };
      s.CreateObject("NetWorkPlyaerMgr")->AddComponent<NetWorkPlyaerMgr>();
      s.CreateObject("LocalLog")->AddComponent<LocalLog>()->openDebug = debug;
      auto* res = s.CreateObject("ResMgr")->AddComponent<ResMgr>();
      // The one resource the scene registers by name. The checks on officials depend on it: "木材"
      // is accepted as a resource, "金子" is unknown.
      res->resName["木材"] = "木材";
    });
    engine::SceneManager::LoadSceneNow("NetTest");
    engine::FrameLoop::Step(1.0f / 60);
    net = NetWorkPlyaerMgr::I();
    // The ASSERT macros need a function that returns void, which is why Open hands the client back
    // through net and not as a result.
    ASSERT_NE(net, nullptr);
  }
  /// Lets the network settle: a few frames over a few real milliseconds.
  void Settle() {
    // 30 frames are half a second of game time and at least 60 ms of real time. Tests use this
    // pause before checking that nothing further arrived, which no condition could wait for.
    for (int i = 0; i < 30; ++i) {
      engine::FrameLoop::Step(1.0f / 60);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  // Scripts the server's side of the login. Each Login call takes the next answer from the list,
  // and once the list is empty every further one is refused; Register gives the same answer each
  // time.
  void LoginAnswers(std::vector<bool> login, bool registerOk) {
    // The handler outlives this function and uses up the list across calls, so the list is shared
    // with it and not held as a local.
    auto answers = std::make_shared<std::vector<bool>>(std::move(login));
    server.On("Login", [answers](const net::WireCall&, LoopbackGameServer& s) {
      const bool ok = answers->empty() ? false : answers->front();
      if (!answers->empty()) answers->erase(answers->begin());
      s.SendCall("LoginCallback", {net::Param(ok), net::Param(std::string(ok ? "欢迎" : "无此账号"))});
    });
    server.On("Register", [registerOk](const net::WireCall&, LoopbackGameServer& s) {
      s.SendCall("RegisterCallback", {net::Param(registerOk), net::Param(std::string("注册"))});
    });
  }
  // Counts log lines of any type that contain the text; a line holding it twice still counts once.
  size_t CountLogged(const std::string& text) const {
    size_t n = 0;
    for (const auto& [t, m] : logs) n += m.find(text) != std::string::npos ? 1 : 0;
    return n;
  }
};

}  // namespace

// The first answer refuses the login, so the client registers and tries again, and the second
// accepts it. The third is kept for the login after the connection is dropped.
TEST_F(NetWorkFixture, LoginRegistersOnceThenLogsInAgain) {
  LoginAnswers({false, true, true}, true);
  Open(true);
  ASSERT_TRUE(FramesUntil([&] { return net->loggedIn; }));
  EXPECT_EQ(server.Methods(), (std::vector<std::string>{"Login", "Register", "Login"}));
  for (const auto& r : server.Records()) {
    EXPECT_EQ(r.command, net::cmd::kLogin);
    ASSERT_EQ(r.call.params.size(), 2u);
    EXPECT_EQ(r.call.params[0].value.text, net->acc);
    EXPECT_EQ(r.call.params[1].value.text, "69083") << "the default password setting";
  }
  EXPECT_EQ(net->acc.size(), 32u);

  // After a reconnection the game logs in once more, once.
  server.Drop();
  // The client must have noticed the drop before the clock moves, otherwise the loop below would
  // advance time on the old connection.
  ASSERT_TRUE(FramesUntil([&] { return !NetClientMgr::Instance()->IsConnected(); }));
  // Moves the clock one second at a time, up to twelve, and lets the network work after each step.
  // It stops as soon as the server has seen a second connection.
  for (int i = 0; i < 12 && server.Connections() < 2; ++i) {
    fakeMs += 1000;
    Settle();
  }
  ASSERT_TRUE(FramesUntil([&] { return server.Methods().size() == 4; }));
  ASSERT_TRUE(FramesUntil([&] { return net->loggedIn; }));
  // Gives a surplus login time to arrive, so that the count of four below means something.
  Settle();
  EXPECT_EQ(server.Methods().back(), "Login");
  EXPECT_EQ(server.Methods().size(), 4u) << "one login for the new connection";
}

// Registration succeeds but the login after it is refused as well. The third refusal stays unused:
// a client that kept trying would show up as a fourth call.
TEST_F(NetWorkFixture, ARefusedLoginAfterRegisteringEndsTheSequence) {
  LoginAnswers({false, false, false}, true);
  Open(true);
  ASSERT_TRUE(FramesUntil([&] { return CountLogged("登录False") == 2; }));
  Settle();
  EXPECT_EQ(server.Methods(), (std::vector<std::string>{"Login", "Register", "Login"}));
  EXPECT_FALSE(net->loggedIn);
}

// Calls the grant and correction methods directly with no connection. AddPoint adds to the value
// held, ChangePoint replaces it, and both take the amount as text.
TEST_F(NetWorkFixture, PointGrantsAndCorrections) {
  Open(false);
  // One row gives the call, the three values before it and the three expected after it. All three
  // are compared each time, so a call that touches the wrong value fails too.
  struct Case {
    bool add;
    const char* type;
    const char* amount;
    const char* moneyBefore;
    int64_t legacyBefore;
    int32_t prestigeBefore;
    bool throws;
    const char* money;
    int64_t legacy;
    int32_t prestige;
  };
  constexpr int64_t kMaxLong = std::numeric_limits<int64_t>::max();
  constexpr int32_t kMaxInt = std::numeric_limits<int32_t>::max();
  // The largest money a save can hold has 309 digits; a grant past it stops there.
  const std::string largest(309, '9'), past(65'535, '9'), half = "5" + std::string(308, '0');
  // The table points into the strings above, which must live as long as the loop. Half plus half
  // is 10^309, a number of 310 digits, so it is cut to 309 nines. Adding -2147483648 to -5 would
  // leave the 32-bit range, yet must end at 0.
  for (const Case& c : std::vector<Case>{
           {false, "money", "123456789012345678901234567890", "5", 0, 0, false, "123456789012345678901234567890", 0, 0},
           {false, "money", "-5", "5", 0, 0, false, "0", 0, 0},  // money is never below 0
           {false, "legacy", "42", "5", 1, 0, false, "5", 42, 0},
           {false, "prestige", "-3", "5", 0, 9, false, "5", 0, 0},  // never below 0
           {false, "legacy", "-9223372036854775808", "5", 7, 0, false, "5", 0, 0},
           {false, "prestige", "-2147483648", "5", 0, 9, false, "5", 0, 0},
           {true, "legacy", "-10", "5", 3, 0, false, "5", 0, 0},
           {true, "prestige", "-2147483648", "5", 0, -5, false, "5", 0, 0},
           {false, "money", past.c_str(), "5", 0, 0, false, largest.c_str(), 0, 0},
           {true, "money", half.c_str(), half.c_str(), 0, 0, false, largest.c_str(), 0, 0},
           {true, "money", past.c_str(), largest.c_str(), 0, 0, false, largest.c_str(), 0, 0},
           {false, "prestige", "2147483648", "5", 0, 9, true, "5", 0, 9},  // not a 32-bit number
           {false, "Money", "9", "5", 0, 0, false, "5", 0, 0},             // exact, case-sensitive
           {false, "", "9", "5", 0, 0, false, "5", 0, 0},
           {true, "money", "100", "50", 0, 0, false, "150", 0, 0},
           {true, "money", "-100", "50", 0, 0, false, "0", 0, 0},
           {true, "legacy", "abc", "5", 7, 0, true, "5", 7, 0},
           {true, "legacy", "1", "5", kMaxLong, 0, false, "5", kMaxLong, 0},  // saturates
           {true, "prestige", "10", "5", 0, kMaxInt - 5, false, "5", 0, kMaxInt},
           {true, "prestige", " 25 ", "5", 0, 10, false, "5", 0, 35},
       }) {
    // The record is shared by all rows, so each one sets all three values afresh.
    GameData& d = GameData::I();
    d.money = c.moneyBefore;
    d.legacyData.legacyPoint = c.legacyBefore;
    d.officalData.prestige = c.prestigeBefore;
    const std::string label = std::string(c.add ? "Add " : "Change ") + c.type + " " + c.amount;
    auto run = [&] { c.add ? net->AddPoint(c.type, c.amount) : net->ChangePoint(c.type, c.amount); };
    // A refused amount must also leave the record as it was: the checks after this branch run for
    // throwing rows too, so 2147483648 leaves the prestige at 9.
    if (c.throws) {
      EXPECT_THROW(run(), std::invalid_argument) << label;
    } else {
      EXPECT_NO_THROW(run()) << label;
    }
    EXPECT_EQ(d.Money().ToString(), c.money) << label;
    EXPECT_EQ(d.legacyData.legacyPoint, c.legacy) << label;
    EXPECT_EQ(d.officalData.prestige, c.prestige) << label;
  }
  // The four are prestige -3, the lowest 64-bit and 32-bit numbers, and the money of 65,535 nines.
  // Money that ends at 0 because the amount is negative adds no such line, here or among the
  // grants.
  EXPECT_EQ(CountLogged("改点超出范围"), 4u) << "each correction cut is logged";
  EXPECT_EQ(CountLogged("加点超出范围"), 6u) << "each grant cut is logged";

  // The video-site reward is granted once.
  GameData::I().officalData.prestige = 0;
  net->VideoSiteReward();
  net->VideoSiteReward();
  EXPECT_EQ(GameData::I().officalData.prestige, 2500);
  // The whole list is compared, so this also shows that none of the grants and corrections above
  // put up a message.
  EXPECT_EQ(MassageWindow::msg,
            (std::vector<std::string>{"收到关注奖励~\r\n2500威望奖励", "已经领取过不能重复领取哦"}));
}

TEST_F(NetWorkFixture, AGrantOverTheWireStaysWithinWhatASaveHoldsAndLoadsBack) {
  LoginAnswers({true}, true);
  Open(true);
  ASSERT_TRUE(FramesUntil([&] { return net->loggedIn; }));
  GameData::I().money = "5";
  GameData::I().officalData.prestige = 7;
  server.SendCall("AddPoint", {net::Param(std::string("money")), net::Param(std::string(65'535, '9'))});
  server.SendCall("ChangePoint", {net::Param(std::string("legacy")), net::Param(std::string("-9223372036854775808"))});
  server.SendCall("ChangePoint", {net::Param(std::string("prestige")), net::Param(std::string("-2147483648"))});
  // The corrections are sent after the grant, so once both are logged the grant has been handled
  // and its count can be checked without another wait.
  ASSERT_TRUE(FramesUntil([&] { return CountLogged("改点超出范围") == 2; }));
  EXPECT_EQ(CountLogged("加点超出范围"), 1u);
  EXPECT_EQ(GameData::I().Money().ToString(), std::string(309, '9'));
  EXPECT_EQ(GameData::I().legacyData.legacyPoint, 0);
  EXPECT_EQ(GameData::I().officalData.prestige, 0);

  // The save written after the grant loads with the same money.
  stdfs::create_directories(dir);
  SaveCodec::WriteFile(dir / "granted.sav", GameData::I());
  const std::unique_ptr<GameData> loaded = SaveCodec::ReadFile(dir / "granted.sav");
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->Money().ToString(), std::string(309, '9'));
}

TEST_F(NetWorkFixture, AGrantedOrderIsALargeTradeOrder) {
  Open(false);
  // Open does not create the order and player objects, so this test adds them itself.
  auto* orders = engine::CreateObject("MissionMgr")->AddComponent<MissionMgr>();
  orders->OnClient();
  auto* player = engine::CreateObject("PlayerInfo")->AddComponent<PlayerInfo>();
  // The order's profit scales with this figure: at 1000 it must lie from 150,000 up to, but not
  // including, 700,000.
  player->lastGdp = BigInteger(1000);
  AgeManager::Instance()->ageResource[AgeType::PrimitiveAge] = {"木材"};
  GameData::I().resPrice["木材"] = Price{"木材", 10, 10, 1.0f, 1.0f, 1.0f};
  net->ServerOrder();
  ASSERT_EQ(GameData::I().orderMission.size(), 1u);
  const MissionData& order = GameData::I().orderMission[0];
  EXPECT_GE(order.profit, 150 * 1000);
  EXPECT_LT(order.profit, 700 * 1000);
  // With a base price of 10 a unit costs 50 to 80, so a profit of 150,000 means between 1,875 and
  // 3,000 pieces.
  EXPECT_GE(order.amount, order.profit / 80);  // a unit price of 5 to 8 times the base price of 10
  EXPECT_LE(order.amount, order.profit / 50);
  EXPECT_EQ(MassageWindow::msg, std::vector<std::string>{"来自世界订单"});

  // Nothing that sells: no order, and no notice of one.
  GameData::I().resPrice["木材"].marketPrice = 1;
  // Drops the notice of the first order, so that an empty list after the second call shows that no
  // new one was raised.
  MassageWindow::msg.clear();
  net->ServerOrder();
  EXPECT_EQ(GameData::I().orderMission.size(), 1u);
  EXPECT_TRUE(MassageWindow::msg.empty());
}

TEST_F(NetWorkFixture, GrantedGeneralsAndOfficialsGetFreshCodesAndAreChecked) {
  Open(false);
  // The code the generator will draw next, held already: a colliding code is lengthened.
  Random::InitState(11);
  // Drawing the code uses up random numbers. Seeding with 11 again before the next call makes the
  // generator draw the same code, which is then already taken.
  const std::string next = GetSCN::GetCode({});
  Random::InitState(11);
  const std::string longer = GetSCN::GetCode({next});
  // The taken code of 8 characters is kept as the beginning and 8 more follow.
  EXPECT_EQ(longer.size(), 16u);
  EXPECT_EQ(longer.substr(0, 8), next);

  General held;
  held.chaName = "韩信";
  held.sncCode = "HELD0001";
  GameData::I().AddGeneral(held);
  General sent;
  sent.chaName = "项羽";
  sent.sncCode = "HELD0001";  // the server's code collides with one held
  // Three tactics is the most a general may bring; the refused cases below add a fourth to this
  // same general.
  sent.tacticID = {"冲锋", "埋伏", "火攻"};
  sent.rarity = 4;
  net->AddGeneral(sent);
  auto& generals = GameData::I().allGenerals;
  ASSERT_EQ(generals.size(), 2u);
  EXPECT_EQ(generals.at("HELD0001").chaName, "韩信") << "the held general is untouched";
  // The test relies on generals standing in the order they were added, so the second entry is the
  // newcomer. Its key must equal the code stored inside it.
  const General& added = (generals.begin() + 1)->second;
  EXPECT_EQ(added.chaName, "项羽");
  EXPECT_NE(added.sncCode, "HELD0001");
  EXPECT_EQ((generals.begin() + 1)->first, added.sncCode);
  EXPECT_EQ(MassageWindow::msg.back(), "来自世界的将军项羽");

  Character official;
  official.chaName = "萧何";
  official.fixResID = "木材";
  official.id = "x";
  official.rarity = 3;
  official.level = 2;
  // Placed in the record directly, so that its id "x" is already held when the same official
  // arrives through AddCharacter and has to be given another.
  GameData::I().officalData.allCharacter.push_back(official);
  net->AddCharacter(official);
  ASSERT_EQ(GameData::I().officalData.allCharacter.size(), 2u);
  EXPECT_NE(GameData::I().officalData.allCharacter[1].id, "x");
  EXPECT_EQ(MassageWindow::msg.back(), "来自世界的人物萧何");

  // Rarity and level out of their ranges are brought into them.
  struct Clamped {
    int32_t rarity, level;  ///< as sent
    int32_t toRarity, toLevel;
  };
  // Officials have a rarity of 0 to 5 and a level of 1 to 5. A rarity of -1 with level 0 becomes 0
  // and 1, 9 with 6 becomes 5 and 5, and the upper bounds themselves pass unchanged.
  for (const Clamped& c : std::vector<Clamped>{{-1, 0, 0, 1}, {9, 6, 5, 5}, {5, 5, 5, 5}}) {
    Character x = official;
    x.rarity = c.rarity;
    x.level = c.level;
    net->AddCharacter(x);
    const Character& got = GameData::I().officalData.allCharacter.back();
    EXPECT_EQ(got.rarity, c.toRarity) << c.rarity;
    EXPECT_EQ(got.level, c.toLevel) << c.level;
  }
  // Still carries the code already held, so it is stored as a third general under a fresh one. The
  // top rarity of a general is 4, one below that of an official.
  General strong = sent;
  strong.rarity = 7;
  net->AddGeneral(strong);
  ASSERT_EQ(generals.size(), 3u);
  EXPECT_EQ((generals.begin() + 2)->second.rarity, 4);

  // What cannot be brought into range must be something the game could have made itself.
  struct BadGeneral {
    const char* what;
    void (*spoil)(General&);
  };
  // Each entry spoils one field of a general that was accepted above, so a refusal can be put down
  // to that field alone.
  for (const BadGeneral& b : std::vector<BadGeneral>{
           {"four tactics", [](General& x) { x.tacticID.push_back("第四"); }},
           {"an empty tactic", [](General& x) { x.tacticID[1].clear(); }},
           {"a path as a portrait", [](General& x) { x.spriteId = "../../etc/passwd"; }},
       }) {
    General g = sent;
    b.spoil(g);
    net->AddGeneral(g);
    EXPECT_EQ(generals.size(), 3u) << b.what;
  }
  struct BadOfficial {
    const char* what;
    void (*spoil)(Character&);
  };
  // Counted here because the clamping cases above each added an official.
  const size_t officials = GameData::I().officalData.allCharacter.size();
  for (const BadOfficial& b : std::vector<BadOfficial>{
           {"an unknown resource", [](Character& x) { x.fixResID = "金子"; }},
           {"a path as a portrait", [](Character& x) { x.characterSpriteId = "a/b"; }},
       }) {
    Character c = official;
    b.spoil(c);
    net->AddCharacter(c);
    EXPECT_EQ(GameData::I().officalData.allCharacter.size(), officials) << b.what;
  }
}

TEST_F(NetWorkFixture, RankListsHistoryAndSettingsOverTheWire) {
  LoginAnswers({true}, true);
  Open(true);
  ASSERT_TRUE(FramesUntil([&] { return net->loggedIn; }));
  int rankEvents = 0, clears = 0;
  std::vector<std::string> lines;
  // The events are what the test waits on: each stored list raises one, so the counter tells when
  // a message has taken effect and whether one was ignored.
  net->OnRankLists.Subscribe([&](const NetWorkPlyaerMgr::RankMap&) { ++rankEvents; });
  net->OnChatClear.Subscribe([&] { ++clears; });
  net->OnChatLine.Subscribe([&](const std::string& l) { lines.push_back(l); });
  engine::SceneObject* notice = engine::CreateObject("gonggao");
  net->gonggao = notice;

  const auto& ranks = GameData::I().allRanks;
  server.SendCall("SendRankBack",
                  {net::Param(RankListType::War), net::Param(Ranks(std::vector<RankListData>{{1, "甲", 10}}))});
  ASSERT_TRUE(FramesUntil([&] { return rankEvents == 1; }));
  server.SendCall("SendRankBack", {net::Param(RankListType::War),
                                   net::Param(Ranks(std::vector<RankListData>{{2, "乙", 30}, {3, "丙", 20}}))});
  ASSERT_TRUE(FramesUntil([&] { return rankEvents == 2; }));
  ASSERT_EQ(ranks.size(), 1u);
  ASSERT_EQ(ranks.at(RankListType::War).size(), 2u) << "the later list replaces the earlier";
  EXPECT_EQ(ranks.at(RankListType::War)[0].name, "乙");

  // An absent list (also what an empty one looks like on the wire) changes nothing; an unknown list type
  // is not stored. A chat line sent last tells that both were handled.
  server.SendCall("SendRankBack", {net::Param(RankListType::War), net::Param(Ranks())});
  server.SendCall("SendRankBack", {net::Param(static_cast<RankListType>(9)),
                                   net::Param(Ranks(std::vector<RankListData>{{1, "x", 1}}))});
  // The empty history serves as the marker. Calls are handled in the order sent, so when the box
  // has been cleared once, both rank lists before it are done with and the counts can be checked.
  server.SendCall("HistortMsg", {net::Param(std::optional<std::vector<std::string>>(std::vector<std::string>{}))});
  ASSERT_TRUE(FramesUntil([&] { return clears == 1; }));
  EXPECT_EQ(rankEvents, 2);
  EXPECT_EQ(ranks.size(), 1u);
  EXPECT_EQ(ranks.at(RankListType::War).size(), 2u);
  EXPECT_EQ(CountLogged("排行榜为空的"), 1u);
  EXPECT_TRUE(lines.empty()) << "an empty history clears the box and adds nothing";

  server.SendCall("HistortMsg",
                  {net::Param(std::optional<std::vector<std::string>>(std::vector<std::string>{"一", "二"}))});
  ASSERT_TRUE(FramesUntil([&] { return clears == 2 && lines.size() == 2; }));
  EXPECT_EQ(lines, (std::vector<std::string>{"一", "二"}));

  SaveData settings;
  // The spaces and capitals are deliberate: the setting must still be read as true.
  settings.Set("关闭公告", " TRUE ");
  server.SendCall("OnReciveSaveData", {net::Param(settings)});
  server.SendCall("CheckVersion", {net::Param(std::string("99999"))});
  // The version is sent after the settings, so once it has taken effect the settings have been
  // applied and the notice can be checked.
  ASSERT_TRUE(FramesUntil([&] { return net->hasNewVersion; }));
  EXPECT_FALSE(notice->activeSelf()) << "the announcement is hidden when the settings say so";

  server.SendCall("CheckVersion", {net::Param(std::string("v2"))});
  // Sent last as a marker: when the ban has arrived, the version text before it has been handled.
  server.SendCall("BanGame", {net::Param(true)});
  ASSERT_TRUE(FramesUntil([&] { return GameData::I().banGame; }));
  EXPECT_TRUE(net->hasNewVersion) << "a version that does not parse changes nothing";
  EXPECT_EQ(CountLogged("CheckVersion方法内部发生错误! 详细信息:"), 1u);
}

TEST_F(NetWorkFixture, ChatWhileOfflineSendsNothingAndShowsNothingAsOnline) {
  Open(false);
  net->SendChat("无人听见");
  net->SendFeedBack("甲", "意见");
  Settle();
  EXPECT_TRUE(server.Records().empty());
  EXPECT_FALSE(net->loggedIn);
  // Sending without a connection must not count as an error either; this looks at every line
  // logged since SetUp.
  for (const auto& [t, m] : logs) EXPECT_NE(t, engine::LogType::Error) << m;
}

TEST_F(NetWorkFixture, AnErrorOfAnotherThreadIsReportedFromTheMainThread) {
  LoginAnswers({true}, true);
  Open(true, /*debug=*/true);
  ASSERT_TRUE(FramesUntil([&] { return net->loggedIn; }));
  // The thread has ended before another frame is stepped, so the report has to come from frames
  // run by the test's own thread.
  std::thread([] { Debug::LogError("线程里的错误"); }).join();
  EXPECT_TRUE(FramesUntil([&] {
    for (const auto& r : server.Records())
      if (r.call.method == "ReportBug" && r.call.params.at(0).value.text.find("线程里的错误\n") != std::string::npos)
        return true;
    return false;
  }));
}

TEST_F(NetWorkFixture, AnErrorIsReportedOnceWithTheSaveUploaded) {
  LoginAnswers({true}, true);
  // The server leaves the upload's chunks unanswered, which keeps the first report in progress
  // while further errors are logged.
  server.AnswerChunks(false);
  stdfs::create_directories(DataManager::SaveFolder());
  const stdfs::path save = DataManager::SaveFolder() / "kyfile_24_01_01_12_00_001.sav";
  // Written before any error is logged, so that the report finds a save to upload; the name of the
  // upload is compared with this file further down.
  SaveCodec::WriteFile(save, GameData{});
  Open(true, /*debug=*/true);
  ASSERT_TRUE(FramesUntil([&] { return net->loggedIn; }));

  // An error longer than one text can carry, while the report's upload is still waiting for the server:
  // one report, cut to fit, and no second report for the errors that follow.
  Debug::LogError(std::string(70000, 'e'));
  Debug::LogError("second");
  ASSERT_TRUE(FramesUntil([&] { return !server.Uploads().empty(); }));
  // The upload has begun by now; the pause leaves time for a wrong second report to arrive before
  // they are counted.
  Settle();
  std::vector<std::string> reports;
  for (const auto& r : server.Records())
    if (r.call.method == "ReportBug") reports.push_back(r.call.params.at(0).value.text);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_LE(reports[0].size(), 65535u);
  // rfind with position 0 matches at the very start or not at all, so this checks the beginning of
  // the report.
  EXPECT_EQ(reports[0].rfind("1.11.0分隔\r\n", 0), 0u);  // the application version, not the save stamp
  EXPECT_EQ(GameData::I().lastError.substr(0, 5), "eeeee");
  const auto upload = server.Uploads().begin()->second;
  EXPECT_EQ(upload.name, save.filename().string());

  // Once that upload is over and the spacing has passed, the next error is reported again; one logged
  // before is not.
  ASSERT_TRUE(FramesUntil([&] { return !net->Reporting(); }));
  // The upload is over but the spacing has not passed, so this error must not be reported, neither
  // now nor later.
  Debug::LogError("too soon");
  // Passes the whole spacing in a single long frame, with no real waiting.
  engine::FrameLoop::Step(static_cast<float>(NetWork::NetWorkPlyaerMgr::kReportSpacing));
  Debug::LogError("third");
  ASSERT_TRUE(FramesUntil([&] { return server.Uploads().size() == 2; }));
  Settle();
  reports.clear();
  for (const auto& r : server.Records())
    if (r.call.method == "ReportBug") reports.push_back(r.call.params.at(0).value.text);
  // Two reports in all, the second holding "third", shows that "second" and "too soon" never
  // produced one of their own.
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_NE(reports[1].find("third\n"), std::string::npos) << "the message, a line break, the stack trace";
}
