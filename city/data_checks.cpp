// The registry of data checks.
#include "city/data_checks.h"

#include <algorithm>
#include <exception>

namespace citydata {

namespace {

// Collects the checks that subsystems register during start-up and hands them out as a sorted
// copy. The list is a function-local static, so it is constructed on first use, even when another
// file's initialiser registers before this file's globals are set up.
std::vector<RegisteredDataCheck>& Checks() {
  static std::vector<RegisteredDataCheck> checks;
  return checks;
}

}  // namespace

BuildingCatalogue LoadCatalogue() {
  BuildingCatalogue catalogue;
  try {
    catalogue.buildings = LoadBuildings();
  } catch (const std::exception& e) {
    // The assignment above never happened, so buildings is still empty.
    catalogue.error = e.what();
  }
  return catalogue;
}

bool RegisterDataCheck(int order, const char* name, DataCheckFn run) {
  Checks().push_back({order, name, run});
  return true;
}

std::vector<RegisteredDataCheck> RegisteredDataChecks() {
  std::vector<RegisteredDataCheck> checks = Checks();
  // Checks with equal order keep their registration order.
  std::stable_sort(checks.begin(), checks.end(),
                   [](const RegisteredDataCheck& a, const RegisteredDataCheck& b) { return a.order < b.order; });
  return checks;
}

}  // namespace citydata
