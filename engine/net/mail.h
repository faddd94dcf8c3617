// SMTP client: mails with attachments over STARTTLS with verified certificates, and an outbox that sends them
// on a worker thread.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/datetime.h"

namespace engine::mail {

/// The mail server and the account that logs in to it.
struct Server {
  std::string host;
  int port = 25;
  std::string user;      ///< login name; empty sends without logging in
  std::string password;  ///< the account's password or authorization code; never logged
  std::string caFile;    ///< PEM file of the authorities to trust; empty trusts the system's store
  long timeoutMs = 30000;  ///< bounds the whole exchange
};

struct Attachment {
  std::filesystem::path path;  ///< read when the mail is sent
  std::string name;            ///< file name shown in the mail; empty takes the path's
};

struct Message {
  std::string from;             ///< an address without display name
  std::vector<std::string> to;  ///< addresses
  std::string subject;          ///< UTF-8
  std::string body;             ///< UTF-8 plain text
  std::vector<Attachment> attachments;
  DateTime date;                ///< UTC time for the Date header; the system clock's when unset
};

/// Attachments larger than this are refused rather than sent.
inline constexpr size_t kMaxAttachmentBytes = 16u << 20;

/// Sends one mail and waits until the exchange ends. The connection must turn to TLS with STARTTLS before
/// anything else is said, and the server's certificate must verify for host; a server that does not offer
/// STARTTLS gets nothing. Returns "" on success, else the reason (which never holds the password). The
/// exchange stops early, with a failure, once *abort is true.
std::string Send(const Server& server, const Message& message, const std::atomic<bool>* abort = nullptr);

/// One worker thread that sends posted mails in order, so that the posting thread never waits on the network.
class Outbox {
 public:
  /// Called with "" or the reason of the failure, on the worker thread (at once on the posting thread when
  /// the mail is refused because the queue is full).
  using Done = std::function<void(const std::string& error)>;
  static constexpr size_t kMaxQueued = 16;

  static Outbox& Instance();

  void Post(Server server, Message message, Done done);
  /// Waits until no mail is queued or being sent; false when the timeout came first.
  bool WaitIdle(std::chrono::milliseconds timeout);
  /// Stops the mail in flight and drops the queued ones without reporting them; the worker stays for the
  /// next mail. (The process-state reset does this, so that no mail of one test reaches another.)
  void Drop();

  Outbox();
  /// Gives the queue a short while to drain, then stops the mail in flight and drops the rest.
  ~Outbox();
  Outbox(const Outbox&) = delete;
  Outbox& operator=(const Outbox&) = delete;

 private:
  struct Job {
    Server server;
    Message message;
    Done done;
  };
  void Run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<Job> queue_;
  bool busy_ = false;
  bool stop_ = false;
  std::atomic<bool> abort_{false};
  std::thread thread_;
};

}  // namespace engine::mail
