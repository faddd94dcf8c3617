// The game's data assets: JSON records by folder under the data path, and the streaming text files.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/json.h"

namespace engine::Assets {

/// A data file that does not parse or a record that does not fit its type; the message names the file.
class AssetError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Every record of DataPath()/folder: the *.json files in file-name order, a file holding an array
/// giving each element, a file holding an object giving one record. Read once and cached; a missing
/// folder gives an empty list. Throws AssetError.
const std::vector<Json>& LoadFolder(const std::string& folder);

/// "file F record N" for the i-th record LoadFolder(folder) returned.
std::string DescribeRecord(const std::string& folder, size_t i);

/// The records of a folder converted to T; throws AssetError naming the file and the record.
template <class T>
std::vector<T> LoadRecords(const std::string& folder) {
  const std::vector<Json>& records = LoadFolder(folder);
  std::vector<T> out;
  out.reserve(records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    try {
      out.push_back(records[i].get<T>());
    } catch (const std::exception& e) {
      throw AssetError("asset " + DescribeRecord(folder, i) + ": " + e.what());
    }
  }
  return out;
}

/// The text of StreamingAssetsPath()/name without a leading byte-order mark; nothing when unreadable.
std::optional<std::string> ReadStreamingText(const std::string& name);

/// Forgets every cached folder.
void ClearCache();

}  // namespace engine::Assets

namespace engine {
using Assets::AssetError;
}  // namespace engine
