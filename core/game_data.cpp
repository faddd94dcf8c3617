// The game record's operations: the live record, money, cell setters, load/save conversion, queues.
#include "core/game_data.h"

#include <charconv>
#include <stdexcept>
#include <string>
#include <utility>

#include "core/format_ex.h"
#include "core/game_time.h"
#include "core/get_time.h"
#include "engine/log.h"
#include "engine/process_state.h"
#include "engine/random.h"

namespace {

// Not owned: Bind only stores the address and ResetState only nulls it, so whoever binds a record
// must unbind or rebind before destroying it.
GameData* g_bound = nullptr;
std::string g_lastBadMoney;  ///< the last money text reported as unreadable

// Built on the first call and independent of the bound record, so the static cell setters work on
// this map even while no record is bound.
GameData::CellMap& LiveCells() {
  static GameData::CellMap map;
  return map;
}

// The returned pointer is borrowed from the map's shared_ptr: use it at once and don't keep it
// across a clear of the map.
CellData* FindCell(Int2 index) {
  std::shared_ptr<CellData>* rec = GameData::CellDataMap().find(index);
  return rec != nullptr ? rec->get() : nullptr;
}

// The queue must not be empty, since front() of an empty vector is undefined; the callers refill
// or check first. Erasing at the front shifts the rest down, which keeps the rolls in the order
// they were made.
template <class T>
T PopFront(std::vector<T>& queue) {
  T first = std::move(queue.front());
  queue.erase(queue.begin());
  return first;
}

}  // namespace

GameData& GameData::I() {
  if (g_bound == nullptr) throw std::logic_error("GameData::I(): no game record is bound (the game saver binds it)");
  return *g_bound;
}

bool GameData::IsBound() { return g_bound != nullptr; }

void GameData::Bind(GameData* record) { g_bound = record; }

// Reads through a cache: while the text still equals moneyText_ the stored number is returned
// without parsing, otherwise the text is parsed and number and text are renewed as a pair.
BigInteger GameData::Money() {
  // An empty moneyText_ means nothing is cached. Without this step an empty money would match it
  // and return moneyValue_ unread.
  if (money.empty()) money = "0";
  // During a bucket both texts are equally old, so they match and the number returned already
  // includes the pending adds.
  if (money == moneyText_) return moneyValue_;
  // A text written over is the money again, whatever was added to the number since.
  moneyTextDue_ = false;
  BigInteger value;
  if (BigInteger::TryParse(money, value)) {
    moneyValue_ = value;
    moneyText_ = money;
    return value;
  }
  // Reported once per bad text: the money is read every frame.
  if (g_lastBadMoney != money) {
    g_lastBadMoney = money;
    Debug::LogError("GameData: money text \"" + money + "\" is not a decimal integer; read as 0");
  }
  // moneyText_ keeps its old value, so the next call parses again instead of trusting the number.
  // moneyTextDue_ is already false, so a FinishMoneyText after this leaves the unreadable text in
  // place.
  return BigInteger(0);
}

// Caps but does not floor: a negative value is stored as it is, and AddMoney does its own
// flooring. The text is written at once, even inside a bucket, which also settles any pending
// adds.
void GameData::SetMoney(const BigInteger& value) {
  moneyValue_ = value;
  FormatEx::CapAmount(moneyValue_);
  WriteMoneyText();
}

void GameData::AddMoney(const BigInteger& amount) {
  if (money.empty() || money != moneyText_) {
    // Not the text last read or written: read it as Money() does (a bad text reads as 0).
    BigInteger sum = Money() + amount;
    if (sum.Sign() < 0) sum = 0;
    SetMoney(sum);
    return;
  }
  // Example: 50 plus -80 gives -30, which the next line turns into 0. The number now runs ahead of
  // the text until WriteMoneyText.
  moneyValue_ += amount;  // in place: an add per money building a pass makes no new number
  if (moneyValue_.Sign() < 0) moneyValue_ = 0;
  FormatEx::CapAmount(moneyValue_);
  if (GameTime::BucketSerial() != 0) {
    moneyTextDue_ = true;  // written when the bucket ends: its money buildings add one after another
    return;
  }
  WriteMoneyText();
}

void GameData::WriteMoneyText() {
  moneyTextDue_ = false;
  // The same text as ToString(), written into the strings' own storage.
  const mpz_srcptr z = moneyValue_.mpz().get_mpz_t();
  // Values that fit a long, zero included, need no GMP text conversion; 24 characters hold the
  // longest 64-bit value, 20 with its sign.
  if (mpz_fits_slong_p(z)) {
    char buf[24];
    const auto end = std::to_chars(buf, buf + sizeof buf, mpz_get_si(z)).ptr;
    money.assign(buf, static_cast<size_t>(end - buf));
  } else {
    // For base 10 mpz_sizeinbase may be one too high and counts neither sign nor terminator, hence
    // the 2. The last resize cuts to the real length: 10^20 ends as 21 characters, whatever was
    // reserved.
    money.resize(mpz_sizeinbase(z, 10) + 2);
    mpz_get_str(money.data(), 10, z);
    money.resize(std::char_traits<char>::length(money.c_str()));
  }
  // Equal texts are what make the cached number valid; leaving this out would force a parse on the
  // next read.
  moneyText_ = money;
}

