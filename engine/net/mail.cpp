// SMTP over libcurl: one easy handle per mail, MIME body and attachments in base64, STARTTLS required.
#include "engine/net/mail.h"

#include <curl/curl.h>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>

#include "engine/net/http.h"
#include "engine/process_state.h"

namespace engine::mail {
namespace {

// Sends mails, either on the calling thread with Send or through the Outbox, whose single worker
// takes jobs in posting order. Perform checks the host and addresses, loads the attachments,
// builds a MIME message and runs one curl transfer; an empty result means sent, other text is the
// reason it was not. The Outbox methods share the queue and its flags under mutex_: wake_ tells
// the worker of work or stopping, idle_ tells waiters that a job has ended. Raising abort_ also
// ends a running transfer, through OnProgress.
constexpr std::chrono::milliseconds kDrainOnExit(2000);
// Header lines stay well under the 998-byte limit of a mail line.
constexpr size_t kMaxSubjectBytes = 600;

// Three bytes make 24 bits, read out as four 6-bit indexes. One or two bytes left over are filled
// up with zero bits and '=': "Ma" gives 0x4D6100, indexes 19, 22 and 4, and so "TWE=".
std::string Base64(const std::string& in) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((in.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < in.size(); i += 3) {
    const unsigned v = (static_cast<unsigned char>(in[i]) << 16) | (static_cast<unsigned char>(in[i + 1]) << 8) |
                       static_cast<unsigned char>(in[i + 2]);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  if (i < in.size()) {
    const bool two = i + 1 < in.size();
    const unsigned v = (static_cast<unsigned char>(in[i]) << 16) | (two ? static_cast<unsigned char>(in[i + 1]) << 8 : 0);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += two ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

bool Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Where a cut at most `limit` bytes into s keeps whole UTF-8 characters.
size_t CutPoint(const std::string& s, size_t limit) {
  if (limit >= s.size()) return s.size();
  // Steps back to the start of the character the limit would split: for the bytes 61 C3 A9 and a
  // limit of 2, s[2] is a continuation byte and s[1] is not, so the cut is at 1.
  size_t i = limit;
  while (i > 0 && Continuation(s[i])) --i;
  return i;
}

// The subject as it may stand in a header: plain printable ASCII as is, anything else as UTF-8 encoded
// words of whole characters, so that no line break or control character of the text reaches the header.
std::string EncodeSubject(std::string subject) {
  subject.resize(CutPoint(subject, kMaxSubjectBytes));
  bool plain = true;
  for (const char c : subject)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) plain = false;
  // A plain subject containing "=?" is encoded too, or a mail reader could take it for an encoded
  // word.
  if (plain && subject.find("=?") == std::string::npos) return subject;
  std::string out;
  size_t pos = 0;
  while (pos < subject.size()) {
    // 45 bytes give 60 base64 characters, 72 with the wrapper's 12, within the 75 that the mail
    // standard allows an encoded word.
    size_t end = pos + CutPoint(subject.substr(pos), 45);
    if (end == pos) end = subject.size();  // a broken character longer than a word: take the rest
    if (!out.empty()) out += ' ';
    out += "=?UTF-8?B?" + Base64(subject.substr(pos, end - pos)) + "?=";
    pos = end;
  }
  return out;
}

// A bare address: no display name, no brackets, no white space or control characters.
bool PlainAddress(const std::string& a) {
  // The address later stands unescaped between angle brackets in the envelope and the headers, so
  // characters that could end it or begin another are refused.
  if (a.empty() || a.find('@') == std::string::npos) return false;
  for (const char c : a) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7F || c == '<' || c == '>' || c == ',' || c == ';' || c == '"') return false;
  }
  return true;
}

// The host is pasted into the smtp URL, so characters that separate the parts of a URL are
// refused. This also rules out bracketed IPv6 addresses.
bool PlainHost(const std::string& h) {
  if (h.empty()) return false;
  for (const char c : h) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7F || c == '/' || c == '@' || c == '?' || c == '#' || c == '[' || c == ']') return false;
  }
  return true;
}

