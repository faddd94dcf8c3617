// The layers of the source tree: the engine includes nothing of the game, and SDL and libcurl stay in their
// own corners of the engine.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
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
