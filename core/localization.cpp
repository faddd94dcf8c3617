// The localisation table: reading and parsing "/local_cn.txt", and the lookups.
#include "core/localization.h"

#include <cstdint>

#include "engine/log.h"
#include "engine/process_state.h"
#include "engine/storage/assets.h"
#include "engine/storage/paths.h"

namespace {

/// The code point of the UTF-8 sequence at s[i] and its length; a stray byte counts as itself.
std::pair<uint32_t, size_t> Decode(std::string_view s, size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
  if (i + len > s.size()) len = 1;
  if (len == 1) return {b, 1};
  uint32_t cp = b & (0x7F >> len);
  for (size_t k = 1; k < len; ++k) {
    const auto c = static_cast<unsigned char>(s[i + k]);
    if ((c >> 6) != 0x2) return {b, 1};
    cp = (cp << 6) | (c & 0x3F);
  }
  return {cp, len};
}

bool IsSpace(uint32_t cp) {
  switch (cp) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20:
    case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F:
    case 0x3000: case 0xFEFF:
      return true;
    default:
      return cp >= 0x2000 && cp <= 0x200A;
  }
}

}  // namespace

std::string Localization::Trim(std::string_view s) {
  size_t begin = 0;
  while (begin < s.size()) {
    const auto [cp, len] = Decode(s, begin);
    if (!IsSpace(cp)) break;
    begin += len;
  }
  // The end: walk forward, remembering where the last non-space character ended.
  size_t end = begin;
  for (size_t i = begin; i < s.size();) {
    const auto [cp, len] = Decode(s, i);
    i += len;
    if (!IsSpace(cp)) end = i;
  }
  return std::string(s.substr(begin, end - begin));
}

void Localization::Parse(std::string_view text, std::map<std::string, std::string>& into) {
  size_t start = 0;
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) comma = text.size();
    const std::string piece = Trim(text.substr(start, comma - start));
    start = comma + 1;
    const size_t eq = piece.find('=');
    if (eq == std::string::npos) continue;
    const size_t eq2 = piece.find('=', eq + 1);
    const std::string_view value =
        std::string_view(piece).substr(eq + 1, (eq2 == std::string::npos ? piece.size() : eq2) - eq - 1);
    into[Trim(std::string_view(piece).substr(0, eq))] = Trim(value);
  }
}

void Localization::ReadData() {
  if (isInit) return;
  isInit = true;
  dataPath = (engine::Paths::StreamingAssetsPath() / std::string(kFileName + 1)).string();
  if (const auto text = engine::Assets::ReadStreamingText(kFileName)) {
    Parse(*text, allStr);
  } else {
    Debug::LogWarning("localisation table missing: " + dataPath);
  }
  isInited = true;
}

void Localization::Awake() {
  MonoSingleton<Localization>::Awake();
  ReadData();
}

std::string Localization::GetStr(const std::string& key) {
  // The file is local, so a lookup before the singleton woke reads the table at once instead of
  // answering with the bare key.
  if (!isInited) ReadData();
  const std::string k = Trim(key);
  const auto it = allStr.find(k);
  return it == allStr.end() ? k : it->second;
}

void Localization::ResetForTests() {
  allStr.clear();
  isInit = false;
  isInited = false;
  dataPath.clear();
}

namespace {
const bool kReset = engine::RegisterReset(engine::ResetStage::State, "the localisation table", [] {
  Localization::ResetForTests();
});
}  // namespace
