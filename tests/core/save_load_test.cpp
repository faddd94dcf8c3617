// The load routine and its steps: version fixes, troops, cells, market, sales, ban, settings, selling the civilisation.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "city/building.h"
#include "city/map.h"
#include "city/market.h"
#include "core/data_manager.h"
#include "core/game_saver.h"
#include "core/get_time.h"
#include "core/loading_text.h"
#include "core/save_codec.h"
#include "engine/frame_loop.h"
#include "engine/log.h"
#include "engine/storage/paths.h"
#include "engine/storage/prefs.h"
#include "engine/time.h"
#include "progression/age_manager.h"
#include "progression/guide_manager.h"
#include "progression/teach.h"
#include "shell/sound_manager.h"
#include "shell/warning_window.h"
#include "support/small_world.h"
#include "support/temp_dir.h"

namespace stdfs = std::filesystem;

namespace {

// The map is square, so it has 4 x 4 = 16 cells. The tests below use that number: one expects 16
// records once the map has filled a short save, another lays out records for i = 0 to 15 at (i /
// 4, i % 4).
constexpr int kMapSize = 4;

// Gives each test an empty save folder, a captured log and one of two ways in. BootWith runs the
// whole boot on a record written to disk; IdleScene stops the boot early so that single steps can
// be called by hand. Both build the scene through NewScene and then advance it with Frames, since
// nothing here moves unless a frame is stepped.
struct LoadRoutine : ::testing::Test {
  stdfs::path dir;
  // Null until NewScene runs. A test that boots several times gets a new saver each round, so no
  // copy should be kept across rounds.
  GameSaver* saver = nullptr;
  std::vector<std::string> logs;
  uint64_t logToken = 0;

  void SetUp() override {
    dir = civtest::TempDir("save_load");
    // A run that ended before TearDown leaves its files behind, and the next boot would find them
    // as saves.
    stdfs::remove_all(dir);
    engine::Paths::SetPersistentDataPath(dir);
    GetTime::SetEndpoint("");
    logToken = engine::LogStream().Subscribe(
        [this](const std::string& m, const std::string&, engine::LogType) { logs.push_back(m); });
  }
  void TearDown() override {
    // The subscribed lambda captures this fixture, which gtest destroys after the test, so the
    // subscription has to end first.
    engine::LogStream().Unsubscribe(logToken);
    stdfs::remove_all(dir);
  }
  void NewScene() {
    engine::FrameLoop::Reset();
    civtest::BuildSmallWorld(kMapSize);
    engine::SceneObject* o = engine::CreateObject("GameSaver");
    saver = o->AddComponent<GameSaver>();
    saver->dataManager = o->AddComponent<DataManager>();
  }
  /// A scene whose boot stops at its first step (the map it started is made), for running single steps.
  void IdleScene() {
    // The order matters: one frame lets the boot start, StopAllCoroutines then ends the saver's
    // coroutines, and the last wait gives the map the frames it still needs.
    NewScene();
    engine::FrameLoop::Step(1.0f / 60);
    saver->StopAllCoroutines();
    Frames([] { return Map::Instance()->hasMapInited; });
  }
  // Compares whole lines, so a message that merely contains the text is not counted.
  int Count(const std::string& line) const { return static_cast<int>(std::count(logs.begin(), logs.end(), line)); }
  /// The placed buildings' cells, in the order the buildings were placed.
  static std::vector<Location> Placed() {
    std::vector<Location> out;
    for (const Building* b : Building::allbuildings) out.push_back(b->cell->location);
    return out;
  }
  /// Writes the record as the only save file and runs a boot that loads it.
  void BootWith(const GameData& record) {
    SaveCodec::WriteFile(DataManager::SaveFolder() / "kyfile_test.sav", record);
    NewScene();
    Frames([this] { return saver->bootDone; });
  }
  // The condition is tested before each step, so one that already holds costs no frame. The cap of
  // 3000 frames is 50 seconds of game time at 1/60 and turns a hang into a failure. A failed
  // ASSERT leaves only this helper, not the calling test.
  static void Frames(const std::function<bool()>& done, int max = 3000) {
    for (int i = 0; i < max && !done(); ++i) engine::FrameLoop::Step(1.0f / 60);
    ASSERT_TRUE(done());
  }
  // Within the fixture this name hides the global type, which is why the tests write ::Cell for a
  // map cell.
  static std::shared_ptr<CellData> Cell(int x, int y, const std::string& building = "") {
    auto c = std::make_shared<CellData>();
    c->location = Location(x, y);
    c->cellType = CellType::TreeCell;
    c->buildingID = building;
    return c;
  }
  static Troop MakeTroop(TroopType type, int64_t amount, const std::string& name) {
    Troop t;
    t.troopType = type;
    t.amount = amount;
    t.troopName = name;
    return t;
  }
};

}  // namespace

