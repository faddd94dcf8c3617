// The saved record types held by the game record: cell records, market, legacy, officials, daily, military.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/game_types.h"
#include "engine/datetime.h"
#include "engine/json.h"
#include "engine/ordered_map.h"

// These are plain saved records: the fields in their saved order, each stored under its own name. The
// operations on them live with the subsystems that own them.

/// The shared amount record: a resource id and a count.
struct Res {
  std::string resID;
  int64_t amount = 0;

  Res() = default;
  Res(std::string type, int64_t amount_) : resID(std::move(type)), amount(amount_) {}
};
CIV_RECORD(Res, resID, amount)

/// The saved record of one map cell.
/// A new field here also needs the fast cell writer and reader of the save files (core/data_manager.cpp).
struct CellData {
  CellType cellType = CellType::None;              ///< terrain of the cell
  Location location;                               ///< the cell's coordinates
  BuildingType buildingType = BuildingType::None;  ///< old saves only; None in records written now
  std::string buildingID;                          ///< "" when the cell has no building
  int64_t buildingLevel = 0;
  bool isBuildingOpen = false;   ///< working (not closed by the player)
  float adjoinAddtional = 0.0f;  ///< the building's adjacency bonus
  bool isIndustry = false;       ///< industrialised

  /// Takes the building off the record; terrain and location stay.
  void ClearBuilding() {
    buildingID.clear();
    isBuildingOpen = false;
    buildingLevel = 0;
    adjoinAddtional = 0.0f;
    isIndustry = false;
  }

  /// "索引:(x,y),区格类型:…,建筑类型:…,建筑等级:…,建筑是否开启:True|False".
  std::string ToString() const {
    return "索引:(" + std::to_string(location.x) + "," + std::to_string(location.y) + "),区格类型:" +
           ::ToString(cellType) + ",建筑类型:" + ::ToString(buildingType) +
           ",建筑等级:" + std::to_string(buildingLevel) +
           ",建筑是否开启:" + (isBuildingOpen ? "True" : "False");
  }
};
CIV_RECORD(CellData, cellType, location, buildingType, buildingID, buildingLevel, isBuildingOpen, adjoinAddtional,
           isIndustry)

/// One pre-rolled roll for recruiting an official.
struct ChanceByRes {
  int32_t chance = 0;  ///< 0 to 100
  std::string resID;

  ChanceByRes() = default;
  ChanceByRes(int32_t chance_, std::string resID_) : chance(chance_), resID(std::move(resID_)) {}
};
CIV_RECORD(ChanceByRes, chance, resID)

/// One pre-rolled entry for recruiting a general.
struct GeneralRarity {
  std::vector<std::string> tacticID;  ///< three tactic ids
};
CIV_RECORD(GeneralRarity, tacticID)

/// The market's sale entry of one resource.
struct SaleRes {
  std::string resID;
  int64_t currnetPrice = 0;   ///< money the last sale brought
  int64_t currentAmount = 0;  ///< units sold in the last sale
  bool canSale = false;       ///< on sale
};
CIV_RECORD(SaleRes, resID, currnetPrice, currentAmount, canSale)

/// The market price record of one resource.
struct Price {
  std::string resID;
  int32_t basePrice = 0;    ///< price at market level, derived once from the resource's base value
  int32_t marketPrice = 0;  ///< current price, re-rolled on each refresh
  float fixRate = 1.0f;     ///< sales damping factor, 0.3 to 1
  float buyForce = 0.0f;    ///< random demand weight
  float marketNeed = 0.0f;  ///< demand figure shown in the sale rows
};
CIV_RECORD(Price, resID, basePrice, marketPrice, fixRate, buyForce, marketNeed)

/// A permanent production bonus of one resource.
struct ResourceFix {
  int32_t level = 0;
  float fixAmount = 0.0f;  ///< fraction added to the production rate
};
CIV_RECORD(ResourceFix, level, fixAmount)

/// Permanent upgrades of one troop type; each ...Fix is an absolute amount added to the attribute.
struct TroopFix {
  int32_t hpLevel = 0;
  float hpFix = 0.0f;
  float combatFix = 0.0f;
  int32_t cambatLevel = 0;
  float speedFix = 0.0f;
  int32_t speedLevel = 0;
};
CIV_RECORD(TroopFix, hpLevel, hpFix, combatFix, cambatLevel, speedFix, speedLevel)

/// The largest single sale of a civilisation.
struct BestKySource {
  int32_t legacy = 0;
  std::string kyName;  ///< localised name of the civilisation sold then
};
CIV_RECORD(BestKySource, legacy, kyName)

