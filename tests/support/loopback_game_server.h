// Test peer: a small game server on 127.0.0.1 speaking the game's wire format, one connection at a time.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <span>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "services/net/wire.h"
#include "services/net/wire_frames.h"
#include "services/net/wire_types.h"

/// Usage: LoopbackGameServer server; server.On("Login", [](auto& call, auto& s) { s.SendCall(...); });
/// On accepting a connection it identifies the client (command 18) unless told not to, answers heartbeats,
/// asks for every next chunk of an upload, and records every record that arrives.
class LoopbackGameServer {
 public:
  // One record as it arrived. The payload is copied, so it stays valid after the read buffer is
  // reused, and it is kept even when a call does not decode.
  struct Received {
    uint8_t marker = 0;
    uint8_t command = 0;
    net::WireCall call;  ///< for "D" records that decode
    net::Bytes data;
  };
  // An upload put together from its chunks; name and total come from the latest chunk.
  struct File {
    std::string name;
    uint64_t total = 0;
    net::Bytes bytes;
    int chunks = 0;
  };
  using Rule = std::function<void(const net::WireCall&, LoopbackGameServer&)>;

  explicit LoopbackGameServer(bool identify = true) : identify_(identify) {
    // Port 0 lets the system choose a free port. Listening starts before the thread does, so
    // Port() is valid and clients can connect as soon as the constructor returns.
    Listen(0);
    if (::pipe2(wake_, O_CLOEXEC) != 0) throw std::runtime_error("loopback game server: pipe");
    thread_ = std::thread([this] { Serve(); });
  }

