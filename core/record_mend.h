// Mending a loaded record's values that no play can make: counts and money below 0, amounts past the largest,
// an army kind held twice, a reward bought twice, more officials than the roll holds, longer rank lists than
// are kept, ids no catalogue knows.
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "core/game_data.h"

namespace recordmend {

/// Makes each such value sound and adds one problem line per field it changed. Needs no catalogue: the ids
/// the catalogues know are checked by their managers at load.
void MendCounts(GameData& d, std::vector<std::string>& problems);

/// One catalogue's check of the ids a loaded record holds: it drops what its catalogue does not know, one
/// warning per field (WarnDropped). A catalogue the scene lacks, or that holds nothing (it failed to load),
/// checks nothing.
using IdCheck = void (*)(GameData& d);

/// The places of the checks, which is the order of their warnings in the log.
inline constexpr int kTechnologyIds = 10;  ///< technologies unlocked and shown
inline constexpr int kOfficeIds = 20;      ///< offices unlocked and their seats
inline constexpr int kGeneralIds = 30;     ///< the general in command
inline constexpr int kTacticIds = 40;      ///< the generals' tactics
inline constexpr int kLandIds = 50;        ///< the discovered lands

struct RegisteredIdCheck {
  int order;
  const char* name;
  IdCheck check;
};

/// Registers the check of one catalogue, from a namespace-scope initialiser next to the catalogue's code:
/// `const bool kIdCheck = recordmend::RegisterIdCheck(recordmend::kTacticIds, "tactics", [](GameData& d) {…});`.
/// Returns true.
bool RegisterIdCheck(int order, const char* name, IdCheck check);

/// Every registered check, by order.
std::vector<RegisteredIdCheck> RegisteredIdChecks();

/// Drops what the loaded catalogues do not know: every registered check, by order.
void DropUnknownIds(GameData& d);

/// Drops from ids every entry that known() refuses and every repeat of an earlier one, keeping the order;
/// the number dropped.
template <class Known>
size_t DropUnknownAndRepeated(std::vector<std::string>& ids, Known known);

/// Logs one warning for a field whose entries were dropped (nothing when dropped is 0).
void WarnDropped(const char* field, size_t dropped);

}  // namespace recordmend

template <class Known>
size_t recordmend::DropUnknownAndRepeated(std::vector<std::string>& ids, Known known) {
  std::unordered_set<std::string> seen;
  seen.reserve(ids.size());
  const size_t before = ids.size();
  std::erase_if(ids, [&](const std::string& id) { return !known(id) || !seen.insert(id).second; });
  return before - ids.size();
}
