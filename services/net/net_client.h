// The game-server connection: one TCP client on a network thread, with its send queues, heartbeat,
// reconnection and chunked upload, handing calls, states and logs to the main thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/event.h"
#include "engine/log.h"
#include "engine/net/tcp_socket.h"
#include "services/net/wire_frames.h"
#include "services/net/wire_game_types.h"

namespace net {

/// What the game hears of the connection; at most one state per Poll, the latest.
enum class ClientState {
  Connected,
  ConnectFailed,
  TryingToReconnect,
  Disconnected,
  ConnectionLost,
  Closed,
  Reconnected
};

/// Receives the connection states on the main thread. The queue callbacks carry what the server sends
/// with commands 35 to 37.
class ConnectionListener {
 public:
  virtual ~ConnectionListener() = default;
  virtual void OnConnected() {}
  virtual void OnConnectFailed() {}
  virtual void OnConnectLost() {}
  virtual void OnDisconnect() {}
  virtual void OnTryToConnect() {}
  virtual void OnReconnect() {}
  virtual void OnCloseConnect() {}
  virtual void OnWhenQueuing(int /*totalCount*/, int /*count*/) {}
  virtual void OnQueueCancellation() {}
  virtual void OnServerFull() {}
};

struct ClientSettings {
  std::string host = "127.0.0.1";  ///< name or address; a name is looked up at every connect
  uint16_t port = 6666;
  bool logCalls = true;          ///< log every incoming call before running it
  int identifyTimeoutMs = 8000;  ///< connect plus identification, real milliseconds
  /// The heartbeat's clock in milliseconds; the steady clock when empty. Tests drive a fake one.
  std::function<int64_t()> clockMs;
};

class NetClient {
 public:
  static constexpr size_t kMaxQueued = 65535;       ///< requests waiting to be sent
  static constexpr size_t kMaxRawOrdinary = 65507;  ///< largest raw control buffer on the ordinary queue
  static constexpr int64_t kHeartbeatMs = 1000;
  static constexpr int kSilentTicks = 5;  ///< heartbeat ticks without a byte before acting
  static constexpr int kMaxReconnects = 10;
  static constexpr size_t kReadSize = 65507;
  /// Largest chunk an upload may use: a chunk record must fit a frame the server accepts.
  static constexpr size_t kMaxChunk = static_cast<size_t>(kMaxFrameBody) - 70000;

  explicit NetClient(ClientSettings settings = {});
  ~NetClient();
  NetClient(const NetClient&) = delete;
  NetClient& operator=(const NetClient&) = delete;

  // ---- main thread ----
  void SetListener(ConnectionListener* listener) { listener_ = listener; }
  /// Makes owner's methods callable by the server, by name.
  void AddTarget(const void* owner, std::vector<RemoteMethod> methods);
  void RemoveTarget(const void* owner);

  /// Starts connecting on the network thread unless it already runs; the result comes through Poll.
  void Connect();
  /// Marks the client closed, reports closed, and stops the thread. With flushWaitMs, first waits that
  /// long at most for what is queued to be written (not at all when not connected). Nothing is sent.
  void Close(int flushWaitMs = 0);
  bool IsConnected() const { return connected_; }

  /// Queues a remote call; false when it was dropped (not connected: silently; queue full or a parameter
  /// that cannot be encoded: logged).
  bool Call(const std::string& method, std::vector<WireParam> params, uint8_t command);
  /// Queues a raw control message on the ordinary queue.
  bool SendRaw(uint8_t command, Bytes data);
  /// Sends a file in chunks of chunkSize bytes: the first at once, each next one when the server asks for
  /// it (command 31). Returns the upload's id, 0 when nothing is sent (not connected, no folder, no file).
  uint32_t UploadFile(const std::string& path, size_t chunkSize);

  /// Runs what the network thread handed over, in arrival order: logs, states, calls, ended uploads.
  void Poll();
  /// An upload finished (true: its last chunk was queued) or was abandoned (false).
  engine::Event<uint32_t, bool> OnUploadEnded;

  // ---- any thread ----
  uint32_t Uid() const { return uid_; }
  /// Connection attempts so far, the first one included.
  int ConnectTries() const { return connectTries_; }
  int64_t HeartbeatTicks() const { return ticks_; }
  /// Whether the network thread still runs (it ends after a failed first connect and when closed).
  bool Running() const { return running_; }
  /// The last Connect failed before the connection was ever up (refused, unreachable, not identified);
  /// false again once Connect is called.
  bool ConnectRefused() const { return refused_; }
  /// Forgets the listener, every target and the upload handlers: the objects that registered are going
  /// while the connection stays.
  void Detach();

 private:
  struct Model {
    uint8_t marker;
    uint8_t command;
    Bytes data;
  };
  struct Upload {
    uint32_t id = 0;
    std::unique_ptr<std::ifstream> file;
    uint64_t length = 0;
    uint64_t pos = 0;
    size_t chunk = 0;
    std::string name;
  };
  struct Item {
    enum class Kind { Log, State, Call, UploadEnded, Queuing, QueueCancelled, ServerFull };
    explicit Item(Kind k) : kind(k) {}
    Kind kind;
    engine::LogType logType = engine::LogType::Log;
    std::string text;
    ClientState state = ClientState::Connected;
    WireCall call;
    uint32_t id = 0;
    bool ok = false;
    int a = 0, b = 0;
  };

  // network thread
  void Run();
  bool ConnectSteps();
  void Service(int waitMs);
  void ReadAvailable();
  void HandleBody(std::span<const uint8_t> body);
  void HandleRecord(const RecordView& rec);
  void SendPass();
  void WritePending();
  bool HeartbeatTick();
  void Reconnect();
  void Lost();
  void StartPendingUploads();
  void SendChunk(Upload& u);
  void EndUpload(uint32_t id, bool ok);
  void AbortUploads();
  void ClearQueues();
  void EnqueueInternal(uint8_t marker, uint8_t command, Bytes data);
  int64_t Now() const;

  // hand-off
  void Post(Item item);
  void PostLog(engine::LogType type, std::string text);
  void PostState(ClientState state);
  void Deliver(ClientState state);
  void Dispatch(WireCall& call);
  bool Enqueue(uint8_t marker, uint8_t command, Bytes data);

  const ClientSettings settings_;
  ConnectionListener* listener_ = nullptr;
  std::vector<std::pair<const void*, RemoteMethod>> methods_;

  std::thread worker_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> running_{false};
  std::atomic<bool> connected_{false};
  std::atomic<bool> closed_{false};
  std::atomic<bool> refused_{false};
  std::atomic<uint32_t> uid_{0};
  std::atomic<int> attempts_{0};
  std::atomic<int> silence_{0};
  std::atomic<int> connectTries_{0};
  std::atomic<int64_t> ticks_{0};
  std::atomic<bool> outEmpty_{true};
  std::atomic<uint32_t> nextUploadId_{1};

  std::mutex queueMutex_;  // the two send queues and the uploads not yet started
  std::vector<Model> ordinary_;
  std::vector<Model> uploadQueue_;
  std::vector<Upload> newUploads_;

  std::mutex itemsMutex_;  // the hand-off to the main thread
  std::vector<Item> items_;

  // owned by the network thread
  engine::tcp::TcpSocket socket_;
  FrameReader reader_;
  Bytes out_;
  size_t outPos_ = 0;
  bool connecting_ = false;
  bool closedHere_ = false;  ///< the thread closed the client (reconnection gave up)
  std::unordered_map<uint32_t, Upload> uploads_;
  std::vector<uint8_t> readBuf_;
};

}  // namespace net
