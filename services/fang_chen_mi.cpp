// The first-run gate, the account manager with its region check, the check component and the forum button.
#include "services/fang_chen_mi.h"

#include <mutex>
#include <utility>

#include "core/game_saver.h"
#include "engine/log.h"
#include "engine/net/http.h"
#include "engine/process_state.h"
#include "engine/storage/prefs.h"
#include "engine/storage/save_file.h"
#include "engine/system_info.h"
#include "progression/legacy.h"
#include "shell/menu_window.h"

namespace {

// Runs the store platform's login and anti-addiction checks and turns their callbacks into saved
// flags, events and interface state. Components read PlatformSettings on wake, hand the kit a
// callback through InitKit, and only then call AntiStart. Callbacks that touch a component hold an
// engine::Ref and resolve it when they run, since the component may be gone by then. The region
// answer crosses from a worker thread to Update through a mutex-guarded record, and the resulting
// isCN decides whether the account manager's silent restore and its own check do anything. Failed
// steps are repeated through PlatformRetry, which spaces and bounds them.
constexpr int32_t kPass = static_cast<int32_t>(StoreAntiCode::CALLBACK_CODE_LOGIN_SUCCESS);
constexpr int32_t kAlertTip = static_cast<int32_t>(StoreAntiCode::CALLBACK_CODE_OPEN_ALERT_TIP);
constexpr int32_t kNightStrict = static_cast<int32_t>(StoreAntiCode::CALLBACK_CODE_NIGHT_STRICT);

void LogResult(int32_t code, const std::string& message) {
  Debug::Log("code: " + std::to_string(code) + " error Message: " + message);
}

// Every check of the game runs without the platform login and without the switch-account button.
void InitKit(const std::string& gameId, StoreAntiCallback callback) {
  StoreAntiConfig config;
  config.gameId = gameId;
  config.useStoreLogin = false;
  config.showSwitchAccount = false;
  StorePlatform::Current().AntiInit(config, std::move(callback));
}

// isCN is static and outlives the manager's instance, so it needs this hook to go back to false;
// destroying the manager leaves it as it was.
const bool kReset = engine::RegisterReset(engine::ResetStage::State, "the account manager's region answer",
                                          [] { FangChenMiMain::isCN = false; });

// The menu shows the signed-in player and offers the community button in mainland China.
const bool kMenuAccount = [] {
  MenuWindow::account = [] {
    const FangChenMiMain* m = FangChenMiMain::InstanceIfAny();
    return MenuWindow::Account{m != nullptr ? m->Nickname() : std::string(), FangChenMiMain::isCN};
  };
  return true;
}();

}  // namespace

// With used_ at 0, 1 and 2 the loop doubles the 2 seconds zero, one and two times, giving waits of
// 2, 4 and 8. The fourth call returns nullopt until Reset.
std::optional<double> PlatformRetry::Next() {
  if (used_ >= kTries) return std::nullopt;
  double wait = kFirstWait;
  for (int i = 0; i < used_; ++i) wait *= 2;
  ++used_;
  return wait;
}

// ---- the first-run gate ----

void FangChenMiFirstOnly::Awake() { clientID = PlatformSettings::Load().clientID; }

void FangChenMiFirstOnly::Start() { Antiaddtion(); }

// Clearing decided_ lets a repeated call reach a verdict of its own; otherwise OnResult would only
// log the new result.
void FangChenMiFirstOnly::Antiaddtion() {
  decided_ = false;
  const engine::Ref<FangChenMiFirstOnly> self(this);
  InitKit(clientID, [self](int32_t code, const std::string& message) {
    if (FangChenMiFirstOnly* g = self.get()) g->OnResult(code, message);
  });
  // The suffix makes this identifier differ from the plain device identifier that the account
  // manager and the check component pass to the same call.
  StorePlatform::Current().AntiStart(SystemInfo::deviceUniqueIdentifier() + "abc");
}

void FangChenMiFirstOnly::OnResult(int32_t code, const std::string& message) {
  // The warning tip is shown by the kit, which then goes on to its verdict: no verdict of the gate yet.
  if (!decided_ && code != kAlertTip) {
    // Set before the events run, so a further result arriving while a handler is at work cannot
    // produce a second verdict.
    decided_ = true;
    if (code == kPass) {
      Debug::Log("防沉迷验证成功");
      // Stored before OnSuccess, so a handler that reads the preference already finds the new
      // value; the failing branch keeps the same order.
      PlayerPrefs::SetInt("fangchenmi", 1);
      OnSuccess.Invoke();
    } else {
      PlayerPrefs::SetInt("fangchenmi", -1000);
      OnFail.Invoke();
    }
  }
  LogResult(code, message);
}

