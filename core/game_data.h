// The game record: every saved field of one game, the live cell map and the pre-rolled random queues.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/game_records.h"
#include "core/game_types.h"
#include "engine/big_integer.h"
#include "engine/datetime.h"
#include "engine/json.h"
#include "engine/ordered_map.h"

/// The one saved record of a game. A save writes a copy of it whole; the field names are the file's keys.
/// Reach the live record through I() afresh each time: loading a save replaces it.
class GameData {
 public:
  using CellMap = engine::OrderedMap<Int2, std::shared_ptr<CellData>>;

  /// Rolls appended to a pre-rolled queue whenever it holds one entry or none.
  static constexpr int kQueueBatch = 300;

  bool videoSiteReward = false;  ///< the server's one-time video-site reward was granted
  std::string lastError;         ///< text of the last bug report sent to the server
  int32_t upLoadIndex = 0;       ///< save counter: raised by every save and every cloud upload
  engine::OrderedMap<std::string, SaleRes> saleCacah;  ///< market sale entry by resource id
  std::vector<CellData> cellList;                      ///< oldest save format; only its size is read
  int64_t MarketLevel = 0;
  std::vector<std::string> savedAgeMission;  ///< finished age missions
  AgeType currentAge = AgeType::PrimitiveAge;
  float matketRefreshTime = 0.0f;         ///< seconds until the next market price refresh
  float matketMissionRefreshTime = 0.0f;  ///< seconds until the next trade-order refresh
  std::vector<AgeType> firstEnableAgeType;  ///< ages already entered once
  /// Resource ids on sale in older saves; the load turns them into sale entries and empties the list.
  /// An empty list stands for "none": nothing is left to convert.
  std::vector<std::string> allSaleRes;
  /// Decimal text of the money; "" stands for none and reads as 0. Use Money()/SetMoney().
  std::string money;
  CiviliztionType kyType = CiviliztionType::None;
  int64_t techPoint = 0;
  std::vector<std::string> discoveredLandId;  ///< lands found by sailing
  std::vector<SailData> sailDatas;
  std::string currentGeneral;                   ///< sncCode of the general in command; "" when none
  engine::OrderedMap<Int2, CellData> cellDatas;  ///< previous save format; moved into cellDataListNew once
  /// The saved cell records; after AfterLoad they are the very objects of the live cell map.
  std::vector<std::shared_ptr<CellData>> cellDataListNew;
  bool changeSave = false;  ///< cellDatas has been moved into cellDataListNew
  LegacyData legacyData;    ///< kept across legacy resets
  OfficalData officalData;
  DailyMissionData dailyMissionData;
  int32_t savedVersion = 0;  ///< version index of the build that last loaded or created the record
  engine::OrderedMap<std::string, int64_t> playerRes;  ///< resource stock by id
  std::vector<WarMission> warMissions;
  int32_t warMissionRefreshTime = 0;  ///< seconds until the next war-mission offer
  std::vector<Troop> playerTroops;    ///< one entry per troop type
  std::vector<TroopType> playerKnownType;
  bool groupReword = false;  ///< the community-group reward was taken
  std::vector<Price> prices;  ///< price list of older saves; nothing reads it
  std::string guideMission;   ///< last finished tutorial step
  bool reviewReword = false;
  DateTime leaveTime;        ///< network time at which the player last left
  int64_t moneyIncome = 0;   ///< money earned in the last economy pass
  engine::OrderedMap<std::string, int64_t> resIncome;  ///< net profit per resource in the last pass
  engine::OrderedMap<std::string, Price> resPrice;     ///< market price record per resource
  engine::OrderedMap<TroopType, float> troopsMis;      ///< troops gained per minute
  bool hasPlayedBefore = false;
  int64_t techIncome = 0;  ///< technology points per minute
  std::vector<std::string> allUnLockTechsID;
  std::vector<std::string> allShowenTechName;
  std::vector<ChanceByRes> cChangce;  ///< pre-rolled queue: recruiting officials
  std::vector<int32_t> uChance;       ///< pre-rolled queue: upgrading officials, 0 to 1000
  std::vector<MissionData> orderMission;  ///< open trade orders
  engine::OrderedMap<RankListType, std::vector<RankListData>> allRanks;
  std::vector<std::string> gdps;  ///< GDP history as decimal texts, oldest first, at most 101
  std::vector<GeneralRarity> generalChangces;  ///< pre-rolled queue: recruiting generals
  engine::OrderedMap<std::string, General> allGenerals;       ///< by sncCode
  engine::OrderedMap<std::string, ConquerData> allConquerDIc;  ///< by map id
  std::vector<std::string> allConqueredID;
  std::string playerID;  ///< sent with bug reports; the game never writes it
  bool banGame = false;
  /// A won battle's reward that no choice of the result panel has paid yet (kind None when there is none):
  /// kept here from the win on, so that a save or a close while the result shows does not lose it.
  WarMission wonReward;

  /// The live record, bound by the game saver. Asking with no record bound is an error (std::logic_error):
  /// there is no silent record that lives as long as the process.
  static GameData& I();
  /// Binds the live record (null unbinds). The caller keeps ownership.
  static void Bind(GameData* record);
  /// A record is bound (for the few callers that may run before the game saver or after it).
  static bool IsBound();

