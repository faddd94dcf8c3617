// The mail reporter: the log hook, the report body, the spacing of error mails and the hand-off to the outbox.
#include "services/devtools/send_mail.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "core/game_saver.h"
#include "engine/datetime.h"
#include "engine/net/mail.h"
#include "engine/process_state.h"
#include "engine/storage/save_file.h"
#include "engine/system_info.h"
#include "engine/time.h"

// Mailbox between the other threads and the main thread, guarded by its mutex: HandleLog and the
// outbox callback add to it, Update empties it. It is held by a shared_ptr so that a mail still
// under way can refer to it weakly and outlive the reporter.
struct SendMail::Handoff {
  struct Entry {
    std::string message, stackTrace;
    engine::LogType type;
  };
  std::mutex mutex;
  std::vector<Entry> entries;         ///< logged on other threads
  std::vector<std::string> failures;  ///< reasons of failed sends
  std::vector<std::pair<uint64_t, bool>> finished;  ///< SendFiles' mails through the outbox
};

namespace {

constexpr size_t kMaxHandoffEntries = 256;  // entries from other threads waiting for a frame

// True for a byte inside a multi-byte UTF-8 character (bits 10xxxxxx). Cut and KeepNewest step
// over such bytes so that neither splits a character.
bool Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Cuts s to at most max bytes of whole UTF-8 characters.
std::string Cut(std::string s, size_t max) {
  if (s.size() <= max) return s;
  // s[max] is the first byte to go; while it continues a character, the cut moves back to that
  // character's lead byte. With max 4, "ab中" (2 + 3 bytes) steps from 4 to 2 and leaves "ab".
  size_t i = max;
  while (i > 0 && Continuation(s[i])) --i;
  s.resize(i);
  return s;
}

// Drops the oldest text of s until it holds at most max bytes, at a line start when there is one.
void KeepNewest(std::string& s, size_t max) {
  if (s.size() <= max) return;
  size_t from = s.size() - max;
  // AddLog puts CR LF before each entry, so the kept text starts with a line's own break.
  // "\r\nabcd\r\nefgh" with max 8 starts looking at byte 4, finds the break at 6 and keeps
  // "\r\nefgh".
  if (const size_t line = s.find("\r\n", from); line != std::string::npos) {
    from = line;
  } else {
    while (from < s.size() && Continuation(s[from])) ++from;
  }
  s.erase(0, from);
}

std::string Line(const std::string& label, const std::string& value) { return label + "," + value + "\n"; }

std::string Bool(bool b) { return b ? "True" : "False"; }

const bool kReset = engine::RegisterReset(engine::ResetStage::Settings, "the mail reporter's settings", [] {
  SendMail::settings = MailSettings{};
  SendMail::version = GameSaver::kAppVersion;
});

}  // namespace

// Unreadable settings end as the empty defaults: Configured stays false and the reporter sends
// nothing, while Awake carries on.
MailSettings MailSettings::Load() {
  try {
    return SaveFile::Load<MailSettings>(kKey, MailSettings{}, GameSaver::ConfigSettings());
  } catch (const std::exception&) {
    // What was wrong is not repeated: the record holds the account's password.
    Debug::LogWarning("设置文件的邮件设置无法读取");
    return MailSettings{};
  }
}

bool SendMail::Configured() { return !settings.host.empty() && !settings.account.empty(); }

void SendMail::Awake() {
  MonoSingleton<SendMail>::Awake();
  mainThread_ = std::this_thread::get_id();
  if (GameSaver* saver = GameSaver::InstanceIfAny(); saver != nullptr && InstanceIfAny() == this)
    saver->OnTimeAway.Subscribe([this](int64_t seconds) { AddLog("离线时间为 = " + std::to_string(seconds / 60)); }, this);
  handoff_ = std::make_shared<Handoff>();
  if (!Configured()) settings = MailSettings::Load();
  engine::LogStream().Subscribe(
      [this](const std::string& message, const std::string& stackTrace, engine::LogType type) {
        HandleLog(message, stackTrace, type);
      },
      this);
}

