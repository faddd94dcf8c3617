// The strict reader of one data record.
#include "engine/storage/record_reader.h"

#include <algorithm>

namespace engine {

// Reads one JSON record strictly, turning any mismatch into an AssetError that starts with where.
// The typed getters go through Find, which notes each key asked for, and Finish compares those
// notes with the record's keys. Call Finish last, after asking for the optional fields too. The
// record is held by reference and must outlive the reader.
RecordReader::RecordReader(const Json& j, std::string where) : j_(j), where_(std::move(where)) {
  if (!j_.is_object()) throw AssetError(where_ + ": a record must be a JSON object");
}

void RecordReader::Fail(const std::string& key, const std::string& what) const {
  throw AssetError(where_ + ": field \"" + key + "\": " + what);
}

const Json* RecordReader::Find(const std::string& key, bool required) {
  // Noted before the lookup, so that Finish accepts an optional field whose value is null.
  used_.push_back(key);
  auto it = j_.find(key);
  if (it == j_.end() || it->is_null()) {
    if (required) Fail(key, "is missing");
    return nullptr;
  }
  return &*it;
}

std::string RecordReader::Str(const std::string& key, bool required, std::string def) {
  const Json* v = Find(key, required);
  if (v == nullptr) return def;
  if (!v->is_string()) Fail(key, "expected a text");
  return v->get<std::string>();
}

int64_t RecordReader::Int(const std::string& key, bool required, int64_t def, int64_t min, int64_t max) {
  const Json* v = Find(key, required);
  // The default is returned without a range check.
  if (v == nullptr) return def;
  if (!v->is_number_integer()) Fail(key, "expected an integer");
  int64_t x;
  if (v->is_number_unsigned()) {
    const uint64_t u = v->get<uint64_t>();
    // Without this test 18446744073709551615 would convert to -1 and could pass the range check.
    if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) Fail(key, "out of range");
    x = static_cast<int64_t>(u);
  } else {
    x = v->get<int64_t>();
  }
  if (x < min || x > max) Fail(key, "must be from " + std::to_string(min) + " to " + std::to_string(max));
  return x;
}

float RecordReader::Float(const std::string& key, bool required, float def, float min, float max) {
  const Json* v = Find(key, required);
  if (v == nullptr) return def;
  if (!v->is_number()) Fail(key, "expected a number");
  const double d = v->get<double>();
  // Written as a negation so that NaN, which fails every comparison, is refused too.
  if (!(d >= min && d <= max)) Fail(key, "must be from " + std::to_string(min) + " to " + std::to_string(max));
  return static_cast<float>(d);
}

bool RecordReader::Bool(const std::string& key, bool def) {
  const Json* v = Find(key, false);
  if (v == nullptr) return def;
  if (!v->is_boolean()) Fail(key, "expected true or false");
  return v->get<bool>();
}

// A misspelt "cots" was never asked for, so it is reported here even when "cost" is optional.
void RecordReader::Finish() const {
  for (auto it = j_.begin(); it != j_.end(); ++it)
    if (std::find(used_.begin(), used_.end(), it.key()) == used_.end()) Fail(it.key(), "is not a field of this record");
}

}  // namespace engine
