// The bounds on JSON read from files and peers, the quick reading of plain JSON and the text of values.
#include "engine/json.h"

#include <climits>
#include <cstring>

namespace engine {

void CheckJsonSize(std::string_view text, const JsonLimits& limits) {
  if (text.size() > limits.maxBytes)
    throw Json::parse_error::create(
        101, limits.maxBytes + 1, "the text is longer than " + std::to_string(limits.maxBytes) + " bytes", nullptr);
}

void CheckJsonLimits(std::string_view text, const JsonLimits& limits) {
  CheckJsonSize(text, limits);
  // Brackets outside strings; an escape inside a string skips the character after it. A colon outside
  // strings ends an object's key.
  int depth = 0;
  std::vector<size_t> keys;  // per open object or list, its keys so far (a list's stay 0)
  bool inString = false;
  const size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    switch (c) {
      case '"': inString = true; break;
      case '[':
      case '{':
        if (++depth > limits.maxDepth)
          throw Json::parse_error::create(
              101, i + 1, "values nested deeper than " + std::to_string(limits.maxDepth) + " levels", nullptr);
        keys.push_back(0);
        break;
      case ']':
      case '}':
        --depth;
        if (!keys.empty()) keys.pop_back();
        break;
      case ':':
        if (!keys.empty() && ++keys.back() > limits.maxKeys)
          throw Json::parse_error::create(
              101, i + 1, "an object with more than " + std::to_string(limits.maxKeys) + " keys", nullptr);
        break;
      default: break;
    }
  }
}

namespace {

/// The length of the well-formed UTF-8 sequence at s[i] (a byte of s), or 0 when there is none.
size_t Utf8SequenceAt(std::string_view s, size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) return 1;
  // The well-formed sequences: the second byte's range depends on the first, the others are 80-BF.
  size_t more = 0;
  unsigned char lo = 0x80;
  unsigned char hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    more = 1;
  } else if (c >= 0xE0 && c <= 0xEF) {
    more = 2;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;  // no surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    more = 3;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;  // nothing past U+10FFFF
  } else {
    return 0;
  }
  if (s.size() - i <= more) return 0;
  for (size_t k = 1; k <= more; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if (b < (k == 1 ? lo : 0x80) || b > (k == 1 ? hi : 0xBF)) return 0;
  }
  return more + 1;
}

}  // namespace

