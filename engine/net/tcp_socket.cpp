// The TCP socket over POSIX sockets.
#include "engine/net/tcp_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

namespace engine::tcp {

namespace {

// Resolve turns a host name into numeric addresses, Connect opens a non-blocking socket to one of
// them, and the caller then alternates Wait with Send and Receive until Close. The descriptor fd_
// is the only state they share, with -1 for no socket, and the read, write and wait calls test it
// first. Send and Receive translate errno into an IoResult kind, so callers never look at errno
// themselves.
std::string ErrnoText(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

/// Fills addr from a numeric IPv4 or IPv6 address; false when text is neither.
bool ToSockaddr(const std::string& text, uint16_t port, sockaddr_storage& addr, socklen_t& len) {
  // inet_pton writes only the address bytes, so the zeroing is what gives the remaining fields,
  // such as the IPv6 scope id, a defined value.
  std::memset(&addr, 0, sizeof addr);
  auto* v4 = reinterpret_cast<sockaddr_in*>(&addr);
  // inet_pton returns 1 only for a well-formed numeric address, so "localhost" fails both attempts
  // and the function returns false. Each branch sets len to its family's own size, not to that of
  // the larger sockaddr_storage.
  if (inet_pton(AF_INET, text.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(port);
    len = sizeof(sockaddr_in);
    return true;
  }
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&addr);
  if (inet_pton(AF_INET6, text.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(port);
    len = sizeof(sockaddr_in6);
    return true;
  }
  return false;
}

}  // namespace

TcpSocket::~TcpSocket() { Close(); }

// Leaving -1 in the source keeps its destructor from closing the descriptor that now belongs to
// this object.
TcpSocket::TcpSocket(TcpSocket&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}

TcpSocket& TcpSocket::operator=(TcpSocket&& o) noexcept {
  // Without this test a self-move would close the connection before handing it back.
  if (this != &o) {
    Close();
    fd_ = std::exchange(o.fd_, -1);
  }
  return *this;
}

std::vector<std::string> TcpSocket::Resolve(const std::string& host, std::string* error) {
  std::vector<std::string> out;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  // With a socket type given, the resolver does not repeat an address for every type it could
  // serve.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  const int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &list);
  if (rc != 0) {
    // getaddrinfo returns codes of its own, which strerror would not translate properly.
    if (error != nullptr) *error = std::string("getaddrinfo: ") + ::gai_strerror(rc);
    return out;
  }
  for (addrinfo* a = list; a != nullptr; a = a->ai_next) {
    char buf[INET6_ADDRSTRLEN] = {};
    const void* src = a->ai_family == AF_INET
                          ? static_cast<const void*>(&reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr)
                          : static_cast<const void*>(&reinterpret_cast<sockaddr_in6*>(a->ai_addr)->sin6_addr);
    if ((a->ai_family == AF_INET || a->ai_family == AF_INET6) && inet_ntop(a->ai_family, src, buf, sizeof buf)) {
      // The list is short, so a linear search drops duplicates while keeping the resolver's order.
      if (std::find(out.begin(), out.end(), buf) == out.end()) out.emplace_back(buf);
    }
  }
  ::freeaddrinfo(list);
  return out;
}

bool TcpSocket::Connect(const std::string& address, uint16_t port, int timeoutMs,
                        const std::function<bool()>& cancelled, std::string* error) {
  // A second Connect on the same object drops the earlier connection here, even if the new attempt
  // then fails.
  Close();
  // The reason is built as the argument, before Close runs, so closing cannot overwrite the errno
  // it describes. Every failure leaves the object without a socket.
  auto fail = [&](std::string why) {
    if (error != nullptr) *error = std::move(why);
    Close();
    return false;
  };
  sockaddr_storage addr{};
  socklen_t len = 0;
  if (!ToSockaddr(address, port, addr, len)) return fail("not a numeric address: " + address);
  fd_ = ::socket(addr.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return fail(ErrnoText("socket"));
  const int one = 1;
  ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), len) == 0) return true;
  // A non-blocking connect normally reports EINPROGRESS and goes on in the background; any other
  // error is final.
  if (errno != EINPROGRESS) return fail(ErrnoText("connect"));

