// The localisation table: display texts by key, read once from the streaming asset "/local_cn.txt".
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "engine/mono_singleton.h"

/// Texts that depend on an identifier (ages, troops, attributes, residence tiers …) by key. The table is
/// static: it outlives the scene that read it and is filled once per process.
///
/// File format: entries separated by ASCII commas, each "key=text"; white space (Unicode, U+3000 and a
/// byte-order mark included) around entries, keys and texts is dropped, so entries may stand one per line
/// when each ends with a comma. A text cannot hold a comma; of "k=a=b" only "a" is the text; a piece
/// without "=" is skipped; a key given twice takes its later text.
class Localization : public MonoSingleton<Localization> {
 public:
  static inline std::map<std::string, std::string> allStr;
  static inline bool isInit = false;    ///< a read has been started
  static inline bool isInited = false;  ///< a read has finished: the table may be used
  static inline std::string dataPath;   ///< the streaming-assets folder + "/local_cn.txt"

  static constexpr const char* kFileName = "/local_cn.txt";

  void Awake() override;

  /// The text of the trimmed key, or the trimmed key itself when the table has none. The first lookup
  /// reads the table if no read was started yet.
  static std::string GetStr(const std::string& key);
  static const std::map<std::string, std::string>& GetData() { return allStr; }
  static void AppendString(const std::string&) {}

  /// Reads the file into the table at once (a missing or unreadable file leaves it as it is) and sets
  /// isInited. Does nothing once a read was started.
  static void ReadData();

  /// Adds the entries of a text to a table (later keys win).
  static void Parse(std::string_view text, std::map<std::string, std::string>& into);
  /// Removes Unicode white space (and byte-order marks) from both ends of UTF-8 text.
  static std::string Trim(std::string_view s);

  /// Empties the table and forgets that it was read (tests).
  static void ResetForTests();
};
