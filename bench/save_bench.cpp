// Game-save speed: writing and reading a late-game record (a full 50 × 50 map of buildings, every list filled), and
// reading a record of many keys.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/data_manager.h"
#include "core/game_data.h"
#include "core/game_saver.h"
#include "core/save_codec.h"
#include "engine/frame_loop.h"
#include "engine/scene.h"
#include "engine/storage/paths.h"
#include "engine/storage/save_file.h"
#include "progression/technology_system.h"

namespace {

namespace stdfs = std::filesystem;

/// A private persistent folder for the run, removed at exit.
const stdfs::path& Folder() {
  // Built once, on the first call, and held through a pointer that is not deleted, so the path is
  // still there when the exit handler runs after static objects have been torn down.
  static const auto* folder = [] {
    std::string pattern = (stdfs::temp_directory_path() / "civ_save_bench_XXXXXX").string();
    // mkdtemp replaces the trailing X's in the buffer it is given, so the pattern has to be a
    // writable string and not a literal.
    const char* made = mkdtemp(pattern.data());
    auto* p = new stdfs::path(made != nullptr ? made : pattern);
    engine::Paths::SetPersistentDataPath(*p);
    // The handler captures nothing because atexit takes a plain function pointer. It gets the path
    // by calling Folder() again, which by then only returns the stored value. The error_code
    // overload keeps a failed removal from throwing during exit.
    std::atexit([] {
      std::error_code ec;
      stdfs::remove_all(Folder(), ec);
    });
    return p;
  }();
  return *folder;
}

std::string Id(const char* prefix, int i) { return std::string(prefix) + std::to_string(i); }

/// A late-game record: every cell of a 50 × 50 map carries a building, every list and map holds entries.
void FillLateGame(GameData& d) {
  d.upLoadIndex = 1234;
  d.money = "98765432109876543210987654321";
  d.MarketLevel = 9;
  d.currentAge = AgeType::SteamAge;
  d.kyType = CiviliztionType::Rome;
  d.techPoint = 123456789;
  d.changeSave = true;
  d.savedVersion = GameSaver::kDefaultVersionIndex;
  d.leaveTime = DateTime::FromCivil(2025, 6, 1, 12, 0, 0);
  d.lastError = "NullReference at Building.Upgrade";
  d.guideMission = "引导_40";
  d.currentGeneral = "G00001";
  d.playerID = "player-0001";
  // The same sixty ids key the stocks, incomes, prices and fixes, so the maps describe one set of
  // resources. For i = 59 the stock is 59,000,000 and the income 241.
  for (int i = 0; i < 60; ++i) {
    const std::string res = Id("资源", i);
    d.saleCacah[res] = SaleRes{res, 1000 + i, 50 + i, i % 2 == 0};
    d.playerRes[res] = 1'000'000LL * i;
    d.resIncome[res] = 300 - i;
    d.resPrice[res] = Price{res, 100 + i, 120 + i, 0.8f, 0.3f, 1.5f};
    d.prices.push_back(Price{res, 100 + i, 120 + i, 0.8f, 0.3f, 1.5f});
    d.legacyData.allresourceFixNew[res] = ResourceFix{i % 5, 0.05f * (i % 5)};
    d.allSaleRes.push_back(res);
  }
  for (int i = 0; i < 100; ++i) d.savedAgeMission.push_back(Id("时代任务_", i));
  // Counts through the ages by number, the last one included, which relies on the enum running
  // from 0 to SteamAge without gaps.
  for (int a = 0; a <= static_cast<int>(AgeType::SteamAge); ++a)
    d.firstEnableAgeType.push_back(static_cast<AgeType>(a));
  for (int i = 0; i < 20; ++i) {
    d.discoveredLandId.push_back(Id("陆地_", i));
    SailData s;
    s.level = i;
    s.id = Id("航线_", i);
    s.income = Res("香料", 40 + i);
    s.cost = Res("木材", 10 + i);
    d.sailDatas.push_back(s);
    // A default mission goes in first and is then filled in place through back(), so only the id
    // and the amount differ from the defaults.
    d.orderMission.push_back(MissionData{});
    d.orderMission.back().resID = Id("资源", i);
    d.orderMission.back().amount = 5000 + i;
    d.allConqueredID.push_back(Id("征服_", i));
    ConquerData c;
    c.id = Id("征服_", i);
    c.currenrProgress = 50;
    for (int k = 0; k < 5; ++k) c.allBuildings.push_back(ConquerBuildingData{Id("建筑_", k), k});
    d.allConquerDIc[c.id] = c;
  }
  // Starts at 1, so the kind numbered 0 gets no troop. The casts cover kinds 1 to 28.
  for (int t = 1; t <= 28; ++t) {
    Troop troop;
    troop.troopName = Id("兵种_", t);
    troop.troopType = static_cast<TroopType>(t);
    troop.attackType = AttackType::Near;
    troop.combat = 12.5f;
    troop.hp = 100;
    troop.amount = 10'000 + t;
    d.playerTroops.push_back(troop);
    d.playerKnownType.push_back(troop.troopType);
    d.troopsMis[troop.troopType] = 1.5f * t;
    d.legacyData.playerTroopFix[troop.troopType] = TroopFix{t, 1.0f, 2.0f, t, 0.5f, t};
  }
  for (int i = 0; i < 10; ++i) {
    WarMission w;
    w.battleforce = "123456789012";
    w.difficulties = "困难";
    w.timeLefe = 300;
    w.warRewardType = WarRewardType::Money;
    w.amountStr = "987654321";
    w.missionName = Id("战役_", i);
    d.warMissions.push_back(w);
  }
  for (int i = 0; i < 200; ++i) {
    d.allUnLockTechsID.push_back(Id("科技_", i));
    d.allShowenTechName.push_back(Id("科技名_", i));
  }
  for (int i = 0; i < 300; ++i) {
    // The chance stays within 0 to 100, and i % 60 keeps the id among the sixty resources filled
    // above: i = 299 gives 97 and resource 59.
    d.cChangce.emplace_back(i % 101, Id("资源", i % 60));
    d.uChance.push_back(i % 1001);
    d.generalChangces.push_back(GeneralRarity{{"战术_1", "战术_2", "战术_3"}});
  }
  // The largest product, at i = 100, is about 1.25e16, well inside 64 bits.
  for (int i = 0; i < 101; ++i) d.gdps.push_back(std::to_string(123456789012345LL * (i + 1)));
  for (int i = 0; i < 25; ++i) {
    General g{Id("将军_", i), {"战术_1", "战术_2", "战术_3"}, "sprite", Id("G", i), i % 5};
    d.allGenerals[g.sncCode] = g;
  }
  for (int i = 0; i < 50; ++i) {
    Character c{Id("官员_", i), Id("资源", i), Id("C", i), i % 5, "sprite", 1 + i % 5};
    d.officalData.allCharacter.push_back(c);
    // The first twenty of the fifty characters also hold an office, so they are stored twice: in
    // the full list and under their post.
    if (i < 20) {
      d.officalData.characterList[Id("官职_", i)] = c;
      d.officalData.allUnLockedOff.push_back(Id("官职_", i));
    }
  }
  for (RankListType type :
       {RankListType::Civilization, RankListType::War, RankListType::Order, RankListType::Cabinet}) {
    std::vector<RankListData> rows;
    // Scores fall as the rank index rises, from 50,000,000 in row 0 to 1,000,000 in row 49, so the
    // rows are already in descending order.
    for (int i = 0; i < 50; ++i) rows.push_back(RankListData{i, Id("玩家_", i), 1'000'000LL * (50 - i)});
    d.allRanks[type] = rows;
  }
  // Reads the war ranking, so it has to come after the loop that fills the rankings. The four
  // daily lists get the same rows.
  d.dailyMissionData.ciR = d.dailyMissionData.character = d.dailyMissionData.war = d.dailyMissionData.order =
      d.allRanks[RankListType::War];
  d.dailyMissionData.doneMissionId = {"日常_1", "日常_2", "日常_3"};
  d.legacyData.allRewardID = {"奖励_1", "奖励_2", "奖励_3"};
  d.legacyData.playerName = "玩家";
  for (int x = 0; x < 50; ++x) {
    for (int y = 0; y < 50; ++y) {
      auto c = std::make_shared<CellData>();
      c->cellType = (x + y) % 7 == 0 ? CellType::TreeCell : CellType::None;
      c->location = Location(x, y);
      // x * 50 + y numbers the cells 0 to 2499 in the order they are appended, and the remainder
      // spreads them over ninety building ids: cell (1, 45) is number 95 and gets id 5.
      c->buildingID = Id("建筑_", (x * 50 + y) % 90);
      // Levels run from 1 to 40: cell (20, 19) gets 40, and (20, 20) starts again at 1.
      c->buildingLevel = 1 + (x + y) % 40;
      c->isBuildingOpen = (x + y) % 9 != 0;
      c->adjoinAddtional = 0.15f;
      // True where x or y is a multiple of 5, which makes 900 of the 2,500 cells industrial.
      c->isIndustry = (x * y) % 5 == 0;
      d.cellDataListNew.push_back(c);
    }
  }
}

/// The game's saver and save-file manager with the late-game record live.
struct Game {
  GameSaver* saver;
  DataManager* manager;
  Game() {
    // Called for its side effect: the persistent data path must point at the private folder before
    // anything is saved.
    Folder();
    engine::FrameLoop::Reset();
    engine::SceneObject* o = engine::CreateObject("GameSaver");
    saver = o->AddComponent<GameSaver>();
    manager = o->AddComponent<DataManager>();
    saver->dataManager = manager;
    FillLateGame(GameData::I());
    // Runs once the record is full, as it does after a real load, so the benchmarks start from a
    // record in its live state.
    GameData::I().AfterLoad();
  }
  ~Game() { engine::FrameLoop::Reset(); }
  /// One save through the game's own path; the new file is removed outside the timing.
  void SaveOnce(benchmark::State& state) {
    manager->Save();
    state.PauseTiming();
    // Looked up after the save and before the removal, so the newest file is the one just written.
    // Removing it each time also keeps the folder from growing with the iteration count.
    const std::string file = DataManager::NewestSaveFile();
    state.counters["file_bytes"] = static_cast<double>(stdfs::file_size(file));
    stdfs::remove(file);
    state.ResumeTiming();
  }
};

void BM_SaveLateGame(benchmark::State& state) {
  Game game;
  for (auto _ : state) game.SaveOnce(state);
}

void BM_LoadLateGame(benchmark::State& state) {
  Game game;
  const stdfs::path file = DataManager::SaveFolder() / "kyfile_bench.sav";
  // BeforeSave is applied to a copy, which leaves the live record as it was. The file is written
  // once, outside the timing.
  GameData copy = GameData::I();
  copy.BeforeSave();
  SaveCodec::WriteFile(file, copy);
  state.counters["file_bytes"] = static_cast<double>(stdfs::file_size(file));
  for (auto _ : state) {
    // The record read must be made live first, since AfterLoad is then called on whatever
    // GameData::I() returns.
    game.saver->ReplaceRecord(SaveCodec::ReadFile(file));
    GameData::I().AfterLoad();
  }
  stdfs::remove(file);
}

void BM_SaveThenLoadLateGame(benchmark::State& state) {
  Game game;
  for (auto _ : state) {
    game.manager->Save();
    // Finding the newest file is timed here along with the save and the load; only the removal is
    // left out.
    const std::string file = DataManager::NewestSaveFile();
    game.saver->ReplaceRecord(SaveCodec::ReadFile(file));
    GameData::I().AfterLoad();
    state.PauseTiming();
    stdfs::remove(file);
    state.ResumeTiming();
  }
}


// Parts of a save and a load, alone.

/// The copy a save writes: the record, with copies of the live map's cells.
void BM_SaveStageCopyRecord(benchmark::State& state) {
  Game game;
  for (auto _ : state) {
    // The copy lives inside the loop body, so destroying it is part of the measured time too.
    GameData copy = GameData::I();
    copy.BeforeSave();
    benchmark::DoNotOptimize(copy);
  }
}

/// The tolerant reading of the whole document, which a file with cells not as the game writes them takes.
void BM_LoadStageWholeDocument(benchmark::State& state) {
  Game game;
  const stdfs::path file = DataManager::SaveFolder() / "kyfile_bench.sav";
  GameData copy = GameData::I();
  copy.BeforeSave();
  SaveCodec::WriteFile(file, copy);
  SaveSettings s;
  s.path = file.string();
  std::vector<std::string> problems;
  for (auto _ : state)
    benchmark::DoNotOptimize(SaveCodec::FromJson(SaveFile::LoadJson(SaveCodec::kRecordKey, s), problems));
  stdfs::remove(file);
}

/// A save whose record holds state.range(0) keys in each of its keyed maps (resources, generals, conquest maps)
/// and as many researched technology ids: the reading must grow with the file, not with the square of its
/// keys.
void BM_LoadManyKeys(benchmark::State& state) {
  Game game;
  const auto n = static_cast<int>(state.range(0));
  // Starts from the late-game record, so the new keys come on top of what it holds. Generals and
  // conquest maps use the same id pattern as the fill, so low numbers replace existing entries: G0
  // to G24 are overwritten, and G25 is new.
  GameData copy = GameData::I();
  for (int i = 0; i < n; ++i) {
    copy.playerRes[Id("r", i)] = i;
    General g{Id("将军_", i), {"战术_1"}, "sprite", Id("G", i), i % 5};
    copy.allGenerals[g.sncCode] = g;
    ConquerData c;
    c.id = Id("征服_", i);
    copy.allConquerDIc[c.id] = c;
    copy.allUnLockTechsID.push_back(Id("t", i));
  }
  // Must follow the additions and precede the write, so that the prepared copy includes the new
  // keys.
  copy.BeforeSave();
  const stdfs::path file = DataManager::SaveFolder() / "kyfile_keys.sav";
  SaveCodec::WriteFile(file, copy);
  state.counters["file_bytes"] = static_cast<double>(stdfs::file_size(file));
  // Times the reading alone; the result is dropped and never becomes the live record.
  for (auto _ : state) benchmark::DoNotOptimize(SaveCodec::ReadFile(file));
  stdfs::remove(file);
}

/// The load's repair of the researched technologies' list, on a list of state.range(0) ids.
void BM_CheckTechSave(benchmark::State& state) {
  Game game;
  std::vector<std::string> ids;
  for (int i = 0; i < state.range(0); ++i) ids.push_back(Id("t", i));
  TechnologySystem* tech = TechnologySystem::Instance();
  for (auto _ : state) {
    // The check may change the lists, so both are set back to the same ids before each call. The
    // copying is paused out, or it would be counted as part of the repair.
    state.PauseTiming();
    GameData::I().allUnLockTechsID = ids;
    GameData::I().allShowenTechName = ids;
    state.ResumeTiming();
    tech->CheckTechSave();
  }
}

}  // namespace

// The second argument is a hundred times the first: linear work should take about 100 times as
// long, quadratic work about 10,000 times.
BENCHMARK(BM_CheckTechSave)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
// Steps of ten, so growth in line with the file shows as roughly tenfold times from one size to
// the next, and quadratic growth as a hundredfold.
BENCHMARK(BM_LoadManyKeys)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveLateGame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadLateGame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveThenLoadLateGame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveStageCopyRecord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadStageWholeDocument)->Unit(benchmark::kMillisecond);
