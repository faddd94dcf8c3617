// The military's data records (troop kinds, tactics, war-offer names) and their strict readers.
#pragma once

#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "city/city_data.h"
#include "core/game_records.h"
#include "core/game_types.h"
#include "engine/big_integer.h"
#include "engine/json.h"
#include "engine/storage/assets.h"
#include "engine/storage/record_reader.h"

/// One troop kind of the folder "TroopSO": its template, picture, age and attack kind.
struct TroopSO {
  Troop troop;              ///< the template (name, description, kind, combat, speed, hit points)
  std::string troopSprite;  ///< picture id of the kind
  AgeType ageType = AgeType::PrimitiveAge;
  AttackType attackType = AttackType::None;
  std::string origin;  ///< "file F record N", for messages
};

/// One tactic of the folder "Tactic". The modifiers are fractions (0.1 is 10 %).
struct TacticsAsset {
  std::string tname;
  int32_t rarity = 0;
  std::string id;  ///< key; also the localisation key of its name and its picture id
  float nearAttack = 0, nearDefence = 0, farAttack = 0, farDefence = 0;
  float cavatyAttack = 0, cavatyDefence = 0, allAttack = 0, allDefence = 0;
  std::string origin;

  /// One line per non-zero modifier, attacks first, each value × 100 without decimals and "\r\n".
  std::string GetDes() const;
};

/// The war offers' editor values (folder "WarMission", one record).
struct WarMissionConfig {
  std::vector<std::string> missionNames;
  BigInteger refreshCost;
  std::string origin;
};

namespace militarydata {

inline constexpr const char* kTroopFolder = "TroopSO";
inline constexpr const char* kTacticFolder = "Tactic";
inline constexpr const char* kWarMissionFolder = "WarMission";

inline TroopSO ReadTroopSO(const Json& j, const std::string& where) {
  engine::RecordReader r(j, where);
  TroopSO so;
  so.origin = where;
  const Json* t = r.Find("troop", true);
  engine::RecordReader tr(*t, where + ": field \"troop\"");
  Troop& troop = so.troop;
  troop.troopName = tr.Str("troopName", true);
  troop.troopDes = tr.Str("troopDes", false);
  troop.troopType = tr.Enum<TroopType>("troopType", true, TroopType::None);
  troop.attackType = tr.Enum<AttackType>("attackType", false, AttackType::None);
  troop.combat = tr.Float("combat", true, 0, 0, 1e9f);
  troop.speed = tr.Float("speed", true, 0, 0, 1e9f);
  troop.hp = tr.Float("hp", true, 0, 0, 1e9f);
  tr.Finish();
  so.troopSprite = r.Str("troopSprite", false, std::string("troop/") + ToString(troop.troopType));
  so.ageType = r.Enum<AgeType>("ageType", true, AgeType::PrimitiveAge);
  so.attackType = r.Enum<AttackType>("attackType", true, AttackType::None);
  r.Finish();
  return so;
}

inline TacticsAsset ReadTactic(const Json& j, const std::string& where) {
  engine::RecordReader r(j, where);
  TacticsAsset a;
  a.origin = where;
  a.tname = r.Str("tname", true);
  a.rarity = static_cast<int32_t>(r.Int("rarity", true, 0, -1000, 1000));
  a.id = r.Str("id", true);
  if (a.id.empty()) r.Fail("id", "is empty");
  auto fix = [&](const char* key) { return r.Float(key, false, 0, -10, 10); };
  a.nearAttack = fix("nearAttack");
  a.nearDefence = fix("nearDefence");
  a.farAttack = fix("farAttack");
  a.farDefence = fix("farDefence");
  a.cavatyAttack = fix("cavatyAttack");
  a.cavatyDefence = fix("cavatyDefence");
  a.allAttack = fix("allAttack");
  a.allDefence = fix("allDefence");
  r.Finish();
  return a;
}

inline WarMissionConfig ReadWarMissionConfig(const Json& j, const std::string& where) {
  engine::RecordReader r(j, where);
  WarMissionConfig c;
  c.origin = where;
  if (const Json* names = r.Find("missionNames", false)) {
    if (!names->is_array()) r.Fail("missionNames", "expected a list of texts");
    for (const Json& n : *names) {
      if (!n.is_string()) r.Fail("missionNames", "expected a list of texts");
      c.missionNames.push_back(n.get<std::string>());
    }
  }
  const std::string cost = r.Str("refreshCost", false, "0");
  if (!BigInteger::TryParse(cost, c.refreshCost)) r.Fail("refreshCost", "expected a decimal integer as text");
  r.Finish();
  return c;
}

/// Every troop kind of the data folder, in load order. Throws AssetError naming the file and the field.
inline std::vector<TroopSO> LoadTroops() { return engine::ReadFolder(kTroopFolder, ReadTroopSO); }
/// Every tactic of the data folder, in load order. Throws AssetError naming the file and the field.
inline std::vector<TacticsAsset> LoadTactics() { return engine::ReadFolder(kTacticFolder, ReadTactic); }
/// The one war-offer record; the defaults (no names, no cost) when the folder is empty.
inline WarMissionConfig LoadWarMissionConfig() {
  const auto records = engine::ReadFolder(kWarMissionFolder, ReadWarMissionConfig);
  if (records.size() > 1)
    throw engine::AssetError("asset " + engine::Assets::DescribeRecord(kWarMissionFolder, 1) +
                             ": the war offers take a single record");
  return records.empty() ? WarMissionConfig{} : records.front();
}

}  // namespace militarydata

inline std::string TacticsAsset::GetDes() const {
  const std::pair<const char*, float> lines[] = {
      {"近战攻击", nearAttack},  {"远程攻击", farAttack},  {"机动攻击", cavatyAttack}, {"全体攻击", allAttack},
      {"近战防御", nearDefence}, {"远程防御", farDefence}, {"机动防御", cavatyDefence}, {"全体防御", allDefence},
  };
  std::string out;
  for (const auto& [label, value] : lines) {
    if (value == 0.0f) continue;
    char number[32];
    std::snprintf(number, sizeof number, "%.0f", static_cast<double>(value * 100.0f));
    out += std::string(label) + number + "%\r\n";
  }
  return out;
}
