// The layers of the source tree: the engine includes nothing of the game, and SDL and libcurl stay in their
// own corners of the engine. Within the game, the logic (core, the city's building model, the managers and the
// commands) reaches no window, windows change no money or stock themselves, and no folder includes one later
// in the order core, shell, city, progression, military, services, app; what still breaks these rules is
// listed in layering_exceptions.txt, which may only shrink.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <regex>
#include <tuple>
#include <string>
#include <vector>

namespace stdfs = std::filesystem;

namespace {

struct Include {
  std::string file;  ///< relative to the source tree
  int line = 0;
  std::string target;  ///< what the directive names, as written
};

/// Every #include of the headers and sources under the folder, with where it stands.
std::vector<Include> Includes(const std::string& folder) {
  static const std::regex directive(R"(^\s*#\s*include\s*[<"]([^>"]+)[>"])");
  std::vector<Include> out;
  const stdfs::path root = CIV_SOURCE_DIR;
  for (const auto& e : stdfs::recursive_directory_iterator(root / folder)) {
    const std::string ext = e.path().extension().string();
    if (!e.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
    std::ifstream in(e.path());
    std::string text;
    int n = 0;
    std::smatch m;
    while (std::getline(in, text)) {
      ++n;
      if (std::regex_search(text, m, directive))
        out.push_back({stdfs::relative(e.path(), root).generic_string(), n, m[1].str()});
    }
  }
  return out;
}

bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

bool EndsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string Folder(const std::string& path) { return path.substr(0, path.find('/')); }

std::string Name(const std::string& path) { return path.substr(path.rfind('/') + 1); }

/// The order of the game's folders: a file may include its own folder's headers and earlier ones.
int Rank(const std::string& folder) {
  static const std::map<std::string, int> order = {{"core", 0},     {"shell", 1},    {"city", 2}, {"progression", 3},
                                                   {"military", 4}, {"services", 5}, {"app", 6}};
  const auto it = order.find(folder);
  return it == order.end() ? -1 : it->second;
}

/// Logic that must tell the player through the notices: core, the city's building model, commands, managers.
bool IsLogic(const std::string& file) {
  if (StartsWith(file, "shell/")) return false;  // the shell is the windows' own room
  if (StartsWith(file, "core/")) return true;
  const std::string name = Name(file);
  for (const char* model : {"building.", "building_kinds.", "buildable.", "all_buildings.", "market.", "map."})
    if (StartsWith(file, "city/") && StartsWith(name, model)) return true;
  for (const char* kind : {"_cmd.", "_mgr.", "_manager.", "_system."})
    if (name.find(kind) != std::string::npos) return true;
  return false;
}

bool IsWindowHeader(const std::string& target) {
  const std::string name = Name(target);
  return EndsWith(name, "_window.h") || EndsWith(name, "_windows.h") || name == "sound_manager.h" ||
         target == "shell/info_panel.h";
}

bool IsWindow(const std::string& file) {
  const std::string name = Name(file);
  for (const char* kind : {"_window.", "_windows.", "_panel.", "_ui.", "building_info", "building_list.", "battle_result."})
    if (name.find(kind) != std::string::npos) return true;
  return false;
}

/// What a line of a window changes itself: the money and the stock, the army's troops, the record's prestige,
/// legacy points and day's count of ads (written through the field or through a reference bound to it).
std::vector<std::string> Changes(const std::string& line) {
  static const std::regex change(
      R"((PlayerInfo::(?:SetMoney|AddMoney|AddRes|MinusRes|SetRes)|AddTroops|AddPeisage)\(|)"
      R"(\.(prestige|legacyPoint|dailyAdsAmount)\s*(?:\+=|-=|=(?!=)|\+\+|--)|)"
      R"(&\s*\w+\s*=[^;=]*\.(prestige|legacyPoint|dailyAdsAmount)\s*;)");
  std::vector<std::string> out;
  for (auto it = std::sregex_iterator(line.begin(), line.end(), change); it != std::sregex_iterator(); ++it)
    for (int group : {1, 2, 3})
      if ((*it)[group].matched) out.push_back((*it)[group].str());
  return out;
}

const char* const kLogicFolders[] = {"core", "shell", "city", "progression", "military", "services"};

/// A break of a rule: the rule's name, the file, and what it includes or calls.
using Break = std::tuple<std::string, std::string, std::string>;

std::set<Break> Breaks() {
  std::set<Break> out;
  for (const char* folder : kLogicFolders)
    for (const Include& i : Includes(folder)) {
      const int from = Rank(Folder(i.file)), to = Rank(Folder(i.target));
      if (to > from && from >= 0) out.insert({"up", i.file, i.target});
      if (IsLogic(i.file) && IsWindowHeader(i.target) && Name(i.target) != Name(i.file).substr(0, Name(i.file).rfind('.')) + ".h")
        out.insert({"window", i.file, i.target});
    }
  const stdfs::path root = CIV_SOURCE_DIR;
  for (const char* folder : kLogicFolders)
    for (const auto& e : stdfs::recursive_directory_iterator(root / folder)) {
      const std::string file = stdfs::relative(e.path(), root).generic_string();
      if (!e.is_regular_file() || !IsWindow(file)) continue;
      std::ifstream in(e.path());
      std::string text;
      while (std::getline(in, text))
        for (const std::string& what : Changes(text)) out.insert({"money", file, what});
    }
  return out;
}

/// The breaks still allowed: "rule file target" per line, # for comments.
std::set<Break> Allowed() {
  std::set<Break> out;
  std::ifstream in(stdfs::path(CIV_SOURCE_DIR) / "tests/engine/layering_exceptions.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string rule, file, target;
    if (fields >> rule >> file >> target) out.insert({rule, file, target});
  }
  return out;
}

std::string Describe(const Break& b) {
  return std::get<0>(b) + " " + std::get<1>(b) + " " + std::get<2>(b);
}

const char* const kGameFolders[] = {"core/",     "shell/",    "city/", "progression/",
                                    "military/", "services/", "app/",  "tools/"};

}  // namespace

TEST(Layering, TheEngineIncludesNoHeaderOfTheGame) {
  const std::vector<Include> all = Includes("engine");
  ASSERT_FALSE(all.empty()) << "no engine source found under " << CIV_SOURCE_DIR;
  for (const Include& i : all)
    for (const char* folder : kGameFolders)
      EXPECT_FALSE(StartsWith(i.target, folder)) << i.file << ":" << i.line << " includes " << i.target;
}

TEST(Layering, SdlAndCurlStayInTheirEngineFolders) {
  struct Library {
    const char* header;  ///< prefix of the library's headers
    const char* home;    ///< the only folder that may include them
  } libraries[] = {{"SDL", "engine/sdl/"}, {"curl/", "engine/net/"}};
  for (const char* folder : {"engine", "core", "shell", "city", "progression", "military", "services", "app", "tools"}) {
    if (!stdfs::exists(stdfs::path(CIV_SOURCE_DIR) / folder)) continue;
    for (const Include& i : Includes(folder)) {
      for (const Library& l : libraries) {
        if (StartsWith(i.target, l.header)) {
          EXPECT_TRUE(StartsWith(i.file, l.home)) << i.file << ":" << i.line << " includes " << i.target;
        }
      }
    }
  }
}

TEST(Layering, TheMoneyRuleSeesEveryWayAWindowChangesTheRecord) {
  const struct {
    const char* line;
    std::vector<std::string> found;
  } cases[] = {
      {"PlayerInfo::AddMoney(coinAmount);", {"PlayerInfo::AddMoney"}},
      {"if (ok) PlayerInfo::MinusRes(id, 3); PlayerInfo::SetRes(id, 0);", {"PlayerInfo::MinusRes", "PlayerInfo::SetRes"}},
      {"troops->AddTroops(kind, n);", {"AddTroops"}},
      {"OfficialManager::Data().prestige += kAdsPrestige;", {"prestige"}},
      {"GameData::I().legacyData.legacyPoint = 0;", {"legacyPoint"}},
      {"++day.dailyAdsAmount; day.dailyAdsAmount--;", {"dailyAdsAmount"}},
      {"int32_t& prestige = GameData::I().officalData.prestige;", {"prestige"}},
      {"if (d.prestige == 0 && Legacy::legacyPoint() >= cost) Show(PlayerInfo::money());", {}},
      {"w->legacyPoint = Label(panel, \"LegacyPoint\");", {}},
      {"const int64_t points = Legacy::legacyPoint();", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Changes(c.line), c.found) << c.line;
}

// Logic reaches no window and no folder reaches a later one, except for what the list still allows; a break
// that is mended must leave the list too, so the list only shrinks.
TEST(Layering, TheGameBreaksNoRuleBeyondItsListOfExceptions) {
  const std::set<Break> found = Breaks();
  ASSERT_TRUE(stdfs::is_regular_file(stdfs::path(CIV_SOURCE_DIR) / "tests/engine/layering_exceptions.txt"))
      << "tests/engine/layering_exceptions.txt is missing";
  const std::set<Break> allowed = Allowed();
  for (const Break& b : found)
    EXPECT_TRUE(allowed.contains(b)) << Describe(b)
                                     << ": logic tells the player through core/notice.h and a window calls a command";
  for (const Break& b : allowed)
    EXPECT_TRUE(found.contains(b)) << Describe(b) << " is mended: take it off tests/engine/layering_exceptions.txt";
}

