// The store platform's account login and anti-addiction check as the game uses them: the first-run gate
// of the first scene, the game scene's account manager with its region check, a reusable check component
// and the forum button.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "engine/event.h"
#include "engine/json.h"
#include "engine/mono_singleton.h"
#include "engine/routine.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "core/load_scence.h"
#include "core/store_platform.h"

/// Spaced, bounded retries of a platform step: kTries more attempts, the first after kFirstWait real seconds,
/// each wait twice the one before.
class PlatformRetry {
 public:
  static constexpr int kTries = 3;
  static constexpr double kFirstWait = 2;
  /// The wait before the next attempt, or nullopt when the attempts are used up.
  std::optional<double> Next();
  void Reset() { used_ = 0; }
  int Used() const { return used_; }

 private:
  int used_ = 0;
};

/// The first-run anti-addiction check of the first scene: result 500 passes ("fangchenmi" = 1, OnSuccess),
/// the warning 1095 lets the check go on, any other result fails it ("fangchenmi" = -1000, OnFail). The first
/// verdict counts; later results are only logged.
class FangChenMiFirstOnly : public FirstSceneCheck {
 public:
  std::string clientID;  ///< from the platform settings on wake

  void Awake() override;
  void Start() override;
  void Antiaddtion();
  void OnResult(int32_t code, const std::string& message);

 private:
  bool decided_ = false;
};

/// The game scene's account manager.
class FangChenMiMain : public MonoSingleton<FangChenMiMain> {
 public:
  static constexpr double kLoginDelay = 1;  ///< real seconds from the start to the silent login restore

  /// The player is in mainland China; false until a region check says otherwise, and after a failed one.
  static inline bool isCN = false;
  std::optional<StoreUser> currentUser;
  engine::SceneObject* loginPanel = nullptr;
  engine::Button* loginWithStoreBtn = nullptr;
  engine::SceneObject* forumButton = nullptr;  ///< shown exactly when isCN
  PlatformSettings settings;                   ///< read on wake

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  ~FangChenMiMain() override;

  /// Starts the region check off the main thread; its answer is taken in Update.
  void OnCheck();
  bool RegionCheckRunning() const { return region_ != nullptr; }
  /// Whether a region answer puts the player in mainland China: its "country" member is exactly "China".
  static bool IsChinaAnswer(const std::optional<Json>& answer);

  /// The silent restore: nothing unless isCN; else the platform starts and the signed-in user is kept, or the
  /// login panel is shown.
  void LoginWithStore();
  /// The login button: the login, then the profile into the user record and "OpenID".
  void LoginStore();
  /// The login through the store app. A platform error (also a cancel) is offered again after a spaced wait,
  /// a bounded number of times; done gets the user, or none when the login ended without one.
  void StartLogin(std::function<void(std::optional<StoreUser>)> done);
  /// The scene's anti-addiction check: nothing unless isCN. Results other than 500 write "防沉迷" = 0 and start
  /// the check again after a spaced wait, a bounded number of times; the night lockout 1030 is final and
  /// the warning 1095 lets the check go on.
  void Antiaddtion();
  /// Opens the game's review page in the store app when it is installed.
  void OpenStoreReview();
  /// The signed-in user's nickname, "" when nobody is signed in.
  std::string Nickname() const { return currentUser ? currentUser->Field("nickname") : std::string(); }

 private:
  struct Region;
  engine::Routine RestoreLater();
  engine::Routine LoginAgain(double wait, std::function<void(std::optional<StoreUser>)> done);
  engine::Routine AntiAgain(double wait);
  void OnAntiResult(int32_t code, const std::string& message);
  void EndRegion();

  std::shared_ptr<Region> region_;
  std::thread regionThread_;
  PlatformRetry loginRetry_, antiRetry_;
  bool loggingIn_ = false;
};

/// A component that runs the check on request, with the caller's actions for the result.
class AntiaddtionTool : public engine::Component {
 public:
  std::string clientID;  ///< from the platform settings on wake
  std::string id;        ///< the device's unique identifier, read on wake
  bool hasOpen = false;  ///< a check is running
  std::function<void()> onSuccess, onFailed;

  void Awake() override;
  void OnApplicationQuit() override;
  /// Nothing while a check is running.
  void StartAntiaddtion(std::function<void()> success, std::function<void()> failed);
  void OnCallBack(int32_t code, const std::string& result);

 private:
  engine::Routine StartAgain(double wait);
  void Retry();
  PlatformRetry retry_;
};

/// The forum button: a tap opens the platform's forum page at the game's forum shortcut.
class StoreForum : public engine::Component {
 public:
  engine::Button* button = nullptr;
  void Awake() override;
  static void OpenForum();
};
