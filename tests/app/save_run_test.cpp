// The executable's saves: a run continues the world of the run before, a kill at any moment loses no save, and
// a quit or a kill in mid-battle loses no troops.
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/data_manager.h"
#include "core/save_codec.h"
#include "engine/json.h"
#include "support/game_process.h"
#include "support/temp_dir.h"

namespace stdfs = std::filesystem;

namespace {

// Each test starts the game executable as a child process on a data folder of its own and judges
// it from outside: by exit code, by the lines it prints and by the files left under Files. A test
// lets a run end, signals it or kills it, then lists the saves again and often starts another run
// on the same folder to see what it loads. The order of the listing matters throughout, because
// its front entry stands for the save that the next run should pick. A test that alters a save
// therefore puts the old time stamp back afterwards.
struct SaveRun : ::testing::Test {
  stdfs::path dir;
  void SetUp() override {
    dir = civtest::TempDir("save_run");
    // A folder kept from an earlier run would give the first game a world to load, while the tests
    // count saves from an empty start.
    stdfs::remove_all(dir);
  }
  void TearDown() override {
    // Any value keeps the folder, even an empty one, since only the variable's presence is
    // checked. The next SetUp still clears it.
    if (std::getenv("CIV_KEEP_SAVE_RUN") == nullptr) stdfs::remove_all(dir);
  }

  /// The save files that the listing shows (not temporaries, not files kept aside), newest stamp first.
  std::vector<stdfs::path> SaveFiles() const { return SaveFiles(dir); }
  static std::vector<stdfs::path> SaveFiles(const stdfs::path& folder) {
    std::vector<std::pair<stdfs::file_time_type, stdfs::path>> files;
    std::error_code ec;
    // With ec, a Files folder that does not exist yet gives an empty list instead of an exception;
    // the kill test relies on this before its first run. A file with a suffix added after .sav has
    // another extension and drops out.
    for (const auto& e : stdfs::directory_iterator(folder / "Files", ec))
      if (e.path().extension() == ".sav" && e.path().filename().string()[0] != '.')
        files.emplace_back(stdfs::last_write_time(e.path()), e.path());
    std::sort(files.begin(), files.end(), [](auto& a, auto& b) { return a.first > b.first; });
    std::vector<stdfs::path> out;
    for (auto& [t, p] : files) out.push_back(p);
    return out;
  }
  // Decodes the whole file instead of looking at its size, so a save cut short counts as
  // incomplete when the loader throws SaveError.
  static bool Complete(const stdfs::path& p) {
    try {
      SaveSettings s;
      s.path = p.string();
      return SaveFile::LoadJson(SaveCodec::kRecordKey, s).is_object();
    } catch (const SaveError&) {
      return false;
    }
  }
};

}  // namespace

TEST_F(SaveRun, ASecondRunContinuesTheWorldOfTheFirst) {
  // 400 s passes the 300 s autosave once and stops short of a second at 600 s, which fixes the
  // count of three saves below.
  const std::vector<std::string> args{"--headless", "--seconds", "400", "--log", "--summary",
                                      "--data-dir", dir.string()};
  Game first(args);
  ASSERT_EQ(first.Wait(), 0) << first.output;
  EXPECT_NE(first.output.find("无任何存档，跳出读取流程"), std::string::npos);
  // The new world's save, the autosave at 300 s and the save on leaving.
  EXPECT_EQ(SaveFiles().size(), 3u) << first.output;
  // The text is parsed from the last summary to the end of the output, so the run may print
  // nothing but white space after it.
  const Json one = Json::parse(first.output.substr(first.output.rfind("{\"passes\"")));
  ASSERT_TRUE(one["saveFile"].is_string());
  EXPECT_EQ(stdfs::path(one["saveFile"].get<std::string>()), SaveFiles().front());

  Game second(args);
  ASSERT_EQ(second.Wait(), 0) << second.output;
  // The run has ended, so this searches output already collected. The result marks where the path
  // begins, which lets LineAt return the path alone.
  const size_t at = second.WaitFor("当前读取路径");
  ASSERT_NE(at, std::string::npos) << second.output;
  EXPECT_EQ(second.LineAt(at), one["saveFile"].get<std::string>());
  EXPECT_NE(second.output.find("读取成功"), std::string::npos);
  const Json two = Json::parse(second.output.substr(second.output.rfind("{\"passes\"")));
  EXPECT_EQ(two["money"], one["money"]);
  EXPECT_EQ(two["buildings"], one["buildings"]);
  EXPECT_EQ(stdfs::path(two["saveFile"].get<std::string>()), SaveFiles().front());
  // The second run must write a new file on leaving; the save it loaded is not overwritten.
  EXPECT_NE(two["saveFile"], one["saveFile"]);
}

