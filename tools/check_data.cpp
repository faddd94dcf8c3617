// The data tool: runs every registered data check (the city's, the technologies', the officials', the
// military's, the daily and age missions', the civilisations', the conquest's and sailing's, the tutorial's
// and the support rewards') over one load of the building catalogue and prints every fault found.
#include <cstdio>
#include <string>

// Each checker's header registers its check.
#include "city/data_check.h"
#include "city/data_checks.h"
#include "engine/storage/paths.h"
#include "military/conquest_sail_check.h"
#include "military/data_check.h"
#include "progression/age_data.h"
#include "progression/daily_mission_data.h"
#include "progression/guide_data.h"
#include "progression/ky_data.h"
#include "progression/official_data.h"
#include "progression/support_reward.h"
#include "progression/tech_data.h"

int main(int argc, char** argv) {
  if (argc > 2 || (argc == 2 && std::string(argv[1]) == "--help")) {
    std::fprintf(stderr, "usage: check_data [DATA_DIR]\n");
    return 2;
  }
  if (argc == 2) engine::Paths::SetDataPath(argv[1]);
  const citydata::BuildingCatalogue catalogue = citydata::LoadCatalogue();
  std::string summary;
  size_t errors = 0;
  for (const citydata::RegisteredDataCheck& check : citydata::RegisteredDataChecks()) {
    const citydata::DataCheckResult result = check.run(catalogue);
    for (const std::string& e : result.errors) std::printf("error: %s\n", e.c_str());
    errors += result.errors.size();
    for (const auto& [count, what] : result.counts) summary += std::to_string(count) + " " + what + ", ";
  }
  std::printf("%s%zu errors\n", summary.c_str(), errors);
  return errors == 0 ? 0 : 1;
}
