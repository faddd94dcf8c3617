// The client manager's lifecycle and the process's one connection.
#include "services/net/net_client_mgr.h"

#include <algorithm>
#include <memory>

#include "core/game_saver.h"
#include "engine/process_state.h"
#include "engine/time.h"

namespace {

/// The connection, kept from one game scene to the next.
struct Connection {
  std::unique_ptr<net::NetClient> client;
  std::string host;
  uint16_t port = 0;
};

Connection& Kept() {
  static Connection c;
  return c;
}

void CloseKept(int flushWaitMs) {
  Connection& c = Kept();
  if (c.client) c.client->Close(flushWaitMs);
  c.client.reset();
}

const bool kReset = engine::RegisterReset(engine::ResetStage::Threads, "the game-server connection", [] { CloseKept(0); });

}  // namespace

net::NetClient* NetClientMgr::client() { return owns_ ? Kept().client.get() : nullptr; }

bool NetClientMgr::IsConnected() {
  const net::NetClient* c = client();
  return c != nullptr && c->IsConnected();
}

void NetClientMgr::Awake() {
  MonoSingleton<NetClientMgr>::Awake();
  Application::SetTargetFrameRate(frameRate);
  Application::SetRunInBackground(true);
  if (InstanceIfAny() != this) return;  // a second manager leaves the connection to the first
  const ServerSettings settings = ServerSettings::Load();
  host_ = serverOverride ? serverOverride->host : settings.host;
  port_ = serverOverride ? serverOverride->port : static_cast<uint16_t>(settings.port);
  owns_ = true;
  Connection& kept = Kept();
  if (kept.client && kept.host == host_ && kept.port == port_) return;  // the connection of the last scene
  CloseKept(0);
  net::ClientSettings cs;
  cs.host = host_;
  cs.port = port_;
  cs.logCalls = logCalls;
  cs.identifyTimeoutMs = identifyTimeoutMs;
  cs.clockMs = clockMs;
  kept.client = std::make_unique<net::NetClient>(std::move(cs));
  kept.host = host_;
  kept.port = port_;
}

void NetClientMgr::Start() {
  // A connection taken up from the last scene is already running (or trying to): nothing to start.
  net::NetClient* c = client();
  if (connectAtStart && c != nullptr && !c->Running() && !c->IsConnected()) c->Connect();
}

void NetClientMgr::RetryRefused() {
  net::NetClient* c = client();
  if (!connectAtStart || c == nullptr || !c->ConnectRefused() || c->Running()) return;
  const double now = Time::realtimeSinceStartup();
  if (retryAt_ < 0) {
    retryAt_ = now + retryDelay_;
    return;
  }
  if (now < retryAt_) return;
  retryAt_ = -1;
  retryDelay_ = std::min(retryDelay_ * 2, kMaxRetrySeconds);
  c->Connect();
}

void NetClientMgr::Update() {
  RetryRefused();
  // What the server sends waits until the boot has finished: a grant run into the empty record that the
  // load then replaces would be lost, and a call that changes what the boot reads (a ban) would change it
  // half-way.
  const GameSaver* saver = GameSaver::InstanceIfAny();
  net::NetClient* c = client();
  if (c != nullptr && (saver == nullptr || (saver->bootDone && saver->isLoadDone))) c->Poll();
}

void NetClientMgr::OnApplicationQuit() { quitting_ = true; }

void NetClientMgr::OnDestroy() {
  if (!owns_) return;
  owns_ = false;
  if (quitting_) {
    // What is queued gets up to a second to go out; no goodbye is sent.
    CloseKept(1000);
    return;
  }
  // A scene change: the connection stays for the next scene's manager; the objects that registered with
  // it go with this scene.
  if (net::NetClient* c = Kept().client.get()) c->Detach();
}
