// The network clock's thread, its one-request fetch, the HTTP date parser and the published pair.
#include "core/get_time.h"

#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/log.h"
#include "engine/net/http.h"
#include "engine/process_state.h"

namespace {

constexpr long kTimeoutMs = 3000;
constexpr std::chrono::milliseconds kPause(1000);
// Any public secure web server that sends a "Date" header serves.
constexpr const char* kDefaultEndpoint = "https://example.com/";

struct Clock {
  Clock() {
    // The HTTP library's exit handlers must run after this object's destructor has joined the thread
    // (handlers registered while this constructor runs are called after the destructor).
    engine::http::Init();
  }
  ~Clock() { Stop(); }

  void Stop() {
    std::lock_guard<std::mutex> life(lifeMutex);
    if (!thread.joinable()) return;
    {
      std::lock_guard<std::mutex> lock(sleepMutex);
      stop = true;
    }
    wake.notify_all();
    thread.join();
  }

  // The published pair behind a sequence lock: an odd count means a write is under way, and a reader
  // retries until it read both fields between the same two even counts.
  std::atomic<uint32_t> seq{0};
  std::atomic<bool> can{false};
  std::atomic<int64_t> ticks{0};
  std::atomic<int> kind{0};
  std::mutex publishMutex;  // writers only: the clock thread and the test hook

  std::mutex dataMutex;  // guards sr, endpoint and the failure texts
  std::string sr;
  std::string endpoint = kDefaultEndpoint;
  std::string lastFailure;     // the last failure taken for the log: the same one again is not logged
  std::string pendingFailure;  // a failure not yet taken for the log

  std::mutex lifeMutex;  // serialises starting and stopping
  std::thread thread;
  std::mutex sleepMutex;
  std::condition_variable wake;
  bool stop = false;
};

Clock& C() {
  static Clock clock;
  return clock;
}

void Publish(bool can, DateTime time) {
  if (!can) time = DateTime::MinValue();
  Clock& c = C();
  std::lock_guard<std::mutex> lock(c.publishMutex);
  const uint32_t s = c.seq.load(std::memory_order_relaxed);
  c.seq.store(s + 1, std::memory_order_relaxed);
  std::atomic_thread_fence(std::memory_order_release);
  c.can.store(can, std::memory_order_relaxed);
  c.ticks.store(time.Ticks(), std::memory_order_relaxed);
  c.kind.store(static_cast<int>(time.Kind()), std::memory_order_relaxed);
  c.seq.store(s + 2, std::memory_order_release);
}

void Run() {
  Clock& c = C();
  for (;;) {
    DateTime time;
    const bool ok = GetTime::Get(time);
    Publish(ok, time);
    std::unique_lock<std::mutex> lock(c.sleepMutex);
    if (c.wake.wait_for(lock, kPause, [&c] { return c.stop; })) return;
  }
}

bool EqualsNoCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; b[i] != '\0'; ++i) {
    if (i >= a.size() ||
        std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return i == a.size();
}

// Exactly len decimal digits.
bool Digits(const std::string& s, size_t pos, size_t len, int& value) {
  if (pos + len > s.size()) return false;
  value = 0;
  for (size_t i = pos; i < pos + len; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    value = value * 10 + (s[i] - '0');
  }
  return true;
}

std::vector<std::string> SplitSpaces(const std::string& s) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    size_t j = i;
    while (j < s.size() && s[j] != ' ' && s[j] != '\t') ++j;
    if (j > i) out.push_back(s.substr(i, j - i));
    i = j;
  }
  return out;
}

}  // namespace

bool GetTime::Start() {
  Clock& c = C();
  std::lock_guard<std::mutex> life(c.lifeMutex);
  if (c.thread.joinable()) return false;
  {
    std::lock_guard<std::mutex> lock(c.sleepMutex);
    c.stop = false;
  }
  try {
    c.thread = std::thread(Run);
  } catch (const std::system_error& e) {
    Debug::LogWarning(std::string("network clock thread not started: ") + e.what());
    return false;
  }
  return true;
}

namespace {

/// One request to url; the value of the response's "Date" header, or "" with why.
std::string FetchDate(const std::string& url, std::string& why) {
  const engine::http::Response r = engine::http::Get(url, kTimeoutMs, /*discardBody=*/true);
  if (!r.error.empty()) {
    why = r.error;
    return "";
  }
  if (!r.ok()) {
    why = "HTTP status " + std::to_string(r.status);
    return "";
  }
  // Header names are case-insensitive; the last "Date" header wins.
  std::string value;
  for (const auto& [name, v] : r.headers)
    if (EqualsNoCase(name, "Date")) value = v;
  if (value.empty()) why = "no Date header";
  return value;
}

}  // namespace

std::string GetTime::GetNetDateTime() {
  const std::string url = Endpoint();
  if (url.empty()) return "";
  std::string why;
  return FetchDate(url, why);
}

bool GetTime::Get(DateTime& time) {
  const std::string url = Endpoint();
  std::string why;
  const std::string text = url.empty() ? std::string() : FetchDate(url, why);
  const bool ok = ParseHttpDate(text, time);
  if (!ok && why.empty() && !text.empty()) why = "a Date header that is no date: " + text;
  {
    Clock& c = C();
    std::lock_guard<std::mutex> lock(c.dataMutex);
    c.sr = text;
    // The clock switched off (no address) is no failure to report.
    if (!ok && !url.empty()) {
      std::string failure = "network clock " + url + " failed: " + why;
      if (failure != c.lastFailure) c.pendingFailure = std::move(failure);
    }
  }
  if (ok) return true;
  time = DateTime::MinValue();
  return false;
}