// ---- the account manager ----

struct FangChenMiMain::Region {
  // Guards the three fields below, which the worker writes and Update reads.
  std::mutex mutex;
  // Tells a request still under way from one that failed: both have an empty answer, but only the
  // finished one has done set.
  bool done = false;
  std::optional<Json> answer;
  std::string error;
};

// Destroying a std::thread that is still joinable terminates the program, so the join is repeated
// here in case OnDestroy did not run. A second EndRegion does nothing.
FangChenMiMain::~FangChenMiMain() { EndRegion(); }

void FangChenMiMain::Awake() {
  MonoSingleton<FangChenMiMain>::Awake();
  settings = PlatformSettings::Load();
  // The registered account answers the legacy's request for a review.
  if (InstanceIfAny() == this) Legacy::OnReviewAccepted().Subscribe([this] { OpenStoreReview(); }, this);
}

void FangChenMiMain::Start() {
  if (loginWithStoreBtn != nullptr) loginWithStoreBtn->onClick.Subscribe([this] { LoginStore(); }, this);
  // Runs before RestoreLater is started, so that routine finds region_ already set if a request is
  // under way.
  OnCheck();
  Debug::Log("###########初始化成功#############");
  StartCoroutine(RestoreLater());
}

void FangChenMiMain::OnDestroy() {
  Legacy::OnReviewAccepted().UnsubscribeOwner(this);
  EndRegion();
}

// The login waits for the later of the two: with an answer after 0.4 seconds it runs at about 1
// second, with an answer after 3 seconds at about 3. Update drops region_ and sets isCN in the
// same call, so LoginWithStore sees the new region.
engine::Routine FangChenMiMain::RestoreLater() {
  co_await engine::WaitForSecondsRealtime(kLoginDelay);
  // The restore depends on the region: it waits for the check's answer (bounded by the request's timeout).
  if (RegionCheckRunning()) co_await engine::WaitUntil([this] { return !RegionCheckRunning(); });
  LoginWithStore();
}

// The type tests come before the reads because looking up a member or taking a string needs a
// value of that kind. The comparison is exact: "china" or "CN" gives false, as does a missing
// member.
bool FangChenMiMain::IsChinaAnswer(const std::optional<Json>& answer) {
  if (!answer || !answer->is_object()) return false;
  const auto it = answer->find("country");
  return it != answer->end() && it->is_string() && it->get<std::string>() == "China";
}

void FangChenMiMain::OnCheck() {
  // One request at a time: region_ and regionThread_ hold a single check, and a second call leaves
  // the running one alone.
  if (RegionCheckRunning()) return;
  if (settings.regionUrl.empty()) {
    // No service is set: no check is made, and the region stays what it was (outside, unless told).
    Debug::Log("未设置地区查询地址");
    if (forumButton != nullptr) forumButton->SetActive(isCN);
    return;
  }
  // Assigning to a std::thread that is still joinable terminates the program, so an earlier thread
  // must be joined before regionThread_ is replaced.
  EndRegion();
  region_ = std::make_shared<Region>();
  // The worker gets its own copies of the record pointer, address and timeout and never touches
  // the component, so the settings need no lock.
  regionThread_ = std::thread([region = region_, url = settings.regionUrl, timeout = settings.regionTimeoutMs] {
    std::string error;
    std::optional<Json> answer = engine::http::GetJson(url, timeout, &error);
    // Taken only after the request has returned; holding it during the request would stall Update
    // for as long as the network takes.
    std::lock_guard<std::mutex> lock(region->mutex);
    region->answer = std::move(answer);
    region->error = std::move(error);
    region->done = true;
  });
}

void FangChenMiMain::Update() {
  if (!region_) return;
  std::optional<Json> answer;
  std::string error;
  {
    // The inner scope releases the lock before EndRegion, which may free the record and the mutex
    // in it.
    std::lock_guard<std::mutex> lock(region_->mutex);
    if (!region_->done) return;
    answer = std::move(region_->answer);
    error = std::move(region_->error);
  }
  // The join is short here, because setting done is the last thing the worker does. Dropping
  // region_ also makes RegionCheckRunning false and allows a new check.
  EndRegion();
  if (!answer) {
    // A check that could not be made is never taken for a pass.
    isCN = false;
    Debug::LogWarning("地区查询失败，按不在大陆处理: " + error);
  } else {
    isCN = IsChinaAnswer(answer);
    Debug::Log(isCN ? "在大陆" : "不在大陆");
  }
  if (forumButton != nullptr) forumButton->SetActive(isCN);
}

