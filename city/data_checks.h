// The registry of data checks: each subsystem registers the check of its own data where that check is
// defined, and the `check_data` tool runs them all, in their order, over one load of the building catalogue.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "city/city_data.h"

namespace citydata {

/// The building catalogue, read once and handed to every check that needs it. `error` is the reader's
/// fault (naming the file and field) when the folder could not be read; `buildings` is then empty.
struct BuildingCatalogue {
  std::vector<BuildingDef> buildings;
  std::string error;
};

/// Reads the building catalogue under the current data path; never throws.
BuildingCatalogue LoadCatalogue();

/// What one check found: its faults and the records it counted, each with the words of the tool's summary.
struct DataCheckResult {
  std::vector<std::string> errors;
  std::vector<std::pair<size_t, const char*>> counts;
};

using DataCheckFn = DataCheckResult (*)(const BuildingCatalogue&);

struct RegisteredDataCheck {
  int order;  ///< the place of the check's faults and counts in the tool's output
  const char* name;
  DataCheckFn run;
};

/// Registers one subsystem's data check, from a namespace-scope initialiser next to the check:
/// `inline const bool kDataCheck = citydata::RegisterDataCheck(30, "officials", [](const BuildingCatalogue&) {…});`.
/// Returns true.
bool RegisterDataCheck(int order, const char* name, DataCheckFn run);

/// Every registered check, by order.
std::vector<RegisteredDataCheck> RegisteredDataChecks();

}  // namespace citydata
