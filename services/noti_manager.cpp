// The notification manager, the desktop stand-in and the recording service.
#include "services/noti_manager.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/process.h"
#include "engine/process_state.h"

namespace GM::Notification {

// Schedules notifications a number of minutes ahead through one manager, which passes each call to
// the implementation it took on waking. The desktop one keeps its entries in memory and shows the
// due ones on each tick; the recording one writes to a service object it shares with its creator.
// Both build entries with Make, so title, text, time and channel come out alike. Before the
// manager wakes it has no entity, and calls are dropped.
DateTime FireTime(int32_t min) { return DateTime::Now().AddSeconds(static_cast<double>(min) * 60.0); }

namespace {

// Title "A", subtitle "B" and 90 minutes give "A-B", due in 5400 seconds.
Scheduled Make(int32_t min, const std::string& title, const std::string& subTitle, const std::string& content) {
  return Scheduled{title + "-" + subTitle, content, FireTime(min), kChannel.id};
}

}  // namespace

// ---- desktop ----

void DesktopNotiMgr::Init() { tool_ = engine::process::FindOnPath("notify-send"); }

void DesktopNotiMgr::ClearNotification() { pending_.clear(); }

void DesktopNotiMgr::Record(int32_t min, const std::string& title, const std::string& subTitle,
                            const std::string& content, const std::string& /*id*/) {
  pending_.push_back(Make(min, title, subTitle, content));
  Debug::Log("通知时间：" + pending_.back().fireTime.ToString());
}

void DesktopNotiMgr::Tick() {
  if (pending_.empty()) return;
  const DateTime now = DateTime::Now();
  std::vector<Scheduled> due;
  // Due entries leave pending_ before the first is shown, so none is shown twice. One clock
  // reading serves the whole pass.
  std::erase_if(pending_, [&](const Scheduled& n) {
    if (n.fireTime > now) return false;
    due.push_back(n);
    return true;
  });
  for (const Scheduled& n : due) Show(n);
  engine::process::ReapChildren();
}

void DesktopNotiMgr::Show(const Scheduled& n) {
  // Stays empty when no tool was found, so only a failed start logs a warning; both cases end in
  // the log line.
  std::string error;
  // "--" ends the options: a title that starts with a dash is still the title.
  if (!tool_.empty() && engine::process::Spawn(tool_, {"-u", "normal", "-a", "文明", "--", n.title, n.text}, &error))
    return;
  if (!error.empty()) Debug::LogWarning(error);
  Debug::Log("通知：" + n.title + " " + n.text);
}

// ---- recording ----

void RecordingNotification::Init() {
  service_->calls.push_back("Init");
  // Removing the same id first keeps one entry per channel when a later run calls Init again.
  std::erase_if(service_->channels, [](const Channel& c) { return c.id == kChannel.id; });
  service_->channels.push_back(kChannel);
}

void RecordingNotification::ClearNotification() {
  service_->calls.push_back("ClearNotification");
  service_->pending.clear();
}

void RecordingNotification::Record(int32_t min, const std::string& title, const std::string& subTitle,
                                   const std::string& content, const std::string& /*id*/) {
  service_->calls.push_back("Record");
  service_->pending.push_back(Make(min, title, subTitle, content));
}

}  // namespace GM::Notification

namespace {
const bool kReset = engine::RegisterReset(engine::ResetStage::State, "the notification service for the next manager",
                                          [] { NotiManager::nextEntity.reset(); });
}  // namespace

void NotiManager::Awake() {
  MonoSingleton<NotiManager>::Awake();
  // The move leaves nextEntity null, so a later manager gets the desktop implementation unless it
  // is set again.
  entity = nextEntity ? std::move(nextEntity) : std::make_unique<GM::Notification::DesktopNotiMgr>();
  entity->Init();
  ClearNotification();
}

void NotiManager::Update() {
  if (entity) entity->Tick();
}

void NotiManager::ClearNotification() {
  if (!entity) return;
  entity->ClearNotification();
  Debug::Log("清除所有通知");
}

void NotiManager::Record(int32_t min, const std::string& title, const std::string& subTitle,
                         const std::string& content, const std::string& id) {
  if (entity) entity->Record(min, title, subTitle, content, id);
}
