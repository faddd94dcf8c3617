// Noble ranks and offices: the office table, the rank rise, seating by id and the bonuses.
#include "progression/official_manager.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

#include "city/city_math.h"
#include "core/game_data.h"
#include "core/game_saver.h"
#include "core/game_object_pool.h"
#include "core/notice.h"
#include "core/record_mend.h"
#include "engine/log.h"
#include "progression/charac_mgr.h"
#include "shell/window_controls.h"
#include "shell/window_ui.h"

namespace {

// Indexed by rank minus one: rank 1 is the first entry and rank 7 the last.
const char* const kRankNames[] = {"男爵", "子爵", "伯爵", "侯爵", "公爵", "王爵", "皇帝"};

std::string RankMessage(int rank) {
  if (rank == static_cast<int>(OfficalLevel::Huangdi)) return "已登基‘皇帝’";
  return "已获得爵位‘" + OfficialManager::GetName(rank) + "’";
}

}  // namespace

OfficalData& OfficialManager::Data() { return GameData::I().officalData; }

// Reads the office table and gives the current record its starting values. A load may replace that
// record later, so Load sets the rank and the roster limit again.
void OfficialManager::Awake() {
  MonoSingleton<OfficialManager>::Awake();
  try {
    allOffAss = officialdata::LoadOffices();
  } catch (const std::exception& e) {
    Debug::LogError(e.what());
    // A table that cannot be read is logged and left empty, and the game goes on without offices.
    // The id check at the end of the file relies on this emptiness to leave saved offices alone.
    allOffAss.clear();
  }
  OfficalData& d = Data();
  d.maxCharacterCount = 50;
  if (d.current == OfficalLevel::None) d.current = OfficalLevel::Nan;
  UnLockOffice();
  allOffCount.clear();
  // The bare index creates an entry for each rank from 7 down to 1, so a rank without offices
  // still gets its row in Init.
  for (int rank = 7; rank >= 1; --rank) allOffCount[static_cast<OfficalLevel>(rank)];
  for (const OfficalAsset& asset : allOffAss)
    for (const UnLockList& entry : asset.allUnlockList) {
      // Offices are appended, so several records or entries may add to the same rank.
      std::vector<std::string>& list = allOffCount[entry.target];
      list.insert(list.end(), entry.targetOff.begin(), entry.targetOff.end());
    }
}

// Both subscriptions name this object as owner, which is how OnDestroy finds them again.
void OfficialManager::Start() {
  if (GameSaver* saver = GameSaver::InstanceIfAny())
    saver->OnLoadDone.Subscribe(LoadDonePhase::Officials, [this] { Load(); }, this);
  if (GameSaver* saver = GameSaver::InstanceIfAny(); saver != nullptr && InstanceIfAny() == this)
    saver->OnBoot.Subscribe(BootPhase::SaleOffices, [this] { ReStart(); }, this);
}

// The handlers capture this, so they must be removed before the object goes; otherwise the next
// load or boot would call into a destroyed manager.
void OfficialManager::OnDestroy() {
  if (GameSaver* saver = GameSaver::InstanceIfAny()) {
    saver->OnLoadDone.UnsubscribeOwner(this);
    saver->OnBoot.UnsubscribeOwner(this);
  }
}

// ---- ranks ----

void OfficialManager::AddPower(int amount) {
  OfficalData& d = Data();
  // Added in 64 bits and then limited: 2147483600 plus 100 gives 2147483647, where 32-bit addition
  // would overflow.
  d.power = citymath::SatI32(int64_t{d.power} + amount);
  CheckPower();
}

// The power needed to leave rank r, not to hold it: rank 1 needs ziAmount to become rank 2. The 0
// for other ranks is never compared, as CheckPower returns before asking.
int32_t OfficialManager::NextThreshold(int r) const {
  switch (r) {
    case 1: return ziAmount;
    case 2: return boAmount;
    case 3: return houAmount;
    case 4: return gongAmount;
    case 5: return wangAmount;
    case 6: return huangAmount;
    default: return 0;
  }
}

// Raises at most one rank per call and does not spend power. At rank 2 with power above both
// boAmount and houAmount, this call gives rank 3 and the next one rank 4.
void OfficialManager::CheckPower() {
  OfficalData& d = Data();
  const int r = static_cast<int>(d.current);
  if (r < 1 || r > 6) return;
  if (d.power < NextThreshold(r)) return;
  d.current = static_cast<OfficalLevel>(r + 1);
  // Must follow the change of rank, which it reads, and come before OnRankUp, so that listeners
  // find the new offices already open.
  UnLockOffice();
  notice::Current().Toast(RankMessage(r + 1));
  OnRankUp.Invoke(d.current);
}

