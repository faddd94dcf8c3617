// The store platform as the game uses it: the anti-addiction kit, the account login with its profile, the
// store app's review page, the forum, web pages and the crash reporter. A desktop has no store SDK, so the
// game runs on the desktop stand-in; tests install the recording one and answer in its place.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/json.h"

/// The game's registration with the store platform: the record under the key "platform" of the settings
/// file; an absent field keeps its default. All empty by default; an empty region address means no region
/// check (the player then stays outside mainland China).
struct PlatformSettings {
  std::string clientID;     ///< also the anti-addiction game id
  std::string token;        ///< the platform client token; never logged
  std::string serUrl;       ///< the platform server address for the game
  std::string reviewAppId;  ///< the game's id in the store
  std::string forumId;      ///< the game's forum shortcut
  std::string regionUrl;    ///< a public IP-geolocation JSON endpoint with a "country" member
  int32_t regionTimeoutMs = 5000;

  static constexpr const char* kKey = "platform";
  /// The settings file's record over the defaults; a record that cannot be read is logged and ignored.
  static PlatformSettings Load();
};
CIV_RECORD(PlatformSettings, clientID, token, serUrl, reviewAppId, forumId, regionUrl, regionTimeoutMs)

/// Result codes of the anti-addiction check.
enum class StoreAntiCode : int32_t {
  CALLBACK_CODE_LOGIN_SUCCESS = 500,    ///< the player may play
  CALLBACK_CODE_LOGOUT = 1000,          ///< the player left the check
  CALLBACK_CODE_SWITCH_ACCOUNT = 1001,  ///< the player asked to switch accounts
  CALLBACK_CODE_NIGHT_STRICT = 1030,    ///< play time is over (night-time or time limit)
  CALLBACK_CODE_OPEN_ALERT_TIP = 1095,  ///< the check opened a warning and goes on
  CALLBACK_CODE_REAL_NAME_STOP = 9002,  ///< the real-name step was stopped
};

/// The code's name, or its number for a code the game does not know.
std::string StoreAntiCodeName(int32_t code);

struct StoreAntiConfig {
  std::string gameId;
  bool useStoreLogin = false;
  bool showSwitchAccount = false;
};
using StoreAntiCallback = std::function<void(int32_t code, const std::string& message)>;

/// The platform's record of a signed-in player.
struct StoreUser {
  std::string objectId;
  std::map<std::string, std::string> fields;  ///< "nickname", "avatar", ...
  std::string Field(const std::string& key) const;
};

struct StoreProfile {
  std::string name, avatar, openid;
};

struct StoreError {
  int32_t code = 0;
  std::string message;
};

/// A login through the store app: a user, or a platform error (also when the player cancelled), or
/// neither (any other failure).
struct StoreLoginResult {
  std::optional<StoreUser> user;
  std::optional<StoreError> error;
};

class StorePlatform {
 public:
  virtual ~StorePlatform() = default;

  // The anti-addiction kit: initialised with a configuration and the callback its results arrive on.
  virtual void AntiInit(const StoreAntiConfig& config, StoreAntiCallback callback) = 0;
  virtual void AntiStart(const std::string& userId) = 0;
  virtual void AntiEnterGame() = 0;
  virtual void AntiLeaveGame() = 0;
  virtual void AntiExit() = 0;

  // Start-up and the account. Every answer comes through its callback, on the main thread.
  virtual void Init(const std::string& clientId, const std::string& clientToken, const std::string& serverUrl) = 0;
  virtual void GetCurrentUser(std::function<void(std::optional<StoreUser>)> done) = 0;
  virtual void LoginWithStoreApp(std::function<void(StoreLoginResult)> done) = 0;
  virtual void FetchProfile(std::function<void(std::optional<StoreProfile>)> done) = 0;
  virtual void SaveUser(const StoreUser& user, std::function<void(bool)> done) = 0;

  // The store app, the forum, web pages and the crash reporter.
  virtual void IsStoreAppInstalled(std::function<void(bool)> done) = 0;
  virtual void OpenReviewPage(const std::string& appId, std::function<void(bool)> done) = 0;
  virtual void OpenForumPage(const std::string& forumId) = 0;
  /// Asks for the count of unread forum notices (answered through the forum's callback).
  virtual void FetchForumNotifications() = 0;
  virtual void OpenUrl(const std::string& url) = 0;
  virtual void StartCrashReporter() = 0;