TEST_F(LoadRoutine, VersionFixesFollowTheSavedVersion) {
  // The cases sit on both sides of each boundary: the level cap still applies at 11000 but not at
  // 11050, and the adjacency refresh applies at 10999 but not at 11000.
  struct Case {
    int32_t version;
    bool capped, adjoin;
  } cases[] = {{10999, true, true}, {11000, true, false}, {11050, false, false}, {11100, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    stdfs::remove_all(dir);
    // The log subscription lasts for the whole test, so without this the refresh logged for 10999
    // would still be counted for 11000, which expects 0.
    logs.clear();
    GameData d;
    d.savedVersion = c.version;
    d.playerTroops = {MakeTroop(TroopType::SpearMan, 30, "a"), MakeTroop(TroopType::SpearMan, 12, "b")};
    Character ch;
    ch.id = "c1";
    ch.level = 7;
    // The character is stored twice, in its seat and in the list of all characters. The cap has to
    // reach both copies, taking 7 to 5 in each.
    d.officalData.characterList["宰相"] = ch;
    d.officalData.allCharacter = {ch};
    BootWith(d);
    const GameData& live = GameData::I();
    // A kind held twice is merged by every load now; the old versions' fix merged it before.
    EXPECT_EQ(live.playerTroops.size(), 1u);
    EXPECT_EQ(live.playerTroops[0].amount, 42);
    EXPECT_EQ(live.officalData.allCharacter[0].level, c.capped ? 5 : 7);
    EXPECT_EQ(live.officalData.characterList.at("宰相").level, c.capped ? 5 : 7);
    EXPECT_EQ(Count("刷新相邻加成"), c.adjoin ? 1 : 0) << "after the boot, by the version the load found";
    EXPECT_EQ(live.savedVersion, GameSaver::kDefaultVersionIndex);
  }
}

TEST_F(LoadRoutine, TroopsMergeByTypeInOrderOfFirstAppearance) {
  IdleScene();
  // The kinds alternate, so joining only neighbours would not pass. SpearMan gives 30 + 12 = 42 in
  // the first slot, while Bow's 5 + INT64_MAX would overflow a plain signed addition.
  GameData::I().playerTroops = {MakeTroop(TroopType::SpearMan, 30, "first"), MakeTroop(TroopType::Bow, 5, "bow"),
                                MakeTroop(TroopType::SpearMan, 12, "second"),
                                MakeTroop(TroopType::Bow, INT64_MAX, "many")};
  saver->FixTroop();
  const auto& t = GameData::I().playerTroops;
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].troopType, TroopType::SpearMan);
  EXPECT_EQ(t[0].amount, 42);
  EXPECT_EQ(t[0].troopName, "first");
  EXPECT_EQ(t[1].amount, INT64_MAX) << "a sum past the limit stays at the limit";
}

TEST_F(LoadRoutine, ARecordWithFewerThanTenCellsGetsTheMapsCells) {
  // 9 and 10 lie on either side of the limit. Nine saved records are topped up with seven from the
  // map to make 16; ten are taken as they are.
  for (int count : {9, 10}) {
    SCOPED_TRACE(count);
    stdfs::remove_all(dir);
    GameData d;
    d.changeSave = true;
    for (int i = 0; i < count; ++i) d.cellDataListNew.push_back(Cell(i % kMapSize, i / kMapSize, "农田"));
    BootWith(d);
    EXPECT_EQ(GameData::CellDataMap().size(), count < 10 ? 16u : 10u);
    EXPECT_EQ(GameData::CellDataMap().find(Int2(0, 0))->get()->buildingID, "农田") << "saved records stay";
    // Every record was put on the map: its terrain stands on its cell (the centre cells set up their own).
    for (const auto& [at, rec] : GameData::CellDataMap()) {
      const ::Cell* cell = Map::Instance()->CellAt(rec->location.x, rec->location.y);
      ASSERT_NE(cell, nullptr);
      if (!cell->isLongHouse && !cell->isMarket) {
        EXPECT_EQ(cell->type, rec->cellType) << rec->ToString();
      }
    }
  }
}