TEST_F(SaveRun, AKillAtAnyMomentLeavesTheNewestCompleteSaveToLoad) {
  // Kills in four folders side by side, six one after another in each: every second kill somewhere
  // in the run, the others while a save is being written.
  constexpr int kChains = 4;
  constexpr int kKills = 6;
  struct Chain {
    stdfs::path dir;
    int loadsChecked = 0;
    std::vector<std::string> failures;
  };
  std::vector<Chain> chains(kChains);
  // Runs in a thread of its own and touches only its own chain. Failures are stored as text, and
  // the main thread reports them after the join.
  const auto run = [](Chain& c, unsigned seed) {
    // Fixed seeds, 5 to 8, repeat the same delays on every run of the test; where in the game's
    // work a kill lands still varies with the machine.
    std::mt19937 rng(seed);
    // Fast frames of a quarter second: an autosave every 1200 frames.
    const std::vector<std::string> args{"--headless", "--seconds", "1000000", "--delta", "0.25", "--log",
                                        "--data-dir", c.dir.string()};
    // Only records. A plain call lets the chain go on to its next kill, while "return fail(...)"
    // ends the chain because the later steps need what is missing.
    const auto fail = [&c](int kill, const std::string& what, const std::string& output) {
      c.failures.push_back(c.dir.filename().string() + " kill " + std::to_string(kill) + ": " + what + "\n" + output);
    };
    for (int kill = 0; kill < kKills; ++kill) {
      // Listed before the game starts, while nothing writes to the folder: the front entry is what
      // this run must load. Every listed save is checked, not only the newest, since a kill may
      // leave a temporary but never a partial file under a save's name.
      const auto files = SaveFiles(c.dir);
      for (const auto& f : files)
        if (!Complete(f)) fail(kill, f.string() + " is not a whole save", "");
      const std::string expected = files.empty() ? "" : files.front().string();

      Game game(args);
      if (expected.empty()) {
        if (game.WaitFor("无任何存档，跳出读取流程") == std::string::npos) return fail(kill, "no new world", game.output);
      } else {
        const size_t at = game.WaitFor("当前读取路径");
        if (at == std::string::npos) return fail(kill, "no load", game.output);
        if (game.LineAt(at) != expected) fail(kill, "loaded " + game.LineAt(at) + ", not " + expected, "");
        // The search starts at the path just found, so the success line must come after it.
        if (game.WaitFor("读取成功", at) == std::string::npos) return fail(kill, "the load failed", game.output);
        ++c.loadsChecked;
      }
      if (kill % 2 == 0) {
        // Somewhere in the run.
        std::this_thread::sleep_for(std::chrono::milliseconds(rng() % 300));
      } else {
        // While a save is being written: right after the second save of this run begins.
        const size_t first = game.WaitFor("开始i保持");
        if (first == std::string::npos || game.WaitFor("开始i保持", first) == std::string::npos)
          return fail(kill, "no second save", game.output);
        // At most 2.999 ms, so the kill can fall early in the write, late in it or just after it.
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % 3000));
      }
      game.Kill();
    }
  };
  std::vector<std::thread> threads;
  for (int i = 0; i < kChains; ++i) {
    // The vector has its full size before any thread starts and is never resized, so the
    // references handed to the threads stay valid.
    chains[static_cast<size_t>(i)].dir = dir / ("chain" + std::to_string(i));
    threads.emplace_back(run, std::ref(chains[static_cast<size_t>(i)]), 5u + static_cast<unsigned>(i));
  }
  for (std::thread& t : threads) t.join();

  int loadsChecked = 0;
  for (const Chain& c : chains) {
    for (const std::string& f : c.failures) ADD_FAILURE() << f;
    loadsChecked += c.loadsChecked;
    std::error_code ec;
    for (const auto& e : stdfs::directory_iterator(c.dir / "Files", ec))
      EXPECT_EQ(e.path().string().find(".damaged"), std::string::npos) << e.path();
  }
  // A chain's first start has nothing to load, which leaves at most 4 x 5 = 20 loads. If kill 0
  // also comes before the first save in every chain, kill 1 finds nothing either and 4 x 4 = 16
  // remain, still above the limit.
  EXPECT_GE(loadsChecked, 15) << "a kill before the first save leaves nothing to load";
}