  /// The platform in use: the desktop stand-in unless one was installed (until the process-state reset).
  static StorePlatform& Current();
  /// The game's forum page (the settings' forumId) on the platform in use.
  static void OpenGameForum();
  static void Use(std::unique_ptr<StorePlatform> platform);
};

/// The desktop stand-in: no store SDK and no identity check on a desktop, so the check passes at once, the
/// player is signed in as the local player (the device's identifier as open id) and pages do not open.
class DesktopStorePlatform : public StorePlatform {
 public:
  static constexpr const char* kLocalName = "本地玩家";

  void AntiInit(const StoreAntiConfig& config, StoreAntiCallback callback) override;
  void AntiStart(const std::string& userId) override;
  void AntiEnterGame() override {}
  void AntiLeaveGame() override {}
  void AntiExit() override {}
  void Init(const std::string&, const std::string&, const std::string&) override {}
  void GetCurrentUser(std::function<void(std::optional<StoreUser>)> done) override;
  void LoginWithStoreApp(std::function<void(StoreLoginResult)> done) override;
  void FetchProfile(std::function<void(std::optional<StoreProfile>)> done) override;
  void SaveUser(const StoreUser&, std::function<void(bool)> done) override;
  void IsStoreAppInstalled(std::function<void(bool)> done) override;
  void OpenReviewPage(const std::string&, std::function<void(bool)> done) override;
  void OpenForumPage(const std::string&) override {}
  void FetchForumNotifications() override {}
  void OpenUrl(const std::string&) override {}
  void StartCrashReporter() override {}

  static StoreUser LocalUser();

 private:
  StoreAntiCallback anti_;
};

/// A platform kept in memory for tests: every call is written to the book, and the answers are the book's.
/// The kit's results and the pending login are given by the test (Answer, AnswerLogin).
class RecordingStorePlatform : public StorePlatform {
 public:
  struct Book {
    std::vector<std::string> calls;  ///< "AntiInit gameId", "AntiStart id", "AntiEnterGame", "Init id", ...
    StoreAntiConfig antiConfig;
    StoreAntiCallback anti;
    std::optional<StoreUser> currentUser;                       ///< GetCurrentUser's answer
    std::deque<StoreLoginResult> logins;                        ///< the next logins' answers; empty: it waits
    std::function<void(StoreLoginResult)> pendingLogin;         ///< a login without an answer yet
    std::optional<StoreProfile> profile;                        ///< FetchProfile's answer
    std::vector<StoreUser> saved;                               ///< users saved
    bool storeAppInstalled = false;
    bool reviewOpens = false;

    /// Delivers a result of the kit.
    void Answer(int32_t code, const std::string& message = "");
    void Answer(StoreAntiCode code, const std::string& message = "") { Answer(static_cast<int32_t>(code), message); }
    /// Answers the pending login.
    void AnswerLogin(StoreLoginResult result);
    /// The calls whose text starts with prefix, in order.
    std::vector<std::string> Calls(const std::string& prefix) const;
  };

  explicit RecordingStorePlatform(std::shared_ptr<Book> book) : book_(std::move(book)) {}

  void AntiInit(const StoreAntiConfig& config, StoreAntiCallback callback) override;
  void AntiStart(const std::string& userId) override;
  void AntiEnterGame() override;
  void AntiLeaveGame() override;
  void AntiExit() override;
  void Init(const std::string& clientId, const std::string& clientToken, const std::string& serverUrl) override;
  void GetCurrentUser(std::function<void(std::optional<StoreUser>)> done) override;
  void LoginWithStoreApp(std::function<void(StoreLoginResult)> done) override;
  void FetchProfile(std::function<void(std::optional<StoreProfile>)> done) override;
  void SaveUser(const StoreUser& user, std::function<void(bool)> done) override;
  void IsStoreAppInstalled(std::function<void(bool)> done) override;
  void OpenReviewPage(const std::string& appId, std::function<void(bool)> done) override;
  void OpenForumPage(const std::string& forumId) override;
  void FetchForumNotifications() override;
  void OpenUrl(const std::string& url) override;
  void StartCrashReporter() override;

 private:
  std::shared_ptr<Book> book_;
};
