// Test fixture part: a listening socket on 127.0.0.1 with a free port, and a pipe that wakes the serving thread.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>

struct LoopbackListener {
  int fd = -1;             ///< the listening socket
  int wake[2] = {-1, -1};  ///< readable once Wake was called
  uint16_t port = 0;

  explicit LoopbackListener(int backlog) {
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("loopback server: socket");
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, backlog) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0 || ::pipe2(wake, O_CLOEXEC) != 0) {
      ::close(fd);
      throw std::runtime_error("loopback server: bind");
    }
    port = ntohs(addr.sin_port);
  }
  ~LoopbackListener() {
    ::close(fd);
    ::close(wake[0]);
    ::close(wake[1]);
  }
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;

  void Wake() {
    const char b = 1;
    [[maybe_unused]] const ssize_t w = ::write(wake[1], &b, 1);
  }
};
