// The officials' data: the offices each noble rank opens ("Off"), the rarity ratios ("CharacterCongif"), the
// portraits ("CharacterSpiteAsset") and the name list ("CharacterName"), with their strict readers and the
// checker of that data.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "city/data_checks.h"
#include "core/game_types.h"
#include "engine/json.h"
#include "engine/storage/assets.h"
#include "engine/storage/record_reader.h"

/// The offices that open at one rank.
struct UnLockList {
  OfficalLevel target = OfficalLevel::None;
  std::vector<std::string> targetOff;  ///< office ids; the id is also the office's display name
};

/// One record of the folder "Off".
struct OfficalAsset {
  OfficalLevel thisLevel = OfficalLevel::None;  ///< an authoring label; the game does not read it
  std::vector<UnLockList> allUnlockList;
  std::string origin;
};

/// The bonus ratio of one rarity (a fraction: 0.05 is +5 % at level 1).
struct RarityRatio {
  int32_t level = 0;  ///< the rarity
  float ratio = 0;
};

/// One record of the folder "CharacterCongif".
struct CharacterCongif {
  std::vector<RarityRatio> rarityRatios;
  std::string origin;
};

/// One record of the folder "CharacterSpiteAsset": portrait picture names, shown through the picture table.
struct CharacterSpiteAsset {
  std::vector<std::string> allCharacterSprite;
  std::string origin;
};

/// One record of the folder "CharacterName": the names officials and generals are given.
struct CharacterNameAsset {
  std::vector<std::string> allCharacterNameM;
  std::string origin;
};

