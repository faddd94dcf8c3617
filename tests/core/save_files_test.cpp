// Save files: names and order, the ten kept, the new world, backups, unreadable files, the save guard, legacy keys.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "city/building.h"
#include "core/backups.h"
#include "core/data_manager.h"
#include "core/game_saver.h"
#include "core/get_time.h"
#include "core/loading_text.h"
#include "core/player_info.h"
#include "core/save_codec.h"
#include "engine/datetime.h"
#include "engine/frame_loop.h"
#include "engine/log.h"
#include "engine/storage/fs.h"
#include "engine/storage/paths.h"
#include "engine/storage/prefs.h"
#include "shell/massage_window.h"
#include "shell/sound_manager.h"
#include "support/small_world.h"
#include "support/temp_dir.h"

namespace stdfs = std::filesystem;

namespace {

// Each test plays one or more starts of the game against the same folder. The files carry over
// from one start to the next, while saver and manager are null until NewScene and point at the
// newest scene's components after it.
struct SaveFiles : ::testing::Test {
  stdfs::path dir;
  std::vector<std::string> logs;
  uint64_t logToken = 0;
  std::shared_ptr<engine::VirtualWallClock> clock;
  GameSaver* saver = nullptr;
  DataManager* manager = nullptr;

  void SetUp() override {
    dir = civtest::TempDir("save_files");
    // A run that ended before its TearDown may have left files behind, and they would change the
    // counts and the newest file.
    stdfs::remove_all(dir);
    engine::Paths::SetPersistentDataPath(dir);
    GetTime::SetEndpoint("");
    // Save names are made from this clock, to the second. Two saves without an Advance between
    // them therefore ask for the same name, which the naming test relies on.
    clock = std::make_shared<engine::VirtualWallClock>(DateTime::FromCivil(2025, 3, 4, 9, 0, 0).Ticks());
    engine::SetWallClock(clock);
    logToken = engine::LogStream().Subscribe(
        [this](const std::string& m, const std::string&, engine::LogType) { logs.push_back(m); });
  }
  void TearDown() override {
    engine::LogStream().Unsubscribe(logToken);
    stdfs::remove_all(dir);
  }

  /// The toasts posted so far.
  static const std::vector<std::string>& Toasts() { return MassageWindow::msg; }

  /// A fresh game scene: a small world, the saver and the save-file manager.
  void NewScene() {
    // The old scene is cleared before the new one is built. Calling NewScene again is how a test
    // plays the next start of the game: the folder and the preferences are left alone.
    engine::FrameLoop::Reset();
    civtest::BuildSmallWorld();
    engine::SceneObject* o = engine::CreateObject("GameSaver");
    saver = o->AddComponent<GameSaver>();
    manager = o->AddComponent<DataManager>();
    // The saver reaches the save files through this pointer, so it is set before the first frame
    // is stepped.
    saver->dataManager = manager;
  }
  /// A fresh scene whose boot runs to its end.
  void RunBoot() {
    NewScene();
    // At most 3000 frames of 1/60 s, or 50 seconds of game time, so a boot that hangs fails the
    // test instead of blocking it. The assertion below leaves this helper only; the calling test
    // runs on after it fails.
    for (int i = 0; i < 3000 && !saver->bootDone; ++i) engine::FrameLoop::Step(1.0f / 60);
    ASSERT_TRUE(saver->bootDone);
  }
  bool Logged(const std::string& part) const {
    // A part of a line is enough, and the search covers all lines since the logs were last
    // cleared. A test with several starts must clear them if an earlier start could have logged
    // the same text.
    return std::any_of(logs.begin(), logs.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
  }
  stdfs::path Files() const { return dir / "Files"; }
  /// A save file written as an earlier build would have: a record with this counter, stamped at minute m.
  stdfs::path WriteFile(const std::string& name, int32_t index, int minute) {
    GameData d;
    // The counter doubles as the file's mark: after a load, upLoadIndex tells which file was read.
    // Money follows it, so index 7 gives "1007".
    d.upLoadIndex = index;
    d.money = std::to_string(1000 + index);
    const stdfs::path p = Files() / name;
    SaveCodec::WriteFile(p, d);
    // Writing sets the file's time to the present, so the stamp has to come after it.
    Stamp(p, minute);
    return p;
  }
  /// Sets the file's stamp to 2025-01-01 plus minute minutes.
  static void Stamp(const stdfs::path& p, int minute) {
    const int64_t ticks = DateTime::FromCivil(2025, 1, 1).AddSeconds(minute * 60.0).Ticks();
    // A tick is 100 nanoseconds, hence the factor. The ticks are first counted from the Unix
    // epoch, then moved to the file system's own clock, whose epoch may differ.
    const auto ns = std::chrono::nanoseconds((ticks - DateTime::kUnixEpochTicks) * 100);
    stdfs::last_write_time(p, std::chrono::file_clock::from_sys(std::chrono::sys_time<std::chrono::nanoseconds>(ns)));
  }
  static GameData Read(const stdfs::path& p) { return *SaveCodec::ReadFile(p); }
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    // The order is that of ListSaveFiles, newest first, so front() is the newest file.
    for (const auto& f : DataManager::ListSaveFiles()) out.push_back(f.path.filename().string());
    return out;
  }
};

}  // namespace

TEST_F(SaveFiles, NoFileMakesANewWorldThatKeepsItsStartBuildings) {
  RunBoot();
  EXPECT_EQ(LoadingDeltialText::Instance()->totalProgress, 298);
  EXPECT_TRUE(Logged("无任何存档，跳出读取流程"));
  // The boot itself writes the new world once, so a file exists before the player does anything.
  // The pause further down adds the second.
  ASSERT_EQ(Names().size(), 1u);
  EXPECT_EQ(GameData::I().Money(), BigInteger(PlayerInfo::Instance()->startFounds));
  EXPECT_TRUE(saver->haveFile);

  // The start buildings stay on the map once (not rebuilt by the cell restoration) and reach every save.
  EXPECT_EQ(Building::allbuildings.size(), 2u);
  saver->OnApplicationPause(true);
  ASSERT_EQ(Names().size(), 2u);
  for (const auto& f : DataManager::ListSaveFiles()) {
    const GameData d = Read(f.path);
    EXPECT_EQ(d.cellDataListNew.size(), 16u) << f.path;
    int built = 0;
    // Cells without a building have an empty buildingID, so this counts the built ones: 2 of the
    // 16 in both files.
    for (const auto& c : d.cellDataListNew) built += c->buildingID.empty() ? 0 : 1;
    EXPECT_EQ(built, 2) << f.path;
  }

  // The next start loads that world and puts both buildings back.
  RunBoot();
  EXPECT_TRUE(Logged("读取成功"));
  // Four here would mean that the start buildings were placed again on top of the restored ones,
  // or that the last scene's buildings were still listed.
  EXPECT_EQ(Building::allbuildings.size(), 2u);
}

// File i has counter i, minute i and the hour 12 - i in its name. The oldest is thus named
// 12_00_00 and the newest 1_00_00, so an order taken from the names would load and prune the wrong
// files. Of twelve files the two oldest, 12 and 11, must go.
TEST_F(SaveFiles, TwelveFilesKeepTheTenNewestAndLoadTheNewestByStamp) {
  // Names on a 12-hour clock do not sort by time: the stamps decide.
  for (int i = 0; i < 12; ++i) WriteFile("kyfile_25_01_01_" + std::to_string(12 - i) + "_00_00.sav", i, i);
  NewScene();
  // OnStart alone covers the choice of file, the load and the pruning; no frame has to be stepped.
  manager->OnStart();
  EXPECT_EQ(GameData::I().upLoadIndex, 11);
  const auto names = Names();
  ASSERT_EQ(names.size(), 10u);
  EXPECT_EQ(std::count(names.begin(), names.end(), "kyfile_25_01_01_12_00_00.sav"), 0) << "the oldest went";
  EXPECT_EQ(std::count(names.begin(), names.end(), "kyfile_25_01_01_11_00_00.sav"), 0);
  EXPECT_EQ(names.front(), "kyfile_25_01_01_1_00_00.sav");
}

