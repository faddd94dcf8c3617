// The picture table: loading the data asset and looking pictures up by name.
#include "core/sprite_mgr.h"

#include "engine/log.h"
#include "engine/process_state.h"
#include "engine/storage/assets.h"

// Keeps one table of sprite ids by name, built lazily: the first Instance() call reads the asset
// folder through Load, GetSprite then answers from the table and adds an empty entry for a name it
// misses, and the registered reset drops the table so that the next call loads afresh. Load fills
// a table of its own and throws at the first bad record, so a half-read one is never installed.
SpriteMgr* SpriteMgr::Instance() {
  if (!instance) {
    // The empty table goes in before loading, so after a failed Load callers still get a valid
    // pointer and later calls don't retry.
    instance = std::make_unique<SpriteMgr>();
    try {
      *instance = Load("SpriteMgr");
    } catch (const engine::AssetError& e) {
      Debug::LogError(std::string("SpriteMgr: ") + e.what());
    }
  }
  return instance.get();
}

void SpriteMgr::Reset() { instance.reset(); }

SpriteMgr SpriteMgr::Load(const std::string& folder) {
  const auto& records = engine::Assets::LoadFolder(folder);
  SpriteMgr table;
  for (size_t i = 0; i < records.size(); ++i) {
    const Json& r = records[i];
    const auto fail = [&](const std::string& what) {
      throw engine::AssetError("asset " + engine::Assets::DescribeRecord(folder, i) + ": " + what);
    };
    if (!r.is_object()) fail("not an object");
    for (const auto& [key, value] : r.items()) {
      if (key != "spriteList") fail("unknown key \"" + key + "\"");
    }
    const auto list = r.find("spriteList");
    if (list == r.end() || !list->is_object()) fail("\"spriteList\" must be an object of sprite ids by name");
    for (const auto& [name, sprite] : list->items()) {
      if (!sprite.is_string()) fail("spriteList \"" + name + "\": the sprite id must be a text");
      // One table collects all records, so insert also refuses a name that an earlier record
      // brought in.
      if (!table.spriteList.insert(name, sprite.get<std::string>())) fail("spriteList \"" + name + "\" listed twice");
    }
  }
  return table;
}

std::string SpriteMgr::GetSprite(const std::string& str) {
  if (const std::string* sprite = spriteList.find(str)) return *sprite;
  spriteList.insert(str, std::string());
  return std::string();
}

namespace {
const bool kReset = engine::RegisterReset(engine::ResetStage::State, "the sprite table", [] {
  SpriteMgr::Reset();
});
}  // namespace
