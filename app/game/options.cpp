// Command-line parsing.
#include "app/game/options.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/json.h"
#include "services/content_box.h"
#include "services/net/server_settings.h"

namespace game {

namespace {

// Writes out only on success, so a caller's value survives bad text. The empty check is needed
// because strtod reads nothing from "" and leaves end at the terminator, which would pass as 0.
bool ParseDouble(const std::string& text, double& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(text.c_str(), &end);
  // The whole text must be one finite number: "10s" stops at the 's', "1e999" sets ERANGE, and
  // "nan" or "inf" parse but fail isfinite. Without that last test a NaN would slip through
  // RangedValue, whose comparisons are both false for it.
  if (errno != 0 || end == nullptr || *end != '\0' || !std::isfinite(v)) return false;
  out = v;
  return true;
}

bool ParseU64(const std::string& text, uint64_t& out) {
  // strtoull accepts a minus sign and wraps, so "-1" would become 18446744073709551615.
  if (text.empty() || text[0] == '-') return false;
  char* end = nullptr;
  errno = 0;
  // Base 10 is fixed: "010" is ten, and "0x10" stops at the 'x' and is refused.
  const unsigned long long v = std::strtoull(text.c_str(), &end, 10);
  if (errno != 0 || end == nullptr || *end != '\0') return false;
  out = v;
  return true;
}

/// The values a run can use: beyond them a frame would sleep for years, a step would round to no time, or
/// the game time would never reach the end.
struct Range {
  // Both ends are allowed values.
  double min, max;
};
constexpr Range kSeconds{0, 1e9};
// Options::speed defaults to 0, which runs unpaced; 0 lies below this minimum, so that mode comes
// only from leaving --speed out.
constexpr Range kSpeed{0.01, 1e6};
constexpr Range kDelta{0.001, 1};

// Used for the limits in error messages; %g keeps them short, so 1e9 prints as 1e+09 and 0.001 as
// 0.001.
std::string Number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

/// The option's value within range, or false with error naming the option and its range.
bool RangedValue(const std::string& option, const std::string& text, const Range& range, double& out,
                 std::string& error) {
  double v = 0;
  if (!ParseDouble(text, v) || v < range.min || v > range.max) {
    error = "bad value for " + option + ": " + text + " (from " + Number(range.min) + " to " + Number(range.max) + ")";
    return false;
  }
  out = v;
  return true;
}

}  // namespace

std::string Usage() {
  return "usage: civ [--headless] [--seconds N] [--data-dir DIR] [--seed N] [--summary] [--speed X]\n"
         "           [--delta S] [--status] [--log] [--screenshot FILE] [--server HOST:PORT]\n"
         "           [--chat TEXT] [--auto-war] [--sell-at N] [--open chat|ranks|version] [--time-url URL]\n";
}

// Reads left to right and stops at the first error. A repeated option overwrites its earlier
// value, except --open, which collects. --help does not end the parse, so a bad option after it
// still fails.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
  Options o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument whatever it looks like: "--chat --log" sends the text "--log".
    // Advancing i keeps the loop from reading the value as an option, while a still refers to the
    // option's own name.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = "option " + a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--summary") {
      o.summary = true;
    } else if (a == "--log") {
      o.log = true;
    } else if (a == "--status") {
      o.status = true;
    } else if (a == "--auto-war") {
      o.autoWar = true;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--seconds" || a == "--speed" || a == "--delta" || a == "--sell-at") {
      double d = 0;
      // --delta is the fallback here and in the assignments below, so a new numeric option needs
      // its own case in both.
      const Range& range = a == "--seconds" || a == "--sell-at" ? kSeconds : a == "--speed" ? kSpeed : kDelta;
      if (!value(v) || !RangedValue(a, v, range, d, error)) return std::nullopt;
      if (a == "--seconds") {
        o.seconds = d;
      } else if (a == "--sell-at") {
        o.sellAt = d;
      } else if (a == "--speed") {
        o.speed = d;
      } else {
        o.delta = static_cast<float>(d);
      }
    } else if (a == "--seed") {
      uint64_t s;
      if (!value(v)) return std::nullopt;
      if (!ParseU64(v, s)) {
        error = "bad value for --seed: " + v;
        return std::nullopt;
      }
      o.seed = s;
    } else if (a == "--data-dir") {
      if (!value(v)) return std::nullopt;
      // PrepareGame reads an empty dataDir as "not given", so an empty value would be silently
      // ignored.
      if (v.empty()) {
        error = "bad value for --data-dir: empty";
        return std::nullopt;
      }
      o.dataDir = v;
    } else if (a == "--screenshot") {
      if (!value(v)) return std::nullopt;
      if (v.empty()) {
        error = "bad value for --screenshot: empty";
        return std::nullopt;
      }
      o.screenshot = v;
    } else if (a == "--server") {
      if (!value(v)) return std::nullopt;
      // The parsed address serves only as a check; the text is kept and PrepareGame parses it
      // again.
      if (!ServerAddress::Parse(v)) {
        error = "bad value for --server (HOST:PORT): " + v;
        return std::nullopt;
      }
      o.server = v;
    } else if (a == "--time-url") {
      if (!value(v)) return std::nullopt;
      // rfind with position 0 can match only at the start, which makes it a prefix test.
      if (v.rfind("http://", 0) != 0 && v.rfind("https://", 0) != 0) {
        error = "bad value for --time-url (an http:// or https:// address): " + v;
        return std::nullopt;
      }
      o.timeUrl = v;
    } else if (a == "--chat") {
      if (!value(v)) return std::nullopt;
      if (v.empty()) {
        error = "bad value for --chat: empty";
        return std::nullopt;
      }
      // The line goes out as the chat box would send it, or not at all.
      if (!ContentBox::CanSendLine(v)) {
        error = "bad value for --chat (UTF-8 text of at most " + std::to_string(ContentBox::kLineLimit) +
                " units, as the chat box sends): " + engine::Utf8Replaced(v);
        return std::nullopt;
      }
      o.chat = v;
    } else if (a == "--open") {
      if (!value(v)) return std::nullopt;
      if (v != "chat" && v != "ranks" && v != "version") {
        error = "bad value for --open (chat, ranks or version): " + v;
        return std::nullopt;
      }
      o.open.push_back(v);
    } else {
      error = "unknown option: " + a;
      return std::nullopt;
    }
  }
  return o;
}

}  // namespace game