TEST_F(LoadRoutine, CellRestorationFeedsEveryRecordInOrderAndMovesTheProgress) {
  IdleScene();
  std::vector<Location> expected;  // the records with a building, outside the two centre cells
  // One loop fills both the records and the expectation, so insertion order is what gets checked.
  // x moves slowest: i = 5 is cell (1, 1).
  for (int i = 0; i < 16; ++i) {
    auto c = Cell(i / 4, i % 4, i < 12 ? "帐篷" : "");
    GameData::CellDataMap().insert(Int2(c->location), c);
    const ::Cell* cell = Map::Instance()->CellAt(i / 4, i % 4);
    if (i < 12 && !cell->isLongHouse && !cell->isMarket) expected.push_back(Location(i / 4, i % 4));
  }
  LoadingDeltialText* loading = LoadingDeltialText::Instance();
  // The boot's first frame may already have moved the progress, so the test compares against this
  // value instead of zero.
  const int before = loading->CurrentProgress();
  saver->StartCoroutine(saver->LoadGameData());
  EXPECT_FALSE(saver->isLoadGameDataDone);
  Frames([this] { return saver->isLoadGameDataDone; });
  EXPECT_EQ(Placed(), expected) << "every record, in the map's order";
  // Twelve records carry a building. Even if both centre cells are among them, ten remain, so the
  // count gives exactly one step either way.
  EXPECT_EQ(loading->CurrentProgress(), before + 1) << "one step for every ten buildings";
}

TEST_F(LoadRoutine, MarketLevelAndSavedStateReachTheirSubsystems) {
  struct Savable : ISavable {
    int loads = 0;
    void Save() override {}
    void Load() override { ++loads; }
    void DeleteSaveData() override {}
  };
  for (int64_t level : {1, 4}) {
    SCOPED_TRACE(level);
    stdfs::remove_all(dir);
    GameData d;
    d.MarketLevel = level;
    d.savedAgeMission = {"primitive_01", "no_such_mission", "primitive_02"};
    d.guideMission = "g3";
    SaveCodec::WriteFile(DataManager::SaveFolder() / "kyfile_test.sav", d);
    NewScene();
    // Recorded after the scene is built but before its first frame, so it is in place when the
    // boot reaches the load.
    Savable savable;
    GameSaver::Record(&savable);
    Frames([this] { return saver->bootDone; });
    ASSERT_NE(Market::Instance, nullptr);
    EXPECT_EQ(Market::Instance->level, level > 1 ? 4 : 1) << "a level above 1 is restored";
    std::vector<std::string> done;
    for (const auto& [id, finished] : AgeManager::Instance()->ageMissionByResult)
      if (finished) done.push_back(id);
    EXPECT_EQ(done, (std::vector<std::string>{"primitive_01", "primitive_02"})) << "a saved id of no mission is skipped";
    EXPECT_EQ(GuideManager::lastDoneMissionID(), "g3");
    EXPECT_EQ(savable.loads, 1);
    // savable dies at the end of this round, and the event must not keep a pointer to it.
    saver->OnLoadEvent.UnsubscribeOwner(&savable);
  }
}

TEST_F(LoadRoutine, OldSaleListBecomesSaleEntries) {
  IdleScene();
  GameData& d = GameData::I();
  // The market's refresh of the sale entries gives the stock's iron an entry: it shows when the refresh ran.
  d.playerRes["铁"] = 1;
  const auto refreshed = [&d] { return d.saleCacah.contains("铁"); };
  d.saleCacah["木材"] = SaleRes{"木材", 5, 1, false};
  // 木材 already has an entry, which keeps its price of 5 and only has canSale turned on; 石头 has
  // none and gets a new one.
  d.allSaleRes = {"木材", "石头", ""};
  saver->StartCoroutine(saver->LoadSaleData());
  EXPECT_FALSE(refreshed()) << "one id a frame";
  Frames([&] { return refreshed(); });
  EXPECT_TRUE(d.saleCacah.at("木材").canSale);
  EXPECT_EQ(d.saleCacah.at("木材").currnetPrice, 5);
  ASSERT_NE(d.saleCacah.find("石头"), nullptr);
  EXPECT_TRUE(d.saleCacah.at("石头").canSale);
  EXPECT_EQ(d.saleCacah.size(), 3u) << "an empty id makes no entry (the third is the refresh's iron)";
  EXPECT_TRUE(d.allSaleRes.empty());

  // Takes back the sign left by the first run; otherwise refreshed() would already be true and the
  // last check would prove nothing.
  d.saleCacah.erase("铁");
  saver->StartCoroutine(saver->LoadSaleData());  // nothing left to convert: refresh only, at once
  EXPECT_TRUE(refreshed());
}

