// The client manager's lifecycle.
#include "services/net/net_client_mgr.h"

#include "core/game_saver.h"
#include "engine/time.h"

void NetClientMgr::Awake() {
  MonoSingleton<NetClientMgr>::Awake();
  Application::SetTargetFrameRate(frameRate);
  Application::SetRunInBackground(true);
  const ServerSettings settings = ServerSettings::Load();
  host_ = serverOverride ? serverOverride->host : settings.host;
  port_ = serverOverride ? serverOverride->port : static_cast<uint16_t>(settings.port);
  net::ClientSettings cs;
  cs.host = host_;
  cs.port = port_;
  cs.logCalls = logCalls;
  cs.identifyTimeoutMs = identifyTimeoutMs;
  cs.clockMs = clockMs;
  client_ = std::make_unique<net::NetClient>(std::move(cs));
}

void NetClientMgr::Start() {
  if (connectAtStart && client_) client_->Connect();
}

void NetClientMgr::Update() {
  // What the server sends waits until the game record is loaded: a grant run into the empty record that the
  // load then replaces would be lost.
  const GameSaver* saver = GameSaver::InstanceIfAny();
  if (client_ && (saver == nullptr || saver->isLoadDone)) client_->Poll();
}

void NetClientMgr::OnDestroy() {
  if (!client_) return;
  // What is queued gets up to a second to go out; no goodbye is sent.
  client_->Close(1000);
}
