// The store platform in use, the desktop stand-in and the recording platform of the tests.
#include "core/store_platform.h"

#include <utility>

#include "core/game_saver.h"
#include "engine/log.h"
#include "engine/process_state.h"
#include "engine/storage/save_file.h"
#include "engine/system_info.h"

namespace {

// Function-local static, so the holder is built on the first call, even when that comes from
// another file's static initialisation. It returns a reference, so Current, Use and the reset hook
// all work on the same pointer.
std::unique_ptr<StorePlatform>& Installed() {
  static std::unique_ptr<StorePlatform> platform;
  return platform;
}

// The value is not used here; initialising it registers the hook. After the reset the holder is
// empty and the next Current() builds a fresh desktop platform.
const bool kReset = engine::RegisterReset(engine::ResetStage::State, "the store platform in use",
                                          [] { Installed().reset(); });

}  // namespace

// A code that matches no case leaves the switch and comes back as its decimal digits, so the
// result is never empty.
std::string StoreAntiCodeName(int32_t code) {
  switch (static_cast<StoreAntiCode>(code)) {
    case StoreAntiCode::CALLBACK_CODE_LOGIN_SUCCESS: return "CALLBACK_CODE_LOGIN_SUCCESS";
    case StoreAntiCode::CALLBACK_CODE_LOGOUT: return "CALLBACK_CODE_LOGOUT";
    case StoreAntiCode::CALLBACK_CODE_SWITCH_ACCOUNT: return "CALLBACK_CODE_SWITCH_ACCOUNT";
    case StoreAntiCode::CALLBACK_CODE_NIGHT_STRICT: return "CALLBACK_CODE_NIGHT_STRICT";
    case StoreAntiCode::CALLBACK_CODE_OPEN_ALERT_TIP: return "CALLBACK_CODE_OPEN_ALERT_TIP";
    case StoreAntiCode::CALLBACK_CODE_REAL_NAME_STOP: return "CALLBACK_CODE_REAL_NAME_STOP";
  }
  return std::to_string(code);
}

// A missing key and a stored empty value both give "". The lookup uses find, so it adds no entry.
std::string StoreUser::Field(const std::string& key) const {
  const auto it = fields.find(key);
  return it == fields.end() ? std::string() : it->second;
}

// Reads through SaveFile on each call and keeps no copy. A standard exception becomes a logged
// warning plus default settings, so callers need no handling of their own for it.
PlatformSettings PlatformSettings::Load() {
  try {
    return SaveFile::Load<PlatformSettings>(kKey, PlatformSettings{}, GameSaver::ConfigSettings());
  } catch (const std::exception& e) {
    Debug::LogWarning(std::string("设置文件的平台设置无法读取: ") + e.what());
    return PlatformSettings{};
  }
}

void StorePlatform::OpenGameForum() { Current().OpenForumPage(PlatformSettings::Load().forumId); }

// The reference is good only until the next Use() or state reset, which destroys the platform
// behind it; fetch it again rather than storing it.
StorePlatform& StorePlatform::Current() {
  std::unique_ptr<StorePlatform>& p = Installed();
  if (!p) p = std::make_unique<DesktopStorePlatform>();
  return *p;
}

// Takes ownership and destroys the previous platform. Passing null brings back the desktop
// platform at the next Current().
void StorePlatform::Use(std::unique_ptr<StorePlatform> platform) { Installed() = std::move(platform); }

// ---- desktop ----

StoreUser DesktopStorePlatform::LocalUser() {
  StoreUser u;
  // FetchProfile reports the same device identifier, so user and profile agree.
  u.objectId = SystemInfo::deviceUniqueIdentifier();
  u.fields["nickname"] = kLocalName;
  return u;
}

void DesktopStorePlatform::AntiInit(const StoreAntiConfig&, StoreAntiCallback callback) { anti_ = std::move(callback); }

// Answers login success before returning, whichever user id is given. AntiInit must have stored a
// callback first, otherwise nothing happens.
void DesktopStorePlatform::AntiStart(const std::string&) {
  if (anti_) anti_(static_cast<int32_t>(StoreAntiCode::CALLBACK_CODE_LOGIN_SUCCESS), "");
}

// The callback runs inside the call, not later, so the caller's state must be ready beforehand.
void DesktopStorePlatform::GetCurrentUser(std::function<void(std::optional<StoreUser>)> done) { done(LocalUser()); }

void DesktopStorePlatform::LoginWithStoreApp(std::function<void(StoreLoginResult)> done) {
  done(StoreLoginResult{LocalUser(), std::nullopt});
}

