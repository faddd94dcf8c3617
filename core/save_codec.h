// The save codec: the game record as the text of a save file ("kyData"), and back.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/game_data.h"
#include "engine/json.h"
#include "engine/storage/save_file.h"

class SaveCodec {
 public:
  static constexpr const char* kRecordKey = "kyData";

  /// Writes record under "kyData" to path (the record as given: cells are not taken from the live map).
  static void WriteFile(const std::filesystem::path& path, const GameData& record);
  /// As above, but the cell list written is cells (the live map), in its order, in place of the record's:
  /// what a copy of the record after BeforeSave would write, without the copy.
  static void WriteFile(const std::filesystem::path& path, const GameData& record, const GameData::CellMap& cells);
  /// Reads the record of a save file. A field that is missing keeps its default; a field of the wrong type
  /// or an out-of-range value is reported in the log and keeps its default. Throws SaveError when the file
  /// has no readable record at all.
  static std::unique_ptr<GameData> ReadFile(const std::filesystem::path& path);
  /// The same from the record's JSON; problems receives one line per field that kept its default.
  static std::unique_ptr<GameData> FromJson(Json j, std::vector<std::string>& problems);
};