  ~LoopbackGameServer() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    // Gets the thread out of poll so that it sees stop_ at once. The descriptors are closed after
    // the join because the thread uses them until it ends. A rule that is still running is waited
    // for.
    Wake();
    thread_.join();
    if (listen_ >= 0) ::close(listen_);
    if (conn_ >= 0) ::close(conn_);
    ::close(wake_[0]);
    ::close(wake_[1]);
  }

  // The thread holds this, so the object must stay where it is.
  LoopbackGameServer(const LoopbackGameServer&) = delete;
  LoopbackGameServer& operator=(const LoopbackGameServer&) = delete;

  uint16_t Port() const { return port_; }

  /// Runs rule (on the server's thread) for every call of that method that arrives.
  void On(const std::string& method, Rule rule) {
    std::lock_guard<std::mutex> lock(mutex_);
    rules_[method] = std::move(rule);
  }

  /// Whether each non-final upload chunk is answered with a request for the next one.
  void AnswerChunks(bool on) {
    std::lock_guard<std::mutex> lock(mutex_);
    answerChunks_ = on;
  }

  void SendCall(const std::string& method, std::vector<net::WireParam> params, uint8_t command = net::cmd::kLogin) {
    net::WireCall call;
    call.method = method;
    call.params = std::move(params);
    net::Bytes payload;
    std::string error;
    if (!net::EncodeCall(call, payload, &error)) throw std::runtime_error("loopback game server: " + error);
    SendRecord(net::kCallMarker, command, payload);
  }

  // Wraps a single record in a frame of its own and sends it; calls, heartbeat answers and chunk
  // requests all go out this way.
  void SendRecord(uint8_t marker, uint8_t command, std::span<const uint8_t> data) {
    net::Bytes body;
    net::AppendRecord(body, marker, command, data);
    net::Bytes frame;
    net::AppendFrame(frame, body);
    SendBytes(frame);
  }

  /// Writes bytes as they are to the connection (frames made by hand, or cut anywhere).
  void SendBytes(std::span<const uint8_t> bytes) {
    // Held for the whole buffer, so that frames sent by a test and by the server's thread do not
    // mix, and CloseConn cannot close the descriptor halfway through. Without a connection the
    // bytes are dropped silently.
    std::lock_guard<std::mutex> lock(sendMutex_);
    const int fd = conn_;
    for (size_t sent = 0; fd >= 0 && sent < bytes.size();) {
      // send may take part of the buffer: if it takes 3000 of 5000 bytes, the next turn offers the
      // other 2000. MSG_NOSIGNAL turns a connection closed by the client into an error return
      // instead of a signal that would end the test process.
      const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += static_cast<size_t>(n);
    }
  }

  /// Waits (real time) until cond holds; false when it does not within ms.
  bool WaitFor(const std::function<bool()>& cond, int ms = 10000) const {
    // The condition runs with mutex_ held, so it must use records(), uploads() and connections().
    // Records(), Methods(), Uploads() and Connections() lock the same non-recursive mutex and are
    // meant for use outside a condition.
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return cond(); });
  }
  /// The conditions of WaitFor read these under the server's lock.
  const std::vector<Received>& records() const { return records_; }
  const std::map<uint32_t, File>& uploads() const { return uploads_; }
  int connections() const { return connections_; }
  bool connected() const { return conn_ >= 0; }

  // Returns a copy made under the lock, which a test can go through while the server keeps
  // receiving.
  std::vector<Received> Records() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return records_;
  }
  /// Method names of the calls received, in order.
  std::vector<std::string> Methods() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> out;
    for (const Received& r : records_)
      if (r.marker == net::kCallMarker) out.push_back(r.call.method);
    return out;
  }
  std::map<uint32_t, File> Uploads() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return uploads_;
  }
  int Connections() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return connections_;
  }

  /// Ends the current connection.
  void Drop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      dropRequested_ = true;
    }
    Wake();
    // The server's own thread does the closing, so this must be called from another thread; a rule
    // calling it would wait for itself until the time is up.
    WaitFor([this] { return conn_ < 0 && !dropRequested_; });
  }
  /// Stops accepting: a connect to the port is refused from now on.
  void StopListening() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopListening_ = true;
    }
    Wake();
    WaitFor([this] { return listen_ < 0; });
  }
  /// Accepts again, on the same port, after StopListening.
  void StartListening() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Both flags change together: a stopListening_ left set would close the new listener on the
      // next turn of the loop. If the server is already listening, the request has no effect.
      stopListening_ = false;
      relisten_ = true;
    }
    Wake();
    WaitFor([this] { return listen_ >= 0; });
  }

 private:
  void Listen(uint16_t port) {
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listen_ < 0) throw std::runtime_error("loopback game server: socket");
    // Lets StartListening bind the same port again while earlier connections on it are still in
    // TIME_WAIT.
    const int one = 1;
    ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    socklen_t len = sizeof addr;
    if (::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listen_, 8) != 0 ||
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
      ::close(listen_);
      throw std::runtime_error("loopback game server: bind");
    }
    // Reads back the port the system chose, which a later Listen(port_) asks for again.
    port_ = ntohs(addr.sin_port);
  }

  // Callers set their flag before they write the byte, so the loop finds it set when it wakes.
  void Wake() {
    const char b = 1;
    [[maybe_unused]] const ssize_t w = ::write(wake_[1], &b, 1);
  }

  // Takes sendMutex_ itself, and Serve calls it with mutex_ held. The lock order is thus mutex_
  // and then sendMutex_; taking mutex_ while holding sendMutex_ could deadlock. Clearing the
  // reader keeps half a frame of the old connection from being joined to the first bytes of the
  // next.
  void CloseConn() {
    std::lock_guard<std::mutex> lock(sendMutex_);
    if (conn_ >= 0) ::close(conn_);
    conn_ = -1;
    reader_.Clear();
  }

  // Each turn first carries out what other threads asked for, then notifies the waiters, then
  // polls. The requests are thus handled on the thread that also accepts and reads.
  void Serve() {
    for (;;) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stop_) return;
        if (dropRequested_) {
          CloseConn();
          dropRequested_ = false;
        }
        if (stopListening_ && listen_ >= 0) {
          ::close(listen_);
          listen_ = -1;
        }
        if (relisten_ && listen_ < 0) Listen(port_);
        relisten_ = false;
      }
      changed_.notify_all();
      // poll skips negative descriptors, so a missing listener or connection needs no special
      // case. The 100 ms limit makes the loop come round even when idle, so a waiter soon hears of
      // a connection that the client closed.
      pollfd fds[3] = {{wake_[0], POLLIN, 0}, {listen_, POLLIN, 0}, {conn_, POLLIN, 0}};
      if (::poll(fds, 3, 100) <= 0) continue;
      if (fds[0].revents & POLLIN) {
        char buf[64];
        // One read takes up to 64 wake bytes, so several requests close together are handled in
        // one turn.
        [[maybe_unused]] const ssize_t r = ::read(wake_[0], buf, sizeof buf);
      }
      if (listen_ >= 0 && (fds[1].revents & POLLIN)) Accept();
      if (conn_ >= 0 && (fds[2].revents & (POLLIN | POLLHUP | POLLERR))) Read();
    }
  }

  void Accept() {
    const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // A new client replaces the current one.
    CloseConn();
    {
      std::lock_guard<std::mutex> lock(sendMutex_);
      conn_ = fd;
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Counted after conn_ is set, so a test that waits for the count can send to the new
      // connection straight away. The identify record may still be on its way at that moment.
      ++connections_;
    }
    if (identify_) {
      net::Bytes data;
      net::ByteWriter w(data);
      w.Var(7);
      w.Text("loopback");
      SendRecord(net::kRawMarker, net::cmd::kIdentify, data);
    }
  }

  void Read() {
    uint8_t buf[65536];
    const ssize_t n = ::recv(conn_, buf, sizeof buf, 0);
    if (n <= 0) {
      CloseConn();
      return;
    }
    reader_.Feed(buf, static_cast<size_t>(n));
    std::span<const uint8_t> body;
    net::FrameReader::Problem problem;
    // One read can complete several frames, and a frame can hold several records; they are handled
    // in the order they arrived.
    while (reader_.Next(body, problem)) {
      net::ByteReader in(body.data(), body.size());
      net::RecordView rec;
      while (net::NextRecord(in, rec, nullptr)) Handle(rec);
    }
  }

  void Handle(const net::RecordView& rec) {
    Received r;
    r.marker = rec.marker;
    r.command = rec.command;
    r.data.assign(rec.data.begin(), rec.data.end());
    Rule rule;
    bool answerChunks = false;
    if (rec.marker == net::kCallMarker)
      net::DecodeCall(rec.data.data(), rec.data.size(), net::WireTypes::Game(), r.call, nullptr);
    {
      // The rule is copied out and called after the lock is released, so it may itself call On,
      // Records or SendCall.
      std::lock_guard<std::mutex> lock(mutex_);
      answerChunks = answerChunks_;
      if (rec.marker == net::kCallMarker) {
        if (auto it = rules_.find(r.call.method); it != rules_.end()) rule = it->second;
      }
    }
    if (rec.marker == net::kRawMarker && rec.command == net::cmd::kHeartbeat)
      SendRecord(net::kRawMarker, net::cmd::kHeartbeatAnswer, {});
    if (rec.marker == net::kRawMarker && rec.command == net::cmd::kFileChunk) Chunk(rec.data, answerChunks);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Stored after any heartbeat answer or chunk handling and before the rule runs. A test that
      // sees a chunk's record therefore finds uploads() up to date, and a rule finds its own call
      // in Records().
      records_.push_back(r);
    }
    changed_.notify_all();
    if (rule) rule(r.call, *this);
  }

  void Chunk(std::span<const uint8_t> data, bool answer) {
    net::ByteReader in(data.data(), data.size());
    uint64_t id = 0, total = 0, length = 0;
    std::string name;
    const uint8_t* bytes = nullptr;
    // The fields are read in wire order. A chunk that ends early adds nothing to uploads_, though
    // Handle still records it.
    if (!in.Var(id, 4) || !in.Var(total) || !in.Text(name) || !in.Var(length) ||
        !in.Take(static_cast<size_t>(length), bytes))
      return;
    bool more = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // The first chunk of an id creates the entry and later ones append to it. Entries outlive
      // the connection, so an id used again after a reconnect continues the same file.
      File& f = uploads_[static_cast<uint32_t>(id)];
      f.name = name;
      f.total = total;
      f.bytes.insert(f.bytes.end(), bytes, bytes + length);
      ++f.chunks;
      // With a total of 10 and chunks of 4, 4 and 2 bytes, the sums 4 and 8 ask for more and 10
      // does not.
      more = f.bytes.size() < total;
    }
    if (more && answer) {
      net::Bytes next;
      net::ByteWriter(next).Var(id);
      SendRecord(net::kRawMarker, net::cmd::kNextChunk, next);
    }
  }

  bool identify_;
  // Atomic because conditions and connected() read the descriptors from other threads without
  // sendMutex_.
  std::atomic<int> listen_{-1};
  std::atomic<int> conn_{-1};
  int wake_[2] = {-1, -1};
  uint16_t port_ = 0;
  mutable std::mutex mutex_;
  std::mutex sendMutex_;
  mutable std::condition_variable_any changed_;
  bool stop_ = false;
  bool dropRequested_ = false;
  bool stopListening_ = false;
  bool relisten_ = false;
  bool answerChunks_ = true;
  int connections_ = 0;
  std::map<std::string, Rule> rules_;
  std::vector<Received> records_;
  std::map<uint32_t, File> uploads_;
  net::FrameReader reader_;
  std::thread thread_;
};
