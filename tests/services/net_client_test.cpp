// The connection against a loopback server: identification, dispatch, uploads, heartbeat and reconnection.
#include "services/net/net_client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/log.h"
#include "services/net/wire_game_types.h"
#include "support/loopback_game_server.h"

namespace {

namespace stdfs = std::filesystem;

// Each callback becomes one word in heard, so a test can compare which events came and in what
// order with a single vector comparison.
struct Listener : net::ConnectionListener {
  std::vector<std::string> heard;
  void OnConnected() override { heard.push_back("connected"); }
  void OnConnectFailed() override { heard.push_back("failed"); }
  void OnConnectLost() override { heard.push_back("lost"); }
  void OnTryToConnect() override { heard.push_back("trying"); }
  void OnReconnect() override { heard.push_back("reconnected"); }
  void OnCloseConnect() override { heard.push_back("closed"); }
};

// Couples one client to one loopback server. Time for the client stands still unless a test moves
// fakeMs, so heartbeats and reconnections happen on request and not by chance.
struct ClientFixture : ::testing::Test {
  LoopbackGameServer server;
  // Atomic because the client's network thread reads it through clockMs while the test thread
  // advances it.
  std::atomic<int64_t> fakeMs{0};
  std::unique_ptr<net::NetClient> client;
  Listener listener;
  std::vector<std::pair<engine::LogType, std::string>> logs;

  void SetUp() override {
    engine::LogStream().Subscribe(
        [this](const std::string& m, const std::string&, engine::LogType t) { logs.emplace_back(t, m); }, this);
    net::ClientSettings s;
    s.port = server.Port();
    s.identifyTimeoutMs = 3000;
    s.clockMs = [this] { return fakeMs.load(); };
    client = std::make_unique<net::NetClient>(s);
    client->SetListener(&listener);
  }
  void TearDown() override {
    // The client goes first because it still holds the listener pointer and a clock that reads
    // this fixture, and its log lines land in logs.
    client.reset();
    engine::LogStream().UnsubscribeOwner(this);
  }