  /// The money; a missing or empty text reads as 0 (and is set to "0"), an unparsable one as 0 with an
  /// error logged, the text kept.
  BigInteger Money();
  /// Capped at ±FormatEx::LargestAmount(): a save of a longer amount would be refused by the loader.
  void SetMoney(const BigInteger& value);
  /// SetMoney(Money() + amount), floored at 0 (the player's money never goes below 0). Inside a bucket of
  /// the economy pass the text is written once, when the bucket ends (FinishMoneyText): Money() reads the
  /// number meanwhile.
  void AddMoney(const BigInteger& amount);
  /// Writes the text of the adds made since it was last written (the end of every bucket of the pass).
  void FinishMoneyText() {
    if (moneyTextDue_) WriteMoneyText();
  }

 private:
  // The money as a number together with the text it stands for: the economy adds to the money many times a
  // pass, and reading the text back every time cost more than the rest of a building's step. The text stays
  // the truth (it is what is saved and what a direct write changes): the number is used only while the text
  // is still exactly moneyText_ ("" = nothing cached; money is never empty when compared).
  BigInteger moneyValue_;
  std::string moneyText_;
  /// moneyValue_ is ahead of the text (and of moneyText_) by the adds of the bucket now running; a text
  /// written meanwhile still counts unless it is the very text from before those adds.
  bool moneyTextDue_ = false;
  /// Writes money and moneyText_ as the decimal text of moneyValue_.
  void WriteMoneyText();

 public:

  /// The live cell map: created once per process, shared by every scene load, emptied by AfterLoad
  /// and NewStart.
  static CellMap& CellDataMap();
  static CellMap& cellDataMap() { return CellDataMap(); }

  // Cell setters: each changes the record of the live map at index; all but SetCell ignore an index
  // without a record.
  /// Sets the terrain; creates the record (with location = index) when absent.
  static void SetCell(Int2 index, CellType cellType);
  static void SetCellType(Int2 index, CellType type);
  static void BuildBuilding(Int2 index, const std::string& buildingType);
  static void SetBuilding(Int2 index, const std::string& buildingType, int32_t buildingLevel, bool isBuildingOpen);
  static void SetBuildingOpen(Int2 index, bool isOpen);
  static void SetBuildingIndustry(Int2 index, bool type);
  static void SetAdjoin(Int2 int2, float adjoinAddtional);
  static void DestoryBuilding(Int2 index);

  /// Moves old-format cells into cellDataListNew (once), then rebuilds the live map from that list;
  /// the first record for a location wins.
  void AfterLoad();
  /// On the copy about to be written: cellDataListNew = copies of the live map's records, so later
  /// edits of the live map cannot reach the copy.
  void BeforeSave();
  /// The legacy reset: clears the game's progress, keeps the legacy, officials, daily, queues and more.
  void NewStart();
  /// Appends a GDP value, dropping the oldest so that at most 101 stay.
  void AddGDPRecord(const BigInteger& gdp);

  /// Pop the next pre-rolled value, refilling first when one entry or none is left. When the queue
  /// stays empty (nothing to roll from), an error is logged and {0, ""}, 0 or an empty list returned.
  ChanceByRes GetChance();
  int32_t GetUpgradeChance();
  std::vector<std::string> GetGeneralChance();
  /// Append one batch of rolls. GetNewChance appends nothing without resource ids; GetNewGeneralChance
  /// stops at a rarity without tactics, keeping the entries already appended.
  void GetNewChance();
  void GetNewChanceUpgrade();
  void GetNewGeneralChance();
  /// The catalogues those rolls draw from, each given by the room that holds it where its code is defined:
  /// every resource id in load order (the city's), the tactic ids of a rarity (the army's). Unset, or
  /// answering null when the scene has no catalogue, they leave nothing to roll from.
  static inline const std::vector<std::string>* (*resourceIds)() = nullptr;
  static inline const std::vector<std::string>* (*tacticsOfRarity)(int32_t rarity) = nullptr;

  /// Stores the general under its sncCode; a code already present is left unchanged.
  void AddGeneral(const General& general);
  bool HasConquered(const std::string& neededId) const;
  /// The conquest record of a map, or null.
  ConquerData* GetMapData(const std::string& id);
  /// Adds i to the map's progress, creating its record when absent.
  void AddConquer(const std::string& current, int32_t i);
};

CIV_RECORD(GameData, videoSiteReward, lastError, upLoadIndex, saleCacah, cellList, MarketLevel, savedAgeMission,
           currentAge, matketRefreshTime, matketMissionRefreshTime, firstEnableAgeType, allSaleRes, money, kyType,
           techPoint, discoveredLandId, sailDatas, currentGeneral, cellDatas, cellDataListNew, changeSave,
           legacyData, officalData, dailyMissionData, savedVersion, playerRes, warMissions, warMissionRefreshTime,
           playerTroops, playerKnownType, groupReword, prices, guideMission, reviewReword, leaveTime, moneyIncome,
           resIncome, resPrice, troopsMis, hasPlayedBefore, techIncome, allUnLockTechsID, allShowenTechName,
           cChangce, uChance, orderMission, allRanks, gdps, generalChangces, allGenerals, allConquerDIc,
           allConqueredID, playerID, banGame, wonReward)