GameData::CellMap& GameData::CellDataMap() { return LiveCells(); }

// An existing record only gets the new terrain, its building fields stay; a new one needs its
// location set, since AfterLoad rebuilds the map's keys from it.
void GameData::SetCell(Int2 index, CellType cellType) {
  if (CellData* rec = FindCell(index)) {
    rec->cellType = cellType;
    return;
  }
  auto rec = std::make_shared<CellData>();
  rec->cellType = cellType;
  rec->location = Location(index.x, index.y);
  CellDataMap().insert(index, std::move(rec));
}

void GameData::SetCellType(Int2 index, CellType type) {
  if (CellData* rec = FindCell(index)) rec->cellType = type;
}

// Leaves buildingLevel untouched; SetBuilding is the one that sets the level too.
void GameData::BuildBuilding(Int2 index, const std::string& buildingType) {
  if (CellData* rec = FindCell(index)) {
    rec->buildingID = buildingType;
    rec->isBuildingOpen = true;
  }
}

void GameData::SetBuilding(Int2 index, const std::string& buildingType, int32_t buildingLevel, bool isBuildingOpen) {
  if (CellData* rec = FindCell(index)) {
    rec->buildingID = buildingType;
    rec->buildingLevel = buildingLevel;
    rec->isBuildingOpen = isBuildingOpen;
  }
}

void GameData::SetBuildingOpen(Int2 index, bool isOpen) {
  if (CellData* rec = FindCell(index)) rec->isBuildingOpen = isOpen;
}

void GameData::SetBuildingIndustry(Int2 index, bool type) {
  if (CellData* rec = FindCell(index)) {
    rec->isIndustry = type;
    Debug::Log("工业化已保存");
  }
}

void GameData::SetAdjoin(Int2 int2, float adjoinAddtional) {
  if (CellData* rec = FindCell(int2)) rec->adjoinAddtional = adjoinAddtional;
}

// The record stays in the map, so later setters still find the cell.
void GameData::DestoryBuilding(Int2 index) {
  if (CellData* rec = FindCell(index)) {
    rec->buildingType = BuildingType::None;
    rec->ClearBuilding();
  }
}

void GameData::AfterLoad() {
  if (!changeSave) {
    changeSave = true;
    // Appended behind whatever the list already holds, so on a shared location the record already
    // in the list wins below.
    for (const auto& [key, rec] : cellDatas) cellDataListNew.push_back(std::make_shared<CellData>(rec));
    cellDatas.clear();
  }
  CellMap& live = CellDataMap();
  live.clear();
  size_t dropped = 0;
  for (const auto& rec : cellDataListNew) {
    // The first record for a location wins; a later one would put a second building on the same cell.
    if (rec && !live.insert(Int2(rec->location), rec)) {
      // The first dropped record is logged in full and the rest are just counted: three dropped
      // give one detailed warning and then the total, 3.
      if (dropped++ == 0) Debug::LogWarning("同一位置有两个区格记录, 只保留第一个: " + rec->ToString());
    }
  }
  if (dropped > 1) Debug::LogWarning("同一位置的区格记录共丢弃 " + std::to_string(dropped) + " 个");
}

// Run on the live record itself, this would cut the link AfterLoad made between its list and the
// live map, as the list would then hold separate copies.
void GameData::BeforeSave() {
  cellDataListNew.clear();
  for (const auto& [key, rec] : CellDataMap()) cellDataListNew.push_back(std::make_shared<CellData>(*rec));
}

void GameData::NewStart() {
  cellList.clear();
  CellDataMap().clear();
  Debug::Log("删除区格信息" + std::to_string(CellDataMap().size()));
  discoveredLandId.clear();
  sailDatas.clear();
  techPoint = 0;
  MarketLevel = 1;
  savedAgeMission.clear();
  firstEnableAgeType.clear();
  allSaleRes.clear();
  orderMission.clear();
  currentGeneral = "";
  kyType = CiviliztionType::None;
  currentAge = AgeType::PrimitiveAge;
  matketRefreshTime = 0.0f;
  // Written directly, not through SetMoney: if it differs from moneyText_, the next Money() or
  // AddMoney() parses it and drops any pending adds.
  money = "0";
  playerRes.clear();
  warMissions.clear();
  wonReward = WarMission{};
  warMissionRefreshTime = 0;
  playerTroops.clear();
  playerKnownType.clear();
  groupReword = false;
  prices.clear();
  guideMission = "";
  reviewReword = false;
  leaveTime = GetTime::dateTime();
  moneyIncome = 0;
  resIncome.clear();
  resPrice.clear();
  troopsMis.clear();
  hasPlayedBefore = false;
  allUnLockTechsID.clear();
  allShowenTechName.clear();
}

