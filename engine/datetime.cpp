// Calendar arithmetic for DateTime (proleptic Gregorian calendar, days from civil).
#include "engine/datetime.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <mutex>
#include <stdexcept>

#include "engine/process_state.h"

namespace {

// Days since 0001-01-01 for a civil date (H. Hinnant's algorithm, shifted to year 1).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Counts years from March, which puts the leap day at the end; January and February belong to
  // the year before.
  y -= m <= 2;
  // The calendar repeats every 400 years, or 146097 days. Taking 399 off a negative year makes the
  // division round down instead of toward zero.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // With March as month 0, (153 * month + 2) / 5 is the number of days before that month: 0, 31,
  // 61, 92 and so on. January is month 10, which gives 306.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const int64_t daysFrom1970 = era * 146097 + static_cast<int64_t>(doe) - 719468;
  return daysFrom1970 + 719162;  // 0001-01-01 is 719162 days before 1970-01-01
}

void CivilFromDays(int64_t daysFromYear1, int64_t& y, unsigned& m, unsigned& d) {
  // Moves the origin to 1 March of year 0, where an era begins. The constants add up to 306, so
  // day 0 becomes 306, the distance from that March to 0001-01-01.
  int64_t z = daysFromYear1 - 719162 + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // The corrections take out the leap days passed so far, so that dividing by 365 gives the right
  // year on the last day of a cycle too.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Inverts the month formula of DaysFromCivil: day 306 gives (5 * 306 + 2) / 153 = 10, January,
  // and the next line then gives day 1.
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp + (mp < 10 ? 3 : -9);
  // January and February return to the civil year that DaysFromCivil took them from.
  y += m <= 2;
}

std::mutex g_clockMutex;
// Null means that CurrentWallClock falls back to the system clock.
std::shared_ptr<engine::WallClock> g_clock;

int64_t LocalOffsetTicks(int64_t utcTicks) {
  const std::time_t t = static_cast<std::time_t>((utcTicks - DateTime::kUnixEpochTicks) / DateTime::kTicksPerSecond);
  std::tm tm{};
  localtime_r(&t, &tm);
  // tm_gmtoff is in seconds, positive east of UTC, and includes daylight saving at that instant.
  return static_cast<int64_t>(tm.tm_gmtoff) * DateTime::kTicksPerSecond;
}

// Pads on the left but never cuts: 7 at width 2 gives "07", and 123 stays "123".
std::string Pad(int64_t v, int width) {
  std::string s = std::to_string(v);
  while (static_cast<int>(s.size()) < width) s.insert(s.begin(), '0');
  return s;
}

}  // namespace

DateTime DateTime::FromCivil(int year, int month, int day, int hour, int minute, int second, int millisecond,
                             DateTimeKind kind) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Has to come before the day check, because month indexes kDays there.
  if (year < 1 || year > 9999 || month < 1 || month > 12) throw std::out_of_range("DateTime: year or month");
  // 2000 is a leap year, 1900 is not.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  const int dim = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
  if (day < 1 || day > dim || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
      millisecond < 0 || millisecond > 999)
    throw std::out_of_range("DateTime: day or time of day");
  const int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  // For 1970-01-01 00:00 the day count is 719162, and multiplied by kTicksPerDay that is exactly
  // kUnixEpochTicks.
  const int64_t ticks = days * kTicksPerDay + (static_cast<int64_t>(hour) * 3600 + minute * 60 + second) * kTicksPerSecond +
                        static_cast<int64_t>(millisecond) * kTicksPerMillisecond;
  return DateTime(ticks, kind);
}

DateTime DateTime::FromUnixSeconds(int64_t seconds, DateTimeKind kind) {
  return DateTime(kUnixEpochTicks + seconds * kTicksPerSecond, kind);
}

DateTime DateTime::UtcNow() { return DateTime(engine::CurrentWallClock().UtcTicks(), DateTimeKind::Utc); }

DateTime DateTime::Now() { return UtcNow().ToLocalTime(); }

int DateTime::Year() const {
  int64_t y; unsigned m, d;
  CivilFromDays(ticks_ / kTicksPerDay, y, m, d);
  return static_cast<int>(y);
}
int DateTime::Month() const {
  int64_t y; unsigned m, d;
  CivilFromDays(ticks_ / kTicksPerDay, y, m, d);
  return static_cast<int>(m);
}
int DateTime::Day() const {
  int64_t y; unsigned m, d;
  CivilFromDays(ticks_ / kTicksPerDay, y, m, d);
  return static_cast<int>(d);
}