void SendMail::OnDestroy() {
  engine::LogStream().UnsubscribeOwner(this);
  if (GameSaver* saver = GameSaver::InstanceIfAny()) saver->OnTimeAway.UnsubscribeOwner(this);
}

void SendMail::HandleLog(const std::string& message, const std::string& stackTrace, engine::LogType type) {
  if (type != engine::LogType::Error && type != engine::LogType::Exception && type != engine::LogType::Log) return;
  if (std::this_thread::get_id() == mainThread_) {
    Record(message, stackTrace, type);
    return;
  }
  std::lock_guard<std::mutex> lock(handoff_->mutex);
  // Entries beyond the limit are dropped until the next Update. Cutting both texts here bounds the
  // waiting text to 256 × 2 × 8192 bytes, 4 MiB.
  if (handoff_->entries.size() < kMaxHandoffEntries)
    handoff_->entries.push_back({Cut(message, kMaxEntryBytes), Cut(stackTrace, kMaxEntryBytes), type});
}

void SendMail::Update() {
  std::vector<Handoff::Entry> entries;
  std::vector<std::string> failures;
  std::vector<std::pair<uint64_t, bool>> finished;
  {
    // The lock covers just the swaps. Recording, logging and the callbacks below run without it,
    // so other threads can go on logging meanwhile.
    std::lock_guard<std::mutex> lock(handoff_->mutex);
    entries.swap(handoff_->entries);
    failures.swap(handoff_->failures);
    finished.swap(handoff_->finished);
  }
  for (const Handoff::Entry& e : entries) Record(e.message, e.stackTrace, e.type);
  // A warning, never an error: the reporter ignores warnings, so a failed mail never mails itself.
  for (const std::string& f : failures) Debug::LogWarning("邮件发送失败: " + f);
  // Recording the entries above may already have sent the report, which clears errorPending_; this
  // sends the one whose waiting time has run out.
  if (errorPending_ && Time::realtimeSinceStartup() >= nextErrorMailAt_) GetErrorInfo("");
  for (const auto& [id, ok] : finished) {
    const auto it = pendingDone_.find(id);
    if (it == pendingDone_.end()) continue;
    // Moved out and erased before the call, because done may call SendFiles, which inserts into
    // pendingDone_.
    const std::function<void(bool)> done = std::move(it->second);
    pendingDone_.erase(it);
    if (done) done(ok);
  }
}

void SendMail::Record(const std::string& message, const std::string& stackTrace, engine::LogType type) {
  held_.resize(temp.size());  // temp is public: an entry put there from outside holds no error
  if (type == engine::LogType::Log) {
    temp.push_back(Cut(message, kMaxEntryBytes));
    held_.push_back(0);
    // One entry leaves per line once the lines and mailed errors are more than kOrdinaryLines.
    const size_t waiting = static_cast<size_t>(std::count_if(held_.begin(), held_.end(), [](size_t n) { return n > 0; }));
    if (temp.size() - waiting > kOrdinaryLines) Trim(temp.size() - 1);
    return;
  }
  const std::string entry = Cut(message + "\n" + stackTrace, kMaxEntryBytes);
  // Without a mail server nothing is ever mailed: nothing is held for it either.
  if (Configured()) {
    size_t waiting = 0;
    for (size_t i = 0; i < temp.size(); ++i) {
      if (held_[i] == 0) continue;
      ++waiting;
      if (temp[i] == entry) {  // the same error again: counted, not listed twice
        ++held_[i];
        GetErrorInfo("");
        return;
      }
    }
    if (waiting >= kMaxHeldBack) {
      ++droppedErrors_;
      GetErrorInfo("");
      return;
    }
  }
  temp.push_back(entry);
  held_.push_back(Configured() ? 1 : 0);
  Trim(kMaxEntries);
  GetErrorInfo("");
}

