// Mending a loaded record's impossible values, one problem line per field.
#include "core/record_mend.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "core/format_ex.h"
#include "core/sat_math.h"
#include "engine/log.h"

namespace recordmend {

namespace {

// Brings a loaded record's impossible values back into range and runs the registered id checks
// over it. MendCounts works on the record alone: small helpers floor, cut, cap or merge one field
// each and append a line to problems when they change something. Separately, RegisterIdCheck
// collects callbacks in a list sorted by order, and DropUnknownIds runs them on the record, with
// WarnDropped writing their warnings to the log.
template <class T>
void NotBelowZero(T& v, const char* field, std::vector<std::string>& problems) {
  if (v >= 0) return;
  problems.push_back(std::string(field) + ": " + std::to_string(v) + " below 0, taken as 0");
  v = 0;
}

/// A count of the army below 0, in every entry; one line for the field.
void ArmyNotBelowZero(std::vector<Troop>& army, int64_t Troop::*field, const char* name,
                      std::vector<std::string>& problems) {
  // The member pointer lets one loop serve both amount and currentAmount; n counts entries, so a
  // long army still gives a single line.
  size_t n = 0;
  for (Troop& t : army)
    if (t.*field < 0) {
      t.*field = 0;
      ++n;
    }
  if (n > 0) problems.push_back(std::string(name) + ": " + std::to_string(n) + " entries below 0, taken as 0");
}

/// The army holds one entry per kind: later entries of a kind are added into the first, saturating.
void MergeArmyKinds(std::vector<Troop>& army, std::vector<std::string>& problems) {
  std::unordered_map<int32_t, size_t> first;
  std::vector<Troop> merged;
  merged.reserve(std::min<size_t>(army.size(), 64));
  for (Troop& t : army) {
    // Stores the index the troop would take in merged. For a kind already seen, emplace changes
    // nothing and hands back the index of its first entry.
    const auto [at, fresh] = first.emplace(static_cast<int32_t>(t.troopType), merged.size());
    if (fresh) {
      merged.push_back(std::move(t));
      continue;
    }
    Troop& into = merged[at->second];
    // Only the two counts are added up; every other field of a later entry is dropped in favour of
    // the first's.
    into.amount = citymath::SatAdd(into.amount, t.amount);
    into.currentAmount = citymath::SatAdd(into.currentAmount, t.currentAmount);
  }
  if (merged.size() == army.size()) return;
  problems.push_back("playerTroops: " + std::to_string(army.size() - merged.size()) +
                     " entries of a kind held already, merged into its first");
  army = std::move(merged);
}

template <class List>
void CutRanks(List& list, const std::string& field, std::vector<std::string>& problems) {
  if (list.size() <= RankListData::kMaxRows) return;
  // Reported before the resize, while the list still has its original length. The cut keeps the
  // leading rows.
  problems.push_back(field + ": " + std::to_string(list.size()) + " rows, cut to " +
                     std::to_string(RankListData::kMaxRows));
  list.resize(RankListData::kMaxRows);
}

/// A big amount's decimal text of more digits than any amount can have (FormatEx::LargestAmount) is taken as
/// that amount; true when it was.
bool CapAmountText(std::string& text) {
  const size_t sign = !text.empty() && text[0] == '-' ? 1 : 0;
  // The length alone, sign left out, settles nearly every text, so only an overlong one is parsed.
  if (text.size() - sign <= static_cast<size_t>(FormatEx::kMaxScaledDigits)) return false;
  BigInteger v;
  if (!BigInteger::TryParse(text, v)) return false;  // not a number: read as 0 where it is used
  FormatEx::CapAmount(v);
  text = v.ToString();
  return true;
}

}  // namespace

// A value within its limits is left as it is and adds no line. The order matters for the army,
// whose counts are floored before its kinds are merged.
void MendCounts(GameData& d, std::vector<std::string>& problems) {
  LegacyData& legacy = d.legacyData;
  NotBelowZero(legacy.legacyPoint, "legacyData.legacyPoint", problems);
  NotBelowZero(legacy.totalSource, "legacyData.totalSource", problems);
  NotBelowZero(legacy.adsCount, "legacyData.adsCount", problems);
  NotBelowZero(legacy.usedAdsCount, "legacyData.usedAdsCount", problems);
  NotBelowZero(legacy.totalSupportAmount, "legacyData.totalSupportAmount", problems);
  // The predicate accepts every id because no catalogue is consulted here, so only repeats go and
  // the first of each stays.
  const size_t rewards = DropUnknownAndRepeated(legacy.allRewardID, [](const std::string&) { return true; });
  if (rewards > 0) problems.push_back("legacyData.allRewardID: " + std::to_string(rewards) + " repeated rewards dropped");

  OfficalData& off = d.officalData;
  NotBelowZero(off.power, "officalData.power", problems);
  NotBelowZero(off.prestige, "officalData.prestige", problems);
  if (off.allCharacter.size() > static_cast<size_t>(OfficalData::kMaxCharacters)) {
    problems.push_back("officalData.allCharacter: " + std::to_string(off.allCharacter.size()) +
                       " officials, cut to the roll's " + std::to_string(OfficalData::kMaxCharacters));
    off.allCharacter.resize(static_cast<size_t>(OfficalData::kMaxCharacters));
  }

  DailyMissionData& day = d.dailyMissionData;
  NotBelowZero(day.dailyAdsAmount, "dailyMissionData.dailyAdsAmount", problems);
  NotBelowZero(day.buildingAmount, "dailyMissionData.buildingAmount", problems);
  NotBelowZero(day.battleAmount, "dailyMissionData.battleAmount", problems);
  NotBelowZero(day.tradeAmount, "dailyMissionData.tradeAmount", problems);
  CutRanks(day.ciR, "dailyMissionData.ciR", problems);
  CutRanks(day.character, "dailyMissionData.character", problems);
  CutRanks(day.war, "dailyMissionData.war", problems);
  CutRanks(day.order, "dailyMissionData.order", problems);
  for (auto& [type, list] : d.allRanks) CutRanks(list, "allRanks." + std::string(ToString(type)), problems);

  // Money is kept as decimal text, so its sign is the first character; an empty text is left
  // alone.
  if (!d.money.empty() && d.money[0] == '-') {
    problems.push_back("money: below 0, taken as 0");
    d.money = "0";
  }
  size_t offers = 0;
  // The single | is deliberate: both texts must be capped, and || would skip amountStr once
  // battleforce had been. An offer with both capped still counts once.
  for (WarMission& w : d.warMissions) offers += (CapAmountText(w.battleforce) | CapAmountText(w.amountStr)) ? 1 : 0;
  if (offers > 0) problems.push_back("warMissions: " + std::to_string(offers) + " offers of amounts past the largest, capped");

  NotBelowZero(d.techPoint, "techPoint", problems);
  ArmyNotBelowZero(d.playerTroops, &Troop::amount, "playerTroops.amount", problems);
  ArmyNotBelowZero(d.playerTroops, &Troop::currentAmount, "playerTroops.currentAmount", problems);
  // Runs after the flooring so that a negative entry cannot eat into a sound one: 5 and -3 of one
  // kind become 5 and 0, then 5, where merging first would give 2.
  MergeArmyKinds(d.playerTroops, problems);
}

namespace {
// A function-local static is built on first use. Checks register from namespace-scope
// initialisers, whose order across source files is not fixed, so a plain global list might not
// exist yet.
std::vector<RegisteredIdCheck>& IdChecks() {
  static std::vector<RegisteredIdCheck> checks;
  return checks;
}
}  // namespace

bool RegisterIdCheck(int order, const char* name, IdCheck check) {
  std::vector<RegisteredIdCheck>& checks = IdChecks();
  // Kept sorted; a check of the same place runs after the ones registered before it.
  const auto at = std::upper_bound(checks.begin(), checks.end(), order,
                                   [](int o, const RegisteredIdCheck& c) { return o < c.order; });
  // With orders 10 and 30 held, 20 goes between them, and a second 30 goes last. The name is kept
  // as a pointer, so it must outlive the list, as a string literal does.
  checks.insert(at, RegisteredIdCheck{order, name, check});
  return true;
}

// Hands out a copy, so a caller cannot disturb the registered order.
std::vector<RegisteredIdCheck> RegisteredIdChecks() { return IdChecks(); }

void DropUnknownIds(GameData& d) {
  // Walks the live list, so a check must not register another one: the insertion could invalidate
  // this loop.
  for (const RegisteredIdCheck& c : IdChecks()) c.check(d);
}

void WarnDropped(const char* field, size_t dropped) {
  // Lets a check pass its count on without testing it first.
  if (dropped == 0) return;
  Debug::LogWarning(std::string(field) + ": " + std::to_string(dropped) + " 个未知或重复的记录已丢弃");
}

namespace {
// The record's own list of generals is the catalogue of the one in command.
const bool kGeneralCheck = RegisterIdCheck(kGeneralIds, "general in command", [](GameData& d) {
  // An empty id means no general is in command and brings no warning; an id missing from
  // allGenerals is reset to that same state.
  if (!d.currentGeneral.empty() && d.allGenerals.find(d.currentGeneral) == nullptr) {
    WarnDropped("currentGeneral", 1);
    d.currentGeneral.clear();
  }
});
}  // namespace

}  // namespace recordmend
