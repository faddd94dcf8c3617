// The network clock: a background thread reads the "Date" header of a web server once a second.
#pragma once

#include <string>
#include <utility>

#include "engine/datetime.h"

/// All state is class-wide. The clock thread writes the published pair; any thread reads it without
/// blocking and always sees a pair from one fetch (true with its time, or false with the minimum).
class GetTime {
 public:
  /// Starts the clock thread unless it already runs; returns whether this call started it.
  static bool Start();

  /// One fetch of the header, parsed; the minimum date-time and false when it fails.
  static bool Get(DateTime& time);
  /// The same, giving the value as "yyyy/MM/dd HH:mm:ss" text.
  static bool Get(std::string& time);
  /// One request; the value of the response's "Date" header, or "" on any failure.
  static std::string GetNetDateTime();

  /// An HTTP date ("Sun, 06 Nov 1994 08:49:37 GMT", or a +hhmm / -hhmm zone) as local time with the
  /// instant kept exact; false for anything else, including a text without a zone.
  static bool ParseHttpDate(const std::string& text, DateTime& out);

  /// Whether the last fetch gave a usable time.
  static bool canGetNetTime();
  /// The last fetch's time (local); the minimum date-time while canGetNetTime() is false.
  static DateTime dateTime();
  /// Both values of the same fetch; use this when both are needed.
  static std::pair<bool, DateTime> Snapshot();
  /// The raw "Date" text of the last fetch ("" when it failed).
  static std::string sr();

  /// A failed fetch not yet taken, as one line (the address and the reason), else "". A failure is taken once:
  /// the same failure again (a clock failing every second) gives "" until another one comes. The clock
  /// thread cannot log; the game's main thread takes these for the log.
  static std::string TakeFailure();

  /// Address asked for the time; "" turns the network clock off (every fetch fails at once).
  static void SetEndpoint(std::string url);
  static std::string Endpoint();

  /// Test hooks: publish a pair as the thread would (false always pairs with the minimum), and stop
  /// and join the thread so that a later Start starts a new one.
  static void PublishForTest(bool can, DateTime time);
  static void StopForTest();
};