void SendMail::Trim(size_t keep) {
  // The oldest entries go first, but never an error that no mail has carried yet.
  for (size_t i = 0; i < temp.size() && temp.size() > keep;) {
    if (held_[i] > 0) {
      ++i;
      continue;
    }
    temp.erase(temp.begin() + static_cast<std::ptrdiff_t>(i));
    held_.erase(held_.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void SendMail::AddLog(const std::string& msg) {
  log_ += "\r\n" + Cut(msg, kMaxEntryBytes);
  KeepNewest(log_, kMaxLogBytes);
}

void SendMail::GetErrorInfo(const std::string& /*str*/) {
  if (!Configured()) {
    errorPending_ = false;
    return;
  }
  const double now = Time::realtimeSinceStartup();
  if (reporting_ || now < nextErrorMailAt_) {
    errorPending_ = true;
    return;
  }
  reporting_ = true;
  nextErrorMailAt_ = now + kErrorMailSpacing;
  std::vector<bool> carried;
  MyStrBulder = BuildReport(nullptr, nullptr, &carried);
  SendEm("", MyStrBulder);
  droppedErrors_ = 0;
  // What this mail carried is mailed; errors it had no room for wait for the next one.
  errorPending_ = false;
  for (size_t i = 0; i < held_.size(); ++i) {
    if (i < carried.size() && carried[i]) held_[i] = 0;
    errorPending_ = errorPending_ || held_[i] > 0;
  }
  Trim(kMaxEntries);
  reporting_ = false;
}

// Feedback neither waits for the error spacing nor moves it. While reporting_ is set, errors
// logged here are held for Update instead of starting a second report inside this one.
bool SendMail::GetErrorInfoButton(const std::string& emailAddress, const std::string& report) {
  if (!Configured() || settings.feedbackRecipient.empty() || reporting_) return false;
  reporting_ = true;
  MyStrBulder = BuildReport(&emailAddress, &report);
  SendEm("", MyStrBulder, "玩家BUG反馈", settings.feedbackRecipient);
  reporting_ = false;
  return true;
}

std::string SendMail::BuildReport(const std::string* emailAddress, const std::string* remark,
                                  std::vector<bool>* carried) const {
  // The device first: reading it may log, and a line logged now must not change temp while it is listed.
  std::string tail = Line("发送时间：", DateTime::Now().ToString());
  tail += Line("设备模型：", SystemInfo::deviceModel());
  tail += Line("设备名称：", SystemInfo::deviceName());
  tail += Line("设备类型：", SystemInfo::deviceType());
  tail += Line("设备唯一标识符：", SystemInfo::deviceUniqueIdentifier());
  tail += Line("显卡名称：", SystemInfo::graphicsDeviceName());
  tail += Line("显存大小（单位：MB）：", std::to_string(SystemInfo::graphicsMemorySize()));
  tail += Line("是否支持多线程渲染：", Bool(SystemInfo::graphicsMultiThreaded()));
  tail += Line("支持的渲染目标数量：", std::to_string(SystemInfo::supportedRenderTargetCount()));
  tail += Line("系统内存大小（单位：MB）：", std::to_string(SystemInfo::systemMemorySize()));
  tail += Line("操作系统：", SystemInfo::operatingSystem());

  std::string head;
  if (emailAddress != nullptr) head += Line("玩家邮箱：", Cut(*emailAddress, kMaxFieldBytes));
  if (remark != nullptr) head += Line("玩家备注：", Cut(*remark, kMaxFieldBytes));
  const std::string log = Line("详细日志：", log_);
  if (droppedErrors_ > 0) head += Line("错误信息：", "另有" + std::to_string(droppedErrors_) + "条错误因数量过多未能保留") + "\n\n";

  auto entry = [this](size_t i) {
    const size_t times = i < held_.size() ? held_[i] : 0;
    return Line("错误信息：", times > 1 ? temp[i] + "（共" + std::to_string(times) + "次）" : temp[i]) + "\n\n";
  };
  // What fits: first the errors no mail has carried, oldest first, then the newest of the rest.
  const size_t fixed = head.size() + log.size() + tail.size();
  size_t budget = fixed < kMaxReportBytes ? kMaxReportBytes - fixed : 0;
  std::vector<bool> listed(temp.size(), false);
  for (size_t i = 0; i < temp.size(); ++i) {
    if (i >= held_.size() || held_[i] == 0) continue;
    const size_t size = entry(i).size();
    if (size > budget) break;
    budget -= size;
    listed[i] = true;
  }
  for (size_t i = temp.size(); i > 0; --i) {
    if (listed[i - 1] || (i - 1 < held_.size() && held_[i - 1] > 0)) continue;
    const size_t size = entry(i - 1).size();
    if (size > budget) break;
    budget -= size;
    listed[i - 1] = true;
  }
  std::string body = head;
  for (size_t i = 0; i < temp.size(); ++i)
    if (listed[i]) body += entry(i);
  body += log;
  body += tail;
  if (carried != nullptr) *carried = listed;
  return Cut(std::move(body), kMaxReportBytes);
}

void SendMail::SendEm(const std::string& /*enginePath*/, const std::string& content) {
  const std::string& to = settings.reportRecipient.empty() ? settings.account : settings.reportRecipient;
  Post("AndriodHestra错误日志  版本号：" + version, content, to, {});
}

void SendMail::SendEm(const std::string& /*enginePath*/, const std::string& content, const std::string& title,
                      const std::string& targetAddress) {
  // The save library's default file; a report without it still goes (this build keeps little there).
  std::vector<std::filesystem::path> files;
  const std::filesystem::path file = SaveFile::ResolvePath(SaveFile::Default());
  std::error_code ec;
  // With the error code a failed check does not throw; the report then goes without the
  // attachment.
  if (std::filesystem::is_regular_file(file, ec)) files.push_back(file);
  Post("Hestra" + title + "  版本号：" + version, content, targetAddress, files);
}

bool SendMail::SendFiles(const std::string& subject, const std::vector<std::filesystem::path>& files,
                         std::function<void(bool ok)> done) {
  // Covers the conditions under which Post returns early, so a registered callback is not left
  // behind by a mail that was never queued.
  if (!Configured() || settings.assetRecipient.empty()) return false;
  const uint64_t id = nextDoneId_++;
  pendingDone_[id] = std::move(done);
  Post(subject, "", settings.assetRecipient, files, id);
  return true;
}

// Common end of the three kinds of mail. doneId 0 means no callback waits for the result, which is
// why nextDoneId_ starts at 1.
void SendMail::Post(const std::string& subject, const std::string& content, const std::string& to,
                    const std::vector<std::filesystem::path>& files, uint64_t doneId) {
  if (!Configured() || to.empty()) return;
  engine::mail::Server server;
  server.host = settings.host;
  server.port = settings.port == 0 ? 25 : settings.port;
  server.user = settings.account;
  server.password = settings.authorizationCode;
  server.caFile = settings.caFile;

  engine::mail::Message message;
  message.from = settings.account;
  message.to = {to};
  message.subject = subject;
  message.body = content;
  message.date = DateTime::UtcNow();
  for (const std::filesystem::path& f : files) message.attachments.push_back({f, ""});
  // Weak, so that a result arriving after the reporter is gone is dropped instead of touching a
  // dead object.
  std::weak_ptr<Handoff> handoff = handoff_;
  engine::mail::Outbox::Instance().Post(std::move(server), std::move(message), [handoff, doneId](const std::string& error) {
    const std::shared_ptr<Handoff> h = handoff.lock();
    if (h == nullptr) return;
    std::lock_guard<std::mutex> lock(h->mutex);
    // Results are not capped as failures are: a dropped one would leave its callback in
    // pendingDone_ uncalled.
    if (doneId != 0) h->finished.emplace_back(doneId, error.empty());
    if (!error.empty() && h->failures.size() < kMaxHandoffEntries) h->failures.push_back(error);
  });
}
