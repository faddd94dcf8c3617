// The load routine and its steps: version fixes, troops, cells, market, sales, ban, settings, selling the civilisation.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "core/boot_hooks.h"
#include "core/core_links.h"
#include "core/data_manager.h"
#include "core/game_saver.h"
#include "core/get_time.h"
#include "core/loading_text.h"
#include "engine/frame_loop.h"
#include "engine/log.h"
#include "engine/storage/paths.h"
#include "engine/storage/prefs.h"
#include "engine/time.h"

namespace stdfs = std::filesystem;

namespace {

constexpr int kMapSize = 4;

struct LoadRoutine : ::testing::Test {
  stdfs::path dir;
  GameSaver* saver = nullptr;
  std::vector<Location> restored;

  void SetUp() override {
    dir = civtest::TempDir("save_load");
    stdfs::remove_all(dir);
    engine::Paths::SetPersistentDataPath(dir);
    PlayerPrefs::ReloadForTest();
    GetTime::SetEndpoint("");
    engine::FrameLoop::Reset();
    ResetBoot();
    ResetLinks();
    GameData::CellDataMap().clear();
    Boot().mapSize = [] { return kMapSize; };
    Boot().forEachMapCell = [](const std::function<void(Location, CellType)>& visit) {
      for (int i = 0; i < kMapSize; ++i)
        for (int j = 0; j < kMapSize; ++j) visit(Location(i, j), CellType::StoneCell);
    };
    Boot().restoreCellRecord = [this](CellData& rec) { restored.push_back(rec.location); };
  }
  void TearDown() override {
    engine::FrameLoop::Reset();
    ResetBoot();
    GameData::CellDataMap().clear();
    stdfs::remove_all(dir);
  }
  void NewScene() {
    engine::FrameLoop::Reset();
    engine::SceneObject* o = engine::CreateObject("GameSaver");
    saver = o->AddComponent<GameSaver>();
    saver->dataManager = o->AddComponent<DataManager>();
  }
  /// A scene whose boot waits for a map that never comes, for running single steps.
  void IdleScene() {
    Boot().mapInited = [] { return false; };
    NewScene();
  }
  /// Writes the record as the only save file and runs a boot that loads it.
  void BootWith(const GameData& record) {
    DataManager::WriteRecordFile(DataManager::SaveFolder() / "kyfile_test.sav", record);
    NewScene();
    Frames([this] { return saver->bootDone; });
  }
  static void Frames(const std::function<bool()>& done, int max = 3000) {
    for (int i = 0; i < max && !done(); ++i) engine::FrameLoop::Step(1.0f / 60);
    ASSERT_TRUE(done());
  }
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
  struct Case {
    int32_t version;
    bool merged, capped, adjoin;
  } cases[] = {{10999, true, true, true}, {11000, true, true, false}, {11050, true, false, false},
               {11100, false, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    stdfs::remove_all(dir);
    int adjoin = 0;
    Boot().refreshAdjoinAll = [&] { ++adjoin; };
    GameData d;
    d.savedVersion = c.version;
    d.playerTroops = {MakeTroop(TroopType::SpearMan, 30, "a"), MakeTroop(TroopType::SpearMan, 12, "b")};
    Character ch;
    ch.id = "c1";
    ch.level = 7;
    d.officalData.characterList["宰相"] = ch;
    d.officalData.allCharacter = {ch};
    BootWith(d);
    const GameData& live = GameData::I();
    EXPECT_EQ(live.playerTroops.size(), c.merged ? 1u : 2u);
    EXPECT_EQ(live.officalData.allCharacter[0].level, c.capped ? 5 : 7);
    EXPECT_EQ(live.officalData.characterList.at("宰相").level, c.capped ? 5 : 7);
    EXPECT_EQ(adjoin, c.adjoin ? 1 : 0) << "after the boot, by the version the load found";
    EXPECT_EQ(live.savedVersion, GameSaver::kDefaultVersionIndex);
  }
}

TEST_F(LoadRoutine, TroopsMergeByTypeInOrderOfFirstAppearance) {
  IdleScene();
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
  for (int count : {9, 10}) {
    SCOPED_TRACE(count);
    stdfs::remove_all(dir);
    GameData d;
    d.changeSave = true;
    for (int i = 0; i < count; ++i) d.cellDataListNew.push_back(Cell(i % kMapSize, i / kMapSize, "农田"));
    restored.clear();
    BootWith(d);
    EXPECT_EQ(GameData::CellDataMap().size(), count < 10 ? 16u : 10u);
    EXPECT_EQ(GameData::CellDataMap().find(Int2(0, 0))->get()->buildingID, "农田") << "saved records stay";
    EXPECT_EQ(restored.size(), GameData::CellDataMap().size());
  }
}

TEST_F(LoadRoutine, CellRestorationFeedsEveryRecordInOrderAndMovesTheProgress) {
  IdleScene();
  for (int i = 0; i < 16; ++i) {
    auto c = Cell(i / 4, i % 4, i < 12 ? "农田" : "");
    GameData::CellDataMap().insert(Int2(c->location), c);
  }
  LoadingDeltialText* loading = LoadingDeltialText::Instance();
  const int before = loading->CurrentProgress();
  saver->StartCoroutine(saver->LoadGameData());
  EXPECT_FALSE(saver->isLoadGameDataDone);
  Frames([this] { return saver->isLoadGameDataDone; });
  ASSERT_EQ(restored.size(), 16u);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(restored[static_cast<size_t>(i)], Location(i / 4, i % 4));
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
    std::vector<int64_t> restoredLevels;
    std::vector<std::string> done;
    std::string guide;
    Boot().marketRestoreLevel = [&](int64_t l) { restoredLevels.push_back(l); };
    Boot().ageMissionDone = [&](const std::string& id) { done.push_back(id); };
    Boot().guideSetLastStep = [&](const std::string& id) { guide = id; };
    GameData d;
    d.MarketLevel = level;
    d.savedAgeMission = {"m1", "m2"};
    d.guideMission = "g3";
    DataManager::WriteRecordFile(DataManager::SaveFolder() / "kyfile_test.sav", d);
    NewScene();
    Savable savable;
    GameSaver::Record(&savable);
    Frames([this] { return saver->bootDone; });
    EXPECT_EQ(restoredLevels, level > 1 ? std::vector<int64_t>{4} : std::vector<int64_t>{});
    EXPECT_EQ(done, (std::vector<std::string>{"m1", "m2"}));
    EXPECT_EQ(guide, "g3");
    EXPECT_EQ(savable.loads, 1);
    saver->OnLoadEvent.UnsubscribeOwner(&savable);
  }
}

TEST_F(LoadRoutine, OldSaleListBecomesSaleEntries) {
  int refreshed = 0;
  Boot().marketRefreshGolboRes = [&] { ++refreshed; };
  IdleScene();
  GameData& d = GameData::I();
  d.saleCacah["木材"] = SaleRes{"木材", 5, 1, false};
  d.allSaleRes = {"木材", "石头", ""};
  saver->StartCoroutine(saver->LoadSaleData());
  EXPECT_EQ(refreshed, 0) << "one id a frame";
  Frames([&] { return refreshed > 0; });
  EXPECT_TRUE(d.saleCacah.at("木材").canSale);
  EXPECT_EQ(d.saleCacah.at("木材").currnetPrice, 5);
  ASSERT_NE(d.saleCacah.find("石头"), nullptr);
  EXPECT_TRUE(d.saleCacah.at("石头").canSale);
  EXPECT_EQ(d.saleCacah.size(), 2u) << "an empty id makes no entry";
  EXPECT_TRUE(d.allSaleRes.empty());

  saver->StartCoroutine(saver->LoadSaleData());  // nothing left to convert: refresh only
  EXPECT_EQ(refreshed, 2);
}

TEST_F(LoadRoutine, ABannedRecordStopsTheLoadHalted) {
  std::string notice;
  Boot().showConfirm = [&](const std::string& t) { notice = t; };
  GameData d;
  d.banGame = true;
  d.savedVersion = 10000;
  d.playerTroops = {MakeTroop(TroopType::SpearMan, 1, "a"), MakeTroop(TroopType::SpearMan, 2, "b")};
  BootWith(d);
  EXPECT_EQ(notice, "由于您近期的不良行为，您已被封禁");
  EXPECT_EQ(Time::timeScale(), 0.0f);
  EXPECT_EQ(GameData::I().playerTroops.size(), 2u) << "no fixes ran";
}

TEST_F(LoadRoutine, ALoadThatFoundNoRecordEndsAndTheBootGoesOn) {
  bool teach = false;
  Boot().setTeachActive = [&](bool on) { teach = on; };
  stdfs::create_directories(DataManager::SaveFolder());
  std::ofstream(DataManager::SaveFolder() / "kyfile_bad.sav") << "garbage";
  NewScene();
  Frames([this] { return saver->bootDone; });
  EXPECT_FALSE(saver->haveFile);
  EXPECT_TRUE(teach);
  EXPECT_TRUE(saver->isLoadDone);
}

TEST_F(LoadRoutine, ASaveStampsTheLeaveTimeIntoItsOwnFile) {
  IdleScene();
  saver->isLoadDone = true;
  GetTime::StopForTest();
  const DateTime now = DateTime::FromCivil(2025, 6, 1, 12, 0, 0, 0, DateTimeKind::Local);
  GetTime::PublishForTest(true, now);
  saver->Save();
  EXPECT_EQ(DataManager::ReadRecordFile(DataManager::NewestSaveFile())->leaveTime, now);
  GetTime::PublishForTest(false, DateTime::MinValue());
}

TEST_F(LoadRoutine, SettingsAreSavedAndUnreadableOnesCountAsDefaults) {
  std::vector<bool> mute;
  Boot().setSoundOff = [&](bool on) { mute.push_back(on); };
  IdleScene();
  saver->isLoadDone = true;
  saver->config = GameSaver::Config{true, true};
  saver->Save();
  saver->config = GameSaver::Config{};
  saver->LoadConfig();
  EXPECT_TRUE(saver->config.isSoundOff);
  EXPECT_TRUE(saver->config.lowPreformance);

  std::ofstream(dir / GameSaver::kConfigFile, std::ios::trunc) << "garbage";
  saver->LoadConfig();
  EXPECT_FALSE(saver->config.lowPreformance);
  EXPECT_EQ(mute, (std::vector<bool>{true, false}));
}

TEST_F(LoadRoutine, SellingTheCivilisationResetsTheLiveState) {
  int officials = 0;
  Boot().officialRestart = [&] { ++officials; };
  IdleScene();
  GameData& d = GameData::I();
  d.money = "999";
  d.upLoadIndex = 7;
  d.saleCacah["木材"] = SaleRes{"木材", 5, 1, true};
  GameData::SetCell(Int2(1, 1), CellType::CowCell);
  saver->SellKY();
  EXPECT_TRUE(saver->isLoadDone);
  EXPECT_EQ(d.money, "0");
  EXPECT_EQ(d.upLoadIndex, 7);
  EXPECT_TRUE(GameData::CellDataMap().empty());
  EXPECT_FALSE(d.saleCacah.at("木材").canSale);
  EXPECT_EQ(officials, 1);
}