TEST_F(SaveRun, AQuitOrAKillInMidBattleLeavesTheArmyWhole) {
  const std::vector<std::string> base{"--log", "--summary", "--data-dir", dir.string(), "--headless"};
  // Takes its list by value and appends the shared options, so base stays the same for each run.
  auto with = [&](std::vector<std::string> more) {
    more.insert(more.end(), base.begin(), base.end());
    return more;
  };
  Game first(with({"--seconds", "20"}));
  ASSERT_EQ(first.Wait(), 0) << first.output;
  // The world's army, as training leaves it: kinds and amounts only.
  ASSERT_FALSE(SaveFiles().empty());
  SaveSettings s;
  s.path = SaveFiles().front().string();
  Json record = SaveFile::LoadJson(SaveCodec::kRecordKey, s);
  // 5000 + 3000 = 8000, the total that both halves of the test expect back.
  record["playerTroops"] = Json::array({Json{{"troopType", 1}, {"amount", 5000}}, Json{{"troopType", 14}, {"amount", 3000}}});
  const auto stamp = stdfs::last_write_time(SaveFiles().front());  // the game's own stamp keeps it the newest
  SaveFile::SaveJson(SaveCodec::kRecordKey, record, s);
  stdfs::last_write_time(s.path, stamp);
  // Lists the folder anew at each call, so after a run it reads the save that run wrote, not the
  // one edited above.
  auto armyOfNewest = [&] {
    SaveSettings newest;
    newest.path = SaveFiles().front().string();
    const Json j = SaveFile::LoadJson(SaveCodec::kRecordKey, newest);
    int64_t sum = 0;
    for (const Json& t : j["playerTroops"]) sum += t["amount"].get<int64_t>();
    return sum;
  };

  // Quit in mid-battle: the save written on the way out holds the whole army.
  const std::vector<std::string> war = with({"--seconds", "100000", "--speed", "2", "--auto-war"});
  Game quit(war);
  ASSERT_NE(quit.WaitFor("展示玩家根"), std::string::npos) << quit.output;
  // Unlike Kill, this lets the game leave by itself: the exit code 0 and the new save depend on
  // it.
  quit.Terminate();
  ASSERT_EQ(quit.Wait(), 0) << quit.output;
  EXPECT_EQ(quit.output.find("玩家赢了"), std::string::npos) << "the battle was still on";
  EXPECT_EQ(quit.output.find("玩家输了"), std::string::npos) << "the battle was still on";
  EXPECT_EQ(armyOfNewest(), 8000);

  // Killed in mid-battle: the next run loads the army whole.
  Game killed(war);
  // This run starts from the save the quit left, so the 8000 troops checked at the end have passed
  // through both endings.
  ASSERT_NE(killed.WaitFor("展示玩家根"), std::string::npos) << killed.output;
  killed.Kill();
  Game after(with({"--seconds", "5"}));
  ASSERT_EQ(after.Wait(), 0) << after.output;
  const Json summary = Json::parse(after.output.substr(after.output.rfind("{\"passes\"")));
  EXPECT_EQ(summary["troops"], 8000);
  EXPECT_GT(summary["battleForce"].get<int64_t>(), 0);
}