std::string OfficialManager::GetName(int officalLevel) {
  // Guards the array index; a value outside 1 to 7 gets the general word for a noble title.
  if (officalLevel < 1 || officalLevel > 7) return "爵位";
  return kRankNames[officalLevel - 1];
}

// Walks all ranks up to the current one, not just the newest, and adds only ids not yet listed. It
// can therefore run repeatedly, and it never closes an office that is already open.
void OfficialManager::UnLockOffice() {
  OfficalData& d = Data();
  if (globalLevelText != nullptr) globalLevelText->text = GetName(static_cast<int>(d.current));
  const int current = static_cast<int>(d.current);
  for (int rank = 1; rank <= current; ++rank) {
    // This find returns a pointer and creates no entry, so a rank missing from the table is simply
    // passed over.
    const std::vector<std::string>* offices = allOffCount.find(static_cast<OfficalLevel>(rank));
    if (offices == nullptr) continue;
    for (const std::string& id : *offices)
      if (std::find(d.allUnLockedOff.begin(), d.allUnLockedOff.end(), id) == d.allUnLockedOff.end())
        d.allUnLockedOff.push_back(id);
  }
}

bool OfficialManager::IsUnlock(const std::string& offId) {
  const std::vector<std::string>& open = Data().allUnLockedOff;
  return std::find(open.begin(), open.end(), offId) != open.end();
}

// ---- seats ----

Character* OfficialManager::GetCharacter(const std::string& s) {
  // The seat holds a copy, so only its id is used here. The returned pointer is to the official
  // CharacMgr finds, and is null for an empty seat or an official no longer held.
  const Character* seat = Data().characterList.find(s);
  if (seat == nullptr || seat->id.empty()) return nullptr;
  return CharacMgr::Find(seat->id);
}

bool OfficialManager::IsOnOffice(const Character& character) { return !GetOfficeByCharacter(character).empty(); }

std::string OfficialManager::GetOfficeByCharacter(const Character& character) {
  // A character without an id is treated as holding no office, just as a seat without an id counts
  // as empty.
  if (character.id.empty()) return "";
  for (const auto& [office, seat] : Data().characterList)
    if (SameCharacter(seat, character)) return office;
  return "";
}

// Removes the seat and recomputes the bonuses at once; an empty name changes nothing, so callers
// may pass the result of GetOfficeByCharacter unchecked.
void OfficialManager::DisEquipOff(const std::string& targetOffice) {
  if (targetOffice.empty()) return;
  Data().characterList.erase(targetOffice);
  RefreshFix();
}

void OfficialManager::DisEquipOff() {
  if (currentSelectOffice.empty()) return;
  DisEquipOff(currentSelectOffice);
}

// Rebuilds the bonuses from nothing instead of adjusting them, so it may be called any number of
// times. It must run after any change to the seats or to a seated official's level, because GetFix
// reads only this stored result.
void OfficialManager::RefreshFix() {
  allResFix.clear();
  for (auto& [office, seat] : Data().characterList) {
    if (seat.id.empty()) continue;
    const Character* held = CharacMgr::Find(seat.id);
    if (held == nullptr) continue;
    seat = *held;  // the save's copy follows the one official
    // Officials with the same fixResID add up: 0.05 and 0.10 give 0.15 for that resource.
    allResFix[held->fixResID] += CharacMgr::FixAmount(*held);
  }
}

float OfficialManager::GetFix(const std::string& type) const {
  if (allResFix.empty()) return 0.0f;  // asked for every income of every building each pass
  const float* v = allResFix.find(type);
  return v != nullptr ? *v : 0.0f;
}

// ---- the panel ----

void OfficialManager::Open() {
  if (panel == nullptr) return;
  panel->SetActive(true);
  // The last sibling is drawn on top, so the panel covers windows opened earlier.
  MoveToLastSibling(panel);
  Init();
}

void OfficialManager::Close() {
  if (panel != nullptr) panel->SetActive(false);
}

void OfficialManager::Init() {
  if (root == nullptr || rowTemplate == nullptr) return;
  GameObjectPool* pool = GameObjectPool::Instance();
  // The old rows go back to the pool before new ones are requested, so reopening the panel does
  // not pile up duplicates.
  pool->CollectChildren(root);
  for (const auto& [rank, offices] : allOffCount) {
    engine::SceneObject* row = pool->Create(rowTemplate, root);
    if (row == nullptr) continue;
    if (showRankRow != nullptr) showRankRow(row, offices, static_cast<int>(rank));
  }
  // Runs after the loop because the layout depends on the rows present.
  LayoutScrollList(root, 6);
  ShowFigures();
}