namespace officialdata {

inline constexpr const char* kOfficeFolder = "Off";
inline constexpr const char* kConfigFolder = "CharacterCongif";
inline constexpr const char* kSpriteFolder = "CharacterSpiteAsset";
inline constexpr const char* kNameFolder = "CharacterName";
/// The rarities recruiting draws (0..4); the bonus tables also know 5.
inline constexpr int32_t kMaxRarity = 5;

/// A list of texts under key, none empty.
inline std::vector<std::string> ReadTexts(engine::RecordReader& r, const std::string& key, bool required) {
  std::vector<std::string> out;
  const Json* v = r.Find(key, required);
  if (v == nullptr) return out;
  if (!v->is_array()) r.Fail(key, "expected a list of texts");
  for (size_t i = 0; i < v->size(); ++i) {
    const Json& e = (*v)[i];
    if (!e.is_string()) r.Fail(key + "[" + std::to_string(i) + "]", "expected a text");
    if (e.get<std::string>().empty()) r.Fail(key + "[" + std::to_string(i) + "]", "is empty");
    out.push_back(e.get<std::string>());
  }
  return out;
}

inline OfficalAsset ReadOffice(const Json& j, const std::string& where) {
  engine::RecordReader r(j, where);
  OfficalAsset a;
  a.origin = where;
  a.thisLevel = r.Enum<OfficalLevel>("thisLevel", false, OfficalLevel::None);
  const Json* list = r.Find("allUnlockList", true);
  if (!list->is_array()) r.Fail("allUnlockList", "expected a list of {\"target\", \"targetOff\"}");
  for (size_t i = 0; i < list->size(); ++i) {
    engine::RecordReader e((*list)[i], where + ": field \"allUnlockList[" + std::to_string(i) + "]\"");
    UnLockList u;
    u.target = e.Enum<OfficalLevel>("target", true, OfficalLevel::None);
    u.targetOff = ReadTexts(e, "targetOff", true);
    e.Finish();
    a.allUnlockList.push_back(std::move(u));
  }
  r.Finish();
  return a;
}

inline CharacterCongif ReadConfig(const Json& j, const std::string& where) {
  engine::RecordReader r(j, where);
  CharacterCongif c;
  c.origin = where;
  const Json* list = r.Find("rarityRatios", true);
  if (!list->is_array()) r.Fail("rarityRatios", "expected a list of {\"level\", \"ratio\"}");
  for (size_t i = 0; i < list->size(); ++i) {
    engine::RecordReader e((*list)[i], where + ": field \"rarityRatios[" + std::to_string(i) + "]\"");
    RarityRatio rr;
    rr.level = static_cast<int32_t>(e.Int("level", true, 0, 0, kMaxRarity));
    rr.ratio = e.Float("ratio", true, 0, 0, 10);
    e.Finish();
    c.rarityRatios.push_back(rr);
  }
  r.Finish();
  return c;
}

inline CharacterSpiteAsset ReadSprites(const Json& j, const std::string& where) {
  engine::RecordReader r(j, where);
  CharacterSpiteAsset s;
  s.origin = where;
  s.allCharacterSprite = ReadTexts(r, "allCharacterSprite", true);
  r.Finish();
  return s;
}

inline CharacterNameAsset ReadNames(const Json& j, const std::string& where) {
  engine::RecordReader r(j, where);
  CharacterNameAsset n;
  n.origin = where;
  n.allCharacterNameM = ReadTexts(r, "allCharacterNameM", true);
  r.Finish();
  return n;
}

// Every record of a folder through its reader, in load order; the AssetError names the file and field.
inline std::vector<OfficalAsset> LoadOffices() { return engine::ReadFolder(kOfficeFolder, ReadOffice); }
inline std::vector<CharacterCongif> LoadConfigs() { return engine::ReadFolder(kConfigFolder, ReadConfig); }
inline std::vector<CharacterSpiteAsset> LoadSprites() { return engine::ReadFolder(kSpriteFolder, ReadSprites); }
inline std::vector<CharacterNameAsset> LoadNames() { return engine::ReadFolder(kNameFolder, ReadNames); }

struct OfficialCheckReport {
  std::vector<std::string> errors;  ///< each names the file and record, and the field where there is one
  size_t offices = 0;
  size_t names = 0;
  size_t portraits = 0;
  bool ok() const { return errors.empty(); }
};

/// Checks the officials' data under the current data path: every rank from baron to emperor opens an office,
/// no office opens twice, every rarity recruiting draws has a ratio above 0 (given once), names and portraits
/// are there and unique, and every portrait and every tactic a general may lead with has a picture.
inline OfficialCheckReport CheckOfficialData() {
  OfficialCheckReport report;
  auto error = [&](const std::string& e) { report.errors.push_back(e); };
  std::vector<OfficalAsset> offices;
  std::vector<CharacterCongif> configs;
  std::vector<CharacterSpiteAsset> sprites;
  std::vector<CharacterNameAsset> names;
  try {
    offices = LoadOffices();
    configs = LoadConfigs();
    sprites = LoadSprites();
    names = LoadNames();
  } catch (const std::exception& e) {
    error(e.what());
  }

  std::map<std::string, std::string> officeAt;  // office id → where it opens
  std::set<int> ranksWithOffices;
  for (const OfficalAsset& a : offices) {
    for (size_t i = 0; i < a.allUnlockList.size(); ++i) {
      const UnLockList& u = a.allUnlockList[i];
      const std::string field = a.origin + ": field \"allUnlockList[" + std::to_string(i) + "]";
      const int rank = static_cast<int>(u.target);
      if (rank < 1 || rank > 7) error(field + ".target\": offices open at a rank from Nan to Huangdi");
      if (!u.targetOff.empty()) ranksWithOffices.insert(rank);
      for (const std::string& id : u.targetOff) {
        auto [it, fresh] = officeAt.emplace(id, field + "\"");
        if (!fresh) error(field + ".targetOff\": office \"" + id + "\" already opens at " + it->second);
        ++report.offices;
      }
    }
  }
  for (int rank = 1; rank <= 7; ++rank)
    if (!ranksWithOffices.count(rank))
      error(std::string("offices: none opens at ") + ToString(static_cast<OfficalLevel>(rank)));

  std::map<int32_t, std::string> ratioAt;
  for (const CharacterCongif& c : configs)
    for (size_t i = 0; i < c.rarityRatios.size(); ++i) {
      const RarityRatio& r = c.rarityRatios[i];
      const std::string field = c.origin + ": field \"rarityRatios[" + std::to_string(i) + "]";
      auto [it, fresh] = ratioAt.emplace(r.level, field + "\"");
      if (!fresh) error(field + ".level\": rarity " + std::to_string(r.level) + " is already given at " + it->second);
      if (!(r.ratio > 0)) error(field + ".ratio\": an official of this rarity would add nothing");
    }
  for (int32_t rarity = 0; rarity < kMaxRarity; ++rarity)
    if (!ratioAt.count(rarity)) error("officials: no ratio for rarity " + std::to_string(rarity));

  std::set<std::string> seenNames;
  for (const CharacterNameAsset& n : names)
    for (const std::string& name : n.allCharacterNameM) {
      if (!seenNames.insert(name).second)
        error(n.origin + ": field \"allCharacterNameM\": \"" + name + "\" is listed twice");
      ++report.names;
    }
  if (report.names == 0) error("officials: no names to give");

  // The picture table, read as the data tool sees it: every record {"spriteList": {name: sprite}}.
  std::set<std::string> pictures;
  try {
    for (const Json& j : engine::Assets::LoadFolder("SpriteMgr"))
      if (const auto it = j.find("spriteList"); it != j.end() && it->is_object())
        for (auto e = it->begin(); e != it->end(); ++e) pictures.insert(e.key());
  } catch (const std::exception& e) {
    error(e.what());
  }
  std::set<std::string> seenPortraits;
  for (const CharacterSpiteAsset& s : sprites)
    for (const std::string& p : s.allCharacterSprite) {
      const std::string field = s.origin + ": field \"allCharacterSprite\": \"" + p + "\"";
      if (!seenPortraits.insert(p).second) error(field + " is listed twice");
      if (!pictures.count(p)) error(field + " has no picture in the picture table");
      ++report.portraits;
    }
  if (report.portraits == 0) error("officials: no portraits");
  try {
    const auto& tactics = engine::Assets::LoadFolder("Tactic");
    for (size_t i = 0; i < tactics.size(); ++i)
      if (const auto it = tactics[i].find("id");
          it != tactics[i].end() && it->is_string() && !pictures.count(it->get<std::string>()))
        error("asset " + engine::Assets::DescribeRecord("Tactic", i) + ": field \"id\": \"" + it->get<std::string>() +
              "\" has no icon in the picture table for a general's card");
  } catch (const std::exception& e) {
    error(e.what());
  }
  return report;
}

}  // namespace officialdata

namespace officialdata {
inline const bool kDataCheck = citydata::RegisterDataCheck(30, "officials", [](const citydata::BuildingCatalogue& catalogue) {
  const auto r = (static_cast<void>(catalogue), CheckOfficialData());
  return citydata::DataCheckResult{r.errors, {{r.offices, "offices"}, {r.names, "official names"}, {r.portraits, "portraits"}}};
});
}  // namespace officialdata