std::string GetTime::TakeFailure() {
  Clock& c = C();
  std::lock_guard<std::mutex> lock(c.dataMutex);
  if (c.pendingFailure.empty()) return "";
  c.lastFailure = std::move(c.pendingFailure);
  c.pendingFailure.clear();
  return c.lastFailure;
}

bool GetTime::Get(std::string& time) {
  DateTime t;
  const bool ok = Get(t);
  time = t.ToString();
  return ok;
}

bool GetTime::ParseHttpDate(const std::string& text, DateTime& out) {
  static const char* const kWeekdays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::string rest = text;
  if (const size_t comma = rest.find(','); comma != std::string::npos) {
    const std::vector<std::string> day = SplitSpaces(rest.substr(0, comma));
    bool known = false;
    for (const char* w : kWeekdays) known = known || (day.size() == 1 && EqualsNoCase(day[0], w));
    if (!known) return false;
    rest = rest.substr(comma + 1);
  }
  const std::vector<std::string> t = SplitSpaces(rest);
  if (t.size() != 5) return false;

  int day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0;
  if (!(t[0].size() <= 2 && Digits(t[0], 0, t[0].size(), day))) return false;
  for (int m = 0; m < 12; ++m)
    if (EqualsNoCase(t[1], kMonths[m])) month = m + 1;
  if (month == 0) return false;
  if (!(t[2].size() == 4 && Digits(t[2], 0, 4, year))) return false;
  const std::string& clock = t[3];
  if (!(clock.size() == 8 && clock[2] == ':' && clock[5] == ':' && Digits(clock, 0, 2, hour) &&
        Digits(clock, 3, 2, minute) && Digits(clock, 6, 2, second)))
    return false;

  int64_t offsetSeconds = 0;  // zone minus UTC
  const std::string& zone = t[4];
  if (EqualsNoCase(zone, "GMT") || EqualsNoCase(zone, "UTC") || EqualsNoCase(zone, "UT")) {
    offsetSeconds = 0;
  } else if (zone.size() == 5 && (zone[0] == '+' || zone[0] == '-')) {
    int zh = 0, zm = 0;
    if (!Digits(zone, 1, 2, zh) || !Digits(zone, 3, 2, zm) || zh > 23 || zm > 59) return false;
    offsetSeconds = (zone[0] == '-' ? -1 : 1) * (zh * 3600 + zm * 60);
  } else {
    return false;
  }

  DateTime civil;
  try {
    civil = DateTime::FromCivil(year, month, day, hour, minute, second, 0, DateTimeKind::Utc);
  } catch (const std::out_of_range&) {
    return false;
  }
  const int64_t utcTicks = civil.Ticks() - offsetSeconds * DateTime::kTicksPerSecond;
  if (utcTicks <= 0) return false;
  const DateTime local = DateTime(utcTicks, DateTimeKind::Utc).ToLocalTime();
  // The minimum date-time means "no time"; a date that lands on or before it is no use.
  if (local.Ticks() <= 0) return false;
  out = local;
  return true;
}

std::pair<bool, DateTime> GetTime::Snapshot() {
  Clock& c = C();
  for (;;) {
    const uint32_t before = c.seq.load(std::memory_order_acquire);
    if ((before & 1u) != 0) {
      std::this_thread::yield();
      continue;
    }
    const bool can = c.can.load(std::memory_order_relaxed);
    const int64_t ticks = c.ticks.load(std::memory_order_relaxed);
    const int kind = c.kind.load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    if (c.seq.load(std::memory_order_relaxed) == before)
      return {can, DateTime(ticks, static_cast<DateTimeKind>(kind))};
  }
}

bool GetTime::canGetNetTime() { return Snapshot().first; }

DateTime GetTime::dateTime() { return Snapshot().second; }

std::string GetTime::sr() {
  Clock& c = C();
  std::lock_guard<std::mutex> lock(c.dataMutex);
  return c.sr;
}

void GetTime::SetEndpoint(std::string url) {
  Clock& c = C();
  std::lock_guard<std::mutex> lock(c.dataMutex);
  c.endpoint = std::move(url);
}

std::string GetTime::Endpoint() {
  Clock& c = C();
  std::lock_guard<std::mutex> lock(c.dataMutex);
  return c.endpoint;
}

void GetTime::PublishForTest(bool can, DateTime time) { Publish(can, time); }

void GetTime::StopForTest() { C().Stop(); }

namespace {
// The thread stops and joins; the next Start starts a new one. The published pair and the address go back to
// what a new process has.
const bool kReset = engine::RegisterReset(engine::ResetStage::Threads, "the network clock's thread", [] {
  Clock& c = C();
  c.Stop();
  Publish(false, DateTime::MinValue());
  std::lock_guard<std::mutex> lock(c.dataMutex);
  c.sr.clear();
  c.endpoint = kDefaultEndpoint;
  c.lastFailure.clear();
  c.pendingFailure.clear();
});
}  // namespace
