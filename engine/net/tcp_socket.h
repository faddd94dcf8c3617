// A TCP stream socket for the game-server connection: non-blocking, Nagle's delay off, every wait bounded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine::tcp {

/// Outcome of one read or write on a non-blocking socket.
struct IoResult {
  enum class Kind { Done, WouldBlock, Closed, Error };
  Kind kind = Kind::Error;
  size_t bytes = 0;   ///< bytes moved when Done
  std::string error;  ///< reason when Error
};

/// Readiness reported by TcpSocket::Wait.
enum WaitFlags : int { kReadable = 1, kWritable = 2, kBroken = 4 };

class TcpSocket {
 public:
  TcpSocket() = default;
  ~TcpSocket();
  TcpSocket(TcpSocket&& o) noexcept;
  TcpSocket& operator=(TcpSocket&& o) noexcept;
  TcpSocket(const TcpSocket&) = delete;
  TcpSocket& operator=(const TcpSocket&) = delete;

  /// The numeric addresses of host (IPv4 or IPv6; a numeric host is returned as it is). Name lookups go to
  /// the system resolver and may take as long as it does. Empty with a reason in *error when none.
  static std::vector<std::string> Resolve(const std::string& host, std::string* error = nullptr);

  /// Connects to a numeric address, waiting at most timeoutMs; cancelled (when given) is asked every few
  /// milliseconds and stops the wait. The socket is non-blocking and has Nagle's delay off afterwards.
  bool Connect(const std::string& address, uint16_t port, int timeoutMs, const std::function<bool()>& cancelled,
               std::string* error = nullptr);

  /// Writes what the socket takes now (possibly fewer bytes than given); never blocks.
  IoResult Send(const uint8_t* data, size_t size);
  /// Reads what has arrived (at most size bytes); Closed when the peer ended the stream.
  IoResult Receive(uint8_t* data, size_t size);
  /// Waits up to timeoutMs for readable (and writable when wantWrite) data; WaitFlags bits, 0 on timeout.
  int Wait(bool wantWrite, int timeoutMs) const;

  void Close();
  bool IsOpen() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace engine::tcp