  // The deadline is fixed once on the steady clock, so neither the slices below nor a change of
  // the system time can stretch the wait.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
  for (;;) {
    if (cancelled && cancelled()) return fail("cancelled");
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return fail("connect: timed out");
    pollfd p{fd_, POLLOUT, 0};
    // Waiting in slices of at most 10 ms lets cancelled be asked often: with 25 ms left the polls
    // last up to 10, 10 and 5 ms. A remainder under 1 ms rounds down to 0 and counts as timed out.
    const int n = ::poll(&p, 1, static_cast<int>(std::min<int64_t>(left.count(), 10)));
    if (n < 0 && errno != EINTR) return fail(ErrnoText("poll"));
    if (n <= 0) continue;
    // Writable means only that the attempt has ended, for good or ill. SO_ERROR holds the outcome,
    // and 0 means connected.
    int soError = 0;
    socklen_t soLen = sizeof soError;
    if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &soError, &soLen) != 0) return fail(ErrnoText("getsockopt"));
    if (soError != 0) return fail(std::string("connect: ") + std::strerror(soError));
    return true;
  }
}

IoResult TcpSocket::Send(const uint8_t* data, size_t size) {
  IoResult r;
  if (fd_ < 0) {
    r.error = "not connected";
    return r;
  }
  // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error; otherwise SIGPIPE would
  // by default end the process.
  const ssize_t n = ::send(fd_, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
  if (n >= 0) {
    r.kind = IoResult::Kind::Done;
    // This may be less than size: if 1000 of 1500 bytes were taken, the caller must send again
    // from data + 1000.
    r.bytes = static_cast<size_t>(n);
  } else if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
    // An interrupted call moved no bytes, so it is reported like a full buffer and the caller
    // simply tries again.
    r.kind = IoResult::Kind::WouldBlock;
  } else {
    r.error = ErrnoText("send");
  }
  return r;
}

IoResult TcpSocket::Receive(uint8_t* data, size_t size) {
  IoResult r;
  if (fd_ < 0) {
    r.error = "not connected";
    return r;
  }
  const ssize_t n = ::recv(fd_, data, size, MSG_DONTWAIT);
  if (n > 0) {
    r.kind = IoResult::Kind::Done;
    r.bytes = static_cast<size_t>(n);
  } else if (n == 0) {
    // Zero bytes is how recv reports the end of the stream, so size must be above 0 for Closed to
    // mean that.
    r.kind = IoResult::Kind::Closed;
  } else if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
    r.kind = IoResult::Kind::WouldBlock;
  } else {
    r.error = ErrnoText("recv");
  }
  return r;
}

int TcpSocket::Wait(bool wantWrite, int timeoutMs) const {
  if (fd_ < 0) return kBroken;
  pollfd p{fd_, static_cast<short>(POLLIN | (wantWrite ? POLLOUT : 0)), 0};
  // A negative timeout would make poll wait without limit, hence the clamp to 0. A failed or
  // interrupted poll returns 0 below, just like a timeout.
  const int n = ::poll(&p, 1, std::max(timeoutMs, 0));
  if (n <= 0) return 0;
  int flags = 0;
  if (p.revents & POLLIN) flags |= kReadable;
  if (p.revents & POLLOUT) flags |= kWritable;
  // A hang-up still lets the last bytes be read; the read then reports the end of the stream.
  if (p.revents & (POLLERR | POLLNVAL)) flags |= kBroken;
  if ((p.revents & POLLHUP) && !(p.revents & POLLIN)) flags |= kReadable;
  return flags;
}

// Resetting fd_ makes repeated calls harmless; a stale number could by then belong to another open
// file.
void TcpSocket::Close() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

}  // namespace engine::tcp
