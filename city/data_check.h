// The checker of the city's data: ids, references, producers no later than their consumers, ages and prices.
#pragma once

#include <string>
#include <vector>

#include "city/data_checks.h"

namespace citydata {

struct DataCheckReport {
  std::vector<std::string> errors;  ///< each names the file and record, and the field where there is one
  size_t resources = 0;
  size_t buildings = 0;
  bool ok() const { return errors.empty(); }
};

/// Checks the data under the current data path (folders "ResourceSo", "Building", "Building/Tuning" and the
/// streaming file "/builidngKEy.txt").
DataCheckReport CheckCityData(const BuildingCatalogue& catalogue = LoadCatalogue());

inline const bool kCityDataCheck = RegisterDataCheck(10, "city", [](const BuildingCatalogue& catalogue) {
  DataCheckReport r = CheckCityData(catalogue);
  return DataCheckResult{r.errors, {{r.resources, "resources"}, {r.buildings, "building templates"}}};
});

}  // namespace citydata