namespace {

/// The summary a run printed last.
Json Summary(const std::string& output) {
  const size_t at = output.rfind("{\"passes\"");
  return at == std::string::npos ? Json() : Json::parse(output.substr(at, output.find('\n', at) - at));
}

/// Every file under folder with its size and time, and every temporary part left: what a run touched.
std::map<std::string, std::pair<uintmax_t, stdfs::file_time_type>> Snapshot(const stdfs::path& folder) {
  std::map<std::string, std::pair<uintmax_t, stdfs::file_time_type>> files;
  for (const auto& e : stdfs::recursive_directory_iterator(folder))
    if (e.is_regular_file()) files[e.path().string()] = {e.file_size(), e.last_write_time()};
  return files;
}

}  // namespace

TEST_F(SaveRun, ARelativeDataFolderIsTakenFromTheFolderTheGameStartsIn) {
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::vector<std::string> env;
    stdfs::path data;  ///< under dir
  } cases[] = {
      {"--data-dir", {"--data-dir", "mydata"}, {}, "mydata"},
      {"a relative HOME", {}, {"HOME=home", "XDG_DATA_HOME"}, stdfs::path("home") / ".local" / "share" / "civ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts empty, so the two saves counted below are its own. The folder must exist
    // because the game is started in it.
    stdfs::remove_all(dir);
    stdfs::create_directories(dir);
    std::vector<std::string> options{"--headless", "--seconds", "5", "--summary"};
    options.insert(options.end(), c.options.begin(), c.options.end());
    Game game(options, Launch{dir.string(), c.env});
    ASSERT_EQ(game.Wait(), 0) << game.output;
    const Json summary = Summary(game.output);
    ASSERT_TRUE(summary["saveFile"].is_string()) << game.output;
    const stdfs::path saved = summary["saveFile"].get<std::string>();
    EXPECT_TRUE(saved.is_absolute()) << saved;
    // The relative name has to resolve against the start folder: "mydata" becomes
    // dir/mydata/Files.
    EXPECT_EQ(saved.parent_path(), dir / c.data / "Files");
    EXPECT_EQ(SaveFiles(dir / c.data).size(), 2u) << "the new world's save and the save on leaving";
    for (const auto& [file, info] : Snapshot(dir))
      EXPECT_EQ(file.find(".part"), std::string::npos) << "a temporary left: " << file;
  }
}

TEST_F(SaveRun, ASecondGameOnTheSameFolderLeavesItAloneAndTheFirstSavesOnAHangUp) {
  // The first plays in real time: after its boot it writes nothing until it leaves.
  Game first({"--headless", "--seconds", "100000", "--speed", "1", "--log", "--summary", "--data-dir", dir.string()});
  ASSERT_NE(first.WaitFor("保存成功"), std::string::npos) << first.output;
  auto before = Snapshot(dir);
  // Waits at most 40 x 0.5 s = 20 s and stops at the first two equal snapshots. A write by the
  // first game after this point would be blamed on the second.
  for (int i = 0; i < 40; ++i) {  // until the rest of its boot has written what it writes
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    auto now = Snapshot(dir);
    if (now == before) break;
    before = std::move(now);
  }

  Game second({"--headless", "--seconds", "5", "--log", "--data-dir", dir.string()});
  EXPECT_EQ(second.Wait(), 2) << second.output;
  // An exact match, although --log is on: the refusal has to come before any other output.
  EXPECT_EQ(second.output, "civ: the data folder " + dir.string() + " is in use by another game; leaving\n");
  EXPECT_EQ(Snapshot(dir), before) << "the second game touched the folder";

  first.Signal(SIGHUP);
  EXPECT_EQ(first.Wait(), 0) << first.output;
  const Json summary = Summary(first.output);
  ASSERT_TRUE(summary["saveFile"].is_string()) << first.output;
  EXPECT_EQ(stdfs::path(summary["saveFile"].get<std::string>()), SaveFiles().front());
  EXPECT_EQ(SaveFiles().size(), 2u) << "the new world's save and the save on the hang-up";
}

