// The executable against a loopback game server: login, a chat line, a money grant, a bug report with the save.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "core/game_saver.h"
#include "engine/json.h"
#include "engine/storage/paths.h"
#include "engine/storage/save_file.h"
#include "services/net/server_settings.h"
#include "services/net/wire_game_types.h"
#include "support/game_process.h"
#include "support/loopback_game_server.h"

namespace stdfs = std::filesystem;

TEST(NetRun, LogsInChatsTakesAGrantAndReportsAnErrorWithItsSave) {
  // The process id keeps parallel runs out of each other's folder, and the removal clears what an
  // earlier process with the same id may have left.
  const stdfs::path dir = stdfs::temp_directory_path() / ("civ_net_run_" + std::to_string(getpid()));
  stdfs::remove_all(dir);
  // The debug switch is on in the settings file, so the game reports its errors to the server.
  engine::Paths::SetPersistentDataPath(dir);
  ServerSettings settings;
  settings.openDebug = true;
  // Has to be on disk before the game starts below: the child process shares nothing with this one
  // but the data folder.
  SaveFile::Save(ServerSettings::kKey, settings, GameSaver::ConfigSettings());

  LoopbackGameServer server;
  server.On("Login", [](const net::WireCall&, LoopbackGameServer& s) {
    s.SendCall("LoginCallback", {net::Param(true), net::Param(std::string("欢迎"))});
  });
  // At speed 1 the 100000 seconds far outlast the test, so the run ends by the Terminate below and
  // not by itself.
  Game game({"--headless", "--seconds", "100000", "--speed", "1", "--data-dir", dir.string(), "--server",
             "127.0.0.1:" + std::to_string(server.Port()), "--chat", "你好", "--log", "--summary"});

  auto said = [&] {
    for (const auto& r : server.records())
      if (r.call.method == "Chat" && !r.call.params.empty() && r.call.params[0].value.text == "你好") return true;
    return false;
  };
  ASSERT_TRUE(server.WaitFor(said, 60000)) << game.output;

  // Thirty digits, beyond the 19 of a signed 64-bit integer, so the amount travels as text.
  const std::string grant = "123456789012345678901234567890";
  server.SendCall("ChangePoint", {net::Param(std::string("money")), net::Param(grant)});
  ASSERT_NE(game.WaitFor("收到调用:ChangePoint"), std::string::npos) << game.output;

  // Once a save file exists, a correction that does not parse is an error in the game: it is reported
  // with the save file attached.
  auto saveFiles = [&] {
    std::vector<stdfs::path> out;
    // With the error code, a folder not yet created gives an empty list instead of an exception,
    // so the polling can start early.
    std::error_code ec;
    for (const auto& e : stdfs::directory_iterator(dir / "Files", ec))
      if (e.path().extension() == ".sav") out.push_back(e.path());
    return out;
  };
  // Up to 600 polls of 100 ms, about a minute.
  for (int i = 0; i < 600 && saveFiles().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_FALSE(saveFiles().empty()) << game.output;
  server.SendCall("AddPoint", {net::Param(std::string("money")), net::Param(std::string("a lot"))});
  auto uploaded = [&] {
    for (const auto& [id, f] : server.uploads())
      if (f.bytes.size() == f.total) return true;
    return false;
  };
  ASSERT_TRUE(server.WaitFor(uploaded, 60000)) << game.output;

  game.Terminate();
  EXPECT_EQ(game.Wait(), 0) << game.output;
  const size_t at = game.output.find("{\"passes\"");
  ASSERT_NE(at, std::string::npos) << game.output;
  const Json summary = Json::parse(game.LineAt(at));
  // Only the length is compared, since the balance may move while the game runs on: a small income
  // still leaves 30 digits.
  EXPECT_GE(summary["money"].get<std::string>().size(), grant.size()) << "the grant set the money";

  bool reported = false;
  for (const auto& r : server.Records())
    if (r.call.method == "ReportBug") reported = r.call.params.at(0).value.text.find("AddPoint") != std::string::npos;
  EXPECT_TRUE(reported);
  // The wait for a complete upload has passed, so the map has a first entry.
  const auto file = server.Uploads().begin()->second;
  std::ifstream in(dir / "Files" / file.name, std::ios::binary);
  ASSERT_TRUE(in) << file.name;
  const std::string disk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Compared inside EXPECT_TRUE so that a mismatch does not print both files byte by byte.
  EXPECT_TRUE(net::Bytes(disk.begin(), disk.end()) == file.bytes) << "the save file arrives whole";
  stdfs::remove_all(dir);
}
