// Tests of the game record: queues, GDP history, cell map conversion, legacy reset, JSON, money.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "city/res_mgr.h"
#include "core/game_data.h"
#include "core/game_time.h"
#include "core/get_time.h"
#include "engine/process_state.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "military/tactics_mgr.h"

namespace {

// Tests that count cells of the static map, such as those expecting one entry after one SetCell,
// need that map to be empty when they start; this fixture itself only sets the random state.
class GameDataTest : public ::testing::Test {
 protected:
  // A fixed seed makes the rolled queues, and with them the rarity counts checked below, come out
  // the same on each run.
  void SetUp() override { Random::InitState(20240601); }
};

// Returns a shared pointer because cellDataListNew stores such pointers, so a test can keep one
// and check that the live map holds the very same object.
std::shared_ptr<CellData> Cell(int x, int y, const std::string& building = "") {
  auto c = std::make_shared<CellData>();
  c->cellType = CellType::TreeCell;
  c->location = Location(x, y);
  c->buildingID = building;
  return c;
}

/// A record with every field away from its default.
GameData Populated() {
  // JsonRoundTripReadsBackEveryField compares each key with a default record and fails for one
  // left equal, so a new saved field needs a value here as well as an entry in that test's key
  // list.
  GameData d;
  d.videoSiteReward = true;
  d.lastError = "err";
  d.upLoadIndex = 12;
  d.saleCacah["木材"] = SaleRes{"木材", 40, 5, true};
  // cellList holds cells by value, so this stores a copy; cellDataListNew further down takes the
  // pointer itself.
  d.cellList.push_back(*Cell(1, 1));
  d.MarketLevel = 4;
  d.savedAgeMission = {"m1", "m2"};
  d.currentAge = AgeType::SteamAge;
  d.matketRefreshTime = 12.5f;
  d.matketMissionRefreshTime = 3.25f;
  d.firstEnableAgeType = {AgeType::PrimitiveAge, AgeType::StoneAge};
  d.allSaleRes = {"石头"};
  // Thirty digits do not fit a 64-bit integer, so a detour through a number type would show up as
  // changed text.
  d.money = "123456789012345678901234567890";
  d.kyType = CiviliztionType::Rome;
  d.techPoint = 77;
  d.discoveredLandId = {"land1"};
  SailData sail;
  sail.level = 2;
  sail.id = "S_盐";
  sail.income = Res("盐", 10);
  d.sailDatas.push_back(sail);
  d.currentGeneral = "G123";
  CellData old;
  old.location = Location(3, 4);
  old.buildingType = BuildingType::EliteKnightCamp;
  // The key repeats the cell's own location, as conversion of this older map is tested with
  // records of that shape.
  d.cellDatas[Int2(3, 4)] = old;
  d.cellDataListNew.push_back(Cell(5, 6, "农场"));
  d.changeSave = true;
  d.legacyData.legacyPoint = 900;
  d.legacyData.allresourceFixNew["木材"] = ResourceFix{2, 0.1f};
  d.legacyData.playerTroopFix[TroopType::Tank] = TroopFix{1, 2.0f, 3.0f, 4, 5.0f, 6};
  d.legacyData.bestKy = BestKySource{50, "罗马"};
  d.officalData.prestige = 300;
  d.officalData.current = OfficalLevel::Bo;
  Character ch{"张三", "木材", "C1", 2, "face1", 3};
  d.officalData.allCharacter.push_back(ch);
  d.officalData.characterList["off1"] = ch;
  d.dailyMissionData.lastSave = DateTime::FromCivil(2024, 5, 6, 7, 8, 9);
  d.dailyMissionData.war.push_back(RankListData{1, "p", 99});
  d.savedVersion = 11100;
  d.playerRes["木材"] = 1000;
  d.warMissions.push_back(WarMission{"65800", "困难", 307, WarRewardType::Legacy, "12", "敌军"});
  d.warMissionRefreshTime = 61;
  Troop t;
  t.troopType = TroopType::RifiGUn;
  t.amount = 30;
  t.hp = 12.5f;
  d.playerTroops.push_back(t);
  d.playerKnownType = {TroopType::SpearMan};
  d.groupReword = true;
  d.prices.push_back(Price{"铁", 10, 12, 0.5f, 0.25f, 2.0f});
  d.guideMission = "g5";
  d.reviewReword = true;
  d.leaveTime = DateTime::FromCivil(2024, 1, 2, 3, 4, 5, 0, DateTimeKind::Local);
  d.moneyIncome = 321;
  d.resIncome["木材"] = -4;
  d.resPrice["木材"] = Price{"木材", 5, 6, 0.75f, 1.5f, 3.0f};
  d.troopsMis[TroopType::Bow] = 1.5f;
  d.hasPlayedBefore = true;
  d.techIncome = 9;
  d.allUnLockTechsID = {"t1"};
  d.allShowenTechName = {"tn1"};
  d.cChangce = {ChanceByRes(40, "木材")};
  d.uChance = {512};
  MissionData order;
  order.resID = "铁";
  order.amount = 20;
  order.profit = 400;
  order.timeLeft = 30.5f;
  d.orderMission.push_back(order);
  d.allRanks[RankListType::Cabinet] = {RankListData{7, "q", 5}};
  d.gdps = {"1", "2"};
  d.generalChangces = {GeneralRarity{{"a", "b", "c"}}};
  d.allGenerals["G123"] = General{"将军", {"a", "b", "c"}, "s1", "G123", 2};
  d.allConquerDIc["map1"] = ConquerData{"map1", 3.0f, {ConquerBuildingData{"b1", 2}}};
  d.allConqueredID = {"map0"};
  d.playerID = "player-1";
  d.banGame = true;
  d.wonReward.warRewardType = WarRewardType::Money;
  d.wonReward.amountStr = "39752";
  return d;
}

// --- pre-rolled queues ---------------------------------------------------------------------------

struct QueueCase {
  // One row per queue lets a single test body check all three, although their entries are of
  // different types; pop turns the entry into text so that results can be compared with plain
  // string equality.
  const char* name;
  std::function<void(GameData&, int)> fill;  ///< n recognisable entries, none a possible roll
  std::function<std::string(GameData&)> pop;
  std::function<size_t(const GameData&)> size;
};

// The filler entries lie outside what a roll can give: chances from 1000 up against 0 to 100,
// upgrade numbers from 5000 up against 0 to 1000, and generals with one tactic against three. An
// old entry therefore can't be mistaken for a fresh one.
std::vector<QueueCase> QueueCases() {
  return {
      {"cChangce",
       [](GameData& d, int n) {
         for (int i = 0; i < n; ++i) d.cChangce.emplace_back(1000 + i, "old");
       },
       [](GameData& d) { return Json(d.GetChance()).dump(); }, [](const GameData& d) { return d.cChangce.size(); }},
      {"uChance",
       [](GameData& d, int n) {
         for (int i = 0; i < n; ++i) d.uChance.push_back(5000 + i);
       },
       [](GameData& d) { return std::to_string(d.GetUpgradeChance()); },
       [](const GameData& d) { return d.uChance.size(); }},
      {"generalChangces",
       [](GameData& d, int n) {
         for (int i = 0; i < n; ++i) d.generalChangces.push_back(GeneralRarity{{"old" + std::to_string(i)}});
       },
       [](GameData& d) { return Json(d.GetGeneralChance()).dump(); },
       [](const GameData& d) { return d.generalChangces.size(); }},
  };
}

// Adds the two sources the rolls draw from: resource ids for GetNewChance and tactics by rarity
// for GetNewGeneralChance. The upgrade queue needs neither.
class QueueTest : public GameDataTest {
 protected:
  void SetUp() override {
    GameDataTest::SetUp();
    // The resource catalogue with these ids only.
    engine::SceneObject* o = engine::CreateObject("ResMgr");
    // The object stays inactive while the component is added, so isInited is already true at the
    // moment the object is activated.
    o->SetActive(false);
    catalogue = o->AddComponent<ResMgr>();
    catalogue->isInited = true;
    o->SetActive(true);
    tacticsMgr = engine::CreateObject("TacticsMgr")->AddComponent<TacticsMgr>();
    Apply();
  }
  /// The catalogue's resource ids and the tactics by rarity become these.
  void Apply() {
    // The managers receive copies, so a test that changes resIds or tactics must call Apply again
    // before the change has an effect.
    catalogue->allResID = resIds;
    tacticsMgr->rariryById.clear();
    // The position in the outer vector becomes the rarity key; clearing the map first removes
    // rarities that a shorter table no longer has.
    for (size_t r = 0; r < tactics.size(); ++r) tacticsMgr->rariryById[static_cast<int>(r)] = tactics[r];
  }
  ResMgr* catalogue = nullptr;
  TacticsMgr* tacticsMgr = nullptr;
  std::vector<std::string> resIds{"木材", "石头", "铁"};
  // The digit after the r repeats the rarity, which RollsStayInTheirRanges reads back from the id.
  // Rarity 1 has two ids, so a draw there also has to choose within the rarity.
  std::vector<std::vector<std::string>> tactics{{"r0"}, {"r1a", "r1b"}, {"r2"}, {"r3"}, {"r4"}};
};

// Pins the refill threshold: a queue holding two entries is popped as it is, while one holding a
// single entry is topped up first, so it doesn't run dry as long as the refill works.
TEST_F(QueueTest, TwoEntriesPopWithoutRefillAndOneEntryRefillsFirst) {
  for (const QueueCase& q : QueueCases()) {
    SCOPED_TRACE(q.name);
    GameData two;
    q.fill(two, 2);
    // Filling is deterministic, so entry 0 of this separate record equals entry 0 of the two
    // records under test and can serve as the expected value.
    GameData expectFirst;
    q.fill(expectFirst, 1);
    const std::string first = q.pop(expectFirst);  // the entry a one-entry queue must give back

    EXPECT_EQ(q.pop(two), first);
    // Two held, one taken, one left; a refill at this point would have left 301.
    EXPECT_EQ(q.size(two), 1u);  // no refill while two were held

    GameData one;
    q.fill(one, 1);
    EXPECT_EQ(q.pop(one), first);  // the old entry, not a new roll
    // The refill adds 300 entries to the one held and the pop takes the old one: 1 + 300 - 1 =
    // 300.
    EXPECT_EQ(q.size(one), 300u);
  }
}

// Calls the three refill methods directly on an empty record, so each queue holds nothing but one
// batch of 300 fresh rolls.
TEST_F(QueueTest, RollsStayInTheirRanges) {
  GameData d;
  d.GetNewChance();
  d.GetNewChanceUpgrade();
  d.GetNewGeneralChance();
  ASSERT_EQ(d.cChangce.size(), 300u);
  ASSERT_EQ(d.uChance.size(), 300u);
  ASSERT_EQ(d.generalChangces.size(), 300u);
  for (const ChanceByRes& c : d.cChangce) {
    // Both ends count as valid here, so 0 and 100 are accepted, as are 0 and 1000 for the upgrade
    // numbers below.
    EXPECT_TRUE(c.chance >= 0 && c.chance <= 100) << c.chance;
    EXPECT_NE(std::find(resIds.begin(), resIds.end(), c.resID), resIds.end()) << c.resID;
  }
  for (int u : d.uChance) EXPECT_TRUE(u >= 0 && u <= 1000) << u;
  // Rarities 4, 3, 2, 1, 0 come with 10 %, 10 %, 10 %, 30 %, 40 %.
  std::vector<int> byRarity(5, 0);
  for (const GeneralRarity& g : d.generalChangces) {
    ASSERT_EQ(g.tacticID.size(), 3u);
    for (const std::string& id : g.tacticID) {
      // The second character is the rarity, so "r1a" and "r1b" both count as 1.
      const int r = id[1] - '0';
      ASSERT_TRUE(r >= 0 && r <= 4) << id;
      ++byRarity[static_cast<size_t>(r)];
    }
  }
  // 300 generals with three tactics each make 900 draws: 40 % of them is 360, 30 % is 270 and 10 %
  // is 90. The array is indexed by rarity, so it runs opposite to the order of the percentages
  // above.
  const int expected[5] = {360, 270, 90, 90, 90};
  // The margin of 45 is about three standard deviations of the largest count, sqrt(900 * 0.4 *
  // 0.6) being roughly 14.7. A different seed or a changed order of random calls shifts the counts
  // within that margin.
  for (int r = 0; r < 5; ++r) EXPECT_NEAR(byRarity[static_cast<size_t>(r)], expected[r], 45) << "rarity " << r;
}

// Covers empty sources, where a pop has to return a default entry instead of reading the front of
// an empty queue, and a rarity table that is too short.
TEST_F(QueueTest, QueuesThatCannotBeRefilledDoNotCrash) {
  resIds.clear();
  tactics.clear();
  Apply();
  GameData d;
  // The queue is empty and the refill finds no resource ids, so the result is a default entry with
  // chance 0 and no id.
  const ChanceByRes c = d.GetChance();
  EXPECT_EQ(c.chance, 0);
  EXPECT_EQ(c.resID, "");
  EXPECT_TRUE(d.GetGeneralChance().empty());
  EXPECT_TRUE(d.cChangce.empty());
  EXPECT_TRUE(d.generalChangces.empty());

  // The one entry left is still handed out when the refill fails.
  d.cChangce.emplace_back(7, "x");
  // Holding one entry triggers a refill attempt, which adds nothing here; the pop must still
  // return that entry rather than the default.
  EXPECT_EQ(d.GetChance().resID, "x");

  // With a table of rarities 0 to 3 only, the batch stops at the first rarity-4 draw and keeps
  // the whole generals rolled before it.
  tactics = {{"r0"}, {"r1"}, {"r2"}, {"r3"}};
  Apply();
  d.GetNewGeneralChance();
  // With a 10 % share for rarity 4, a batch of 900 draws without one is practically impossible, so
  // the batch ends early. The loop below checks that a general interrupted halfway is not kept
  // with fewer than three tactics.
  EXPECT_LT(d.generalChangces.size(), 300u);
  for (const GeneralRarity& g : d.generalChangces) EXPECT_EQ(g.tacticID.size(), 3u);
}

TEST_F(QueueTest, WithoutCatalogueAndTacticsQueuesStayEmpty) {
  // Undoes what SetUp created, so neither manager can be found; the fixture's catalogue and
  // tacticsMgr pointers are not used after this.
  engine::ResetProcessState();
  GameData d;
  EXPECT_EQ(d.GetChance().resID, "");
  EXPECT_TRUE(d.GetGeneralChance().empty());
  EXPECT_GE(d.GetUpgradeChance(), 0);  // needs no link
}

// --- GDP history ---------------------------------------------------------------------------------

TEST_F(GameDataTest, GdpHistoryKeepsTheNewest101) {
  // 101 is a history already at its limit, where one entry has to go; 150 is one beyond the limit,
  // which a single add must cut down all the way.
  for (size_t start : {101u, 150u}) {
    GameData d;
    for (size_t i = 0; i < start; ++i) d.gdps.push_back(std::to_string(i));
    // Twenty nines exceed the 64-bit range, so the history has to keep the figure as text of full
    // length.
    d.AddGDPRecord(BigInteger::Parse("99999999999999999999"));
    ASSERT_EQ(d.gdps.size(), 101u) << start;
    EXPECT_EQ(d.gdps.back(), "99999999999999999999");
    // The entries are numbered 0 to start - 1, and with the new one there are start + 1. Keeping
    // 101 drops the oldest start - 100: from 101 that is one, leaving "1" in front, and from 150
    // it is fifty, leaving "50".
    EXPECT_EQ(d.gdps.front(), std::to_string(start - 100));
  }
  GameData fresh;
  fresh.AddGDPRecord(BigInteger(5));
  EXPECT_EQ(fresh.gdps, std::vector<std::string>{"5"});
}

// --- cell map ------------------------------------------------------------------------------------

TEST_F(GameDataTest, AfterLoadKeepsTheFirstRecordOfALocationAndSharesIt) {
  GameData d;
  // The flag marks the record as already using cellDataListNew, so AfterLoad only builds the live
  // map and converts nothing.
  d.changeSave = true;
  auto first = Cell(2, 3, "农场");
  // Four entries give two live cells: the second record at (2,3) loses to the first, and the null
  // pointer is skipped.
  d.cellDataListNew = {first, Cell(2, 3, "矿场"), nullptr, Cell(4, 4)};
  d.AfterLoad();
  auto& live = GameData::CellDataMap();
  ASSERT_EQ(live.size(), 2u);
  // Compares addresses, not contents: the map must hold the list's own object, since an equal copy
  // would cut the setters off from the record that gets saved.
  EXPECT_EQ(live.at(Int2(2, 3)).get(), first.get());
  // The setters reach the record's own list through the shared objects.
  GameData::SetBuilding(Int2(2, 3), "木屋", 7, true);
  EXPECT_EQ(first->buildingID, "木屋");
  EXPECT_EQ(first->buildingLevel, 7);
}

// Here changeSave starts false, its default, so the first AfterLoad moves cellDatas into
// cellDataListNew, empties the old map and sets the flag.
TEST_F(GameDataTest, OldCellFormatIsConvertedOnce) {
  GameData d;
  CellData a;
  a.location = Location(1, 2);
  a.buildingType = BuildingType::Farm;
  CellData b;
  b.location = Location(3, 4);
  d.cellDatas[Int2(1, 2)] = a;
  d.cellDatas[Int2(3, 4)] = b;
  d.AfterLoad();
  EXPECT_TRUE(d.changeSave);
  EXPECT_TRUE(d.cellDatas.empty());
  ASSERT_EQ(d.cellDataListNew.size(), 2u);
  EXPECT_EQ(d.cellDataListNew[0]->buildingType, BuildingType::Farm);
  EXPECT_EQ(GameData::CellDataMap().size(), 2u);

  // With the flag now true, the second load must leave cellDatas alone: the added entry stays
  // there and the new list keeps its two cells.
  d.cellDatas[Int2(5, 5)] = b;
  d.AfterLoad();
  EXPECT_EQ(d.cellDataListNew.size(), 2u);
  EXPECT_EQ(d.cellDatas.size(), 1u);
  EXPECT_EQ(GameData::CellDataMap().size(), 2u);
}

// The setters for an existing cell must ignore an unknown location. A lookup that inserts on a
// miss, as operator[] of a standard map does, would leave blank cells in the map.
TEST_F(GameDataTest, OnlySetCellCreatesRecords) {
  GameData::SetCell(Int2(1, 1), CellType::StoneCell);
  // The text covers location, cell type, building type, level and open state, so the comparison at
  // the end shows that none of these changed on the neighbouring cell.
  const std::string before = GameData::CellDataMap().at(Int2(1, 1))->ToString();
  const Int2 absent(9, 9);
  const std::vector<std::pair<const char*, std::function<void()>>> setters = {
      {"SetCellType", [&] { GameData::SetCellType(absent, CellType::CoalCell); }},
      {"BuildBuilding", [&] { GameData::BuildBuilding(absent, "农场"); }},
      {"SetBuilding", [&] { GameData::SetBuilding(absent, "农场", 3, true); }},
      {"SetBuildingOpen", [&] { GameData::SetBuildingOpen(absent, true); }},
      {"SetBuildingIndustry", [&] { GameData::SetBuildingIndustry(absent, true); }},
      {"SetAdjoin", [&] { GameData::SetAdjoin(absent, 0.5f); }},
      {"DestoryBuilding", [&] { GameData::DestoryBuilding(absent); }},
  };
  for (const auto& [name, set] : setters) {
    set();
    // Checked after each call rather than once at the end, so the failure message names the setter
    // that added a cell.
    EXPECT_EQ(GameData::CellDataMap().size(), 1u) << name;
  }
  EXPECT_EQ(GameData::CellDataMap().at(Int2(1, 1))->ToString(), before);

  GameData::SetCell(Int2(4, 7), CellType::OilCell);
  const CellData& made = *GameData::CellDataMap().at(Int2(4, 7));
  // SetCell fills in the location from the key, so callers don't have to set it themselves.
  EXPECT_EQ(made.location, Location(4, 7));
  EXPECT_EQ(made.cellType, CellType::OilCell);
}

TEST_F(GameDataTest, DestoryBuildingClearsEverythingButTerrainAndLocation) {
  GameData::SetCell(Int2(2, 2), CellType::CowCell);
  // The reference stays usable throughout because the setters and DestoryBuilding change the
  // shared object in place instead of replacing it in the map.
  CellData& c = *GameData::CellDataMap().at(Int2(2, 2));
  // Written directly because SetBuilding takes an id, a level and an open state but leaves
  // buildingType alone: the text below still says Camp after that call.
  c.buildingType = BuildingType::Camp;
  GameData::SetBuilding(Int2(2, 2), "牧场", 4, true);
  GameData::SetAdjoin(Int2(2, 2), 0.25f);
  GameData::SetBuildingIndustry(Int2(2, 2), true);
  EXPECT_EQ(c.ToString(), "索引:(2,2),区格类型:CowCell,建筑类型:Camp,建筑等级:4,建筑是否开启:True");
  GameData::DestoryBuilding(Int2(2, 2));
  EXPECT_EQ(c.ToString(), "索引:(2,2),区格类型:CowCell,建筑类型:None,建筑等级:0,建筑是否开启:False");
  // The id, the adjoining bonus and the industry flag don't appear in ToString, so they are
  // checked one by one.
  EXPECT_EQ(c.buildingID, "");
  EXPECT_EQ(c.adjoinAddtional, 0.0f);
  EXPECT_FALSE(c.isIndustry);
}

TEST_F(GameDataTest, SavedCopyIsNotChangedByLaterEditsOfTheLiveMap) {
  GameData live;
  live.changeSave = true;
  live.cellDataListNew = {Cell(1, 1, "农场")};
  live.AfterLoad();

  // Copying the record copies the shared pointers, so at this point both records refer to the same
  // cells. BeforeSave has to give the copy cells of its own; otherwise the edits below would
  // change what is about to be written.
  GameData copy = live;
  copy.BeforeSave();
  const std::string written = Json(copy).dump();
  // This edits a cell the copy already has, while the next call adds one it lacks, so both ways of
  // leaking into the copy are tried.
  GameData::SetBuilding(Int2(1, 1), "木屋", 9, false);
  GameData::SetCell(Int2(8, 8), CellType::TreeCell);
  EXPECT_EQ(Json(copy).dump(), written);
  EXPECT_EQ(copy.cellDataListNew.at(0)->buildingID, "农场");
}

// --- legacy reset --------------------------------------------------------------------------------

TEST_F(GameDataTest, NewStartResetsTheListedFieldsAndKeepsTheRest) {
  const DateTime now = DateTime::FromCivil(2024, 6, 1, 12, 0, 0, 0, DateTimeKind::Local);
  // Published before NewStart because leaveTime is reset to the network clock's time, not to its
  // default.
  GetTime::PublishForTest(true, now);
  GameData d = Populated();
  // Puts a cell into the live map, so that finding it empty afterwards proves NewStart cleared it.
  GameData::SetCell(Int2(1, 1), CellType::TreeCell);
  const Json before = d;
  d.NewStart();
  const Json after = d;
  EXPECT_TRUE(GameData::CellDataMap().empty());

  // A reset field goes back to its default, with three exceptions set here: market level 1, money
  // as the text "0", and the current time as leave time.
  GameData fresh;
  fresh.MarketLevel = 1;
  fresh.money = "0";
  fresh.leaveTime = now;
  const Json expected = fresh;
  // A key missing from this set must survive the reset, for example legacyData, techIncome and
  // matketMissionRefreshTime, although matketRefreshTime is reset. A newly saved field counts as
  // kept until its key is added here.
  const std::set<std::string> reset = {
      "cellList", "discoveredLandId", "sailDatas", "techPoint", "MarketLevel", "savedAgeMission",
      "firstEnableAgeType", "allSaleRes", "orderMission", "currentGeneral", "kyType", "currentAge",
      "matketRefreshTime", "money", "playerRes", "warMissions", "warMissionRefreshTime", "playerTroops",
      "playerKnownType", "groupReword", "prices", "guideMission", "reviewReword", "leaveTime", "moneyIncome",
      "resIncome", "resPrice", "troopsMis", "hasPlayedBefore", "allUnLockTechsID", "allShowenTechName", "wonReward"};
  for (const auto& [key, value] : after.items()) {
    if (reset.count(key) != 0) {
      EXPECT_EQ(value, expected.at(key)) << key << " is reset";
    } else {
      EXPECT_EQ(value, before.at(key)) << key << " is kept";
    }
  }
  EXPECT_EQ(d.Money(), BigInteger(0));
}

// --- JSON ----------------------------------------------------------------------------------------

TEST_F(GameDataTest, JsonRoundTripReadsBackEveryField) {
  const GameData d = Populated();
  const Json written = d;
  const Json untouched = GameData();
  // The order matters as well as the names: the vector comparison below fails if a field is
  // written at another position.
  const std::vector<std::string> keys = {
      "videoSiteReward", "lastError", "upLoadIndex", "saleCacah", "cellList", "MarketLevel", "savedAgeMission",
      "currentAge", "matketRefreshTime", "matketMissionRefreshTime", "firstEnableAgeType", "allSaleRes", "money",
      "kyType", "techPoint", "discoveredLandId", "sailDatas", "currentGeneral", "cellDatas", "cellDataListNew",
      "changeSave", "legacyData", "officalData", "dailyMissionData", "savedVersion", "playerRes", "warMissions",
      "warMissionRefreshTime", "playerTroops", "playerKnownType", "groupReword", "prices", "guideMission",
      "reviewReword", "leaveTime", "moneyIncome", "resIncome", "resPrice", "troopsMis", "hasPlayedBefore",
      "techIncome", "allUnLockTechsID", "allShowenTechName", "cChangce", "uChance", "orderMission", "allRanks",
      "gdps", "generalChangces", "allGenerals", "allConquerDIc", "allConqueredID", "playerID", "banGame",
      "wonReward"};
  std::vector<std::string> got;
  for (const auto& [key, value] : written.items()) {
    got.push_back(key);
    // Guards the test itself: a field equal to its default would pass the round trip even if
    // reading it were forgotten.
    EXPECT_NE(value, untouched.at(key)) << key << " is not populated by the test";
  }
  EXPECT_EQ(got, keys);

  const GameData back = written.get<GameData>();
  // Comparing the JSON text of both records covers nested data too, without an equality operator
  // on each type.
  EXPECT_EQ(Json(back).dump(), written.dump());
  EXPECT_EQ(Json(back).at("kyType"), 4);  // enums are saved as their numbers
}

TEST_F(GameDataTest, OlderJsonKeepsDefaultsForAbsentFields) {
  // An older save may lack fields at any depth, and a null counts as absent: currentAge ends up as
  // PrimitiveAge. The old cell map is an array of key and value pairs, because its keys are
  // objects and can't be JSON names.
  const Json old = Json::parse(R"({
    "money": "42", "upLoadIndex": 3, "changeSave": false,
    "cellDatas": [[{"x": 1, "y": 2}, {"cellType": 3, "location": {"x": 1, "y": 2}, "buildingType": 2}]],
    "resPrice": {"木材": {"resID": "木材", "basePrice": 5}},
    "officalData": {"prestige": 10},
    "currentAge": null
  })");
  GameData d = old.get<GameData>();
  EXPECT_EQ(d.Money(), BigInteger(42));
  EXPECT_EQ(d.upLoadIndex, 3);
  EXPECT_EQ(d.currentAge, AgeType::PrimitiveAge);
  EXPECT_EQ(d.kyType, CiviliztionType::None);
  EXPECT_EQ(d.MarketLevel, 0);
  EXPECT_TRUE(d.leaveTime.IsMin());
  // The default applies inside nested objects as well: this price lacks a fixRate and gets 1, and
  // officalData below gets its limit of 50.
  EXPECT_EQ(d.resPrice.at("木材").fixRate, 1.0f);
  EXPECT_EQ(d.officalData.prestige, 10);
  EXPECT_EQ(d.officalData.maxCharacterCount, 50);
  // Since changeSave was read as false, this converts the one old cell; its numbers 3 and 2 become
  // StoneCell and Farm.
  d.AfterLoad();
  ASSERT_EQ(d.cellDataListNew.size(), 1u);
  EXPECT_EQ(d.cellDataListNew[0]->cellType, CellType::StoneCell);
  EXPECT_EQ(d.cellDataListNew[0]->buildingType, BuildingType::Farm);
  EXPECT_TRUE(GameData::CellDataMap().contains(Int2(1, 2)));
}