// The minimum date gives the current time instead. Fixed name tables keep the locale out of the
// header: Unix second 0 gives "Date: Thu, 01 Jan 1970 00:00:00 +0000".
std::string DateHeader(const DateTime& utc) {
  std::time_t t = utc.IsMin() ? std::time(nullptr) : static_cast<std::time_t>(utc.UnixSeconds());
  std::tm tm{};
  gmtime_r(&t, &tm);
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char buf[64];
  std::snprintf(buf, sizeof buf, "Date: %s, %02d %s %04d %02d:%02d:%02d +0000", kDays[tm.tm_wday % 7], tm.tm_mday,
                kMonths[tm.tm_mon % 12], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

bool ReadFile(const std::filesystem::path& path, std::string& out, std::string& error) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) {
    error = "attachment " + path.filename().string() + " cannot be read: " + ec.message();
    return false;
  }
  if (size > kMaxAttachmentBytes) {
    error = "attachment " + path.filename().string() + " is larger than " + std::to_string(kMaxAttachmentBytes) +
            " bytes";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) {
    error = "attachment " + path.filename().string() + " cannot be read";
    return false;
  }
  return true;
}

// A non-zero result makes curl end the transfer with an error. The pointer is null when Send was
// called without a flag, and then nothing aborts.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) noexcept {
  const auto* abort = static_cast<const std::atomic<bool>*>(user);
  return abort != nullptr && abort->load() ? 1 : 0;
}

using Slist = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

bool Append(Slist& list, const std::string& line) {
  curl_slist* next = curl_slist_append(list.get(), line.c_str());
  if (next == nullptr) return false;
  // Appending to a list that is not empty returns the same head, so ownership is given up first;
  // reset alone would free the list it is about to hold.
  list.release();
  list.reset(next);
  return true;
}

std::string Perform(const Server& server, const Message& message, const std::atomic<bool>* abort) {
  if (!PlainHost(server.host)) return "no valid mail server host";
  if (server.port < 1 || server.port > 65535) return "mail server port out of range";
  if (!PlainAddress(message.from)) return "sender address is not a plain address";
  if (message.to.empty()) return "no recipient";
  for (const std::string& to : message.to)
    if (!PlainAddress(to)) return "recipient address is not a plain address";

  std::vector<std::pair<std::string, std::string>> files;  // name, bytes
  for (const Attachment& a : message.attachments) {
    std::string bytes, error;
    if (!ReadFile(a.path, bytes, error)) return error;
    files.emplace_back(a.name.empty() ? a.path.filename().string() : a.name, std::move(bytes));
  }

  http::Init();
  const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> handle(curl_easy_init(), &curl_easy_cleanup);
  CURL* curl = handle.get();
  if (curl == nullptr) return "could not create a mail transfer";
  // Declared after the curl handle, so it is freed before it.
  const std::unique_ptr<curl_mime, decltype(&curl_mime_free)> mime(curl_mime_init(curl), &curl_mime_free);
  if (!mime) return "could not build the mail";

  curl_mimepart* text = curl_mime_addpart(mime.get());
  curl_mime_data(text, message.body.data(), message.body.size());
  curl_mime_type(text, "text/plain; charset=UTF-8");
  curl_mime_encoder(text, "base64");
  for (const auto& [name, bytes] : files) {
    curl_mimepart* part = curl_mime_addpart(mime.get());
    curl_mime_data(part, bytes.data(), bytes.size());
    curl_mime_filename(part, name.c_str());
    curl_mime_type(part, "application/octet-stream");
    curl_mime_encoder(part, "base64");
  }

  // Curl keeps only pointers to these lists, so they must live until the transfer has ended.
  Slist recipients(nullptr, &curl_slist_free_all);
  Slist headers(nullptr, &curl_slist_free_all);
  std::string toHeader = "To: ";
  for (size_t i = 0; i < message.to.size(); ++i) {
    if (!Append(recipients, "<" + message.to[i] + ">")) return "out of memory";
    toHeader += (i ? ", <" : "<") + message.to[i] + ">";
  }
  if (!Append(headers, DateHeader(message.date)) || !Append(headers, "From: <" + message.from + ">") ||
      !Append(headers, toHeader) || !Append(headers, "Subject: " + EncodeSubject(message.subject)))
    return "out of memory";

  const std::string url = "smtp://" + server.host + ":" + std::to_string(server.port);
  const std::string from = "<" + message.from + ">";
  char errorText[CURL_ERROR_SIZE] = {};
  const long timeout = server.timeoutMs < 1 ? 1 : server.timeoutMs;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp");
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
  // The connection starts unencrypted; this makes curl switch to TLS before the login and fail if
  // the server cannot.
  curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!server.caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, server.caFile.c_str());
  if (!server.user.empty()) {
    curl_easy_setopt(curl, CURLOPT_USERNAME, server.user.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, server.password.c_str());
  }
  curl_easy_setopt(curl, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_IGNORED));
  curl_easy_setopt(curl, CURLOPT_PROXY, "");  // never through a proxy named by the environment
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeout);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeout);
  curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.c_str());
  curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients.get());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(curl, CURLOPT_MIMEPOST, mime.get());
  // Curl calls OnProgress only when this is 0.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &OnProgress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, abort);

  const CURLcode code = curl_easy_perform(curl);
  if (code == CURLE_OK) return {};
  std::string error = errorText[0] != '\0' ? std::string(errorText) : std::string(curl_easy_strerror(code));
  return error.empty() ? std::string("mail not sent") : error;
}

}  // namespace

