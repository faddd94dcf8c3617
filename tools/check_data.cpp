// The data tool: checks the city's, the technologies', the officials', the daily and age missions', the civilisations',
// the tutorial's and the military's data under a data folder and prints every fault found.
#include <cstdio>
#include <string>

#include "city/data_check.h"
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

// Runs ten checks over one data folder, prints their faults to standard output, then a one-line
// tally, and turns the results into an exit code for scripts: 0 when every check passes, 1 when
// one does not, 2 for the usage text. A failed check does not stop the run, so one pass gathers
// the faults of all the areas.
int main(int argc, char** argv) {
  // Asking for --help also ends with 2 and writes to stderr. Any other single argument, even one
  // starting with a dash, is taken as the folder.
  if (argc > 2 || (argc == 2 && std::string(argv[1]) == "--help")) {
    std::fprintf(stderr, "usage: check_data [DATA_DIR]\n");
    return 2;
  }
  // The checks take no folder argument, so the path has to be set before the first of them runs.
  if (argc == 2) engine::Paths::SetDataPath(argv[1]);
  const citydata::DataCheckReport city = citydata::CheckCityData();
  const techdata::TechCheckReport techs = techdata::CheckTechData();
  const officialdata::OfficialCheckReport officials = officialdata::CheckOfficialData();
  const militarydata::MilitaryCheckReport military = militarydata::CheckMilitaryData();
  const dailydata::DailyCheckReport daily = dailydata::CheckDailyData();
  const agedata::AgeCheckReport ages = agedata::CheckAgeMissionData();
  const kydata::KyCheckReport kys = kydata::CheckKyData();
  const guidedata::GuideCheckReport guide = guidedata::CheckGuideData();
  const supportdata::SupportCheckReport support = supportdata::CheckSupportData();
  // The lines carry no area name; only the order of these loops groups them.
  for (const std::string& e : city.errors) std::printf("error: %s\n", e.c_str());
  for (const std::string& e : techs.errors) std::printf("error: %s\n", e.c_str());
  for (const std::string& e : officials.errors) std::printf("error: %s\n", e.c_str());
  for (const std::string& e : military.errors) std::printf("error: %s\n", e.c_str());
  for (const std::string& e : daily.errors) std::printf("error: %s\n", e.c_str());
  for (const std::string& e : ages.errors) std::printf("error: %s\n", e.c_str());
  for (const std::string& e : kys.errors) std::printf("error: %s\n", e.c_str());
  // This check returns a bare list of messages with no counts, so it adds only to the error total
  // below.
  const std::vector<std::string> conquest = conquestdata::CheckConquestAndSailing();
  for (const std::string& e : conquest) std::printf("error: %s\n", e.c_str());
  for (const std::string& e : guide.errors) std::printf("error: %s\n", e.c_str());
  for (const std::string& e : support.errors) std::printf("error: %s\n", e.c_str());
  // Printed with or without faults. Each %zu takes a size_t by position, so a new count needs its
  // place in both the text and the arguments, and a new check its term in the sum.
  std::printf("%zu resources, %zu building templates, %zu technologies, %zu offices, %zu official names, %zu portraits, "
              "%zu troop kinds, %zu tactics, %zu mission names, %zu daily missions, %zu age missions, %zu civilisations, "
              "%zu tutorial steps, %zu support rewards, %zu errors\n",
              city.resources, city.buildings, techs.technologies, officials.offices, officials.names, officials.portraits,
              military.troops, military.tactics, military.missionNames, daily.missions, ages.missions, kys.boards, guide.steps,
              support.rewards,
              city.errors.size() + techs.errors.size() + officials.errors.size() + military.errors.size() +
                  daily.errors.size() + ages.errors.size() + kys.errors.size() + conquest.size() +
                  guide.errors.size() + support.errors.size());
  // The conquest list has no ok(), so emptiness stands in: one message there alone gives "1
  // errors" above and exit code 1.
  return city.ok() && techs.ok() && officials.ok() && military.ok() && daily.ok() && ages.ok() && kys.ok() &&
                 conquest.empty() && guide.ok() && support.ok()
             ? 0
             : 1;
}