void GameData::AddGDPRecord(const BigInteger& gdp) {
  // A longer history (an edited or damaged save) is cut back to the limit too.
  while (gdps.size() > 100) gdps.erase(gdps.begin());
  // CapAmount changes its argument, so the cap is applied to a copy.
  BigInteger shown = gdp;
  FormatEx::CapAmount(shown);
  gdps.push_back(shown.ToString());
}

// Refilling at one entry rather than none means a failed refill can still serve the last roll:
// with one entry left, a good refill makes 301 and the pop leaves 300.
ChanceByRes GameData::GetChance() {
  if (cChangce.size() <= 1) GetNewChance();
  if (cChangce.empty()) {
    Debug::LogError("GameData.GetChance: no pre-rolled official chance left");
    return ChanceByRes(0, "");
  }
  return PopFront(cChangce);
}

int32_t GameData::GetUpgradeChance() {
  if (uChance.size() <= 1) GetNewChanceUpgrade();
  return PopFront(uChance);  // the refill always appends
}

std::vector<std::string> GameData::GetGeneralChance() {
  if (generalChangces.size() <= 1) GetNewGeneralChance();
  if (generalChangces.empty()) {
    Debug::LogError("GameData.GetGeneralChance: no pre-rolled general left");
    return {};
  }
  return PopFront(generalChangces).tacticID;
}

void GameData::GetNewChance() {
  static const std::vector<std::string> kNone;
  const std::vector<std::string>* catalogue = resourceIds != nullptr ? resourceIds() : nullptr;
  const std::vector<std::string>& ids = catalogue != nullptr ? *catalogue : kNone;
  if (ids.empty()) {
    Debug::LogError("GameData.GetNewChance: no resource ids to roll official chances from");
    return;
  }
  const int count = static_cast<int>(ids.size());
  cChangce.reserve(cChangce.size() + kQueueBatch);
  for (int i = 0; i < kQueueBatch; ++i) {
    // The upper bound is excluded, as the index draw on the next line relies on, so chance runs
    // from 0 to 100.
    const int chance = Random::Range(0, 101);
    cChangce.emplace_back(chance, ids[static_cast<size_t>(Random::Range(0, count))]);
  }
}

void GameData::GetNewChanceUpgrade() {
  Debug::Log("新ukey");
  uChance.reserve(uChance.size() + kQueueBatch);
  for (int i = 0; i < kQueueBatch; ++i) uChance.push_back(Random::Range(0, 1001));
}

void GameData::GetNewGeneralChance() {
  for (int i = 0; i < kQueueBatch; ++i) {
    GeneralRarity roll;
    // The three draws are independent, so one general may get the same tactic twice.
    for (int k = 0; k < 3; ++k) {
      const int r = Random::Range(0, 100);
      // Of 100 equally likely values, 10 each give rarity 4, 3 and 2, 30 give 1 and 40 give 0. For
      // example, r = 25 fails the first two tests and gives 2.
      const int rarity = r < 10 ? 4 : r < 20 ? 3 : r < 30 ? 2 : r < 60 ? 1 : 0;
      const std::vector<std::string>* ids = tacticsOfRarity != nullptr ? tacticsOfRarity(rarity) : nullptr;
      if (ids == nullptr || ids->empty()) {
        Debug::LogError("GameData.GetNewGeneralChance: no tactics of rarity " + std::to_string(rarity));
        // The half-filled roll is discarded, so queued entries always hold three tactics from
        // here.
        return;
      }
      roll.tacticID.push_back((*ids)[static_cast<size_t>(Random::Range(0, static_cast<int>(ids->size())))]);
    }
    generalChangces.push_back(std::move(roll));
  }
}

void GameData::AddGeneral(const General& general) { allGenerals.insert(general.sncCode, general); }

bool GameData::HasConquered(const std::string& neededId) const {
  if (neededId.empty()) return false;
  for (const auto& id : allConqueredID)
    if (id == neededId) return true;
  return false;
}

ConquerData* GameData::GetMapData(const std::string& id) { return allConquerDIc.find(id); }

void GameData::AddConquer(const std::string& current, int32_t i) {
  if (ConquerData* data = allConquerDIc.find(current)) {
    data->currenrProgress += static_cast<float>(i);
    return;
  }
  ConquerData data;
  data.id = current;
  data.currenrProgress = static_cast<float>(i);
  allConquerDIc.insert(current, std::move(data));
}

namespace {
// Clearing g_lastBadMoney lets the same bad text be reported again after a reset. The catalogue
// pointers resourceIds and tacticsOfRarity are not touched.
void ResetState() {
  g_bound = nullptr;
  MissionData::idRoot = 1;
  LiveCells().clear();
  g_lastBadMoney.clear();
}
// The constant exists for its initialiser, which registers ResetState during static
// initialisation.
const bool kReset = engine::RegisterReset(
    engine::ResetStage::State, "the live record, the live cell map, the serial numbers of trade orders", ResetState);
}  // namespace
