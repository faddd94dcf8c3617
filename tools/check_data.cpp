// The data tool: checks the city's and the technologies' data under a data folder and prints every fault found.
#include <cstdio>
#include <string>

#include "city/data_check.h"
#include "engine/storage/paths.h"
#include "progression/tech_data.h"

int main(int argc, char** argv) {
  if (argc > 2 || (argc == 2 && std::string(argv[1]) == "--help")) {
    std::fprintf(stderr, "usage: check_data [DATA_DIR]\n");
    return 2;
  }
  if (argc == 2) engine::Paths::SetDataPath(argv[1]);
  const citydata::DataCheckReport report = citydata::CheckCityData();
  const techdata::TechCheckReport techs = techdata::CheckTechData();
  for (const std::string& e : report.errors) std::printf("error: %s\n", e.c_str());
  for (const std::string& e : techs.errors) std::printf("error: %s\n", e.c_str());
  std::printf("%zu resources, %zu building templates, %zu technologies, %zu errors\n", report.resources,
              report.buildings, techs.technologies, report.errors.size() + techs.errors.size());
  return report.ok() && techs.ok() ? 0 : 1;
}
