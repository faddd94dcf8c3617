// The scene object that owns the game-server connection and runs its hand-off every frame.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/mono_singleton.h"
#include "services/net/net_client.h"
#include "services/net/server_settings.h"

/// One connection per process: the game scene's manager makes it, and the manager of every later game
/// scene (a sale passes through "StartScene" and loads the game scene again) takes the same one up, so a
/// scene change is no disconnect and no fresh login for the server. The connection closes when the
/// application quits (or at the process-state reset). A first connection that is refused is tried again,
/// at growing intervals.
class NetClientMgr : public MonoSingleton<NetClientMgr> {
 public:
  static constexpr double kFirstRetrySeconds = 5;  ///< real seconds before a refused connection is tried again
  static constexpr double kMaxRetrySeconds = 60;   ///< the interval doubles up to this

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

  /// The client; null before the object wakes or once it is destroyed.
  net::NetClient* client();
  bool IsConnected();

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnApplicationQuit() override;
  void OnDestroy() override;

 private:
  void RetryRefused();

  bool owns_ = false;  ///< this manager holds the process's connection
  bool quitting_ = false;
  std::string host_;
  uint16_t port_ = 0;
  double retryAt_ = -1;  ///< real seconds; -1: no retry waiting
  double retryDelay_ = kFirstRetrySeconds;
};