TEST_F(SaveFiles, RepeatedNamesNeverOverwriteAndSavesStayInOrder) {
  // 15:07:09 becomes 03_07_09 with no mark for morning or afternoon, so a save twelve hours later
  // on the same day asks for a name already taken.
  EXPECT_EQ(DataManager::SaveFileName(DateTime::FromCivil(2025, 3, 4, 15, 7, 9)), "kyfile_25_03_04_03_07_09.sav");
  const std::string name = DataManager::SaveFileName(DateTime::Now());
  // Cuts the four characters of ".sav", leaving the stem to which a suffix is added.
  const std::string base = name.substr(0, name.size() - 4);
  NewScene();
  manager->haveRecord = true;
  for (int i = 0; i < 3; ++i) {
    // The three saves fall in the same second and are marked 0, 100 and 200. The fourth, twelve
    // hours on, is marked 300. Had one replaced another, fewer than four files would be left and a
    // mark would be missing.
    GameData::I().upLoadIndex = 100 * i;  // the file keeps the count before the save
    ASSERT_TRUE(manager->Save());
  }
  clock->Advance(12 * 3600);  // same name on the 12-hour clock
  GameData::I().upLoadIndex = 300;
  ASSERT_TRUE(manager->Save());
  const auto files = DataManager::ListSaveFiles();
  ASSERT_EQ(files.size(), 4u);
  // The first save holds the plain name and the fourth got _4. Listed newest first, the marks must
  // run 300, 200, 100, 0, which shows that the suffixes do not upset the order.
  EXPECT_EQ(files[0].path.filename(), base + "_4.sav");
  EXPECT_EQ(files[3].path.filename(), name);
  for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(Read(files[i].path).upLoadIndex, 300 - 100 * int(i));
}

TEST_F(SaveFiles, TheFifthSaveStartsACloudUploadAndItsFileHoldsTheCountBefore) {
  // Counts lines that equal the text exactly, unlike Logged, so a longer message containing it
  // does not add to the count.
  const auto uploads = [this] { return std::count(logs.begin(), logs.end(), "开始上传"); };
  NewScene();
  for (int i = 1; i <= 5; ++i) {
    ASSERT_TRUE(manager->Save());
    EXPECT_EQ(uploads(), i == 5 ? 1 : 0);
    // One second more gives the next save a name of its own.
    clock->Advance(1);
  }
  EXPECT_EQ(GameData::I().upLoadIndex, 5);
  // The record is written before the counter goes up. The fifth file therefore holds 4 while the
  // live record already says 5.
  EXPECT_EQ(Read(DataManager::NewestSaveFile()).upLoadIndex, 4);
  EXPECT_EQ(std::count(Toasts().begin(), Toasts().end(), "开始云端备份存档"), 1);
  EXPECT_EQ(std::count(Toasts().begin(), Toasts().end(), "保存成功"), 5);
}

TEST_F(SaveFiles, ABackupIsLoadedOnlyFromTheSaveAndCloudFolders) {
  WriteFile("kyfile_old.sav", 1, 1);
  WriteFile("kyfile_new.sav", 2, 2);
  stdfs::create_directories(dir / "cloudSave");
  SaveCodec::WriteFile(dir / "cloudSave" / "[云端]a.sav", GameData{});
  SaveCodec::WriteFile(dir / "elsewhere.sav", GameData{});
  // The folders are told apart by the counter: 1 is the older save, asked for by name; 2 is the
  // newest, taken when the request is refused. The path with ".." starts with the save folder's
  // own path yet leads out of it, so comparing the beginning of the text would not be enough.
  struct Case {
    std::string path;
    int32_t expected;  // upLoadIndex of the record loaded; -1: the cloud file (0)
  } cases[] = {
      {(Files() / "kyfile_old.sav").string(), 1},
      {(dir / "cloudSave" / "[云端]a.sav").string(), 0},
      {(dir / "elsewhere.sav").string(), 2},                          // outside: the newest instead
      {(Files() / ".." / "elsewhere.sav").string(), 2},               // a way out of the folder
      {(Files() / "missing.sav").string(), 2},
      {"", 2},
  };
  for (const Case& c : cases) {
    PlayerPrefs::SetString("backUpAdd", c.path);
    NewScene();
    manager->OnStart();
    EXPECT_EQ(GameData::I().upLoadIndex, c.expected) << c.path;
    // The request counts for one start: it is removed whether it was followed or refused. A
    // refused one is also no failed load, since the newest save stands in for it.
    EXPECT_FALSE(PlayerPrefs::HasKey("backUpAdd")) << c.path;
    EXPECT_FALSE(manager->loadFailed) << c.path;
  }
}

