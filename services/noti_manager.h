// Local notifications: the one channel, cancelling all at start and scheduling a number of minutes ahead.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/datetime.h"
#include "engine/mono_singleton.h"

namespace GM::Notification {

struct Channel {
  std::string id, name, description;
  int importance = 0;  ///< the notification service's level; 4 is high
};

/// The game's one channel.
inline const Channel kChannel{"chanel1", "消息通知", "消息通知", 4};

/// A notification waiting for its time.
struct Scheduled {
  std::string title;
  std::string text;
  DateTime fireTime;  ///< local time
  std::string channel;
};

/// The platform's local-notification service as the game uses it.
class INotification {
 public:
  virtual ~INotification() = default;
  /// Cancels every notification of the game, scheduled or shown.
  virtual void ClearNotification() = 0;
  /// Schedules title + "-" + subTitle with the text content on the channel, min minutes from now. id is not used.
  virtual void Record(int32_t min, const std::string& title, const std::string& subTitle, const std::string& content,
                      const std::string& id) = 0;
  /// Registers the channel.
  virtual void Init() = 0;
  /// Called every frame: a stand-in without a service of its own shows what has come due.
  virtual void Tick() {}
};

/// Desktop stand-in: a desktop has no service that keeps notifications for a closed program, so the scheduled
/// ones live in the running game and are shown when due, through the desktop's notification tool
/// ("notify-send", started without a shell) when it is on PATH, else as a log line. Shown notifications
/// belong to the desktop and are not recalled.
class DesktopNotiMgr : public INotification {
 public:
  void ClearNotification() override;
  void Record(int32_t min, const std::string& title, const std::string& subTitle, const std::string& content,
              const std::string& id) override;
  void Init() override;
  void Tick() override;

  const std::vector<Scheduled>& Pending() const { return pending_; }

 private:
  void Show(const Scheduled& n);
  std::filesystem::path tool_;  ///< notify-send, found by Init; empty when missing
  std::vector<Scheduled> pending_;
};

/// A notification service kept in memory for tests. The service outlives the objects that use it, as a
/// phone's does, so what one run left behind is there for the next.
class RecordingNotification : public INotification {
 public:
  struct Service {
    std::vector<Channel> channels;    ///< registered, one per id
    std::vector<Scheduled> pending;   ///< scheduled and not yet cancelled
    std::vector<std::string> calls;   ///< "Init", "ClearNotification", "Record", in order
  };
  explicit RecordingNotification(std::shared_ptr<Service> service) : service_(std::move(service)) {}

  void ClearNotification() override;
  void Record(int32_t min, const std::string& title, const std::string& subTitle, const std::string& content,
              const std::string& id) override;
  void Init() override;

 private:
  std::shared_ptr<Service> service_;
};

/// The fire time of a notification min minutes from now (local time).
DateTime FireTime(int32_t min);

}  // namespace GM::Notification

/// Owns the platform's notification service: registers the channel and clears what an earlier run left when
/// it wakes. Nothing in the game schedules a notification yet.
class NotiManager : public MonoSingleton<NotiManager> {
 public:
  /// The implementation in use, made when the object wakes.
  std::unique_ptr<GM::Notification::INotification> entity;
  /// The implementation the next manager takes when it wakes (tests, other platforms); the desktop one when empty.
  static inline std::unique_ptr<GM::Notification::INotification> nextEntity;

  void Awake() override;
  void Update() override;

  void ClearNotification();
  void Record(int32_t min, const std::string& title, const std::string& subTitle, const std::string& content,
              const std::string& id);
};
