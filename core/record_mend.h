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

/// Drops what the loaded catalogues do not know, one warning per field: technologies, offices and their
/// seats, the general in command, the generals' tactics and the discovered lands. A catalogue the scene
/// lacks, or that holds nothing (it failed to load), checks nothing.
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