TEST_F(LoadRoutine, ABannedRecordStopsTheLoadHalted) {
  GameData d;
  d.banGame = true;
  // Old enough for the level cap to apply, so a level still at 7 shows that the load stopped
  // before the fixes.
  d.savedVersion = 10000;
  Character ch;
  ch.id = "c1";
  ch.level = 7;
  d.officalData.allCharacter = {ch};
  BootWith(d);
  EXPECT_EQ(WarningUI::Instance()->title->text, "由于您近期的不良行为，您已被封禁");
  EXPECT_TRUE(WarningUI::Instance()->gameObject()->activeSelf());
  EXPECT_EQ(Time::timeScale(), 0.0f);
  EXPECT_EQ(GameData::I().officalData.allCharacter.at(0).level, 7) << "no fixes ran";
}

TEST_F(LoadRoutine, ALoadThatFoundNoRecordEndsAndTheBootGoesOn) {
  // An ofstream does not create folders, so without this the garbage file would never be written.
  stdfs::create_directories(DataManager::SaveFolder());
  std::ofstream(DataManager::SaveFolder() / "kyfile_bad.sav") << "garbage";
  NewScene();
  Frames([this] { return saver->bootDone; });
  EXPECT_FALSE(saver->haveFile);
  EXPECT_TRUE(Teach::active);
  EXPECT_TRUE(saver->isLoadDone);
}

TEST_F(LoadRoutine, ASaveStampsTheLeaveTimeIntoItsOwnFile) {
  IdleScene();
  saver->isLoadDone = true;
  GetTime::StopForTest();
  const DateTime now = DateTime::FromCivil(2025, 6, 1, 12, 0, 0, 0, DateTimeKind::Local);
  GetTime::PublishForTest(true, now);
  saver->Save();
  // Read back from disk, so a stamp set only on the live record would not pass.
  EXPECT_EQ(SaveCodec::ReadFile(DataManager::NewestSaveFile())->leaveTime, now);
  // The published time is static and outlives the fixture, so it is cleared for later tests.
  GetTime::PublishForTest(false, DateTime::MinValue());
}

TEST_F(LoadRoutine, SettingsAreSavedAndUnreadableOnesCountAsDefaults) {
  std::vector<bool> mute;  ///< the sound manager's mute flag after each read
  IdleScene();
  auto* sound = engine::CreateObject("SoundManager")->AddComponent<SoundManager>();
  saver->isLoadDone = true;
  saver->config = GameSaver::Config{true, true};
  saver->Save();
  // Back to defaults, so the true values checked below can only come from the file.
  saver->config = GameSaver::Config{};
  saver->LoadConfig();
  mute.push_back(sound->isSoundOff());
  EXPECT_TRUE(saver->config.isSoundOff);
  EXPECT_TRUE(saver->config.lowPreformance);

  // Both settings are true at this point, so the read has to put the defaults back, and unmute the
  // sound manager, rather than keep what was there.
  std::ofstream(dir / GameSaver::kConfigFile, std::ios::trunc) << "garbage";
  saver->LoadConfig();
  mute.push_back(sound->isSoundOff());
  EXPECT_FALSE(saver->config.lowPreformance);
  EXPECT_EQ(mute, (std::vector<bool>{true, false}));
}

TEST_F(LoadRoutine, SellingTheCivilisationResetsTheLiveState) {
  IdleScene();
  GameData& d = GameData::I();
  d.officalData.current = OfficalLevel::Hou;
  d.officalData.power = 40;
  d.officalData.allUnLockedOff = {"宰相"};
  d.officalData.characterList["宰相"] = Character{};
  d.officalData.allCharacter = {Character{}};
  d.money = "999";
  d.upLoadIndex = 7;
  d.saleCacah["木材"] = SaleRes{"木材", 5, 1, true};
  // Gives the cell map a record, so that finding it empty after the sale means something.
  GameData::SetCell(Int2(1, 1), CellType::CowCell);
  saver->SellKY();
  EXPECT_TRUE(saver->isLoadDone);
  EXPECT_EQ(d.money, "0");
  EXPECT_EQ(d.upLoadIndex, 7);
  EXPECT_TRUE(GameData::CellDataMap().empty());
  // The entry itself must survive with its flag off: at() throws if the key is gone.
  EXPECT_FALSE(d.saleCacah.at("木材").canSale);
  // The officials' reset: rank 1, no office, nobody seated, no power; the recruited stay.
  EXPECT_EQ(d.officalData.current, OfficalLevel::Nan);
  EXPECT_EQ(d.officalData.power, 0);
  EXPECT_TRUE(d.officalData.allUnLockedOff.empty());
  EXPECT_TRUE(d.officalData.characterList.empty());
  EXPECT_EQ(d.officalData.allCharacter.size(), 1u);
}