// --- money and the live record ----------------------------------------------------------------------

TEST_F(GameDataTest, MoneyReadsBadTextAsZero) {
  // Text that isn't a whole number reads as 0 and is not read in part, so "12x" doesn't become 12.
  // Only the empty text is replaced by "0" during the read; other bad text stays stored as it was.
  const struct {
    const char* text;
    const char* value;
    const char* storedAfter;
  } cases[] = {
      {"", "0", "0"},
      {"abc", "0", "abc"},
      {"12x", "0", "12x"},
      {" 7", "0", " 7"},
      {"-5", "-5", "-5"},
      {"123456789012345678901234567890", "123456789012345678901234567890", "123456789012345678901234567890"},
  };
  for (const auto& c : cases) {
    GameData d;
    d.money = c.text;
    EXPECT_EQ(d.Money().ToString(), c.value) << '"' << c.text << '"';
    EXPECT_EQ(d.money, c.storedAfter);
  }
  GameData d;
  // SetMoney stores a negative amount unchanged, in contrast to AddMoney, which stops at 0.
  d.SetMoney(BigInteger::Parse("-98765432109876543210"));
  EXPECT_EQ(d.money, "-98765432109876543210");
}

TEST_F(GameDataTest, MoneyAddedInAPassBucketIsReadAtOnceAndItsTextWrittenByTheBucketsEnd) {
  GameData d;
  GameData::Bind(&d);
  d.SetMoney(BigInteger(100));
  GameTime* time = engine::CreateObject("time")->AddComponent<GameTime>();
  time->defaultAmount = 1;  // every step in one bucket
  std::vector<std::string> seen;
  // Actions run in the order they are queued here, so each step sees the money left by the step
  // before.
  const auto step = [time](std::function<void()> f) {
    BuildingAction a;
    a.action = std::move(f);
    time->AddBuildingPass(std::move(a));
  };
  step([&] { d.AddMoney(BigInteger(5)); });
  step([&] {
    seen.push_back(d.Money().ToString());
    d.AddMoney(BigInteger(7));
  });
  step([&] {
    seen.push_back(d.Money().ToString());
    d.money = "1000";  // a text written over is the money from then on
  });
  step([&] {
    d.AddMoney(BigInteger(1));
    seen.push_back(d.Money().ToString());
    d.AddMoney(BigInteger(-2000));  // floored at 0
    seen.push_back(d.Money().ToString());
    d.AddMoney(BigInteger(30));
  });
  time->RunBucket(0);
  // The trace: 100 + 5 = 105, then 105 + 7 = 112. The text written over makes it 1000, plus 1 is
  // 1001, and minus 2000 stops at 0. The last add of 30 comes after the final reading and shows
  // only in the stored text.
  EXPECT_EQ(seen, (std::vector<std::string>{"105", "112", "1001", "0"}));
  EXPECT_EQ(d.money, "30");
  EXPECT_EQ(d.Money().ToString(), "30");
  // Outside a bucket the text follows every add.
  d.AddMoney(BigInteger(12));
  EXPECT_EQ(d.money, "42");
  // The record is a local variable, so the binding must be removed before it goes out of scope.
  GameData::Bind(nullptr);
}