  /// Polls (as the client manager does every frame) until cond holds; false after a few real seconds.
  bool PollUntil(const std::function<bool()>& cond, int ms = 10000) {
    // The deadline uses the real clock; fakeMs does not move during the wait, so a limit measured
    // on it would not expire.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      client->Poll();
      if (cond()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A last poll catches an event that arrived during the final sleep.
    client->Poll();
    return cond();
  }
  void ConnectAndWait() {
    client->Connect();
    ASSERT_TRUE(PollUntil([&] { return client->IsConnected(); }));
    // IsConnected can turn true before the listener has been told. Waiting for the event too means
    // heard is not empty, which later calls to heard.back() rely on.
    ASSERT_TRUE(PollUntil([&] { return !listener.heard.empty(); }));
  }
  /// One heartbeat second on the fake clock, waited for on the network thread.
  void Tick() {
    // The count is read before the clock moves. Read afterwards, it could already include the new
    // tick, and the wait would run to its time limit. A client that has stopped ends the wait as
    // well.
    const int64_t before = client->HeartbeatTicks();
    fakeMs += net::NetClient::kHeartbeatMs;
    PollUntil([&] { return client->HeartbeatTicks() > before || !client->Running(); });
  }
  bool Logged(const std::string& text) const {
    for (const auto& [type, m] : logs)
      if (m.find(text) != std::string::npos) return true;
    return false;
  }
  // Writes a repeating pattern of 251 byte values in a folder named after the server's port, so
  // fixtures running side by side keep apart. The period does not divide the chunk size: byte
  // 5,000,000 is 221 while byte 0 is 0, so a second chunk read from the start of the file would be
  // noticed. The stream closes on return, before the path is used.
  stdfs::path TempFile(const std::string& name, size_t size) {
    const stdfs::path dir = stdfs::temp_directory_path() / ("civ_net_" + std::to_string(server.Port()));
    stdfs::create_directories(dir);
    const stdfs::path p = dir / name;
    std::ofstream out(p, std::ios::binary);
    for (size_t i = 0; i < size; ++i) out.put(static_cast<char>(i * 31 % 251));
    return p;
  }
};

}  // namespace

TEST_F(ClientFixture, IdentifiesThenCallsGoBothWays) {
  EXPECT_FALSE(client->Call("Chat", {net::Param(std::string("early"))}, 0)) << "nothing goes out before connecting";
  ConnectAndWait();
  EXPECT_EQ(listener.heard, std::vector<std::string>{"connected"});
  EXPECT_EQ(client->Uid(), 7u);

  ASSERT_TRUE(client->Call("Chat", {net::Param(std::string("hi"))}, 0));
  ASSERT_TRUE(server.WaitFor([&] { return !server.records().empty(); }));
  const auto got = server.Records().at(0);
  EXPECT_EQ(got.command, 0);
  EXPECT_EQ(got.call.method, "Chat");
  EXPECT_EQ(got.data.size(), 30u) << "the payload of the golden Chat frame";

  std::vector<std::string> ran;
  // The handlers hold a reference to the local ran, so the target is removed again before the test
  // returns.
  client->AddTarget(this,
                    {net::Bind<std::string>("Chat", [&](const std::string& s) { ran.push_back(s); }),
                     net::Bind<std::string>("Boom", [](const std::string&) { throw std::runtime_error("bad"); })});
  // One frame: a record naming an unknown type, calls of no handler, of the wrong types, one that throws,
  // a ping sent as a call, then a good one. Only the good one runs, and every other is logged.
  auto payload = [](const std::string& method, const std::vector<net::WireParam>& params) {
    net::WireCall c;
    c.method = method;
    c.params = params;
    net::Bytes p;
    net::EncodeCall(c, p, nullptr);
    return p;
  };
  // Put together by hand to place the type name Foo.Bar inside the record; the log check below
  // looks for that name.
  net::Bytes unknown = {0x01};
  net::ByteWriter w(unknown);
  w.Text("Chat");
  w.Text("Foo.Bar");
  w.Byte(0);
  net::Bytes body;
  net::AppendRecord(body, net::kCallMarker, 1, unknown);
  net::AppendRecord(body, net::kCallMarker, 1, payload("Nobody", {}));
  net::AppendRecord(body, net::kCallMarker, 1, payload("Chat", {net::Param(true)}));
  net::AppendRecord(body, net::kCallMarker, 1, payload("Boom", {net::Param(std::string("x"))}));
  net::AppendRecord(body, net::kCallMarker, net::cmd::kPing, payload("Chat", {net::Param(std::string("ping"))}));
  // The good record comes last, so once ran fills, the bad records ahead of it in the frame have
  // been dealt with and their log lines can be checked.
  net::AppendRecord(body, net::kCallMarker, 3, payload("Chat", {net::Param(std::string("good"))}));
  net::Bytes frame;
  net::AppendFrame(frame, body);
  server.SendBytes(frame);
  ASSERT_TRUE(PollUntil([&] { return !ran.empty(); }));
  EXPECT_EQ(ran, std::vector<std::string>{"good"});
  EXPECT_TRUE(Logged("找不到类型:Foo.Bar"));
  EXPECT_TRUE(Logged("找不到方法:Nobody"));
  EXPECT_TRUE(Logged("参数类型不匹配:Chat"));
  EXPECT_TRUE(Logged("Boom方法内部发生错误! 详细信息:bad"));
  ASSERT_TRUE(server.WaitFor([&] {
    for (const auto& r : server.records())
      if (r.command == net::cmd::kPong && r.marker == net::kCallMarker) return true;
    return false;
  })) << "the ping is answered with the same marker and data";
  client->RemoveTarget(this);
}

TEST_F(ClientFixture, AFrameThatLiesAboutItsLengthResetsTheConnection) {
  ConnectAndWait();
  net::Bytes header;
  net::ByteWriter(header).Int32LE(6'000'000);
  // The hash matches the four length bytes, so the length alone is what gets the header refused.
  // No body follows: the client has to give up on these five bytes without waiting for the rest.
  header.push_back(net::PearsonHash(header.data(), 4));
  server.SendBytes(header);
  ASSERT_TRUE(PollUntil([&] { return listener.heard.back() == "lost"; }));
  EXPECT_FALSE(client->IsConnected());
  EXPECT_TRUE(Logged("帧长度超出范围"));
}

TEST_F(ClientFixture, UploadsGoInChunksEachAfterTheServerAsks) {
  ConnectAndWait();
  // With the server's own answers off, the test decides when the second chunk may go by sending
  // kNextChunk itself.
  server.AnswerChunks(false);
  std::vector<std::pair<uint32_t, bool>> ended;
  client->OnUploadEnded.Subscribe([&](uint32_t id, bool ok) { ended.emplace_back(id, ok); });

  struct Case {
    size_t size;
    int chunks;
  };
  // The two sizes sit on either side of the chunk limit: 5,000,000 bytes fill one chunk exactly,
  // and one byte more needs a second chunk holding just that byte.
  for (const Case& c : std::vector<Case>{{5'000'000, 1}, {5'000'001, 2}}) {
    const stdfs::path file = TempFile("save_" + std::to_string(c.size) + ".sav", c.size);
    const uint32_t id = client->UploadFile(file.string(), 5'000'000);
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(server.WaitFor([&] { return server.uploads().contains(id); }, 20000));
    // Without the server's request no second chunk is sent.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // This is a copy, so it has to be fetched again after the second chunk arrives.
    auto up = server.Uploads().at(id);
    EXPECT_EQ(up.chunks, 1) << c.size;
    EXPECT_EQ(up.total, c.size);
    EXPECT_EQ(up.name, file.filename().string());
    if (c.chunks == 2) {
      net::Bytes next;
      net::ByteWriter(next).Var(id);
      server.SendRecord(net::kRawMarker, net::cmd::kNextChunk, next);
      ASSERT_TRUE(server.WaitFor([&] { return server.uploads().at(id).chunks == 2; }));
      up = server.Uploads().at(id);
    }
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::string disk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(net::Bytes(disk.begin(), disk.end()) == up.bytes) << "every byte arrives, in order";
    // Results of both cases gather in ended, so the id is compared to avoid taking the previous
    // upload's end for this one.
    ASSERT_TRUE(PollUntil([&] { return !ended.empty() && ended.back().first == id; }));
    EXPECT_TRUE(ended.back().second);
  }

  // An upload still waiting for the server's request ends when the connection goes.
  const uint32_t waiting = client->UploadFile(TempFile("pending.sav", 5'000'001).string(), 5'000'000);
  // The first chunk must have arrived before the drop, so that the upload is cut off halfway and
  // not before it began.
  ASSERT_TRUE(server.WaitFor([&] { return server.uploads().contains(waiting); }, 20000));
  server.Drop();
  ASSERT_TRUE(PollUntil([&] { return ended.back().first == waiting; }));
  EXPECT_FALSE(ended.back().second);

  // A file that cannot be opened gives id 0, which is why the uploads above check for a non-zero
  // id.
  EXPECT_EQ(client->UploadFile("/nonexistent-folder/x.sav", 10), 0u);
  stdfs::remove_all(TempFile("x", 0).parent_path());
}

TEST_F(ClientFixture, HeartbeatThenTenFailedReconnectionsCloseTheClient) {
  ConnectAndWait();
  // Five silent seconds are allowed; the sixth sends a heartbeat, which the server answers.
  for (int i = 0; i < 5; ++i) Tick();
  // Gives a heartbeat sent too early time to reach the server before the records are checked.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(server.Records().empty());
  Tick();
  ASSERT_TRUE(server.WaitFor([&] { return !server.records().empty(); }));
  EXPECT_EQ(server.Records().at(0).command, net::cmd::kHeartbeat);

  // Listening stops before the drop; the other way round, a reconnection could slip in between.
  server.StopListening();
  server.Drop();
  ASSERT_TRUE(PollUntil([&] { return listener.heard.back() == "lost"; }));
  listener.heard.clear();
  for (int i = 0; i < 30 && client->Running(); ++i) {
    Tick();
    // Tick polls before it tests its condition, so an event raised along with the tick may still
    // be queued. This poll delivers it before heard is compared.
    client->Poll();
  }
  EXPECT_FALSE(client->Running()) << "the heartbeat stopped";
  // The first, successful Connect counts as a try, so ten reconnections make eleven.
  EXPECT_EQ(client->ConnectTries(), 1 + net::NetClient::kMaxReconnects);
  // The last failure is reported as "closed" in place of "trying": ten failures give nine "trying"
  // and one "closed".
  std::vector<std::string> expected(net::NetClient::kMaxReconnects - 1, "trying");
  expected.push_back("closed");
  EXPECT_EQ(listener.heard, expected);
  EXPECT_TRUE(Logged("连接失败!请检查网络是否异常"));

  for (int i = 0; i < 5; ++i) Tick();
  EXPECT_EQ(client->ConnectTries(), 1 + net::NetClient::kMaxReconnects) << "no attempt after the tenth";
}

TEST_F(ClientFixture, ReconnectsWhenTheServerComesBack) {
  ConnectAndWait();
  server.Drop();
  ASSERT_TRUE(PollUntil([&] { return listener.heard.back() == "lost"; }));
  EXPECT_FALSE(client->Call("Chat", {net::Param(std::string("lost"))}, 0)) << "requests while down are dropped";
  // Reconnection is driven by the fake clock, so ticks are needed here; the loop stops at the
  // first success.
  for (int i = 0; i < 10 && listener.heard.back() != "reconnected"; ++i) Tick();
  EXPECT_EQ(listener.heard.back(), "reconnected");
  // Two connections are the first one and a single reconnection, so no extra attempt got through.
  EXPECT_EQ(server.Connections(), 2);
  EXPECT_TRUE(client->IsConnected());
  EXPECT_TRUE(client->Call("Chat", {net::Param(std::string("back"))}, 0));
}

TEST(ClientOffline, AFailedFirstConnectIsReportedAndNotRetried) {
  std::vector<std::string> heard;
  // Overrides just the failure callback, so heard ends up with one entry per reported failure. The
  // pointer h has to be set before Connect.
  struct L : net::ConnectionListener {
    std::vector<std::string>* h;
    void OnConnectFailed() override { h->push_back("failed"); }
  } listener;
  listener.h = &heard;
  uint16_t port;
  { port = LoopbackGameServer().Port(); }  // a port nobody listens on any more
  net::ClientSettings s;
  s.port = port;
  net::NetClient client(s);
  client.SetListener(&listener);
  client.Connect();
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (heard.empty() && std::chrono::steady_clock::now() < end) {
    client.Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(heard, std::vector<std::string>{"failed"});
  EXPECT_FALSE(client.IsConnected());
  // The failure may be reported before the network thread has finished, so its end is awaited
  // separately, within what is left of the same ten seconds.
  while (client.Running() && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_FALSE(client.Running());
  EXPECT_EQ(client.ConnectTries(), 1);
}
