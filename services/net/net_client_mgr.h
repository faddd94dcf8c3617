// The scene object that owns the game-server connection and runs its hand-off every frame.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/mono_singleton.h"
#include "services/net/net_client.h"
#include "services/net/server_settings.h"

class NetClientMgr : public MonoSingleton<NetClientMgr> {
 public:
  /// Set by the scene builder before the object wakes (the --server option); else the settings file's.
  std::optional<ServerAddress> serverOverride;
  bool connectAtStart = true;
  bool logCalls = true;
  int frameRate = 60;
  int identifyTimeoutMs = 8000;
  /// The heartbeat's clock (milliseconds); the steady clock when empty. Tests drive a fake one.
  std::function<int64_t()> clockMs;

  /// The address the client uses, known once the object has woken.
  const std::string& host() const { return host_; }
  uint16_t port() const { return port_; }

  /// The client; null before the object wakes.
  net::NetClient* client() { return client_.get(); }
  bool IsConnected() const { return client_ != nullptr && client_->IsConnected(); }

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  std::unique_ptr<net::NetClient> client_;
  std::string host_;
  uint16_t port_ = 0;
};