std::string Send(const Server& server, const Message& message, const std::atomic<bool>* abort) {
  try {
    return Perform(server, message, abort);
  } catch (const std::exception& e) {
    return e.what();
  }
}

namespace {
std::atomic<Outbox*> g_outbox{nullptr};  // the outbox once made (none is made for a reset)

const bool kReset = engine::RegisterReset(engine::ResetStage::Threads, "the mail outbox's queue", [] {
  if (Outbox* o = g_outbox.load()) o->Drop();
});
}  // namespace

Outbox& Outbox::Instance() {
  static Outbox outbox;
  return outbox;
}

Outbox::Outbox() {
  // The mail library's exit handlers must run after this destructor has joined the worker (handlers
  // registered while this constructor runs are called after the destructor).
  http::Init();
  thread_ = std::thread([this] { Run(); });
  g_outbox = this;
}

// Gives waiting mails up to two seconds, then stops the worker and aborts the transfer in
// progress. The join still waits for that job's done; mails left in the queue are dropped without
// theirs being called.
Outbox::~Outbox() {
  g_outbox = nullptr;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait_for(lock, kDrainOnExit, [this] { return queue_.empty() && !busy_; });
    // Set under the mutex, or the worker could miss the wake-up between testing stop_ and going to
    // sleep.
    stop_ = true;
    abort_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

// The limit counts waiting mails, not the one being sent. An accepted mail's done runs later on
// the worker thread; a refused one's runs here before Post returns, with the lock already
// released.
void Outbox::Post(Server server, Message message, Done done) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!stop_ && queue_.size() < kMaxQueued) {
      queue_.push_back(Job{std::move(server), std::move(message), std::move(done)});
      wake_.notify_one();
      return;
    }
  }
  if (done) done("too many mails waiting to be sent");
}

// False means the time ran out. A mail counts as busy until its done has returned.
bool Outbox::WaitIdle(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  return idle_.wait_for(lock, timeout, [this] { return queue_.empty() && !busy_; });
}

// Empties the queue without calling done, aborts the running transfer and waits for its job to
// end. Only then is abort_ lowered: earlier, the transfer might miss it; left raised, it would
// abort later mails too. Must not be called from a done callback, since busy_ stays set until that
// callback returns.
void Outbox::Drop() {
  std::unique_lock<std::mutex> lock(mutex_);
  queue_.clear();
  abort_ = true;
  idle_.wait(lock, [this] { return !busy_; });
  abort_ = false;
}

void Outbox::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
    if (stop_) break;
    Job job = std::move(queue_.front());
    queue_.pop_front();
    // Set in the same locked stretch as the pop, so no waiter sees an empty queue and an idle
    // worker while this mail is still unsent.
    busy_ = true;
    lock.unlock();
    const std::string error = Send(job.server, job.message, &abort_);
    if (job.done) {
      try {
        job.done(error);
      } catch (...) {
        // A failing report of the outcome must not end the worker.
      }
    }
    // Frees the mail and whatever done captured while the lock is off and before the worker counts
    // as idle, so a waiter finds them gone.
    job = Job{};
    lock.lock();
    busy_ = false;
    idle_.notify_all();
  }
  queue_.clear();
  busy_ = false;
  idle_.notify_all();
}

}  // namespace engine::mail