void DesktopStorePlatform::FetchProfile(std::function<void(std::optional<StoreProfile>)> done) {
  done(StoreProfile{kLocalName, "", SystemInfo::deviceUniqueIdentifier()});
}

void DesktopStorePlatform::SaveUser(const StoreUser&, std::function<void(bool)> done) { done(true); }

void DesktopStorePlatform::IsStoreAppInstalled(std::function<void(bool)> done) { done(false); }

void DesktopStorePlatform::OpenReviewPage(const std::string&, std::function<void(bool)> done) { done(false); }

// ---- recording ----

void RecordingStorePlatform::Book::Answer(int32_t code, const std::string& message) {
  if (anti) anti(code, message);
}

void RecordingStorePlatform::Book::AnswerLogin(StoreLoginResult result) {
  if (!pendingLogin) return;
  // The slot is emptied before the callback runs, so a callback that starts another login can park
  // a new one there without losing it. A second answer finds the slot empty and does nothing.
  auto done = std::exchange(pendingLogin, nullptr);
  done(std::move(result));
}

// Matches only at the start of an entry, in call order: "Init" finds "Init c s" but not "AntiInit
// g". An empty prefix returns the whole list.
std::vector<std::string> RecordingStorePlatform::Book::Calls(const std::string& prefix) const {
  std::vector<std::string> out;
  for (const std::string& c : calls)
    if (c.rfind(prefix, 0) == 0) out.push_back(c);
  return out;
}

// Keeps the callback in the book. AntiStart here only records, so a test delivers each code itself
// through Answer.
void RecordingStorePlatform::AntiInit(const StoreAntiConfig& config, StoreAntiCallback callback) {
  book_->calls.push_back("AntiInit " + config.gameId);
  book_->antiConfig = config;
  book_->anti = std::move(callback);
}

void RecordingStorePlatform::AntiStart(const std::string& userId) { book_->calls.push_back("AntiStart " + userId); }
void RecordingStorePlatform::AntiEnterGame() { book_->calls.push_back("AntiEnterGame"); }
void RecordingStorePlatform::AntiLeaveGame() { book_->calls.push_back("AntiLeaveGame"); }
void RecordingStorePlatform::AntiExit() { book_->calls.push_back("AntiExit"); }

// The middle argument is left out of the entry: client "c" and server "s" give "Init c s".
void RecordingStorePlatform::Init(const std::string& clientId, const std::string&, const std::string& serverUrl) {
  book_->calls.push_back("Init " + clientId + " " + serverUrl);
}

// The stored user is copied, so repeated calls get the same answer until the book changes, whereas
// queued logins are used up.
void RecordingStorePlatform::GetCurrentUser(std::function<void(std::optional<StoreUser>)> done) {
  book_->calls.push_back("GetCurrentUser");
  done(book_->currentUser);
}

void RecordingStorePlatform::LoginWithStoreApp(std::function<void(StoreLoginResult)> done) {
  book_->calls.push_back("Login");
  // With no queued answer the login stays pending until AnswerLogin. There is one slot, so a
  // further login replaces the waiting callback.
  if (book_->logins.empty()) {
    book_->pendingLogin = std::move(done);
    return;
  }
  // The answer is taken off the queue before the callback runs, so a login started from inside it
  // gets the next one.
  StoreLoginResult r = std::move(book_->logins.front());
  book_->logins.pop_front();
  done(std::move(r));
}

void RecordingStorePlatform::FetchProfile(std::function<void(std::optional<StoreProfile>)> done) {
  book_->calls.push_back("FetchProfile");
  done(book_->profile);
}

void RecordingStorePlatform::SaveUser(const StoreUser& user, std::function<void(bool)> done) {
  book_->calls.push_back("SaveUser");
  // Stored before the callback, which can therefore already find the user in the list.
  book_->saved.push_back(user);
  done(true);
}

void RecordingStorePlatform::IsStoreAppInstalled(std::function<void(bool)> done) {
  book_->calls.push_back("IsStoreAppInstalled");
  done(book_->storeAppInstalled);
}

void RecordingStorePlatform::OpenReviewPage(const std::string& appId, std::function<void(bool)> done) {
  book_->calls.push_back("OpenReviewPage " + appId);
  done(book_->reviewOpens);
}

void RecordingStorePlatform::OpenForumPage(const std::string& forumId) { book_->calls.push_back("OpenForumPage " + forumId); }
void RecordingStorePlatform::FetchForumNotifications() { book_->calls.push_back("FetchForumNotifications"); }
void RecordingStorePlatform::OpenUrl(const std::string& url) { book_->calls.push_back("OpenUrl " + url); }
void RecordingStorePlatform::StartCrashReporter() { book_->calls.push_back("StartCrashReporter"); }
