// The sailing's data records (trade goods of the lines, lands) and their strict readers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/game_records.h"
#include "core/game_types.h"
#include "engine/json.h"
#include "engine/storage/record_reader.h"

/// One line's goods (folder "SailAsset"): what it takes and yields per pass at level 1 and the sail it needs.
struct SailResAsset {
  std::string id;  ///< "S_" + the goods id of its land
  Res income, cost;
  AgeType unlockAge = AgeType::PrimitiveAge;
  int32_t sailNeed = 0;
  std::string landID;
  std::string origin;
};

/// A land across the sea (folder "LandAsset").
struct LandAsset {
  std::string landName;
  std::string id;  ///< also its localisation key and picture id
  AgeType discoverAge = AgeType::PrimitiveAge;
  std::vector<std::string> resID;  ///< goods ids, each a SailResAsset id without "S_"
  std::string origin;
};

namespace sailingdata {

inline constexpr const char* kSailFolder = "SailAsset";
inline constexpr const char* kLandFolder = "LandAsset";
inline constexpr const char* kPrefix = "S_";

inline Res ReadRes(engine::RecordReader& r, const std::string& key) {
  const Json* v = r.Find(key, true);
  engine::RecordReader rr(*v, r.where() + ": field \"" + key + "\"");
  Res out(rr.Str("resID", true), rr.Int("amount", true, 0, 0));
  rr.Finish();
  return out;
}

inline SailResAsset ReadSail(const Json& j, const std::string& where) {
  engine::RecordReader r(j, where);
  SailResAsset a;
  a.origin = where;
  a.id = r.Str("id", true);
  if (a.id.rfind(kPrefix, 0) != 0) r.Fail("id", "must start with \"S_\"");
  a.income = ReadRes(r, "income");
  a.cost = ReadRes(r, "cost");
  a.unlockAge = r.Enum<AgeType>("unlockAge", false, AgeType::PrimitiveAge);
  a.sailNeed = static_cast<int32_t>(r.Int("sailNeed", true, 0, 0, 1000000000));
  a.landID = r.Str("landID", false);
  r.Finish();
  return a;
}

inline LandAsset ReadLand(const Json& j, const std::string& where) {
  engine::RecordReader r(j, where);
  LandAsset a;
  a.origin = where;
  a.landName = r.Str("landName", true);
  a.id = r.Str("id", true);
  if (a.id.empty()) r.Fail("id", "is empty");
  a.discoverAge = r.Enum<AgeType>("discoverAge", false, AgeType::PrimitiveAge);
  if (const Json* list = r.Find("resID", false)) {
    if (!list->is_array()) r.Fail("resID", "expected a list of texts");
    for (const Json& s : *list) {
      if (!s.is_string()) r.Fail("resID", "expected a list of texts");
      a.resID.push_back(s.get<std::string>());
    }
  }
  r.Finish();
  return a;
}

inline std::vector<SailResAsset> LoadSails() { return engine::ReadFolder(kSailFolder, ReadSail); }
inline std::vector<LandAsset> LoadLands() { return engine::ReadFolder(kLandFolder, ReadLand); }

}  // namespace sailingdata