/// The legacy record; survives every sale of the civilisation.
struct LegacyData {
  int32_t recrewTime = 0;            ///< officials recruited
  int32_t characterUpgradeTime = 0;  ///< official upgrades
  std::string playerName;            ///< chat name
  int32_t gender = 0;                ///< 1 or -1 once chosen
  int64_t missionCompletTime = 0;    ///< daily missions completed
  int64_t totalSource = 0;           ///< legacy points earned by sales over all time
  int64_t legacyPoint = 0;           ///< legacy points available
  engine::OrderedMap<std::string, ResourceFix> allresourceFixNew;  ///< by resource id
  engine::OrderedMap<TroopType, TroopFix> playerTroopFix;
  int32_t adsCount = 0;            ///< support points held
  int32_t usedAdsCount = 0;        ///< support points spent
  int32_t totalSupportAmount = 0;  ///< adsCount + usedAdsCount
  int32_t buildAndUpgradeCount = 0;
  int32_t warWinCount = 0;
  int32_t warLoseCount = 0;
  int32_t tradeMissionCount = 0;
  std::vector<std::string> allRewardID;  ///< support rewards bought
  int64_t killEnemy = 0;
  int64_t deathTroop = 0;
  int32_t remakeTime = 0;  ///< number of sales
  BestKySource bestKy;
  bool isFarmAgeElite = false;
  bool isStoneAgeElite = false;
  bool isCopperAgeElite = false;
  bool isIronAgeElite = false;
  bool isEmpireAgeElite = false;
  bool buildMaster = false;
  bool legacyTrader = false;
  bool tradeMaster = false;
  bool generalOfWar = false;
  bool goldenFather = false;
  bool longTrumPlayr = false;
  bool characterAc = false;
  bool buildLevel1 = false;
  bool buildLevel2 = false;
  bool buildLevel3 = false;
  bool tradeMaster2 = false;
  bool askForReview = false;  ///< the one-time review request was made
};
CIV_RECORD(LegacyData, recrewTime, characterUpgradeTime, playerName, gender, missionCompletTime, totalSource,
           legacyPoint, allresourceFixNew, playerTroopFix, adsCount, usedAdsCount, totalSupportAmount,
           buildAndUpgradeCount, warWinCount, warLoseCount, tradeMissionCount, allRewardID, killEnemy, deathTroop,
           remakeTime, bestKy, isFarmAgeElite, isStoneAgeElite, isCopperAgeElite, isIronAgeElite, isEmpireAgeElite,
           buildMaster, legacyTrader, tradeMaster, generalOfWar, goldenFather, longTrumPlayr, characterAc, buildLevel1,
           buildLevel2, buildLevel3, tradeMaster2, askForReview)

/// One recruited official.
struct Character {
  std::string chaName;
  std::string fixResID;  ///< resource whose production it boosts
  std::string id;        ///< unique code
  int32_t rarity = 0;    ///< 0..4 from recruiting; shown as rarity + 1
  std::string characterSpriteId;
  int32_t level = 0;  ///< 1..5 once recruited
};
CIV_RECORD(Character, chaName, fixResID, id, rarity, characterSpriteId, level)

/// The officials record.
struct OfficalData {
  /// The most officials the roll holds.
  static constexpr int32_t kMaxCharacters = 50;

  int32_t prestige = 0;
  OfficalLevel current = OfficalLevel::None;  ///< the noble rank
  bool isFirstOpen = false;
  int32_t power = 0;                       ///< accumulated; a rank rise does not reduce it
  std::vector<std::string> allUnLockedOff;  ///< offices opened so far
  /// Office id → the seated official. A save holds a copy of the official here and another in
  /// allCharacter; an office holds its official by `id`, and the officials' bonuses write the listed one
  /// back into the copy.
  engine::OrderedMap<std::string, Character> characterList;
  std::vector<Character> allCharacter;  ///< every recruited official
  int32_t maxCharacterCount = kMaxCharacters;

  /// The officials' score of the cabinet rank list: a term for each official's rarity and one for its level.
  int64_t characterSource() const {
    static constexpr int64_t kRarity[] = {100, 600, 1400, 3200, 4700, 8200};
    static constexpr int64_t kLevel[] = {20, 100, 300, 800, 1300, 1800};
    int64_t sum = 0;
    for (const Character& c : allCharacter) {
      if (c.rarity >= 0 && c.rarity <= 5) sum += kRarity[c.rarity];
      if (c.level >= 0 && c.level <= 5) sum += kLevel[c.level];
    }
    return sum;
  }

  /// The reset of the sale of a civilisation: rank 1 with no office open and nobody seated, power 0; the
  /// recruited officials and the prestige stay.
  void OnreStart() {
    current = OfficalLevel::Nan;
    isFirstOpen = true;
    characterList.clear();
    allUnLockedOff.clear();
    power = 0;
  }
};
CIV_RECORD(OfficalData, prestige, current, isFirstOpen, power, allUnLockedOff, characterList, allCharacter,
           maxCharacterCount)

/// One row of a rank list, as the server sends it.
struct RankListData {
  /// Rows kept of one list, well above what a rank list shows a player: a server's longer list is cut
  /// here, so that it cannot grow the live record and every save.
  static constexpr size_t kMaxRows = 100;

  int32_t id = 0;  ///< the server's identifier; not shown
  std::string name;
  int64_t amount = 0;  ///< the score
};
CIV_RECORD(RankListData, id, name, amount)