TEST_F(GameDataTest, IFollowsTheBoundRecordAndIsAnErrorWithoutOne) {
  GameData::Bind(nullptr);
  EXPECT_FALSE(GameData::IsBound());
  EXPECT_THROW(GameData::I(), std::logic_error) << "no silent record that lives as long as the process";
  GameData mine;
  GameData::Bind(&mine);
  EXPECT_EQ(&GameData::I(), &mine);
  // Unbinding has to bring the error back; it also has to happen before mine goes out of scope.
  GameData::Bind(nullptr);
  EXPECT_THROW(GameData::I(), std::logic_error);
}

TEST_F(GameDataTest, GeneralsAndConquest) {
  GameData d;
  d.AddGeneral(General{"甲", {}, "", "G1", 0});
  // Same id as the general before: the first one stays and the second is dropped.
  d.AddGeneral(General{"乙", {}, "", "G1", 0});
  EXPECT_EQ(d.allGenerals.at("G1").chaName, "甲");

  d.allConqueredID = {"m1"};
  EXPECT_TRUE(d.HasConquered("m1"));
  EXPECT_FALSE(d.HasConquered("m2"));
  EXPECT_FALSE(d.HasConquered(""));

  // An unknown map gives a null pointer, so callers must check before reading progress.
  EXPECT_EQ(d.GetMapData("m3"), nullptr);
  // The first call creates the entry and the second adds to it: 2 + 1 = 3.
  d.AddConquer("m3", 2);
  d.AddConquer("m3", 1);
  ASSERT_NE(d.GetMapData("m3"), nullptr);
  EXPECT_EQ(d.GetMapData("m3")->id, "m3");
  EXPECT_EQ(d.GetMapData("m3")->currenrProgress, 3.0f);
  EXPECT_TRUE(d.GetMapData("m3")->allBuildings.empty());
}

