// Calendar date-time as ticks (100 ns since 0001-01-01 00:00), and the wall clock it is read from.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

enum class DateTimeKind : int { Unspecified = 0, Utc = 1, Local = 2 };

class DateTime {
 public:
  static constexpr int64_t kTicksPerSecond = 10'000'000;
  static constexpr int64_t kTicksPerMillisecond = 10'000;
  static constexpr int64_t kTicksPerDay = 86'400 * kTicksPerSecond;
  /// Ticks of 1970-01-01 00:00:00.
  static constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;

  constexpr DateTime() = default;
  constexpr DateTime(int64_t ticks, DateTimeKind kind) : ticks_(ticks), kind_(kind) {}
  /// From calendar fields; throws std::out_of_range for a field outside its range.
  static DateTime FromCivil(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                            int millisecond = 0, DateTimeKind kind = DateTimeKind::Unspecified);
  static DateTime FromUnixSeconds(int64_t seconds, DateTimeKind kind = DateTimeKind::Utc);
  static constexpr DateTime MinValue() { return DateTime(); }

  /// The wall clock's time (virtual in headless runs and tests).
  static DateTime UtcNow();
  static DateTime Now();

  int64_t Ticks() const { return ticks_; }
  DateTimeKind Kind() const { return kind_; }
  int Year() const;
  int Month() const;
  int Day() const;
  int Hour() const { return static_cast<int>((ticks_ / (3600 * kTicksPerSecond)) % 24); }
  int Minute() const { return static_cast<int>((ticks_ / (60 * kTicksPerSecond)) % 60); }
  int Second() const { return static_cast<int>((ticks_ / kTicksPerSecond) % 60); }
  int Millisecond() const { return static_cast<int>((ticks_ / kTicksPerMillisecond) % 1000); }
  int64_t UnixSeconds() const { return (ticks_ - kUnixEpochTicks) / kTicksPerSecond; }
  bool IsMin() const { return ticks_ == 0; }

  DateTime AddSeconds(double seconds) const;
  DateTime AddTicks(int64_t ticks) const { return DateTime(ticks_ + ticks, kind_); }
  /// Seconds from other to this, as a double.
  double SecondsSince(const DateTime& other) const {
    return static_cast<double>(ticks_ - other.ticks_) / kTicksPerSecond;
  }

  /// Conversions through the process's time zone; an Unspecified value counts as the other kind.
  DateTime ToUniversalTime() const;
  DateTime ToLocalTime() const;

  /// Custom format: yyyy yy MM M dd d HH H hh h mm m ss s fff ff f tt; other characters verbatim,
  /// a run longer than the longest form of a field repeats it at the longest form's width.
  std::string ToString(const std::string& format) const;
  /// "yyyy/MM/dd HH:mm:ss".
  std::string ToString() const { return ToString("yyyy/MM/dd HH:mm:ss"); }

  friend bool operator==(const DateTime& a, const DateTime& b) { return a.ticks_ == b.ticks_; }
  friend auto operator<=>(const DateTime& a, const DateTime& b) { return a.ticks_ <=> b.ticks_; }

 private:
  int64_t ticks_ = 0;
  DateTimeKind kind_ = DateTimeKind::Unspecified;
};

namespace engine {

/// Source of the wall-clock time; the system clock by default, a virtual one in headless runs and tests.
class WallClock {
 public:
  virtual ~WallClock() = default;
  virtual int64_t UtcTicks() = 0;
};

class SystemWallClock : public WallClock {
 public:
  int64_t UtcTicks() override;
};

/// A clock that moves only when told: headless runs advance it with every frame.
class VirtualWallClock : public WallClock {
 public:
  explicit VirtualWallClock(int64_t startUtcTicks) : ticks_(startUtcTicks) {}
  int64_t UtcTicks() override { return ticks_; }
  void Advance(double seconds) { ticks_ += static_cast<int64_t>(seconds * DateTime::kTicksPerSecond); }
  void Set(int64_t ticks) { ticks_ = ticks; }

 private:
  int64_t ticks_;
};

/// Installs the clock read by DateTime::Now/UtcNow; null restores the system clock.
void SetWallClock(std::shared_ptr<WallClock> clock);
WallClock& CurrentWallClock();

}  // namespace engine