// The figures follow power and prestige each frame, but only while the panel is shown; the rows
// themselves are rebuilt only by Init.
void OfficialManager::Update() {
  if (panel != nullptr && panel->activeSelf()) ShowFigures();
}

void OfficialManager::ShowFigures() {
  const OfficalData& d = Data();
  // The bar measures progress to the last rank, not the next one: power 250 with huangAmount 1000
  // fills a quarter. A huangAmount of 0 or less shows a full bar and avoids the division.
  if (powerProgress != nullptr)
    powerProgress->fillAmount =
        huangAmount > 0 ? std::clamp(static_cast<float>(d.power) / static_cast<float>(huangAmount), 0.0f, 1.0f) : 1.0f;
  if (currentLevel != nullptr) currentLevel->text = GetName(static_cast<int>(d.current));
  if (currentPower != nullptr) currentPower->text = std::to_string(d.power);
  if (persige != nullptr) persige->text = std::to_string(d.prestige);
}

// ---- load and sale ----

void OfficialManager::Load() {
  OfficalData& d = Data();
  // The wake's first rank went to the record the load replaced: a record that never had one gets it here.
  if (static_cast<int>(d.current) < 1) d.current = OfficalLevel::Nan;
  d.maxCharacterCount = 50;
  // Must come before RefreshFix, which computes bonuses from these officials and copies them into
  // their seats.
  for (Character& c : d.allCharacter) ClampOfficial(c);
  // A seat whose official is no longer held is empty. The officials' ids are gathered once and the seats
  // left in one pass: a saved list may be long.
  std::unordered_set<std::string_view> held;
  // The set holds views into the ids in allCharacter, not copies, so the roster must not change
  // while the set is in use.
  for (const Character& c : d.allCharacter) held.insert(c.id);
  constexpr size_t kNamed = 10;  // seats named one by one in the log; more are counted
  size_t emptied = 0;
  // Returning true drops the seat. A seat with an empty id goes too, and is counted and logged
  // like the others.
  d.characterList.erase_if([&](const std::string& office, const Character& seat) {
    if (!seat.id.empty() && held.contains(seat.id)) return false;
    if (++emptied <= kNamed) Debug::LogWarning("官职 " + office + " 上的官员不在名册中, 已空出");
    return true;
  });
  // With 13 seats emptied, ten are named above and this line reports the other 3.
  if (emptied > kNamed)
    Debug::LogWarning("另有 " + std::to_string(emptied - kNamed) + " 个官职上的官员不在名册中, 已空出");
  UnLockOffice();
  RefreshFix();
}

void OfficialManager::ReStart() {
  OfficalData& d = Data();
  d.OnreStart();
  // The record has just been reset, so the stored bonuses must be recomputed from whatever seats
  // it now has.
  RefreshFix();
  if (globalLevelText != nullptr) globalLevelText->text = GetName(static_cast<int>(d.current));
}

// Both bounds are inclusive. Rarity may be 5 although recruiting draws only 0 to 4, because the
// bonus tables know that value.
void ClampOfficial(Character& character) {
  character.level = std::clamp(character.level, 1, CharacMgr::kMaxLevel);
  character.rarity = std::clamp(character.rarity, 0, officialdata::kMaxRarity);
}

namespace {
// A loaded record keeps only the offices the catalogue knows, and only their seats.
const bool kIdCheck = recordmend::RegisterIdCheck(recordmend::kOfficeIds, "offices", [](GameData& d) {
  const OfficialManager* offices = OfficialManager::InstanceIfAny();
  // With no table loaded, each saved office would look unknown and be dropped, so the record is
  // left untouched.
  if (offices == nullptr || offices->allOffAss.empty()) return;
  std::unordered_set<std::string> known;
  for (const OfficalAsset& asset : offices->allOffAss)
    for (const UnLockList& entry : asset.allUnlockList) known.insert(entry.targetOff.begin(), entry.targetOff.end());
  OfficalData& off = d.officalData;
  recordmend::WarnDropped("officalData.allUnLockedOff",
                          recordmend::DropUnknownAndRepeated(
                              off.allUnLockedOff, [&](const std::string& id) { return known.contains(id); }));
  // Names are collected first and erased afterwards, since erasing inside the loop would disturb
  // the container being walked. Only the seat goes; its official stays in the roster.
  std::vector<std::string> seats;
  for (const auto& [office, seat] : off.characterList)
    if (!known.contains(office)) seats.push_back(office);
  for (const std::string& office : seats) off.characterList.erase(office);
  recordmend::WarnDropped("officalData.characterList", seats.size());
});
}  // namespace
