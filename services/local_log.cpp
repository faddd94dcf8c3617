// The debug switch and its hook on the log; the kept error lines.
#include "services/local_log.h"

#include <mutex>

#include "engine/process_state.h"
#include "engine/storage/fs.h"
#include "engine/storage/paths.h"
#include "services/net/net_client_mgr.h"
#include "services/net/server_settings.h"
#include "services/net_work_plyaer_mgr.h"

// Forwards error and exception lines of the log to the server as bug reports while debug mode is
// on, and keeps a bounded list of error lines. Lines logged on the main thread are reported at
// once; those from other threads wait in this locked queue until Update empties it. Awake must run
// first, since it sets the thread id and the queue that LogOut and Update rely on.
struct LocalLog::Handoff {
  static constexpr size_t kMax = 16;  // errors of other threads waiting for a frame; later ones are dropped
  std::mutex mutex;
  std::vector<std::pair<std::string, std::string>> errors;
};

namespace {
const bool kReset = engine::RegisterReset(engine::ResetStage::State, "the kept error lines",
                                          [] { ErrorLog::allLog.clear(); });
}  // namespace

void LocalLog::Awake() {
  MonoSingleton<LocalLog>::Awake();
  // Recorded before OpenDebugMode subscribes, because LogOut compares against it from the first
  // line it receives.
  mainThread_ = std::this_thread::get_id();
  handoff_ = std::make_shared<Handoff>();
  // Either source can switch debugging on; a false in the settings does not switch off a true
  // already set on the component.
  openDebug = openDebug || ServerSettings::Load().openDebug;
  if (openDebug) {
    OpenDebugMode();
  } else if (debugRoot != nullptr) {
    debugRoot->SetActive(false);
  }
}

void LocalLog::OnDestroy() { CloseDebugMode(); }

void LocalLog::OpenDebugMode() {
  openDebug = true;
  // A second subscription would send each error twice.
  if (listening_) return;
  listening_ = true;
  engine::LogStream().Subscribe(
      [this](const std::string& c, const std::string& s, engine::LogType t) { LogOut(c, s, t); }, this);
}

void LocalLog::CloseDebugMode() {
  if (debugRoot != nullptr) debugRoot->SetActive(false);
  if (!listening_) return;
  listening_ = false;
  engine::LogStream().UnsubscribeOwner(this);
}

void LocalLog::LogOut(const std::string& condition, const std::string& stackTrace, engine::LogType type) {
  if (type != engine::LogType::Error && type != engine::LogType::Exception) return;
  // Reports are made on the main thread only: the client's requests are queued from there.
  if (std::this_thread::get_id() != mainThread_) {
    std::lock_guard<std::mutex> lock(handoff_->mutex);
    if (handoff_->errors.size() < Handoff::kMax) handoff_->errors.emplace_back(condition, stackTrace);
    return;
  }
  Report(condition, stackTrace);
}

void LocalLog::Update() {
  std::vector<std::pair<std::string, std::string>> errors;
  {
    std::lock_guard<std::mutex> lock(handoff_->mutex);
    // Swapping empties the queue in one short step, so other threads can go on logging while the
    // reports are made.
    errors.swap(handoff_->errors);
  }
  for (const auto& [condition, stackTrace] : errors) Report(condition, stackTrace);
}

void LocalLog::Report(const std::string& condition, const std::string& stackTrace) {
  NetClientMgr* mgr = NetClientMgr::InstanceIfAny();
  NetWork::NetWorkPlyaerMgr* net = NetWork::NetWorkPlyaerMgr::I();
  // Without a connection the error is dropped, not kept for later.
  if (mgr == nullptr || !mgr->IsConnected() || net == nullptr) return;
  net->ReportBug(condition + "\n" + stackTrace);
}

void LocalLog::Log(const std::string& text) {
  const LocalLog* l = InstanceIfAny();
  // Text is passed on only while a LocalLog exists and debugging is on.
  if (l == nullptr || !l->openDebug) return;
  Debug::Log(text);
  const std::filesystem::path file = engine::Paths::PersistentDataPath() / "log.txt";
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) engine::fs::WriteFileAtomic(file, "");
}

void ErrorLog::AddLog(const std::string& str) {
  // Added first and trimmed after, so the newest line stays and the oldest goes once kMaxLines is
  // passed.
  allLog.push_back(str);
  while (allLog.size() > kMaxLines) allLog.pop_front();
  Debug::Log(str);
}
