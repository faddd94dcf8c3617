// The debug switch and its hook on the log.
#include "services/local_log.h"

#include "services/net/net_client_mgr.h"
#include "services/net/server_settings.h"
#include "services/net_work_plyaer_mgr.h"

void LocalLog::Awake() {
  MonoSingleton<LocalLog>::Awake();
  mainThread_ = std::this_thread::get_id();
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
  if (std::this_thread::get_id() != mainThread_) return;
  NetClientMgr* mgr = NetClientMgr::InstanceIfAny();
  NetWork::NetWorkPlyaerMgr* net = NetWork::NetWorkPlyaerMgr::I();
  if (mgr == nullptr || !mgr->IsConnected() || net == nullptr) return;
  net->ReportBug(condition + "\n" + stackTrace);
}