TEST_F(SaveRun, ALeavingSaveThatFailsSaysWhyAndFailsTheRun) {
  struct Case {
    const char* name;
    std::function<void()> spoil;
    // Handed to the child at launch. RLIM_INFINITY leaves file sizes free, while 4096 lets the
    // folder be made but stops a file from growing past 4 KiB.
    rlim_t fileSizeLimit;
  } cases[] = {
      {"the save folder is a file", [this] { std::ofstream(dir / "Files") << "x"; }, RLIM_INFINITY},
      {"the data folder is a file", [this] {
         stdfs::remove_all(dir);
         std::ofstream(dir) << "x";
       }, RLIM_INFINITY},
      {"a file-size limit", [] {}, 4096},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Also clears the case before, which may have left a plain file in the folder's place;
    // remove_all deletes either kind.
    stdfs::remove_all(dir);
    stdfs::create_directories(dir);
    c.spoil();
    Game game({"--headless", "--seconds", "2", "--summary", "--data-dir", dir.string()}, Launch{"", {}, c.fileSizeLimit});
    EXPECT_EQ(game.Wait(), 1) << game.output;
    EXPECT_TRUE(Summary(game.output)["saveFile"].is_null()) << game.output;
    const std::string line = "civ: cannot save the game in " + (dir / "Files").string() + ": ";
    size_t lines = 0;
    // Every "civ: " in the output must begin the full message with the Files path. More than one
    // such line is allowed, since more than one save may fail in a run.
    for (size_t at = game.output.find("civ: "); at != std::string::npos; at = game.output.find("civ: ", at + 1)) {
      EXPECT_EQ(game.output.compare(at, line.size(), line), 0) << game.output.substr(at, 200);
      ++lines;
    }
    EXPECT_GE(lines, 1u) << game.output;
  }
}

TEST_F(SaveRun, ADamagedNewestSaveSaysOnStandardErrorThatItWasSetAsideAndThatNothingIsSaved) {
  Game first({"--headless", "--seconds", "2", "--data-dir", dir.string()});
  ASSERT_EQ(first.Wait(), 0) << first.output;
  ASSERT_FALSE(SaveFiles().empty());
  const stdfs::path newest = SaveFiles().front();
  const auto stamp = stdfs::last_write_time(newest);
  // Half the bytes under the same name: still listed as a save, but no longer decodable.
  stdfs::resize_file(newest, stdfs::file_size(newest) / 2);
  stdfs::last_write_time(newest, stamp);  // still the newest
  const size_t before = SaveFiles().size();

  // Without --log: the one line is all the run says.
  Game second({"--headless", "--seconds", "2", "--data-dir", dir.string()});
  EXPECT_EQ(second.Wait(), 0) << second.output;
  const std::string aside = newest.string() + DataManager::kDamagedSuffix;
  EXPECT_TRUE(stdfs::exists(aside));
  size_t lines = 0;
  for (size_t at = second.output.find("civ: "); at != std::string::npos; at = second.output.find("civ: ", at + 1)) {
    const std::string line = second.LineAt(at);
    EXPECT_NE(line.find("cannot read the save"), std::string::npos) << line;
    EXPECT_NE(line.find("kept as " + aside), std::string::npos) << line;
    EXPECT_NE(line.find("nothing is saved this run"), std::string::npos) << line;
    ++lines;
  }
  EXPECT_EQ(lines, 1u) << second.output;
  // The damaged file has left the listing under its new name, and no save has joined it: with two
  // saves before, one remains.
  EXPECT_EQ(SaveFiles().size(), before - 1) << "nothing written";
}
