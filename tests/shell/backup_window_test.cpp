// The backup list window: a confirmed restore, a damaged newest save at start, the cloud download, the file list.
#include "shell/backup_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/backups.h"
#include "core/cloud_platform.h"
#include "core/data_manager.h"
#include "core/game_saver.h"
#include "core/get_time.h"
#include "engine/frame_loop.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/storage/fs.h"
#include "engine/storage/paths.h"
#include "engine/storage/prefs.h"
#include "engine/ui_query.h"
#include "shell/localization.h"
#include "shell/shell_scene.h"
#include "support/small_world.h"
#include "support/temp_dir.h"
#include "shell/wait_net_window.h"
#include "shell/warning_window.h"
#include "support/loopback_http_server.h"
#include "core/save_codec.h"

namespace stdfs = std::filesystem;

namespace {

/// A platform that lists the slots a test gives it.
struct ListedSlots : CloudPlatform {
  std::vector<CloudSaveSlot> slots;
  // Wraps the current vector in an engaged optional, so an empty list is an answer with no saves,
  // not the nullopt of a failed listing. A test may refill slots between two reads.
  std::optional<std::vector<CloudSaveSlot>> ListSaves(std::string*) override { return slots; }
  bool UploadSave(const CloudSaveSlot&, const stdfs::path&, std::string*) override { return true; }
  bool DeleteSave(const std::string&, std::string*) override { return true; }
};

// Each test runs the real game scene over its own data and cloud folders. SetUp points the paths
// there and registers the scene without loading it, so a test can lay out save files first and
// then call StartGame to boot on them. After that, control moves only when the test steps frames.
struct BackupWindowTest : ::testing::Test {
  stdfs::path dir;
  std::vector<std::string> logs;
  uint64_t logToken = 0;

  void SetUp() override {
    dir = civtest::TempDir("backup_window");
    // Saves left in this folder by a run that never reached TearDown would upset the file counts
    // and the choice of the newest save, so it is emptied before use as well as after.
    stdfs::remove_all(dir);
    engine::Paths::SetPersistentDataPath(dir / "data");
    FolderCloudPlatform::folder = (dir / "cloud").string();
    GetTime::SetEndpoint("");
    // The subscriber captures this, so the token must be kept: TearDown unsubscribes with it
    // before the fixture and its logs vector go away.
    logToken = engine::LogStream().Subscribe(
        [this](const std::string& m, const std::string&, engine::LogType) { logs.push_back(m); });
    // The game scene as the game builds it, with the managers of saving and the backup list.
    engine::SceneManager::RegisterScene("KyGameScene", [](engine::Scene& s) {
      // The builder runs again on each load of the scene, including the reload after a restore. It
      // captures nothing from the fixture and makes every object anew.
      BuildShellObjects(s);
      civtest::BuildSmallWorld(s);
      engine::SceneObject* o = s.CreateObject("GameSaver");
      // The right side of an assignment is evaluated first, so DataManager is added to the object
      // before GameSaver, and the saver gets its link at once.
      o->AddComponent<GameSaver>()->dataManager = o->AddComponent<DataManager>();
      BuildBackupObjects(s);
    });
  }
  void TearDown() override {
    engine::LogStream().Unsubscribe(logToken);
    stdfs::remove_all(dir);
  }