void FangChenMiMain::EndRegion() {
  // When called before the answer is in, as on destruction, this blocks until the request returns
  // or times out.
  if (regionThread_.joinable()) regionThread_.join();
  region_.reset();
}

void FangChenMiMain::LoginWithStore() {
  if (!isCN) return;
  StorePlatform& p = StorePlatform::Current();
  // The platform is initialised with the game's registration before it is asked for the current
  // user.
  p.Init(settings.clientID, settings.token, settings.serUrl);
  const engine::Ref<FangChenMiMain> self(this);
  p.GetCurrentUser([self](std::optional<StoreUser> user) {
    FangChenMiMain* m = self.get();
    if (m == nullptr) return;
    if (user) {
      m->currentUser = std::move(user);
      Debug::Log("已登录");
    } else if (m->loginPanel != nullptr) {
      m->loginPanel->SetActive(true);
    }
  });
}

void FangChenMiMain::LoginStore() {
  // The flag stays set through the waits between attempts, so further taps cannot start a parallel
  // login. It is cleared when StartLogin calls done.
  if (loggingIn_) return;
  loggingIn_ = true;
  // Each tap gets a full set: the first attempt plus up to three repeats.
  loginRetry_.Reset();
  const engine::Ref<FangChenMiMain> self(this);
  StartLogin([self](std::optional<StoreUser> user) {
    FangChenMiMain* m = self.get();
    if (m == nullptr) return;
    m->loggingIn_ = false;
    if (!user) return;
    StorePlatform::Current().FetchProfile([self](std::optional<StoreProfile> profile) {
      // Resolved afresh, since the manager may have been destroyed while the profile was being
      // fetched.
      FangChenMiMain* m = self.get();
      if (m == nullptr || !m->currentUser) return;
      // The login itself has succeeded by now, so the panel closes even when no profile came back.
      if (m->loginPanel != nullptr) m->loginPanel->SetActive(false);
      if (!profile) return;
      m->currentUser->fields["nickname"] = profile->name;
      m->currentUser->fields["avatar"] = profile->avatar;
      StorePlatform::Current().SaveUser(*m->currentUser, [](bool) {});
      PlayerPrefs::SetString("OpenID", profile->openid);
    });
  });
}

// done is handed on by exactly one path: with the user, into LoginAgain for another attempt, or
// with none at the end. If the manager is gone it is not called at all.
void FangChenMiMain::StartLogin(std::function<void(std::optional<StoreUser>)> done) {
  Debug::Log("当前未登录");
  const engine::Ref<FangChenMiMain> self(this);
  StorePlatform::Current().LoginWithStoreApp([self, done = std::move(done)](StoreLoginResult r) mutable {
    FangChenMiMain* m = self.get();
    if (m == nullptr) return;
    if (r.user) {
      // Copied here because the same user is moved into done a few lines further down.
      m->currentUser = r.user;
      Debug::Log("login success:" + r.user->objectId);
      if (m->loginWithStoreBtn != nullptr) m->loginWithStoreBtn->interactable = false;
      done(std::move(r.user));
      return;
    }
    // A result with neither user nor error skips the retries and ends the login at once.
    if (r.error) {
      Debug::Log("encounter exception:" + std::to_string(r.error->code) + " message:" + r.error->message);
      Debug::Log("登录取消");
      // Offered again, but spaced and a few times only: a platform that always fails is no busy loop.
      if (const std::optional<double> wait = m->loginRetry_.Next()) {
        m->StartCoroutine(m->LoginAgain(*wait, std::move(done)));
        return;
      }
      Debug::LogWarning("登录多次未成功，请稍后再试");
    }
    done(std::nullopt);
  });
}

// done is taken by value, so it lives in the coroutine's own frame across the wait, after the
// callback that passed it has returned.
engine::Routine FangChenMiMain::LoginAgain(double wait, std::function<void(std::optional<StoreUser>)> done) {
  co_await engine::WaitForSecondsRealtime(wait);
  StartLogin(std::move(done));
}

void FangChenMiMain::Antiaddtion() {
  if (!isCN) return;
  const engine::Ref<FangChenMiMain> self(this);
  InitKit(settings.clientID, [self](int32_t code, const std::string& message) {
    if (FangChenMiMain* m = self.get()) m->OnAntiResult(code, message);
  });
  StorePlatform::Current().AntiStart(SystemInfo::deviceUniqueIdentifier());
}

