// The strict reader of one data record: each field asked for by name, mandatory or optional, of its type and
// in its range; a misspelt or unknown field is an error. Every data folder of the game reads its records
// through it, so that every message names the file, the record and the field.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/json.h"
#include "engine/storage/assets.h"

namespace engine {

class RecordReader {
 public:
  /// where: "asset F record N" (or the field of a record holding this one), the start of every message.
  RecordReader(const Json& j, std::string where);

  const std::string& where() const { return where_; }
  [[noreturn]] void Fail(const std::string& key, const std::string& what) const;

  /// The field's value, null when it is absent or null (an error when required). Marks the field as read.
  const Json* Find(const std::string& key, bool required);

  std::string Str(const std::string& key, bool required, std::string def = "");
  int64_t Int(const std::string& key, bool required, int64_t def = 0, int64_t min = std::numeric_limits<int64_t>::min(),
              int64_t max = std::numeric_limits<int64_t>::max());
  float Float(const std::string& key, bool required, float def = 0, float min = -1e30f, float max = 1e30f);
  bool Bool(const std::string& key, bool def = false);

  /// An enumeration value by name (or by number, when the number is a value of the enumeration); E has the
  /// TryParse and ToString of the game's enumerations.
  template <class E>
  E Enum(const std::string& key, bool required, E def) {
    const Json* v = Find(key, required);
    if (v == nullptr) return def;
    E out = def;
    if (v->is_string()) {
      if (!TryParse(v->get<std::string>(), out)) Fail(key, "\"" + v->get<std::string>() + "\" is not a known value");
      return out;
    }
    if (v->is_number_integer()) {
      const int64_t n = v->get<int64_t>();
      if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max() ||
          *ToString(static_cast<E>(n)) == '\0')
        Fail(key, std::to_string(n) + " is not a known value");
      return static_cast<E>(n);
    }
    Fail(key, "expected a value name");
  }

  /// A list of records, each read by read(RecordReader&) and then finished; an absent list is empty.
  template <class T, class Read>
  std::vector<T> List(const std::string& key, const std::string& shape, Read read) {
    const Json* v = Find(key, false);
    std::vector<T> out;
    if (v == nullptr) return out;
    if (!v->is_array()) Fail(key, "expected a list of " + shape);
    for (size_t i = 0; i < v->size(); ++i) {
      RecordReader r((*v)[i], where_ + ": field \"" + key + "[" + std::to_string(i) + "]\"");
      out.push_back(read(r));
      r.Finish();
    }
    return out;
  }

  /// Every field of the record was asked for; else the first unknown one is the error.
  void Finish() const;

 private:
  const Json& j_;
  std::string where_;
  std::vector<std::string> used_;
};

/// Every record of a data folder (Assets::LoadFolder), in load order, each read by read(record, where) with
/// where = "asset <file F record N>". The reader's AssetError names the file, the record and the field.
template <class T>
std::vector<T> ReadFolder(const std::string& folder, T (*read)(const Json&, const std::string&)) {
  const std::vector<Json>& records = Assets::LoadFolder(folder);
  std::vector<T> out;
  out.reserve(records.size());
  for (size_t i = 0; i < records.size(); ++i)
    out.push_back(read(records[i], "asset " + Assets::DescribeRecord(folder, i)));
  return out;
}

}  // namespace engine