TEST_F(SaveFiles, AnUnreadableNewestFileIsKeptAsideAndNothingIsSavedOverTheOthers) {
  struct Case {
    const char* name;
    std::function<void(const stdfs::path&)> spoil;
  } cases[] = {
      {"truncated", [](const stdfs::path& p) { stdfs::resize_file(p, stdfs::file_size(p) / 2); }},
      {"garbage", [](const stdfs::path& p) { std::ofstream(p, std::ios::binary) << "not a save at all"; }},
      {"wrong key",
       [](const stdfs::path& p) {
         // The file stays well formed and readable, but the record's key is not in it. It is
         // deleted first because a file can hold several keys, and the record would otherwise
         // remain beside the new one.
         SaveSettings s;
         s.path = p.string();
         SaveFile::DeleteFile(s);
         SaveFile::Save("other", 1, s);
       }},
      {"wrong password",
       [](const stdfs::path& p) {
         SaveSettings s{p.string(), true, "another password"};
         SaveFile::DeleteFile(s);
         SaveFile::Save(SaveCodec::kRecordKey, GameData{}, s);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    stdfs::remove_all(dir);
    // Ten good files and the bad one make eleven, one more than are kept. A start that went on to
    // prune after the failure would cost a good file, and the count of ten below would show it.
    for (int i = 0; i < 10; ++i) WriteFile("kyfile_good_" + std::to_string(i) + ".sav", i, i);
    const stdfs::path bad = WriteFile("kyfile_bad.sav", 99, 30);
    c.spoil(bad);
    // Spoiling rewrites the file and so changes its time. The stamp is set again to keep it the
    // newest, later than minutes 0 to 9 of the good ones, so that the load tries it first.
    Stamp(bad, 30);
    logs.clear();

    RunBoot();
    EXPECT_TRUE(manager->loadFailed);
    // The backup list is shown once (without a window: its rows go to the log).
    const auto listed =
        std::count_if(logs.begin(), logs.end(), [](const std::string& l) { return l.rfind("备份 ", 0) == 0; });
    // Equality catches both a list that never appears and one shown twice.
    EXPECT_EQ(static_cast<size_t>(listed), BackupFiles::List().size());
    // The boot still runs to its end after the failure; haveFile staying false tells that no
    // record stands behind the scene.
    EXPECT_FALSE(saver->haveFile);
    EXPECT_TRUE(Logged("kyfile_bad.sav")) << "the log names the file";
    EXPECT_TRUE(Logged("读取失败 请恢复备份文件"));
    EXPECT_TRUE(stdfs::exists(bad.string() + ".damaged"));
    ASSERT_EQ(Names().size(), 10u) << "nothing pruned, nothing saved";
    saver->OnApplicationPause(true);  // would save the empty record
    saver->Save();
    EXPECT_EQ(Names().size(), 10u);

    // The next start loads the newest good file; the damaged one is never pruned.
    WriteFile("kyfile_good_10.sav", 10, 40);
    RunBoot();
    EXPECT_EQ(GameData::I().upLoadIndex, 10);
    // The load works again and so does the pruning: eleven good files are back down to ten. The
    // .damaged file is not among them, since its name no longer counts as a save.
    EXPECT_EQ(Names().size(), 10u);
    EXPECT_TRUE(stdfs::exists(bad.string() + ".damaged"));
  }
}

TEST_F(SaveFiles, ASaveThatFailsReleasesItsGuardAndDoesNotCount) {
  NewScene();
  // The write fails just before the new file would take its final name, so no save file appears.
  // The switch is not part of the scene and outlives it, which is why the test turns it off again
  // itself.
  engine::fs::SetFailBeforeRenameForTest(true);
  EXPECT_FALSE(manager->Save());
  EXPECT_TRUE(Logged("保存失败"));
  // A guard left set would turn away later saves in this scene, as the last part of this test
  // shows with the flag set by hand.
  EXPECT_FALSE(manager->isSaving);
  EXPECT_EQ(GameData::I().upLoadIndex, 0);
  engine::fs::SetFailBeforeRenameForTest(false);
  EXPECT_TRUE(manager->Save());
  EXPECT_EQ(Names().size(), 1u);

  // Nothing else runs at the same time here, so the flag is set directly. The call must come back
  // false, tell the player, and write no file.
  manager->isSaving = true;  // a save under way
  EXPECT_FALSE(manager->Save());
  EXPECT_EQ(Toasts().back(), "正在保存,请勿重复保存");
  EXPECT_EQ(Names().size(), 1u);
}

TEST_F(SaveFiles, LegacyRecordIsConvertedOnceAndTheSaveFilesAreReadAfterwards) {
  // The old format kept its record under two keys of one encrypted file. Both are written with the
  // settings the conversion uses, or it could not open them.
  SaveSettings legacy = SaveFile::Default();
  legacy.encrypt = true;
  legacy.password = DataManager::legacyPassword;
  GameData old;
  old.money = "777";
  // The old record keeps its cells in the cellDatas map, whereas the new files use
  // cellDataListNew. The test follows this one farm from the first to the second.
  old.cellDatas[Int2(0, 1)] = CellData{CellType::StoneCell, Location(0, 1), BuildingType::Farm, "", 3, true, 0, false};
  SaveFile::Save("gameData", old, legacy);
  SaveFile::Save("gameDataBack", old, legacy);

  NewScene();
  ASSERT_TRUE(manager->HasOldSave());
  manager->OnStart();
  EXPECT_TRUE(Logged("旧文件已转换为新文件"));
  EXPECT_FALSE(manager->HasOldSave()) << "both legacy keys are gone";
  ASSERT_EQ(Names().size(), 1u);
  // Checks the file and not only the live record: a conversion that dropped the old keys without
  // writing the data out would lose the world at the next start.
  const GameData converted = Read(DataManager::NewestSaveFile());
  EXPECT_EQ(converted.money, "777");
  ASSERT_EQ(converted.cellDataListNew.size(), 1u) << "the old cells are in the file";
  EXPECT_EQ(converted.cellDataListNew[0]->buildingType, BuildingType::Farm);

  // Later starts load the save files.
  GameData::I().money = "0";
  NewScene();
  manager->OnStart();
  // The live money was set to "0" before this start, so "777" can only have come from the
  // converted file.
  EXPECT_EQ(GameData::I().money, "777");

  // A file left with the back key alone no longer keeps the saves from loading.
  SaveFile::Save("gameDataBack", old, legacy);
  // 200000 minutes are 138 days and some 21 hours, which puts the stamp on 19 May 2025, past the
  // fixture clock's 4 March.
  WriteFile("kyfile_later.sav", 5, 200000);  // later than the converted file
  NewScene();
  manager->OnStart();
  EXPECT_EQ(GameData::I().upLoadIndex, 5);
  // The missing main key is logged, and the start then goes on to the newest save, here the one
  // with counter 5.
  EXPECT_TRUE(Logged("读取旧存档出现问题,key不存在"));
}

TEST_F(SaveFiles, TheRestartPreferenceMakesOneNewWorld) {
  WriteFile("kyfile_a.sav", 7, 1);
  // The preference outranks the save files: kyfile_a.sav with counter 7 is there but not loaded.
  // It stays on disk beside the new world's file, and the key is removed so that the next start
  // does not begin again.
  PlayerPrefs::SetInt("重开", 5);
  NewScene();
  manager->OnStart();
  EXPECT_FALSE(PlayerPrefs::HasKey("重开"));
  EXPECT_EQ(GameData::I().upLoadIndex, 1) << "a new world, saved once";
  EXPECT_EQ(Names().size(), 2u);
}

// ---- reading hostile files ----

TEST_F(SaveFiles, FieldsMissingOrOfTheWrongTypeKeepTheirDefaults) {
  Json cell = CellData{CellType::CowCell, Location(1, 2), BuildingType::None, "农田", 2, true, 0.5f, false};
  Json j = Json::object();
  j["money"] = "42";
  j["techPoint"] = "many";       // wrong type
  j["kyType"] = 99;              // no such civilisation
  j["playerTroops"] = "troops";  // wrong type
  // One number among the texts costs the whole list, which comes back empty. The cell list below
  // is treated differently and loses only its bad entry.
  j["gdps"] = Json::array({"1", 2});
  j["matketRefreshTime"] = 1e300;  // beyond any number field
  j["leaveTime"] = Json{{"ticks", -5}};
  j["cellDataListNew"] = Json::array({cell, "junk", cell});
  j["legacyData"] = Json{{"recrewTime", 12}, {"playerName", 3}, {"legacyPoint", 5}};
  j["officalData"] = 7;
  std::vector<std::string> problems;
  const auto d = SaveCodec::FromJson(j, problems);
  EXPECT_EQ(d->money, "42");
  EXPECT_EQ(d->techPoint, 0);
  EXPECT_EQ(d->kyType, CiviliztionType::None);
  EXPECT_TRUE(d->playerTroops.empty());
  EXPECT_TRUE(d->gdps.empty());
  EXPECT_TRUE(d->leaveTime.IsMin());
  // The test asks only that the time stays within this bound, so both a clamped value and the
  // default pass. The field is left out of the names expected in the problems for the same reason.
  EXPECT_LE(d->matketRefreshTime, 2147483648.0f);
  EXPECT_EQ(d->legacyData.recrewTime, 12) << "a bad field of an inner record costs only itself";
  EXPECT_EQ(d->legacyData.legacyPoint, 5);
  EXPECT_EQ(d->legacyData.playerName, "");
  ASSERT_EQ(d->cellDataListNew.size(), 2u) << "one bad cell costs only itself";
  // The good cells close up: entry 2 of the document becomes entry 1 of the record. The problem
  // text still gives the document's index, cellDataListNew[1], for the junk between them.
  EXPECT_EQ(d->cellDataListNew[1]->buildingID, "农田");
  std::string all;
  for (const auto& p : problems) all += p + "\n";
  for (const char* field : {"techPoint", "kyType", "playerTroops", "gdps", "leaveTime", "cellDataListNew[1]",
                            "legacyData.playerName", "officalData"})
    EXPECT_NE(all.find(field), std::string::npos) << field;
  // Defaults fill in for fields, not for a whole record. A null or an array in its place throws,
  // so the caller can treat the file as unreadable instead of starting from an empty world.
  EXPECT_THROW(SaveCodec::FromJson(Json(nullptr), problems), SaveError);
  EXPECT_THROW(SaveCodec::FromJson(Json::array(), problems), SaveError);
}

// ---- the record's own writer and reader ----

namespace {

/// A plain save file holding content, built byte by byte as the save library lays it out.
void PutPlainFile(const stdfs::path& p, const std::string& content) {
  // The length is given because the header ends in a zero byte, where a plain C string would stop.
  // The six header bytes and the 32 of the digest put the content at offset 38.
  std::string file = std::string("CIVS\x01\x00", 6);
  unsigned char digest[32];
  // The digest covers the header and the content together. With it correct, a file made here
  // passes the integrity check, and the reader has to judge the content itself.
  const std::string hashed = file + content;
  EVP_Digest(hashed.data(), hashed.size(), digest, nullptr, EVP_sha256(), nullptr);
  file.append(reinterpret_cast<const char*>(digest), sizeof digest);
  ASSERT_TRUE(engine::fs::WriteFileAtomic(p, file + content));
}

/// The record as a comparable text.
std::string Text(const GameData& d) { return Json(d).dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace

/// Reading a file through the record reader gives what reading its whole document gives: the same record,
/// the same fields reported, the same error.
void ExpectReadsAsItsDocument(const stdfs::path& file, std::vector<std::string>& logs) {
  // The document route goes first and leaves either a text or an error kind; the reader's result
  // is then held against it. Exactly one of the two optionals is set unless something other than a
  // SaveError is thrown, which ends the test.
  std::vector<std::string> problems;
  std::optional<std::string> viaDocument;
  std::optional<SaveError::Kind> documentError;
  try {
    SaveSettings s;
    s.path = file.string();
    viaDocument = Text(*SaveCodec::FromJson(SaveFile::LoadJson(SaveCodec::kRecordKey, s), problems));
  } catch (const SaveError& e) {
    documentError = e.kind();
  }
  // Only what the reader logs from here on may count for the comparison of the reported fields.
  logs.clear();
  try {
    const std::string viaReader = Text(*SaveCodec::ReadFile(file));
    ASSERT_TRUE(viaDocument.has_value()) << "the reader read what the document did not";
    EXPECT_EQ(viaReader, *viaDocument);
  } catch (const SaveError& e) {
    ASSERT_TRUE(documentError.has_value()) << e.what();
    EXPECT_EQ(e.kind(), *documentError);
    // Both routes failed with the same kind, so there is no record and no list of fields left to
    // compare.
    return;
  }
  std::string expected;
  if (!problems.empty()) {
    expected = "存档 " + file.filename().string() + " 部分字段无法读取，已用默认值:";
    for (const auto& p : problems) expected += "\n  " + p;
  }
  std::string logged;
  for (const auto& l : logs)
    if (l.find("部分字段无法读取") != std::string::npos) logged = l;
  // With no problems both texts are empty, so a report where none is due fails as well as a
  // missing or differing one.
  EXPECT_EQ(logged, expected);
}

TEST_F(SaveFiles, TheRecordFileHoldsTheRecordsDocumentAndReadsBackAsIt) {
  GameData d;
  d.money = "12\xff";  // not UTF-8: replaced in the file, as any text
  d.techPoint = std::numeric_limits<int64_t>::min();
  d.gdps = {"1", "2"};
  // Picked for the edges of number writing: negative zero, the smallest and largest float, and
  // values JSON has no number for, which the Json library writes as null.
  const float floats[] = {0.0f, -0.0f, 1.0f, 0.1f, 0.15f, 1e-45f, 123456789.0f, 1e30f, 3.4028235e38f, -2.5e9f,
                          std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity()};
  const std::string texts[] = {"", "农田", "a\"b\\c\n\t", std::string("\x01\x1f\x7f", 3), "\xff\xfe", "\xc0\xaf",
                               "\xed\xa0\x80", "\xf0\x9f\x98\x80", "\xf4\x90\x80\x80", "\xe5\x86", "建筑_12\xe5"};
  // Runs to the longer of the two arrays, 13 floats against 11 texts, and wraps the shorter one,
  // so cell 11 takes the first text again. With the null pushed after cell 4 the list has 14
  // entries.
  for (size_t i = 0; i < std::size(floats) || i < std::size(texts); ++i) {
    CellData c;
    c.cellType = static_cast<CellType>(i == 3 ? 99 : static_cast<int>(i % 8));
    c.location = Location(i == 1 ? std::numeric_limits<int32_t>::min() : static_cast<int32_t>(i), -7);
    c.buildingType = static_cast<BuildingType>(i % 3);
    c.buildingID = texts[i % std::size(texts)];
    c.buildingLevel = i == 2 ? std::numeric_limits<int64_t>::max() : static_cast<int64_t>(i) * 11;
    c.isBuildingOpen = i % 2 == 0;
    c.adjoinAddtional = floats[i % std::size(floats)];
    c.isIndustry = i % 3 == 0;
    d.cellDataListNew.push_back(std::make_shared<CellData>(c));
    if (i == 4) d.cellDataListNew.push_back(nullptr);
  }
  const stdfs::path file = Files() / "kyfile_record.sav";
  SaveCodec::WriteFile(file, d);
  SaveSettings s;
  s.path = file.string();
  // The expected document is parsed from the dumped text and not taken from the record directly.
  // Dumping replaces bytes that are not UTF-8 and turns NaN and the infinities into null, so only
  // the parsed text equals what a file can hold.
  EXPECT_EQ(SaveFile::LoadJson(SaveCodec::kRecordKey, s), Json::parse(Text(d)));
  ExpectReadsAsItsDocument(file, logs);

  // And without cells at all.
  SaveCodec::WriteFile(file, GameData{});
  EXPECT_EQ(SaveFile::LoadJson(SaveCodec::kRecordKey, s), Json::parse(Text(GameData{})));
  ExpectReadsAsItsDocument(file, logs);
}

TEST_F(SaveFiles, TheRecordIsWrittenAsTheTextOfItsDocumentAndTheLiveMapAsACopyWouldBe) {
  GameData d;
  d.lastError = "a\"b\\c\n";
  d.money = "12\xff";
  d.upLoadIndex = -5;
  d.techPoint = std::numeric_limits<int64_t>::max();
  d.currentAge = AgeType::SteamAge;
  d.matketRefreshTime = std::numeric_limits<float>::quiet_NaN();
  d.matketMissionRefreshTime = 1e16f;
  d.saleCacah["木材"] = SaleRes{"木材", 5, 6, true};
  d.saleCacah["\x01"] = SaleRes{};
  d.cellList.push_back(CellData{});
  d.cellDatas[Int2(1, 2)].adjoinAddtional = 1e20f;
  d.firstEnableAgeType = {AgeType::StoneAge, static_cast<AgeType>(77)};
  d.sailDatas.push_back(SailData{});
  d.sailDatas.back().income = Res("香料", -40);
  d.legacyData.allresourceFixNew["铁"] = ResourceFix{2, 0.25f};
  d.legacyData.playerTroopFix[TroopType::Tank] = TroopFix{1, 2.5f, 0.0f, 3, -1.0f, 4};
  d.officalData.characterList["官职_1"] = Character{"甲", "铁", "C1", 2, "s", 3};
  d.dailyMissionData.lastSave = DateTime(638'000'000'000'000'000, DateTimeKind::Utc);
  d.dailyMissionData.war.push_back(RankListData{1, "玩家", 99});
  d.leaveTime = DateTime::FromCivil(2025, 6, 1, 12, 0, 0);
  d.troopsMis[TroopType::SpearMan] = 1.5f;
  d.allRanks[RankListType::War] = {RankListData{2, "乙", -3}};
  d.cChangce.emplace_back(7, "铜");
  d.uChance = {0, 1000};
  d.generalChangces.push_back(GeneralRarity{{"战术_1", "\xc0"}});
  d.allGenerals["G1"] = General{"将", {"t"}, "sprite", "G1", 4};
  d.allConquerDIc["征服_1"].allBuildings.push_back(ConquerBuildingData{"建筑_1", 3});
  d.banGame = true;
  for (int i = 0; i < 5; ++i) {
    auto c = std::make_shared<CellData>();
    c->cellType = static_cast<CellType>(i);
    c->location = Location(i, -i);
    c->buildingID = i == 2 ? "" : "建筑_" + std::to_string(i);
    c->buildingLevel = i * 1000;
    c->isBuildingOpen = i % 2 == 0;
    c->adjoinAddtional = 0.15f * static_cast<float>(i);
    c->isIndustry = i == 3;
    d.cellDataListNew.push_back(c);
  }

  // The file's content is the text the record's document gives, byte for byte.
  const stdfs::path file = Files() / "kyfile_text.sav";
  SaveCodec::WriteFile(file, d);
  const auto bytes = engine::fs::ReadFile(file);
  ASSERT_TRUE(bytes.has_value());
  // 38 bytes of header and digest come before the content. The assertion stops the test on a
  // shorter file, for which substr would throw.
  ASSERT_GT(bytes->size(), 38u);
  EXPECT_EQ(bytes->substr(38), "{\"kyData\":" + Text(d) + "}");

  // The live map's cells in place of the record's give the file a copy of the record after BeforeSave gives.
  d.AfterLoad();
  // The live map is made to differ from the record's list in two ways: a new cell at (9,9), and
  // level 77 instead of 1000 for the cell at (1,-1). Files written from the record's own, older
  // cells would not match.
  GameData::CellDataMap().insert(Int2(9, 9), std::make_shared<CellData>());
  GameData::CellDataMap().at(Int2(1, -1))->buildingLevel = 77;
  d.cellDataListNew.clear();
  GameData copy = d;
  // BeforeSave works on the copy, whose list was emptied above, so the cells it writes come from
  // the live map. The second write must give the same bytes straight from the map, without that
  // copy.
  copy.BeforeSave();
  const stdfs::path fromCopy = Files() / "kyfile_copy.sav";
  const stdfs::path fromLive = Files() / "kyfile_live.sav";
  SaveCodec::WriteFile(fromCopy, copy);
  SaveCodec::WriteFile(fromLive, d, GameData::CellDataMap());
  const auto copyBytes = engine::fs::ReadFile(fromCopy);
  const auto liveBytes = engine::fs::ReadFile(fromLive);
  ASSERT_TRUE(copyBytes.has_value() && liveBytes.has_value());
  EXPECT_EQ(*liveBytes, *copyBytes);
}

TEST_F(SaveFiles, CellListsTheGameDoesNotWriteReadAsTheirDocument) {
  // A cell exactly as the game writes it, with its fields in this order. The contents below join
  // it with cells that differ in some way, so that the reader meets both forms in one list.
  const std::string cell =
      R"({"cellType":1,"location":{"x":1,"y":2},"buildingType":0,"buildingID":"农田","buildingLevel":3,)"
      R"("isBuildingOpen":true,"adjoinAddtional":0.5,"isIndustry":false})";
  const std::string record = R"({"money":"5","cellDataListNew":[)" + cell + "," + cell + "]}";
  // Each entry is valid JSON, but with a twist: wrong types, missing or extra fields, numbers out
  // of range, keys given twice, keys spelt with an escape, or the list in another place. No result
  // is stated for them; whatever the whole document gives, an error included, the reader must give
  // too.
  const std::string contents[] = {
      R"({"kyData":)" + record + "}",
      R"({"kyData":{"cellDataListNew":[)" + cell + R"(,null,{}]}})",
      R"({"kyData":{"cellDataListNew":[)" + cell + R"(,{"cellType":"x"}]}})",
      R"({"kyData":{"cellDataListNew":[{"buildingLevel":2.5},)" + cell + "]}}",
      R"({"kyData":{"cellDataListNew":[{"extra":[1],"cellType":1}]}})",
      R"({"kyData":{"cellDataListNew":[{"location":[1,2]},{"location":{"x":1,"z":2}}]}})",
      R"({"kyData":{"cellDataListNew":[5,)" + cell + "]}}",
      R"({"kyData":{"cellDataListNew":{"a":1}}})",
      R"({"kyData":{"cellDataListNew":[)" + cell + R"(],"techPoint":"many","cellDataListNew":[null,)" + cell +
          "]}}",
      R"({"kyData":{"cellDataListNew":[)" + cell + R"(],"cellDataListNew":7}})",
      R"({"kyData":{"cellDataListNew":7,"cellDataListNew":[)" + cell + "]}}",
      R"({"kyData":{"cellDataListNew":[{"cellType":99,"buildingType":-4,"location":{"x":4294967297,"y":-1},)"
      R"("buildingLevel":18446744073709551615,"adjoinAddtional":1e300,"isBuildingOpen":null,"location":{"y":3}}]}})",
      R"({"kyData":{"cellDataListNew":[{"adjoinAddtional":3,"buildingID":null},{"isIndustry":1}]}})",
      R"({"kyData":{"cellDataListNew":[{"location":null,"buildingLevel":-9223372036854775808}]}})",
      R"({"kyData":{"cellDataListNew":[{"location":{"x":1,"y":2},"location":null,"buildingID":"a","buildingID":null,)"
      R"("isIndustry":true,"isIndustry":null},{"location":{"x":1,"x":null,"y":5}}]}})",
      R"({"kyData":[)" + cell + "]}",
      R"({"kyData":{"cellDataListNew":[)" + cell + R"(]},"kyData":)" + record + "}",
      R"({"kyData":)" + record + R"(,"kyData":{"money":"6"}})",
      R"({"other":1})",
      // Lists as the game writes them, in places or company where they are not the record's cells.
      R"({"other":{"cellDataListNew":[)" + cell + R"(]},"kyData":)" + record + "}",
      R"({"kyData":{"nested":{"cellDataListNew":[)" + cell + R"(]},"cellDataListNew":[null]}})",
      R"({"kyData":{"cellDataListNew":[)" + cell + R"(],"cellDataList\u004eew":[]}})",
      R"({"kyData":{"cellDataListNew":[)" + cell + R"(],"cellDataListNew" : [null]}})",
      R"({"kyData":{"cellDataListNew":[)" + cell + R"(],"x":[{"#":null}],"cellDataListNew":[{"#":null}]}})",
      R"({"kyData":{"cellDataListNew":[{"#":null}]}})",
      R"({"kyData":{"cellDataListNew":[{"cellType":-3,"location":{"x":-0,"y":-2147483649},"buildingType":7,)"
      R"("buildingID":"","buildingLevel":-12,"isBuildingOpen":false,"adjoinAddtional":-2.5E+3,"isIndustry":true},)"
      R"(null,{"cellType":1,"location":{"x":1,"y":2},"buildingType":0,"buildingID":"a","buildingLevel":1,)"
      R"("isBuildingOpen":true,"adjoinAddtional":1e-400,"isIndustry":false}]}})",
      R"({"kyData":{"cellDataListNew":[]}})",
  };
  const stdfs::path file = Files() / "kyfile_odd.sav";
  for (const std::string& content : contents) {
    SCOPED_TRACE(content);
    PutPlainFile(file, content);
    ExpectReadsAsItsDocument(file, logs);
  }
}

TEST_F(SaveFiles, TruncatedAndMutatedFilesEitherLoadOrReport) {
  // A record with something in most fields, written as a save file.
  GameData d;
  d.money = "123456789";
  d.currentAge = AgeType::IronAge;
  d.playerTroops = {Troop{"a", "", TroopType::SpearMan, AttackType::Near, 1, 2, 3, 30, 0, {}, 0},
                    Troop{"b", "", TroopType::SpearMan, AttackType::Near, 1, 2, 3, 12, 0, {}, 0}};
  d.saleCacah["木材"] = SaleRes{"木材", 1, 2, true};
  d.allSaleRes = {"石头"};
  d.officalData.allCharacter.push_back(Character{"x", "木材", "c1", 2, "s", 7});
  d.leaveTime = DateTime::FromCivil(2025, 1, 1);
  for (int i = 0; i < 20; ++i)
    d.cellDataListNew.push_back(std::make_shared<CellData>(
        CellData{CellType::TreeCell, Location(i / 4, i % 4), BuildingType::None, i % 2 ? "农田" : "", i, true, 0,
                 false}));
  const Json original = d;
  const stdfs::path file = Files() / "kyfile_fuzz.sav";
  SaveCodec::WriteFile(file, d);
  const std::string bytes = *engine::fs::ReadFile(file);

  // A fixed seed makes a failing round come back the same at the next run.
  std::mt19937 rng(20250304);
  // n must not be 0, since the remainder would be undefined. The callers pass sizes of things that
  // are not empty; the walk further down tests for this before it picks.
  auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
  // Values of each JSON kind, among them 4294967296, one past what 32 unsigned bits hold, and
  // doubles near the end of their range.
  const Json hostile[] = {nullptr, true, -1, 4294967296LL, -9.9e307, 1e308, "x", Json::array({1, "a"}),
                          Json::object({{"ticks", 9e18}}), Json::array({Json::array({99, 1})})};
  int loaded = 0;
  int reported = 0;
  NewScene();
  for (int round = 0; round < 400; ++round) {
    // Leaves no file from the round before, good or set aside, so the outcome depends on this
    // round's file alone.
    stdfs::remove_all(Files());
    if (round % 2 == 0) {
      // The bytes: cut short or flipped; the file's own checks must catch it.
      std::string spoilt = bytes;
      // Of the 400 rounds, 100 cut the file short (0, 4, 8, ...), 100 flip bytes (2, 6, ...), and
      // the 200 odd ones spoil the record's fields.
      if (round % 4 == 0) {
        spoilt.resize(pick(spoilt.size()));
      } else {
        // pick(255) gives 0 to 254, so the mask is 1 to 255 and a flip always changes its byte; a
        // mask of 0 would do nothing.
        for (int k = 0; k < 3; ++k) spoilt[pick(spoilt.size())] ^= static_cast<char>(1 + pick(255));
      }
      ASSERT_TRUE(engine::fs::WriteFileAtomic(file, spoilt));
    } else {
      // The record: well-formed files whose fields hold anything at all.
      Json j = original;
      for (int k = 0; k < 4; ++k) {
        auto it = j.begin();
        std::advance(it, static_cast<long>(pick(j.size())));
        Json* target = &it.value();
        // From a random top-level field the walk goes one level deeper with an even chance each
        // time, and stops at a plain value or an empty container. Whole fields and single inner
        // values are thus both replaced. The record itself is never the target, so j stays an
        // object for the next pick.
        while (target->is_structured() && !target->empty() && pick(2) == 0) {
          auto inner = target->begin();
          std::advance(inner, static_cast<long>(pick(target->size())));
          target = &inner.value();
        }
        *target = hostile[pick(std::size(hostile))];
      }
      SaveSettings plain;
      plain.path = file.string();
      // Saved through the library, the file is intact as a file, so the altered fields get past
      // its own checks and reach the record reader.
      SaveFile::SaveJson(SaveCodec::kRecordKey, j, plain);
    }
    // The whole load: start decision, boot's AfterLoad, load routine.
    logs.clear();
    RunBoot();
    // Either outcome is fine for a single round, as long as the boot ends and a failure is logged.
    if (manager->loadFailed) {
      ++reported;
      EXPECT_TRUE(Logged("读取失败")) << round;
    } else {
      ++loaded;
    }
  }
  // The floors keep the test honest: if nearly all rounds went one way, the other path would
  // hardly have been tried. About 200 rounds spoil the bytes and 200 the fields, which leaves room
  // above 100 for both.
  EXPECT_GT(loaded, 100);
  EXPECT_GT(reported, 100);
}

TEST_F(SaveFiles, TheManagersButtonsAndOneShotPreferences) {
  std::vector<bool> mute;  ///< the sound manager's mute flag after each forum press
  // Two passes with the preferences kept between them: the first is the player's first run, the
  // second a later one.
  for (bool returning : {false, true}) {
    SCOPED_TRACE(returning);
    engine::FrameLoop::Reset();
    auto* sound = engine::CreateObject("SoundManager")->AddComponent<SoundManager>();
    engine::SceneObject* o = engine::CreateObject("DataManager");
    o->SetActive(false);  // wired before it wakes, as a scene builder does
    auto* m = o->AddComponent<DataManager>();
    m->lunTanBtn = engine::CreateObject("Forum")->AddComponent<engine::Button>();
    m->redPoint = engine::CreateObject("Dot");
    m->reStrat = engine::CreateObject("Restart")->AddComponent<engine::Button>();
    o->SetActive(true);
    EXPECT_EQ(m->lunTanBtn->gameObject()->activeSelf(), returning) << "the forum button from the second run on";
    // Holds in both passes: the value is a mark that the game has run before, not a count of runs.
    EXPECT_EQ(PlayerPrefs::GetInt("loginTime"), 1);
    EXPECT_TRUE(stdfs::is_directory(Files()));
    // The second argument is the number of unread messages as text: "0" hides the red dot, "3"
    // shows it. Pressing the button then clears it.
    m->OnForumCallback(20000, "0");
    EXPECT_FALSE(m->redPoint->activeSelf());
    m->OnForumCallback(20000, "3");
    EXPECT_TRUE(m->redPoint->activeSelf());
    // On the first run the button is hidden, so it is shown by hand before the press.
    m->lunTanBtn->gameObject()->SetActive(true);
    m->lunTanBtn->Click();
    mute.push_back(sound->isSoundOff());
    EXPECT_FALSE(m->redPoint->activeSelf());
    m->reStrat->Click();
    // The same value of the same preference with which the restart test gets its new world. The
    // button stores it and asks for the scene to be loaded again; the new world is made by the
    // start that follows.
    EXPECT_EQ(PlayerPrefs::GetInt("重开"), 5);
    EXPECT_TRUE(engine::SceneManager::LoadPending());
    engine::SceneManager::ProcessPendingLoad();  // no game scene here: the request only goes
  }
  // Each pass has a SoundManager of its own, so two times true means that the press mutes the
  // sound in both, not that the flag was left over.
  EXPECT_EQ(mute, (std::vector<bool>{true, true}));
}

// ---- hostile files through the whole load ----

namespace {

/// Lists nested n deep.
std::string Deep(int n) { return std::string(static_cast<size_t>(n), '[') + std::string(static_cast<size_t>(n), ']'); }

/// The members of an object of n keys, "k0":0,"k1":1,…
std::string ManyKeys(size_t n) {
  std::string out;
  // The members come without braces, so a caller can put them after other members of the same
  // object, as the settings case does.
  for (size_t i = 0; i < n; ++i) out += (i > 0 ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
  return out;
}

}  // namespace

TEST_F(SaveFiles, HostileFilesNeitherCrashNorCostASave) {
  // Deep enough that code calling itself once per level is likely to run out of stack, while the
  // file stays small.
  constexpr int kDeep = 100'000;
  // Taken from the reader's own limit, so the case stays one key over it when the limit changes.
  const size_t kTooManyKeys = engine::JsonLimits{}.maxKeys + 1;
  const auto legacyFile = [this] { return dir / "SaveFile.sav"; };
  const auto newest = [this] { return Files() / "kyfile_hostile.sav"; };
  /// A record as the game writes it, as a document to spoil.
  const auto recordJson = [] {
    GameData d;
    d.money = "5";
    return Json(d);
  };
  const auto putRecord = [&](const Json& record) {
    // The content gets a correct digest, so the load cannot refuse it as damaged bytes and must
    // deal with what the fields hold.
    PutPlainFile(newest(), "{\"kyData\":" + record.dump() + "}");
    // Minute 100 is later than the good files' 0 to 9, so this file is the one tried first.
    Stamp(newest(), 100);
  };
  struct Case {
    const char* name;
    // Called once the folder holds ten good files, with counters 0 to 9; a case adds its one bad
    // thing to them.
    std::function<void()> make;
    /// The start fails: nothing is written or pruned, this file is kept aside, and the next start loads the
    /// newest good file. Otherwise the start goes on and check looks at it.
    std::optional<stdfs::path> keptAside;
    std::function<void()> check;
  };
  const Case cases[] = {
      {"legacy record with a deep list beside it",
       [&] { PutPlainFile(legacyFile(), "{\"gameData\":{\"money\":\"777\"},\"x\":" + Deep(kDeep) + "}"); },
       legacyFile(), nullptr},
      {"legacy record that is no record",
       [&] {
         SaveSettings legacy = SaveFile::Default();
         legacy.encrypt = true;
         legacy.password = DataManager::legacyPassword;
         SaveFile::Save("gameData", Json::array({1, 2}), legacy);
         SaveFile::Save("gameDataBack", Json::object(), legacy);
       },
       legacyFile(), nullptr},
      {"deep nesting in a save's record",
       [&] {
         // A cell not as the game writes it: the file is read as a whole document.
         PutPlainFile(newest(), "{\"kyData\":{\"money\":\"5\",\"cellDataListNew\":[{\"cellType\":" + Deep(kDeep) +
                                    "}]}}");
         Stamp(newest(), 100);
       },
       newest(), nullptr},
      {"an object of more keys than any the game writes in a save's record",
       [&] {
         PutPlainFile(newest(), "{\"kyData\":{\"money\":\"5\",\"playerRes\":{" + ManyKeys(kTooManyKeys) + "}}}");
         Stamp(newest(), 100);
       },
       newest(), nullptr},
      {"many keys within the limit in a save's record",
       [&] {
         PutPlainFile(newest(), "{\"kyData\":{\"upLoadIndex\":12,\"playerRes\":{" + ManyKeys(100'000) + "}}}");
         Stamp(newest(), 100);
       },
       std::nullopt,
       [&] {
         EXPECT_EQ(GameData::I().upLoadIndex, 12);
         EXPECT_EQ(GameData::I().playerRes.size(), 100'000u);
         // The last of the 100,000 keys, k99999 with value 99999, shows that the object was read
         // to its end.
         EXPECT_EQ(GameData::I().playerRes.at("k99999"), 99'999);
       }},
      {"an object of too many keys in the preferences",
       [&] { std::ofstream(dir / "prefs.json") << "{\"loginTime\": 1, \"x\": {" << ManyKeys(kTooManyKeys) << "}}"; },
       std::nullopt,
       [&] {
         // Counter 9 is the newest good save: damaged preferences are set aside and do not stop
         // the world from loading.
         EXPECT_EQ(GameData::I().upLoadIndex, 9);
         EXPECT_TRUE(stdfs::exists(dir / "prefs.json.damaged"));
       }},
      {"an object of too many keys in the settings",
       [&] {
         PutPlainFile(dir / GameSaver::kConfigFile,
                      "{\"config\":{\"isSoundOff\":false,\"lowPreformance\":false," + ManyKeys(kTooManyKeys) + "}}");
       },
       std::nullopt,
       [&] {
         EXPECT_EQ(GameData::I().upLoadIndex, 9);
         EXPECT_TRUE(Logged("设置文件无法读取"));
         // The unreadable settings file is looked for under its .damaged name only after a save,
         // the step that writes new settings in its place.
         saver->Save();
         EXPECT_TRUE(stdfs::exists(dir / (std::string(GameSaver::kConfigFile) + ".damaged")));
       }},
      {"a record of nulls only",
       [&] {
         Json j = recordJson();
         // A few bad fields cost only themselves, but a record in which no field can be read
         // counts as a failed load. Taken as a record of defaults, it would pass for an empty
         // world and be saved over the good ones.
         for (auto& [key, value] : j.items()) value = nullptr;
         putRecord(j);
       },
       newest(), nullptr},
      {"deep nesting in the preferences",
       [&] {
         std::ofstream(dir / "prefs.json") << "{\"loginTime\": 1, \"x\": " << Deep(kDeep) << "}";
       },
       std::nullopt,
       [&] {
         EXPECT_EQ(GameData::I().upLoadIndex, 9);
         EXPECT_TRUE(stdfs::exists(dir / "prefs.json.damaged"));
         // After a reload the value comes from the file again, so this proves that a working
         // preferences file has replaced the damaged one.
         PlayerPrefs::SetInt("lllllcount", 4);
         PlayerPrefs::ReloadForTest();
         EXPECT_EQ(PlayerPrefs::GetInt("lllllcount"), 4);
       }},
      {"deep nesting in the settings",
       [&] {
         PutPlainFile(dir / GameSaver::kConfigFile,
                      "{\"config\":{\"isSoundOff\":false,\"lowPreformance\":false},\"x\":" + Deep(kDeep) + "}");
       },
       std::nullopt,
       [&] {
         EXPECT_EQ(GameData::I().upLoadIndex, 9);
         EXPECT_TRUE(Logged("设置文件无法读取"));
         saver->config.isSoundOff = true;
         saver->Save();
         EXPECT_TRUE(stdfs::exists(dir / (std::string(GameSaver::kConfigFile) + ".damaged")));
         // Reads the settings back from disk: the sound switch set after the failed read was
         // really stored.
         EXPECT_TRUE(SaveFile::Load<GameSaver::Config>(GameSaver::kConfigKey, GameSaver::ConfigSettings()).isSoundOff);
       }},
      {"huge texts and levels, cells twice or off the map",
       [&] {
         Json j = recordJson();
         // One MiB of text, of which 64 KiB are expected to remain after the load.
         j["lastError"] = std::string(1 << 20, 'e');
         j["money"] = std::string(1000, '9');
         j["gdps"] = Json::array({"5", std::string(400, '9')});
         const auto cell = [](int x, int y, Json level) {
           Json c = CellData{CellType::TreeCell, Location(x, y), BuildingType::None, "帐篷", 1, true, 0, false};
           c["buildingLevel"] = std::move(level);
           return c;
         };
         // The level 2^64 - 1 must come out as INT32_MAX, and -5 as 0 or more. The cell at (3,3)
         // appears twice, where the first with level 2 wins, and (40,40) lies off the map.
         j["cellDataListNew"] = Json::array({cell(0, 0, std::numeric_limits<uint64_t>::max()), cell(0, 3, -5),
                                             cell(3, 3, 2), cell(3, 3, 3), cell(40, 40, 2)});
         putRecord(j);
       },
       std::nullopt,
       [&] {
         GameData& d = GameData::I();
         EXPECT_EQ(d.lastError.size(), 64u * 1024);
         EXPECT_EQ(d.Money(), BigInteger(0)) << "money beyond what can be shown is refused";
         ASSERT_FALSE(d.gdps.empty());
         EXPECT_EQ(d.gdps.front(), "5");
         // The entry of 400 digits may be cut or dropped; the test asks only that no text longer
         // than 309 remains.
         EXPECT_TRUE(std::none_of(d.gdps.begin(), d.gdps.end(), [](const auto& g) { return g.size() > 309; }));
         EXPECT_EQ(GameData::CellDataMap().find(Int2(0, 0))->get()->buildingLevel, INT32_MAX);
         EXPECT_GE(GameData::CellDataMap().find(Int2(0, 3))->get()->buildingLevel, 0);
         EXPECT_TRUE(Logged("buildingLevel of cell (0,3): -5 out of range"));
         EXPECT_TRUE(Logged("同一位置有两个区格记录"));
         EXPECT_EQ(GameData::CellDataMap().find(Int2(3, 3))->get()->buildingLevel, 2) << "the first record stays";
         saver->Save();
         const GameData saved = Read(DataManager::NewestSaveFile());
         EXPECT_TRUE(std::none_of(saved.cellDataListNew.begin(), saved.cellDataListNew.end(),
                                  [](const auto& c) { return c->location.x == 40; }))
             << "an off-map cell leaves the record";
       }},
      {"counts below 0, an army kind twice, a reward bought twice, officials past the roll, long rank lists",
       [&] {
         Json j = recordJson();
         j["techPoint"] = -4;
         j["money"] = "-77";
         Json offer = WarMission{};
         // 5000 digits must be cut to 309, not refused as a whole.
         offer["battleforce"] = std::string(5000, '9');
         j["warMissions"] = Json::array({offer});
         j["legacyData"]["legacyPoint"] = -1000;
         j["legacyData"]["adsCount"] = -3;
         j["legacyData"]["allRewardID"] = Json::array({"r1", "r2", "r1"});
         j["officalData"]["power"] = -5;
         j["officalData"]["prestige"] = std::numeric_limits<int32_t>::min();
         j["officalData"]["allCharacter"] = Json::array();
         for (int i = 0; i < 70; ++i) j["officalData"]["allCharacter"].push_back(Json(Character{}));
         j["dailyMissionData"]["dailyAdsAmount"] = -150;
         j["dailyMissionData"]["war"] = Json::array();
         for (int i = 0; i < 300; ++i) j["dailyMissionData"]["war"].push_back(Json(RankListData{i, "x", i}));
         const auto troop = [](TroopType type, int64_t amount) {
           Troop t;
           t.troopType = type;
           t.amount = amount;
           return Json(t);
         };
         // The bows start at the largest 64-bit amount and get 1000 more entries of 5 each. Plain
         // addition would overflow at the first of them, so the merged amount has to stay at
         // INT64_MAX. The spearmen's -1000 becomes 0.
         j["playerTroops"] = Json::array({troop(TroopType::SpearMan, -1000), troop(TroopType::Bow, INT64_MAX)});
         for (int i = 0; i < 1000; ++i) j["playerTroops"].push_back(troop(TroopType::Bow, 5));
         putRecord(j);
       },
       std::nullopt,
       [&] {
         // Run on the live record and then on the file saved from it, so the repaired values must
         // also be what reaches the disk.
         const auto check = [](const GameData& d) {
           EXPECT_EQ(d.techPoint, 0);
           EXPECT_EQ(d.money, "0");
           ASSERT_EQ(d.warMissions.size(), 1u);
           EXPECT_EQ(d.warMissions[0].battleforce, std::string(309, '9'));
           EXPECT_EQ(d.legacyData.legacyPoint, 0);
           EXPECT_EQ(d.legacyData.adsCount, 0);
           EXPECT_EQ(d.legacyData.allRewardID, (std::vector<std::string>{"r1", "r2"}));
           EXPECT_EQ(d.officalData.power, 0);
           EXPECT_EQ(d.officalData.prestige, 0);
           EXPECT_EQ(d.officalData.allCharacter.size(), 50u);
           EXPECT_EQ(d.dailyMissionData.dailyAdsAmount, 0);
           EXPECT_EQ(d.dailyMissionData.war.size(), RankListData::kMaxRows);
           ASSERT_EQ(d.playerTroops.size(), 2u) << "one entry per kind";
           EXPECT_EQ(d.playerTroops[0].amount, 0);
           EXPECT_EQ(d.playerTroops[1].amount, INT64_MAX) << "merged, saturating";
         };
         check(GameData::I());
         EXPECT_TRUE(Logged("legacyData.legacyPoint: -1000 below 0, taken as 0"));
         EXPECT_TRUE(Logged("playerTroops: 1000 entries of a kind held already"));
         saver->Save();
         check(Read(DataManager::NewestSaveFile()));
       }},
      {"a link out of the save folder",
       [&] {
         GameData elsewhere;
         elsewhere.upLoadIndex = 77;
         SaveCodec::WriteFile(dir / "elsewhere.sav", elsewhere);
         Stamp(dir / "elsewhere.sav", 100);
         // The target is a good save with counter 77 and a late stamp. Were the link followed, 77
         // would be loaded instead of 9.
         stdfs::create_symlink(dir / "elsewhere.sav", newest());
       },
       std::nullopt,
       [&] {
         EXPECT_EQ(GameData::I().upLoadIndex, 9) << "the link is no save file";
         // The link is left where it is, neither set aside nor replaced by a file.
         EXPECT_TRUE(stdfs::is_symlink(newest()));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    stdfs::remove_all(dir);
    // The preferences are also held in memory, so they are reloaded after the folder is emptied,
    // or the last case's values would carry over. The second reload, after make, picks up a
    // preferences file the case wrote.
    PlayerPrefs::ReloadForTest();
    std::vector<std::string> good;
    for (int i = 0; i < 10; ++i) good.push_back(WriteFile("kyfile_good_" + std::to_string(i) + ".sav", i, i).filename());
    c.make();
    PlayerPrefs::ReloadForTest();
    logs.clear();
    RunBoot();
    if (!c.keptAside) {
      EXPECT_FALSE(manager->loadFailed);
      c.check();
      continue;
    }
    EXPECT_TRUE(manager->loadFailed);
    EXPECT_TRUE(Logged("读取失败 请恢复备份文件"));
    EXPECT_TRUE(stdfs::exists(c.keptAside->string() + ".damaged"));
    // Both ways to a save are tried after the failed load: the pause and the direct call.
    saver->OnApplicationPause(true);
    saver->Save();
    std::vector<std::string> names = Names();
    // Names come newest first, from 9 down to 0, while good was filled from 0 up; sorting brings
    // the two into the same order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, good) << "nothing written, nothing pruned";
    RunBoot();
    EXPECT_FALSE(manager->loadFailed);
    // With the bad file out of the way, the next start finds the newest good save, counter 9,
    // without any help from the player.
    EXPECT_EQ(GameData::I().upLoadIndex, 9);
  }
}