void FangChenMiMain::OnAntiResult(int32_t code, const std::string& message) {
  LogResult(code, message);
  if (code == kPass) {
    Debug::Log("防沉迷验证成功");
    PlayerPrefs::SetInt("防沉迷", 1);
    // Gives back all three repeats, so a failure after a pass starts again with the 2 second wait.
    antiRetry_.Reset();
    return;
  }
  // Must stay above the write below, or a mere warning would overwrite a stored pass with 0.
  if (code == kAlertTip) return;  // a warning of the kit, which goes on
  PlayerPrefs::SetInt("防沉迷", 0);
  // Tested after the 0 is stored and before Next, so a lockout is recorded as not passed but uses
  // up no repeat.
  if (code == kNightStrict) {
    Debug::LogWarning("已到防沉迷限制时间，本次不再验证");
    return;
  }
  if (const std::optional<double> wait = antiRetry_.Next()) {
    StartCoroutine(AntiAgain(*wait));
  } else {
    Debug::LogWarning("防沉迷验证多次未通过，请稍后再试");
  }
}

// Only the start is repeated; the configuration and callback given to the kit in Antiaddtion are
// not passed again.
engine::Routine FangChenMiMain::AntiAgain(double wait) {
  co_await engine::WaitForSecondsRealtime(wait);
  StorePlatform::Current().AntiStart(SystemInfo::deviceUniqueIdentifier());
}

void FangChenMiMain::OpenStoreReview() {
  // Copied so the callback needs nothing from the manager and works without a Ref.
  const std::string appId = settings.reviewAppId;
  StorePlatform::Current().IsStoreAppInstalled([appId](bool installed) {
    if (!installed) return;
    StorePlatform::Current().OpenReviewPage(appId, [](bool opened) {
      if (opened) Debug::Log("打开游戏评论区成功");
    });
  });
}

// ---- the check component ----

void AntiaddtionTool::Awake() {
  clientID = PlatformSettings::Load().clientID;
  id = SystemInfo::deviceUniqueIdentifier();
}

void AntiaddtionTool::OnApplicationQuit() {
  hasOpen = false;
  StorePlatform::Current().AntiExit();
}

// A pass leaves hasOpen set, so later calls do nothing until the night lockout, the last failed
// retry or quitting clears it. The actions are stored before the kit starts, so its first result
// already finds them.
void AntiaddtionTool::StartAntiaddtion(std::function<void()> success, std::function<void()> failed) {
  if (hasOpen) return;
  hasOpen = true;
  retry_.Reset();
  Debug::Log("调用防沉迷");
  onSuccess = std::move(success);
  onFailed = std::move(failed);
  const engine::Ref<AntiaddtionTool> self(this);
  InitKit(clientID, [self](int32_t code, const std::string& result) {
    if (AntiaddtionTool* t = self.get()) t->OnCallBack(code, result);
  });
  StorePlatform::Current().AntiStart(id);
}

void AntiaddtionTool::OnCallBack(int32_t code, const std::string& result) {
  Debug::Log(StoreAntiCodeName(code) + " " + result);
  switch (static_cast<StoreAntiCode>(code)) {
    case StoreAntiCode::CALLBACK_CODE_LOGIN_SUCCESS:
      // The kit is told that play begins before the caller's action runs.
      StorePlatform::Current().AntiEnterGame();
      Debug::Log("###########防沉迷验证成功！###########");
      if (onSuccess) onSuccess();
      break;
    case StoreAntiCode::CALLBACK_CODE_LOGOUT:
    case StoreAntiCode::CALLBACK_CODE_REAL_NAME_STOP: Retry(); break;
    // Ends the check without a retry and clears hasOpen, so a later request can start a new one.
    case StoreAntiCode::CALLBACK_CODE_NIGHT_STRICT:
      StorePlatform::Current().AntiLeaveGame();
      hasOpen = false;
      break;
    case StoreAntiCode::CALLBACK_CODE_OPEN_ALERT_TIP:
      if (onFailed) onFailed();
      break;
    default: break;
  }
}

void AntiaddtionTool::Retry() {
  if (const std::optional<double> wait = retry_.Next()) {
    StartCoroutine(StartAgain(*wait));
    return;
  }
  // Given up: the caller hears of it and may start a new check.
  Debug::LogWarning("防沉迷验证多次未通过，请稍后再试");
  // Cleared before the caller is told, because StartAntiaddtion returns at once while it is set.
  hasOpen = false;
  if (onFailed) onFailed();
}

// hasOpen stays true during the wait, so a request made meanwhile is ignored and the pending
// attempt keeps its actions.
engine::Routine AntiaddtionTool::StartAgain(double wait) {
  co_await engine::WaitForSecondsRealtime(wait);
  StorePlatform::Current().AntiStart(id);
}

// ---- the forum button ----

void StoreForum::Awake() {
  if (button != nullptr) button->onClick.Subscribe([] { OpenForum(); }, this);
}

void StoreForum::OpenForum() { StorePlatform::OpenGameForum(); }
