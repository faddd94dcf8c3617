// Test fixture: a tiny HTTP/1.1 server on 127.0.0.1 with canned responses per path, one connection at a time.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/loopback_listener.h"

/// Usage: LoopbackHttpServer server; server.Route("/x", {200, {{"Date", "..."}}, "body"}); server.Url("/x").
/// Answers GET and HEAD; an unrouted path gets 404. Each connection is closed after its response.
class LoopbackHttpServer {
 public:
  struct Response {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;  ///< sent as given; Content-Length is added
    std::string body;
    std::chrono::milliseconds delay{0};  ///< wait before answering (cut short when the server stops)
  };

  // The socket already listens when the thread starts, so a client may connect at once. Further
  // clients wait in the backlog of 32 while one is being served.
  LoopbackHttpServer() : socket_(32) { thread_ = std::thread([this] { Serve(); }); }

  ~LoopbackHttpServer() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    // The notification ends a response delay and the wake byte ends a poll, so whichever the
    // thread is in, the join is short. stop_ must be set first, or the thread would find no reason
    // to leave.
    cv_.notify_all();
    socket_.Wake();
    thread_.join();
  }

  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  void Route(const std::string& path, Response response) {
    // Replaces an earlier response for the path. Handle copies the response when a request
    // arrives, so one already being answered isn't affected.
    std::lock_guard<std::mutex> lock(mutex_);
    routes_[path] = std::move(response);
  }

  uint16_t Port() const { return socket_.port; }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(socket_.port) + path; }

  /// Requests received for a path (query excluded).
  int Hits(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = hits_.find(path);
    return it == hits_.end() ? 0 : it->second;
  }

 private:
  bool Stopping() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return stop_;
  }

  // Waits until fd is readable; false when the server stops or nothing arrives in time.
  bool WaitReadable(int fd, int timeoutMs) const {
    // The wake byte is not read anywhere, so once the server stops, this and every later wait
    // returns false at once.
    pollfd fds[2] = {{fd, POLLIN, 0}, {socket_.wake[0], POLLIN, 0}};
    const int n = ::poll(fds, 2, timeoutMs);
    return n > 0 && (fds[1].revents & POLLIN) == 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
  }

  void Serve() {
    while (!Stopping()) {
      // A timeout of -1 waits without limit. After a wake-up the loop goes back to Stopping(),
      // which ends it.
      if (!WaitReadable(socket_.fd, -1)) continue;
      const int conn = ::accept4(socket_.fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (conn < 0) continue;
      Handle(conn);
      ::shutdown(conn, SHUT_WR);
      ::close(conn);
    }
  }

  void Handle(int conn) {
    std::string request;
    char buf[4096];
    // Reads up to the blank line after the headers; a request body isn't waited for. Over 64 KiB
    // of headers, or 5 seconds of silence, ends the connection without a response.
    while (request.find("\r\n\r\n") == std::string::npos) {
      if (request.size() > 65536 || !WaitReadable(conn, 5000)) return;
      const ssize_t n = ::recv(conn, buf, sizeof buf, 0);
      if (n <= 0) return;
      request.append(buf, static_cast<size_t>(n));
    }
    // For "GET /x?a=1 HTTP/1.1" the spaces are at 3 and 10, which gives the path "/x?a=1"; cutting
    // at the '?' leaves "/x".
    const size_t sp1 = request.find(' ');
    const size_t sp2 = sp1 == std::string::npos ? std::string::npos : request.find(' ', sp1 + 1);
    if (sp2 == std::string::npos) return;
    const std::string method = request.substr(0, sp1);
    std::string path = request.substr(sp1 + 1, sp2 - sp1 - 1);
    if (const size_t q = path.find('?'); q != std::string::npos) path.resize(q);

    Response r{404, {}, "", std::chrono::milliseconds(0)};
    {
      std::unique_lock<std::mutex> lock(mutex_);
      // Counted before the delay, so a test can see a request that is still waiting for its
      // answer.
      ++hits_[path];
      if (const auto it = routes_.find(path); it != routes_.end()) r = it->second;
      // The wait releases the mutex, so Route and Hits keep working during a delay. If the server
      // stops meanwhile, no response is sent.
      if (r.delay.count() > 0 && cv_.wait_for(lock, r.delay, [this] { return stop_; })) return;
    }
    // Checked after the count and the delay, so a POST adds a hit and waits as its route says
    // before it gets the 405.
    if (method != "GET" && method != "HEAD") r = Response{405, {}, "", std::chrono::milliseconds(0)};

    std::string out = "HTTP/1.1 " + std::to_string(r.status) + " " + Reason(r.status) + "\r\n";
    for (const auto& [name, value] : r.headers) out += name + ": " + value + "\r\n";
    // HEAD gets the length of the body that GET would return, but not the body itself.
    out += "Content-Length: " + std::to_string(r.body.size()) + "\r\nConnection: close\r\n\r\n";
    if (method != "HEAD") out += r.body;
    for (size_t sent = 0; sent < out.size();) {
      const ssize_t n = ::send(conn, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;  // the client gave up (a timeout test): nothing more to do
      sent += static_cast<size_t>(n);
    }
  }

  static const char* Reason(int status) {
    switch (status) {
      case 200: return "OK";
      case 201: return "Created";
      case 204: return "No Content";
      case 301: return "Moved Permanently";
      case 302: return "Found";
      case 404: return "Not Found";
      case 405: return "Method Not Allowed";
      case 500: return "Internal Server Error";
      case 503: return "Service Unavailable";
      default: return "Status";
    }
  }

  LoopbackListener socket_;
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  bool stop_ = false;
  std::map<std::string, Response> routes_;
  std::map<std::string, int> hits_;
  std::thread thread_;
};