// --- enumerations --------------------------------------------------------------------------------

TEST(GameTypesTest, NamesAndValuesMatch) {
  // Enums are saved as their numbers, so a value inserted in the middle of a list would make
  // existing saves read back as something else; the fixed numbers here catch that.
  EXPECT_STREQ(ToString(AgeType::MarConloneAge), "MarConloneAge");
  EXPECT_EQ(static_cast<int>(AgeType::MarConloneAge), 12);
  EXPECT_STREQ(ToString(BuildingType::EliteKnightCamp), "EliteKnightCamp");
  EXPECT_EQ(static_cast<int>(BuildingType::EliteKnightCamp), 108);
  EXPECT_EQ(static_cast<int>(BuildingType::IronIgnorCamp), 34);
  EXPECT_EQ(static_cast<int>(TroopType::RifiGUn), 23);
  // 13 is one past the age checked above; an unlisted value yields an empty string, not a null
  // pointer, which EXPECT_STREQ would tell apart.
  EXPECT_STREQ(ToString(static_cast<AgeType>(13)), "");

  BuildingType b = BuildingType::None;
  EXPECT_TRUE(TryParse("StoneThrowerConstrucer", b));
  EXPECT_EQ(static_cast<int>(b), 64);
  CiviliztionType k = CiviliztionType::China;
  // Matching is case-sensitive, and a failed parse must leave the output as it was. That is why k
  // starts as China rather than None.
  EXPECT_FALSE(TryParse("rome", k));
  EXPECT_FALSE(TryParse("", k));
  EXPECT_EQ(k, CiviliztionType::China);
  RankListType r{};
  EXPECT_TRUE(TryParse("Cabinet", r));
  EXPECT_EQ(static_cast<int>(r), 4);
}

}  // namespace
