// The civilisations of the folder "Civilization": each one's chooser texts and its five specialities (bonus
// fractions for whole ages of buildings and for single buildings), their strict reader and their checker.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "city/city_data.h"
#include "city/data_checks.h"
#include "core/game_types.h"
#include "engine/storage/record_reader.h"

struct AgeFix {
  AgeType ageType = AgeType::PrimitiveAge;
  float addtionalAmount = 0;  ///< a fraction: 0.1 is +10 %
};

struct BuildingFix {
  std::string buildingID;
  float addtionalAmount = 0;
};

/// The bonuses of one kind: for every building of some ages, and for single buildings.
struct Speciality {
  std::vector<AgeFix> ageType;
  std::vector<BuildingFix> buildingTypes;
};

/// One text row of the chooser.
struct KyAttributeDetial {
  std::string title;
  std::string detial;
};

/// One civilisation's board: what the chooser shows and the specialities a choice applies.
struct CiviliztionBoardData {
  CiviliztionType kyType = CiviliztionType::None;
  std::string info;
  std::vector<KyAttributeDetial> details;
  Speciality profitSpeciality, costSpeciality, manpowerSpeciality, buildpriceSpeciality, controlSpeciality;
  std::string origin;
};

namespace kydata {

inline constexpr const char* kKyFolder = "Civilization";

inline Speciality ReadSpeciality(engine::RecordReader& outer, const std::string& key) {
  const Json* v = outer.Find(key, true);
  engine::RecordReader r(*v, outer.where() + ": field \"" + key + "\"");
  Speciality s;
  s.ageType = r.List<AgeFix>("ageType", "{\"ageType\", \"addtionalAmount\"}", [](engine::RecordReader& e) {
    AgeFix f;
    f.ageType = e.Enum<AgeType>("ageType", true, AgeType::PrimitiveAge);
    f.addtionalAmount = e.Float("addtionalAmount", true, 0, -0.95f, 10.0f);
    return f;
  });
  s.buildingTypes =
      r.List<BuildingFix>("buildingTypes", "{\"buildingID\", \"addtionalAmount\"}", [](engine::RecordReader& e) {
        BuildingFix f;
        f.buildingID = e.Str("buildingID", true);
        f.addtionalAmount = e.Float("addtionalAmount", true, 0, -0.95f, 10.0f);
        return f;
      });
  r.Finish();
  return s;
}

inline CiviliztionBoardData ReadBoard(const Json& j, const std::string& where) {
  engine::RecordReader r(j, where);
  CiviliztionBoardData b;
  b.origin = where;
  b.kyType = r.Enum<CiviliztionType>("kyType", true, CiviliztionType::None);
  b.info = r.Str("info", false);
  b.details = r.List<KyAttributeDetial>("details", "{\"title\", \"detial\"}", [](engine::RecordReader& e) {
    return KyAttributeDetial{e.Str("title", true), e.Str("detial", true)};
  });
  b.profitSpeciality = ReadSpeciality(r, "profitSpeciality");
  b.costSpeciality = ReadSpeciality(r, "costSpeciality");
  b.manpowerSpeciality = ReadSpeciality(r, "manpowerSpeciality");
  b.buildpriceSpeciality = ReadSpeciality(r, "buildpriceSpeciality");
  b.controlSpeciality = ReadSpeciality(r, "controlSpeciality");
  r.Finish();
  return b;
}

/// Every board of the data folder, in load order. Throws AssetError naming the file and the field.
inline std::vector<CiviliztionBoardData> LoadBoards() { return engine::ReadFolder(kKyFolder, ReadBoard); }

struct KyCheckReport {
  std::vector<std::string> errors;
  size_t boards = 0;
  bool ok() const { return errors.empty(); }
};

/// Checks the boards: one for each of the five civilisations that can be chosen (none for None or Own), each
/// named building known.
inline KyCheckReport CheckKyData(const citydata::BuildingCatalogue& catalogue = citydata::LoadCatalogue()) {
  KyCheckReport report;
  auto error = [&](const std::string& e) { report.errors.push_back(e); };
  std::vector<CiviliztionBoardData> boards;
  std::vector<BuildingDef> buildings;
  try {
    boards = LoadBoards();
  } catch (const std::exception& e) {
    error(e.what());
  }
  if (!catalogue.error.empty()) error(catalogue.error);
  buildings = catalogue.buildings;
  report.boards = boards.size();
  std::set<std::string> ids;
  for (const BuildingDef& b : buildings) ids.insert(b.bulidngID);
  std::map<CiviliztionType, const CiviliztionBoardData*> seen;
  for (const CiviliztionBoardData& b : boards) {
    if (b.kyType == CiviliztionType::None || b.kyType == CiviliztionType::Own)
      error(b.origin + ": field \"kyType\": " + ToString(b.kyType) + " has no board");
    if (auto [it, fresh] = seen.emplace(b.kyType, &b); !fresh)
      error(b.origin + ": field \"kyType\": " + ToString(b.kyType) + " already has the board " + it->second->origin);
    const std::pair<const char*, const Speciality*> specs[] = {
        {"profitSpeciality", &b.profitSpeciality}, {"costSpeciality", &b.costSpeciality},
        {"manpowerSpeciality", &b.manpowerSpeciality}, {"buildpriceSpeciality", &b.buildpriceSpeciality},
        {"controlSpeciality", &b.controlSpeciality}};
    for (const auto& [name, spec] : specs)
      for (size_t i = 0; i < spec->buildingTypes.size(); ++i)
        if (!ids.count(spec->buildingTypes[i].buildingID))
          error(b.origin + ": field \"" + name + ".buildingTypes[" + std::to_string(i) + "].buildingID\": unknown building \"" +
                spec->buildingTypes[i].buildingID + "\"");
  }
  for (CiviliztionType t : {CiviliztionType::China, CiviliztionType::Japan, CiviliztionType::NorthEourpe,
                            CiviliztionType::Rome, CiviliztionType::Greek})
    if (!seen.count(t)) error(std::string("civilisations: ") + ToString(t) + " has no board");
  return report;
}

}  // namespace kydata

namespace kydata {
inline const bool kDataCheck = citydata::RegisterDataCheck(70, "civilisations", [](const citydata::BuildingCatalogue& catalogue) {
  const auto r = CheckKyData(catalogue);
  return citydata::DataCheckResult{r.errors, {{r.boards, "civilisations"}}};
});
}  // namespace kydata