  static void Frames(int n) {
    for (int i = 0; i < n; ++i) engine::FrameLoop::Step(1.0f / 60);
  }
  static void BootToEnd() {
    for (int i = 0; i < 5000; ++i) {
      // The saver is looked up anew on each pass because a reload destroys the old one; a pointer
      // kept from before the loop would dangle.
      GameSaver* s = GameSaver::InstanceIfAny();
      // The pending check matters after a confirmed restore: the old scene's saver may still
      // report a finished boot, and without the check the wait could end before the reload has
      // begun.
      if (s != nullptr && s->bootDone && !engine::SceneManager::LoadPending()) return;
      engine::FrameLoop::Step(1.0f / 60);
    }
    // FAIL leaves only this helper. The calling test is marked as failed but runs on.
    FAIL() << "the boot never ended";
  }
  static void StartGame() {
    engine::SceneManager::LoadSceneNow("KyGameScene");
    BootToEnd();
  }
  bool Logged(const std::string& part) const {
    return std::any_of(logs.begin(), logs.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
  }
  // Writes a readable save whose index serves as a marker: a test reads upLoadIndex after a boot
  // to learn which file was loaded. The minute sets the file's age, so a higher minute means a
  // newer save however fast the files are written.
  static stdfs::path WriteSave(const std::string& name, int32_t index, int minute) {
    GameData d;
    d.upLoadIndex = index;
    d.hasPlayedBefore = true;
    const stdfs::path p = DataManager::SaveFolder() / name;
    SaveCodec::WriteFile(p, d);
    const int64_t ticks = DateTime::FromCivil(2025, 1, 1).AddSeconds(minute * 60.0).Ticks();
    // A tick is 100 ns, hence the factor. For minute 2 the date lies 120 s, or 1,200,000,000
    // ticks, after the start of 2025; the Unix epoch is subtracted first so that the product fits
    // the nanosecond count.
    const auto ns = std::chrono::nanoseconds((ticks - DateTime::kUnixEpochTicks) * 100);
    // The date is set after the write, which would otherwise stamp the current time.
    // last_write_time takes file_clock time, whose epoch may differ from the system clock's, so
    // the value is converted.
    stdfs::last_write_time(p, std::chrono::file_clock::from_sys(std::chrono::sys_time<std::chrono::nanoseconds>(ns)));
    return p;
  }
  static std::vector<FileButton*> Rows() {
    std::vector<FileButton*> out;
    for (const auto& r : BackupWindow::I->rows)
      if (FileButton* b = r.get()) out.push_back(b);
    return out;
  }
  static std::vector<std::string> Titles() {
    std::vector<std::string> out;
    for (FileButton* b : Rows()) out.push_back(b->text->text);
    return out;
  }
  /// Presses a row, confirms, and lets the game scene reload and boot.
  static void Restore(FileButton* row) {
    ASSERT_TRUE(engine::UiQuery::Press(row->gameObject()));
    WarningUI* confirm = WarningUI::Instance();
    ASSERT_TRUE(confirm->gameObject()->activeInHierarchy());
    EXPECT_EQ(confirm->title->text, "确定回档吗，请检查文件时间");
    // The helper ends at this click. The frames that carry out the reload are stepped by BootToEnd
    // in the test, which leaves room to act between the confirmation and the reload.
    confirm->enter->Click();
  }
  static size_t SaveFileCount() { return DataManager::ListSaveFiles().size(); }
};

}  // namespace

TEST_F(BackupWindowTest, AConfirmedRestoreSavesNothingMoreAndTheReloadLoadsTheChosenFile) {
  for (int i = 1; i <= 3; ++i) WriteSave("kyfile_" + std::to_string(i) + ".sav", i, i);
  StartGame();
  ASSERT_EQ(GameData::I().upLoadIndex, 3);
  BackupWindow::I->ShowBackups();
  Frames(2);
  ASSERT_TRUE(BackupWindow::I->panel->activeInHierarchy());
  const auto rows = Rows();
  ASSERT_EQ(rows.size(), 3u);
  // The saves are dated minutes 1, 2 and 3, so the rows run kyfile_3, kyfile_2, kyfile_1 and index
  // 2 is the oldest. Choosing it shows that the restore overrides the usual pick of the newest
  // file.
  EXPECT_EQ(rows[2]->path, (DataManager::SaveFolder() / "kyfile_1.sav").string()) << "newest first";

  // Cancelling changes nothing.
  ASSERT_TRUE(engine::UiQuery::Press(rows[2]->gameObject()));
  WarningUI::Instance()->cancel->Click();
  EXPECT_TRUE(GameSaver::Instance()->isLoadDone);

  // A Ref reads as false once its object is destroyed, which the check after the reload relies on.
  // A raw pointer could not be tested then.
  const engine::Ref<GameSaver> before = GameSaver::Instance();
  Restore(rows[2]);
  EXPECT_FALSE(before->isLoadDone);
  // Both ways to save are tried while isLoadDone is false. A file written here would hold the
  // state being abandoned and would be newer than the chosen backup.
  before->Save();
  before->OnApplicationPause(true);
  EXPECT_EQ(SaveFileCount(), 3u) << "no save between the confirmation and the reload";

  BootToEnd();
  EXPECT_FALSE(before) << "the scene was loaded anew";
  EXPECT_EQ(GameData::I().upLoadIndex, 1) << "the chosen file, though newer ones exist";
  // The key may be missing or hold an empty string; only a path left behind fails, since the
  // request has to be used up by the one reload.
  EXPECT_FALSE(PlayerPrefs::HasKey("backUpAdd") && !PlayerPrefs::GetString("backUpAdd").empty());
  EXPECT_EQ(SaveFileCount(), 3u);
  GameSaver::Instance()->Save();
  ASSERT_EQ(SaveFileCount(), 4u);
  // The fourth file carries the present time while the other three are dated January 2025, so it
  // is the newest. Its index of 1 shows that play continued from the restored data and not from
  // save 3.
  EXPECT_EQ(SaveCodec::ReadFile(DataManager::NewestSaveFile())->upLoadIndex, 1)
      << "the next save goes on from it";
}

TEST_F(BackupWindowTest, ADamagedNewestSaveAtStartShowsTheListAndAChosenBackupLoads) {
  WriteSave("kyfile_good.sav", 7, 1);
  const stdfs::path bad = WriteSave("kyfile_bad.sav", 8, 2);
  // Half a file can't be decoded, yet it stays the newest: its date is minute 2, or later if the
  // resize touches it, against minute 1 for the good save.
  stdfs::resize_file(bad, stdfs::file_size(bad) / 2);
  StartGame();
  Frames(2);
  ASSERT_NE(BackupWindow::I, nullptr);
  EXPECT_TRUE(BackupWindow::I->panel->activeInHierarchy()) << "the list is shown";
  const auto rows = Rows();
  ASSERT_EQ(rows.size(), 1u) << "the one good file is a backup now";
  EXPECT_EQ(rows[0]->path, (DataManager::SaveFolder() / "kyfile_good.sav").string());

  Restore(rows[0]);
  BootToEnd();
  EXPECT_EQ(GameData::I().upLoadIndex, 7);
  EXPECT_FALSE(DataManager::Instance()->loadFailed);
  EXPECT_FALSE(BackupWindow::I->panel->activeSelf()) << "a good load shows no list";
}

TEST_F(BackupWindowTest, TheListClosedAfterADamagedNewestSaveSaysWhatHappenedAndWhatTheNextStartLoads) {
  WriteSave("kyfile_good.sav", 7, 1);
  const stdfs::path bad = WriteSave("kyfile_bad.sav", 8, 2);
  stdfs::resize_file(bad, stdfs::file_size(bad) / 2);
  StartGame();
  Frames(2);
  ASSERT_TRUE(BackupWindow::I->panel->activeInHierarchy());
  ASSERT_TRUE(engine::UiQuery::Press(BackupWindow::I->exitButton->gameObject()));
  Frames(2);
  EXPECT_FALSE(BackupWindow::I->panel->activeInHierarchy());
  ASSERT_NE(WarningWindow::I, nullptr);
  EXPECT_TRUE(WarningWindow::I->showen) << "the notice is on screen";
  // The text names both the full path under which the damaged file was put aside and the save that
  // the next start will read, so the two names must match what is on disk.
  EXPECT_EQ(WarningWindow::I->content->text,
            "最新的存档无法读取，已另存为 " + bad.string() +
                ".damaged。本次运行不会保存，下次启动将读取上一个存档 kyfile_good.sav。");

  // Opened again from the menu and closed, on a good load, the list says nothing.
  engine::SceneManager::LoadSceneNow("KyGameScene");
  // With the damaged file renamed, kyfile_good.sav is the newest save left, so this second start
  // loads it without any choice by the player.
  BootToEnd();
  ASSERT_FALSE(DataManager::Instance()->loadFailed);
  EXPECT_EQ(GameData::I().upLoadIndex, 7) << "the next start loads the good save";
  BackupWindow::I->ShowBackups();
  Frames(2);
  // The text is blanked first so that any notice raised by closing the list would show up as a
  // change.
  WarningWindow::I->content->text = "";
  ASSERT_TRUE(engine::UiQuery::Press(BackupWindow::I->exitButton->gameObject()));
  Frames(2);
  EXPECT_EQ(WarningWindow::I->content->text, "");
}

TEST_F(BackupWindowTest, CloudSavesAreDownloadedListedAndRestored) {
  auto owned = std::make_unique<ListedSlots>();
  // The raw pointer is taken before ownership moves to SetCloudPlatform. It stays usable as long
  // as this platform is installed, and the test fills slots through it later.
  ListedSlots* platform = owned.get();
  SetCloudPlatform(std::move(owned));
  StartGame();  // a new world: one save file, which lists no row
  BackupWindow* w = BackupWindow::I;
  w->ShowBackups();
  Frames(2);
  EXPECT_TRUE(Rows().empty());

  // Usable only while the scene that owns w is loaded, so both calls come before the restore. An
  // ASSERT in here leaves the lambda, not the test.
  auto readCloud = [&] {
    ASSERT_TRUE(engine::UiQuery::Press("BackupWindow/Panel/Box/ReadCloud"));
    for (int i = 0; i < 5000 && w->readingCloud; ++i) {
      engine::FrameLoop::Step(1.0f / 60);
      // The download needs real time, not only game time; without the sleep, 5000 quick frames
      // could pass before a reply arrives.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(w->readingCloud);
    EXPECT_FALSE(WaitNetWindow::obj->root->activeSelf()) << "the waiting panel is gone";
  };
  readCloud();
  EXPECT_EQ(WarningWindow::I->content->text, "无云端存档");

  auto record = [&](const std::string& name, int32_t index) {
    GameData d;
    d.upLoadIndex = index;
    d.hasPlayedBefore = true;
    // The source files lie beside the data folder, not in the save folder, so they can reach the
    // list only by being downloaded.
    const stdfs::path p = dir / name;
    SaveCodec::WriteFile(p, d);
    return p;
  };
  LoopbackHttpServer server;
  server.Route("/ok", {200, {}, *engine::fs::ReadFile(record("served.sav", 50)), {}});
  ASSERT_TRUE(engine::fs::WriteFileAtomic(dir / "garbage.sav", "not a save"));
  auto slot = [](const std::string& summary, const std::string& url) {
    CloudSaveSlot s;
    s.summary = summary;
    s.gameFileUrl = url;
    return s;
  };
  // Seven slots leave three files. The two named "same" share one file, the slash in "../evil"
  // becomes an underscore so the file stays inside the cloud folder, and the unreadable, empty and
  // missing ones leave nothing. One bad slot must not stop those after it, which is why the good
  // HTTP slot comes last.
  platform->slots = {
      slot("same", FolderCloudPlatform::FileUrl(record("a.sav", 10))),
      slot("same", FolderCloudPlatform::FileUrl(record("b.sav", 20))),  // overwrites the first
      slot("../evil", FolderCloudPlatform::FileUrl(record("c.sav", 30))),
      slot("garbage", FolderCloudPlatform::FileUrl(dir / "garbage.sav")),
      slot("none", ""),
      slot("missing", server.Url("/missing")),
      slot("http", server.Url("/ok")),
  };
  readCloud();
  EXPECT_EQ(WarningWindow::I->title->text, "提示");
  EXPECT_EQ(WarningWindow::I->content->text, "读取云端存档完毕");
  EXPECT_TRUE(Logged("HTTP 404"));
  EXPECT_EQ(Titles(), (std::vector<std::string>{"[云端]http", "[云端].._evil", "[云端]same"}))
      << "cloud rows only, newest download first";
  EXPECT_EQ(engine::fs::ListFiles(DataManager::CloudFolder()).size(), 3u);

  // Row 2 is "[云端]same". An index of 20 after the boot shows that the second slot of that name
  // won; the first held 10.
  Restore(Rows()[2]);
  BootToEnd();
  EXPECT_EQ(GameData::I().upLoadIndex, 20);
}

TEST_F(BackupWindowTest, TheFileListKeepsThePlayersGatesAndListsTheDataFolder) {
  // Of the seven keys set here, the first four must outlive the loader's clearing of the
  // preferences, and the last three must be gone.
  PlayerPrefs::SetInt("yinsi", 1);
  PlayerPrefs::SetInt("fangchenmi", -1000);
  PlayerPrefs::SetInt("lllllcount", 4);
  PlayerPrefs::SetString("OpenID", "player-1");
  PlayerPrefs::SetInt("重开", 5);
  PlayerPrefs::SetString("backUpAdd", "/x");
  PlayerPrefs::SetFloat("volume", 0.5f);
  // A folder beside the files, there to show that the list leaves directories out.
  engine::fs::EnsureDir(engine::Paths::PersistentDataPath() / "Files");
  ASSERT_TRUE(engine::fs::WriteFileAtomic(engine::Paths::PersistentDataPath() / "config.sav", "x"));

  engine::SceneManager::RegisterScene("FileList", [](engine::Scene& s) {
    auto* loader = s.CreateObject("Loader")->AddComponent<Loader>();
    engine::SceneObject* canvas = s.CreateObject("Canvas");
    canvas->AddComponent<engine::Canvas>();
    loader->root = s.CreateObject("Root", canvas);
    engine::SceneObject* row = s.CreateObject("SaveFileButton", canvas);
    auto* button = row->AddComponent<SaveFileButton>();
    button->filename = s.CreateObject("Name", row)->AddComponent<engine::Text>();
    button->scencename = "Next";
    // The row is only a template for the loader to copy, so it is hidden. The copies must carry
    // over the scene name and the link to their own text.
    row->SetActive(false);
    loader->saveFileButton = row;
  });
  engine::SceneManager::RegisterScene("Next", [](engine::Scene& s) { s.CreateObject("Next"); });
  engine::SceneManager::LoadSceneNow("FileList");
  Frames(1);

  EXPECT_EQ(PlayerPrefs::GetInt("yinsi"), 1);
  EXPECT_EQ(PlayerPrefs::GetInt("fangchenmi"), -1000);
  EXPECT_EQ(PlayerPrefs::GetInt("lllllcount"), 4);
  EXPECT_EQ(PlayerPrefs::GetString("OpenID"), "player-1");
  for (const char* gone : {"重开", "backUpAdd", "volume"}) EXPECT_FALSE(PlayerPrefs::HasKey(gone)) << gone;

  std::vector<std::string> shown;
  SaveFileButton* config = nullptr;
  for (engine::SceneObject* c : engine::FindObject("Root")->children()) {
    auto* b = c->GetComponent<SaveFileButton>();
    shown.push_back(b->filename->text);
    if (b->savename == "config.sav") config = b;
  }
  // config.sav holds just "x" and is listed all the same: the list goes by file, not by whether
  // the content can be read as a save.
  EXPECT_EQ(shown, (std::vector<std::string>{"config.sav", "prefs.json"})) << "files only, by name";
  ASSERT_NE(config, nullptr);
  config->Load();
  EXPECT_EQ(PlayerPrefs::GetString("save"), "config.sav");
  // Load stores the file name under "save" at once, but the change of scene is checked only after
  // a frame has been stepped.
  Frames(1);
  EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "Next");
}