bool IsUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const size_t n = Utf8SequenceAt(s, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string Utf8Replaced(std::string_view s) {
  if (IsUtf8(s)) return std::string(s);
  std::string out;
  out.reserve(s.size() + 8);
  for (size_t i = 0; i < s.size();) {
    const size_t n = Utf8SequenceAt(s, i);
    if (n == 0) {
      out += "\xEF\xBF\xBD";  // U+FFFD for the byte
      ++i;
    } else {
      out.append(s, i, n);
      i += n;
    }
  }
  return out;
}

bool IsPlainJsonText(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x20 || c == '"' || c == '\\') return false;
    const size_t n = Utf8SequenceAt(s, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

void AppendJsonString(std::string& out, std::string_view text) {
  if (!IsPlainJsonText(text)) {
    out += Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
    return;
  }
  out += '"';
  out += text;
  out += '"';
}

void AppendJsonFloat(std::string& out, double v) {
  if (!std::isfinite(v)) {
    out += "null";
    return;
  }
  // The document's own conversion, so that the text is the one its writer gives.
  char buf[64];
  out.append(buf, nlohmann::detail::to_chars(buf, buf + sizeof buf, v));
}

namespace {

/// One pass over a plain JSON text: with sax, its events as the parser gives them; without, only whether the
/// text is plain. A pass with sax is only made over a text a pass without accepted, so that the parser
/// would have passed on every event this one does, in the same order.
class PlainJsonPass {
 public:
  enum class Result { read, stopped, notPlain };

  PlainJsonPass(std::string_view text, nlohmann::json_sax<Json>* sax, int maxDepth, size_t maxKeys)
      : p_(text.data()), end_(text.data() + text.size()), sax_(sax), maxDepth_(maxDepth), maxKeys_(maxKeys) {}

  Result Run() {
    std::vector<char> open;    // '{' or '[' for each object and list open
    std::vector<size_t> keys;  // the keys read so far of each one open (a list's stay 0)
    for (;;) {
      // A value.
      Space();
      if (p_ == end_) return Result::notPlain;
      const char c = *p_;
      bool done = true;  // the value ended (a scalar, or an empty object or list)
      if (c == '{' || c == '[') {
        if (static_cast<int>(open.size()) + 1 > maxDepth_) return Result::notPlain;
        ++p_;
        const bool object = c == '{';
        constexpr auto kUnknownSize = static_cast<std::size_t>(-1);
        if (sax_ != nullptr && !(object ? sax_->start_object(kUnknownSize) : sax_->start_array(kUnknownSize)))
          return Result::stopped;
        Space();
        if (p_ < end_ && *p_ == (object ? '}' : ']')) {
          ++p_;
          if (sax_ != nullptr && !(object ? sax_->end_object() : sax_->end_array())) return Result::stopped;
        } else {
          open.push_back(c);
          keys.push_back(0);
          done = false;
          if (object) {
            if (const Result r = Key(++keys.back()); r != Result::read) return r;
          }
        }
      } else if (const Result r = Scalar(c); r != Result::read) {
        return r;
      }
      if (!done) continue;
      // What follows a value: the next member or entry, or the end of what holds it.
      for (;;) {
        Space();
        if (open.empty()) return p_ == end_ ? Result::read : Result::notPlain;
        if (p_ == end_) return Result::notPlain;
        const bool object = open.back() == '{';
        if (*p_ == ',') {
          ++p_;
          if (object) {
            if (const Result r = Key(++keys.back()); r != Result::read) return r;
          }
          break;
        }
        if (*p_ != (object ? '}' : ']')) return Result::notPlain;
        ++p_;
        open.pop_back();
        keys.pop_back();
        if (sax_ != nullptr && !(object ? sax_->end_object() : sax_->end_array())) return Result::stopped;
      }
    }
  }

 private:
  static bool Digit(char c) { return c >= '0' && c <= '9'; }
  void Space() {
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }
  bool Lit(std::string_view s) {
    if (static_cast<size_t>(end_ - p_) < s.size() || std::memcmp(p_, s.data(), s.size()) != 0) return false;
    p_ += s.size();
    return true;
  }
  /// A member's key and its colon; the object's count-th.
  Result Key(size_t count) {
    if (count > maxKeys_) return Result::notPlain;
    Space();
    if (p_ == end_ || *p_ != '"' || !Text()) return Result::notPlain;
    if (sax_ != nullptr && !sax_->key(text_)) return Result::stopped;
    Space();
    if (p_ == end_ || *p_ != ':') return Result::notPlain;
    ++p_;
    return Result::read;
  }
  Result Scalar(char c) {
    bool ok = true;
    switch (c) {
      case '"':
        if (!Text()) return Result::notPlain;
        ok = sax_ == nullptr || sax_->string(text_);
        break;
      case 't':
        if (!Lit("true")) return Result::notPlain;
        ok = sax_ == nullptr || sax_->boolean(true);
        break;
      case 'f':
        if (!Lit("false")) return Result::notPlain;
        ok = sax_ == nullptr || sax_->boolean(false);
        break;
      case 'n':
        if (!Lit("null")) return Result::notPlain;
        ok = sax_ == nullptr || sax_->null();
        break;
      default:
        return Number();
    }
    return ok ? Result::read : Result::stopped;
  }
  /// -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?, typed as the parser types it: a negative integer signed,
  /// another unsigned, one with a fraction or an exponent a double.
  Result Number() {
    const char* start = p_;
    const bool negative = *p_ == '-';
    if (negative) ++p_;
    if (p_ == end_ || !Digit(*p_)) return Result::notPlain;
    if (*p_ == '0') {
      ++p_;
    } else {
      while (p_ < end_ && Digit(*p_)) ++p_;
    }
    bool fraction = false;
    if (p_ < end_ && *p_ == '.') {
      ++p_;
      if (p_ == end_ || !Digit(*p_)) return Result::notPlain;
      while (p_ < end_ && Digit(*p_)) ++p_;
      fraction = true;
    }
    if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
      ++p_;
      if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (p_ == end_ || !Digit(*p_)) return Result::notPlain;
      while (p_ < end_ && Digit(*p_)) ++p_;
      fraction = true;
    }
    bool ok = true;
    if (fraction) {
      double v = 0;
      const auto r = std::from_chars(start, p_, v);
      if (r.ec != std::errc() || r.ptr != p_ || !std::isfinite(v)) return Result::notPlain;
      if (sax_ != nullptr) {
        text_.assign(start, p_);
        ok = sax_->number_float(v, text_);
      }
    } else if (negative) {
      int64_t v = 0;
      const auto r = std::from_chars(start, p_, v);
      if (r.ec != std::errc() || r.ptr != p_) return Result::notPlain;
      ok = sax_ == nullptr || sax_->number_integer(v);
    } else {
      uint64_t v = 0;
      const auto r = std::from_chars(start, p_, v);
      if (r.ec != std::errc() || r.ptr != p_) return Result::notPlain;
      ok = sax_ == nullptr || sax_->number_unsigned(v);
    }
    return ok ? Result::read : Result::stopped;
  }
  /// The string at p_ (its opening quote), into text_ when there is a handler: well-formed UTF-8 with the
  /// one-letter escapes only.
  bool Text() {
    ++p_;
    if (sax_ != nullptr) text_.clear();
    for (;;) {
      const char* run = p_;
      bool ascii = true;  // a run of ASCII needs no check of its sequences
      for (; p_ < end_; ++p_) {
        const auto c = static_cast<unsigned char>(*p_);
        if (c == '"' || c == '\\' || c < 0x20) break;
        if (c >= 0x80) ascii = false;
      }
      const std::string_view plain(run, static_cast<size_t>(p_ - run));
      if ((!ascii && !IsPlainJsonText(plain)) || p_ == end_) return false;
      if (sax_ != nullptr) text_ += plain;
      if (*p_ == '"') {
        ++p_;
        return true;
      }
      if (*p_ != '\\' || end_ - p_ < 2) return false;  // a control character, or an escape cut short
      char unescaped = 0;
      switch (p_[1]) {
        case '"': unescaped = '"'; break;
        case '\\': unescaped = '\\'; break;
        case '/': unescaped = '/'; break;
        case 'b': unescaped = '\b'; break;
        case 'f': unescaped = '\f'; break;
        case 'n': unescaped = '\n'; break;
        case 'r': unescaped = '\r'; break;
        case 't': unescaped = '\t'; break;
        default: return false;  // \u and anything else are the parser's
      }
      if (sax_ != nullptr) text_ += unescaped;
      p_ += 2;
    }
  }

  const char* p_;
  const char* end_;
  nlohmann::json_sax<Json>* sax_;
  int maxDepth_;
  size_t maxKeys_;
  std::string text_;  ///< the last key, string or float's text, handed to the handler
};

}  // namespace

bool IsPlainJsonDocument(std::string_view text, int maxDepth, size_t maxKeys) {
  return PlainJsonPass(text, nullptr, maxDepth, maxKeys).Run() == PlainJsonPass::Result::read;
}

bool SaxParsePlain(std::string_view text, nlohmann::json_sax<Json>& sax) {
  return PlainJsonPass(text, &sax, INT_MAX, SIZE_MAX).Run() == PlainJsonPass::Result::read;
}

Json ParseJson(std::string_view text, const JsonLimits& limits) {
  CheckJsonLimits(text, limits);
  return Json::parse(text);
}

}  // namespace engine