/// The day's counters and rank-list copies; a fresh record is made for each new day.
struct DailyMissionData {
  DateTime lastSave;  ///< network time at which the record was made; the minimum date from the constructor
  int32_t dailyAdsAmount = 0;
  int32_t buildingAmount = 0;
  int32_t battleAmount = 0;
  int32_t tradeAmount = 0;
  std::vector<std::string> doneMissionId;  ///< missions claimed today
  bool hasRecorded = false;                ///< today's scores were sent to the rank lists
  std::vector<RankListData> ciR;           ///< Civilization
  std::vector<RankListData> character;     ///< Cabinet
  std::vector<RankListData> war;
  std::vector<RankListData> order;
};
CIV_RECORD(DailyMissionData, lastSave, dailyAdsAmount, buildingAmount, battleAmount, tradeAmount, doneMissionId,
           hasRecorded, ciR, character, war, order)

/// An open war-mission offer.
struct WarMission {
  std::string battleforce;   ///< enemy force, decimal text of a big integer
  std::string difficulties;  ///< "简单", "普通" or "困难"
  int32_t timeLefe = 0;      ///< seconds until the offer expires
  WarRewardType warRewardType = WarRewardType::None;
  std::string amountStr;  ///< reward amount, decimal text of a big integer
  std::string missionName;
};
CIV_RECORD(WarMission, battleforce, difficulties, timeLefe, warRewardType, amountStr, missionName)

/// Terrain modifiers of a troop; carried, read by nothing.
struct TroopAttribute {
  float plainFix = 0.0f;
  float mountFix = 0.0f;
  float marshFix = 0.0f;
  float siegeFix = 0.0f;
};
CIV_RECORD(TroopAttribute, plainFix, mountFix, marshFix, siegeFix)

/// A troop group: a kind's template, an entry of the player's army, an enemy group.
struct Troop {
  std::string troopName;
  std::string troopDes;
  TroopType troopType = TroopType::None;
  AttackType attackType = AttackType::None;
  float combat = 0.0f;  ///< attack strength of one unit
  float speed = 0.0f;   ///< speed of one unit
  float hp = 0.0f;      ///< hit points of one unit
  int64_t amount = 0;   ///< number of units
  int64_t totalHp = 0;  ///< hit points of the whole group in battle
  TroopAttribute attribute;
  int64_t currentAmount = 0;
};
CIV_RECORD(Troop, troopName, troopDes, troopType, attackType, combat, speed, hp, amount, totalHp, attribute,
           currentAmount)

/// An open trade order. Its completion event is not kept here: nothing raises or hears it.
struct MissionData {
  /// Serial numbers handed to new orders; starts at 1 with the program and is not saved.
  static inline int32_t idRoot = 1;

  std::string resID;  ///< resource to deliver
  int64_t amount = 0;
  bool isComPlet = false;  ///< delivered
  int64_t profit = 0;      ///< money paid on delivery
  float timeLeft = 0.0f;   ///< seconds until the order expires
  int32_t ID = 0;

  MissionData() : ID(idRoot++) {}
};
CIV_RECORD(MissionData, resID, amount, isComPlet, profit, timeLeft, ID)

/// A general.
struct General {
  std::string chaName;
  std::vector<std::string> tacticID;  ///< three from recruiting
  std::string spriteId;
  std::string sncCode;  ///< unique code, the key in the record's map
  int32_t rarity = 0;
};
CIV_RECORD(General, chaName, tacticID, spriteId, sncCode, rarity)

struct ConquerBuildingData {
  std::string buildingID;
  int32_t level = 0;
};
CIV_RECORD(ConquerBuildingData, buildingID, level)

/// Conquest progress of one map.
struct ConquerData {
  std::string id;
  float currenrProgress = 0.0f;  ///< percent, 1 per won fight
  std::vector<ConquerBuildingData> allBuildings;
};
CIV_RECORD(ConquerData, id, currenrProgress, allBuildings)

/// A sail trade line.
struct SailData {
  int32_t level = 0;
  std::string id;  ///< the line's asset id
  int32_t sailCost = 0;
  int64_t upgradeCost = 0;
  float playerFix = 0.0f;
  Res income;         ///< per-pass yield at the current level
  Res cost;           ///< per-pass cost at the current level
  Res currentIncome;  ///< yield of the last pass
  Res currentCost;    ///< cost paid in the last pass
};
CIV_RECORD(SailData, level, id, sailCost, upgradeCost, playerFix, income, cost, currentIncome, currentCost)

// The cell lists share their records with the live cell map, so they hold them by pointer; a null
// entry reads and writes as JSON null.
template <>
struct nlohmann::adl_serializer<std::shared_ptr<CellData>> {
  static void to_json(Json& j, const std::shared_ptr<CellData>& p) {
    if (p) {
      j = *p;
    } else {
      j = nullptr;
    }
  }
  static void from_json(const Json& j, std::shared_ptr<CellData>& p) {
    p = j.is_null() ? nullptr : std::make_shared<CellData>(j.get<CellData>());
  }
};