DateTime DateTime::AddSeconds(double seconds) const {
  // Rounds to the nearest tick. A double holds whole ticks exactly up to 2^53, about 28 years;
  // AddTicks has no such limit.
  const double t = std::round(seconds * kTicksPerSecond);
  return DateTime(ticks_ + static_cast<int64_t>(t), kind_);
}

DateTime DateTime::ToUniversalTime() const {
  if (kind_ == DateTimeKind::Utc) return *this;
  // Local → UTC: the offset of the local instant, found by one correction step.
  int64_t guess = ticks_ - LocalOffsetTicks(ticks_);
  // The first guess read the offset as if the local time were UTC, which can fall on the wrong
  // side of a clock change. Reading it again at the guessed instant corrects that.
  guess = ticks_ - LocalOffsetTicks(guess);
  return DateTime(guess, DateTimeKind::Utc);
}

DateTime DateTime::ToLocalTime() const {
  if (kind_ == DateTimeKind::Local) return *this;
  // The ticks are taken as UTC, the form LocalOffsetTicks expects, so one lookup is enough.
  return DateTime(ticks_ + LocalOffsetTicks(ticks_), DateTimeKind::Local);
}

std::string DateTime::ToString(const std::string& format) const {
  int64_t y; unsigned mo, d;
  CivilFromDays(ticks_ / kTicksPerDay, y, mo, d);
  std::string out;
  for (size_t i = 0; i < format.size();) {
    const char c = format[i];
    // A run of the same letter is one field and its length sets the width. It is at least 1, so
    // the loop always moves on.
    size_t n = 1;
    while (i + n < format.size() && format[i + n] == c) ++n;
    const int w = static_cast<int>(n);
    switch (c) {
      // For 2024, "yy" gives 24 and "yyyy" gives 2024.
      case 'y': out += w <= 2 ? Pad(y % 100, w) : Pad(y, w); break;
      // The width stops at 2, so "MMMM" prints like "MM"; a single "M" still prints 12 in full.
      case 'M': out += Pad(mo, w > 2 ? 2 : w); break;
      case 'd': out += Pad(d, w > 2 ? 2 : w); break;
      case 'H': out += Pad(Hour(), w > 2 ? 2 : w); break;
      // Hours 0 and 12 both show as 12, and 13 shows as 1.
      case 'h': { int h = Hour() % 12; if (h == 0) h = 12; out += Pad(h, w > 2 ? 2 : w); break; }
      case 'm': out += Pad(Minute(), w > 2 ? 2 : w); break;
      case 's': out += Pad(Second(), w > 2 ? 2 : w); break;
      case 'f': {
        const int64_t frac = ticks_ % kTicksPerSecond;  // 7 digits
        std::string s = Pad(frac, 7);
        // Cuts, doesn't round: 567000 ticks pad to "0567000", so "fff" prints 056.
        out += s.substr(0, n > 7 ? 7 : n);
        break;
      }
      case 't': out += (Hour() < 12 ? (w == 1 ? "A" : "AM") : (w == 1 ? "P" : "PM")); break;
      default: out.append(n, c); break;
    }
    i += n;
  }
  return out;
}

namespace engine {

int64_t SystemWallClock::UtcTicks() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  // The system clock counts from the Unix epoch, and 100 nanoseconds make one tick.
  return DateTime::kUnixEpochTicks + std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() / 100;
}

void SetWallClock(std::shared_ptr<WallClock> clock) {
  std::lock_guard<std::mutex> lock(g_clockMutex);
  g_clock = std::move(clock);
}

WallClock& CurrentWallClock() {
  // Built on the first call and kept until the process ends, so the reference returned for it
  // stays valid.
  static SystemWallClock system;
  std::lock_guard<std::mutex> lock(g_clockMutex);
  if (g_clock) return *g_clock;
  return system;
}

}  // namespace engine

namespace {
// Puts the system clock back, so a virtual clock doesn't carry over past a reset.
const bool kReset =
    engine::RegisterReset(engine::ResetStage::Settings, "the wall clock", [] { engine::SetWallClock(nullptr); });
}  // namespace
