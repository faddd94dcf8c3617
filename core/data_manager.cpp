// The save-file manager: folder, names and stamps, writing, tolerant reading, pruning, start decision, legacy keys.
#include "core/data_manager.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <system_error>
#include <utility>

#include "core/backups.h"
#include "core/cloud_save.h"
#include "core/game_saver.h"
#include "engine/log.h"
#include "engine/process_state.h"
#include "engine/scene.h"
#include "engine/storage/paths.h"
#include "engine/storage/prefs.h"
#include "services/store_platform.h"
#include "shell/massage_window.h"
#include "shell/sound_manager.h"

namespace stdfs = std::filesystem;
using engine::fs::FileInfo;

namespace {

constexpr const char* kLegacyKey = "gameData";
constexpr const char* kLegacyBackKey = "gameDataBack";
constexpr const char* kGameScene = "KyGameScene";
constexpr const char* kPartSuffix = ".part";
/// A later save is stamped at least this much after the one before, so that file systems with coarse
/// times still keep the order.
constexpr int64_t kStampStep = DateTime::kTicksPerMillisecond;
/// The largest tick count of a calendar date (9999-12-31 23:59:59.9999999).
constexpr int64_t kMaxDateTicks = 3'155'378'975'999'999'999;

void Toast(const std::string& text) { MassageWindow::Post(text); }

/// The sound manager's mute flag (a scene without one keeps the flag aside).
void SetSoundOff(bool off) {
  if (SoundManager* s = SoundManager::InstanceIfAny()) s->SetIsSoundOff(off);
}

SaveSettings FileSettings(const stdfs::path& path) {
  SaveSettings s = SaveFile::Default();
  s.path = path.string();
  return s;
}

/// The name's own time and repeat number ("kyfile_25_03_04_09_15_07_2.sav" → "25_03_04_09_15_07", 2), for
/// ordering files whose stamps are equal.
std::pair<std::string, int> NameOrder(const stdfs::path& p) {
  std::string stem = p.stem().string();
  int repeat = 1;
  const size_t underscores = static_cast<size_t>(std::count(stem.begin(), stem.end(), '_'));
  if (underscores == 7) {  // "kyfile" + six fields + a repeat number
    const size_t pos = stem.rfind('_');
    repeat = std::atoi(stem.c_str() + pos + 1);
    stem.resize(pos);
  }
  return {stem, repeat};
}

stdfs::file_time_type FileTime(int64_t utcTicks) {
  const auto sinceEpoch = std::chrono::nanoseconds((utcTicks - DateTime::kUnixEpochTicks) * 100);
  return std::chrono::file_clock::from_sys(std::chrono::sys_time<std::chrono::nanoseconds>(sinceEpoch));
}

// ---- the tolerant record reader ----

template <class E>
bool Valid(E v) {
  return ToString(v)[0] != '\0';
}

template <class E>
void CheckEnum(E& v, E fallback, const char* field, std::vector<std::string>& problems) {
  if (Valid(v)) return;
  problems.push_back(std::string(field) + ": unknown value " + std::to_string(static_cast<int32_t>(v)));
  v = fallback;
}

template <class E>
void DropInvalid(std::vector<E>& list, const char* field, std::vector<std::string>& problems) {
  const size_t before = list.size();
  std::erase_if(list, [](E v) { return !Valid(v); });
  if (list.size() != before) problems.push_back(std::string(field) + ": entries of unknown value dropped");
}

template <class E, class V, class H>
void DropInvalidKeys(engine::OrderedMap<E, V, H>& map, const char* field, std::vector<std::string>& problems) {
  std::vector<E> bad;
  for (const auto& [k, v] : map)
    if (!Valid(k)) bad.push_back(k);
  for (const E& k : bad) map.erase(k);
  if (!bad.empty()) problems.push_back(std::string(field) + ": entries of unknown key dropped");
}

void CheckDate(DateTime& d, const char* field, std::vector<std::string>& problems) {
  if (d.Ticks() >= 0 && d.Ticks() <= kMaxDateTicks) return;
  problems.push_back(std::string(field) + ": not a date");
  d = DateTime::MinValue();
}

void CheckCell(CellData& c, std::vector<std::string>& problems) {
  CheckEnum(c.cellType, CellType::None, "cellType", problems);
  CheckEnum(c.buildingType, BuildingType::None, "buildingType", problems);
}

/// Numbers written as floats are brought into the range every numeric field can hold, so that no
/// conversion of the record reads a value its type cannot represent.
double ClampFloat(double v) {
  constexpr double kLimit = 2147483520.0;  // the largest float below 2^31
  if (std::isnan(v)) return 0.0;
  return std::clamp(v, -kLimit, kLimit);
}

void ClampFloats(Json& j) {
  std::vector<Json*> stack{&j};
  while (!stack.empty()) {
    Json* node = stack.back();
    stack.pop_back();
    if (node->is_number_float()) {
      *node = ClampFloat(node->get<double>());
    } else if (node->is_structured()) {
      for (auto& child : *node) stack.push_back(&child);
    }
  }
}

/// A saved record type (its default is an object of its fields), as opposed to a map (an empty object).
bool IsRecord(const Json& def) { return def.is_object() && !def.empty(); }

/// The record reads as a whole unless a record field holds something other than a record, or a cell record
/// something other than a record: those would silently read as defaults.
bool NeedsFieldByField(const Json& j, const Json& defaults) {
  for (auto it = j.begin(); it != j.end(); ++it) {
    const auto def = defaults.find(it.key());
    if (def == defaults.end() || it->is_null()) continue;
    if (IsRecord(*def) && !it->is_object()) return true;
    if (it.key() == "cellDataListNew" && it->is_array()) {
      for (const Json& c : *it)
        if (!c.is_object() && !c.is_null()) return true;
    }
  }
  return false;
}

/// Values no field type forbids but the game cannot use: unknown enumeration values, impossible dates.
void CheckValues(GameData& d, std::vector<std::string>& problems) {
  CheckEnum(d.currentAge, AgeType::PrimitiveAge, "currentAge", problems);
  CheckEnum(d.kyType, CiviliztionType::None, "kyType", problems);
  DropInvalid(d.firstEnableAgeType, "firstEnableAgeType", problems);
  DropInvalid(d.playerKnownType, "playerKnownType", problems);
  const size_t troops = d.playerTroops.size();
  std::erase_if(d.playerTroops, [](const Troop& t) { return !Valid(t.troopType); });
  if (d.playerTroops.size() != troops) problems.push_back("playerTroops: troops of unknown type dropped");
  for (Troop& t : d.playerTroops) CheckEnum(t.attackType, AttackType::None, "playerTroops.attackType", problems);
  DropInvalidKeys(d.troopsMis, "troopsMis", problems);
  DropInvalidKeys(d.legacyData.playerTroopFix, "legacyData.playerTroopFix", problems);
  DropInvalidKeys(d.allRanks, "allRanks", problems);
  CheckEnum(d.officalData.current, OfficalLevel::None, "officalData.current", problems);
  for (WarMission& w : d.warMissions) CheckEnum(w.warRewardType, WarRewardType::None, "warMissions", problems);
  for (auto& c : d.cellDataListNew)
    if (c) CheckCell(*c, problems);
  for (auto& [k, c] : d.cellDatas) CheckCell(c, problems);
  for (CellData& c : d.cellList) CheckCell(c, problems);
  CheckDate(d.leaveTime, "leaveTime", problems);
  CheckDate(d.dailyMissionData.lastSave, "dailyMissionData.lastSave", problems);
}

/// Reads a saved record from the file's events: a document of the record's fields, except the cells of
/// "cellDataListNew", which become cell records at once (most of a late-game file is cells, and a
/// document of them costs more than everything else). It gives up (returns false) at the first cell not
/// shaped as the game writes it — a value of another type, a field it does not know —, leaving that file
/// to the tolerant reading of the whole document.
class RecordReader final : public nlohmann::json_sax<Json> {
 public:
  Json root;
  /// The record's last "cellDataListNew" was a list: its cells are here, and root holds an empty list in
  /// its place.
  bool haveCells = false;
  std::vector<std::shared_ptr<CellData>> cells;

  bool null() override {
    if (!inCells_) {
      Put(Json(nullptr));
    } else if (level_ == 0) {
      cells.push_back(nullptr);
    } else {
      ResetField();  // a null field reads as its default, even after a value under the same key
    }
    return true;
  }
  bool boolean(bool v) override {
    if (inCells_) {
      if (level_ != 1 || (field_ != Field::isBuildingOpen && field_ != Field::isIndustry)) return false;
      (field_ == Field::isBuildingOpen ? cell_->isBuildingOpen : cell_->isIndustry) = v;
      return true;
    }
    return Plain(Json(v));
  }
  bool number_integer(number_integer_t v) override { return inCells_ ? CellNumber(v) : Plain(Json(v)); }
  bool number_unsigned(number_unsigned_t v) override { return inCells_ ? CellNumber(v) : Plain(Json(v)); }
  bool number_float(number_float_t v, const string_t&) override {
    if (inCells_) {
      if (level_ != 1 || field_ != Field::adjoinAddtional) return false;
      cell_->adjoinAddtional = static_cast<float>(ClampFloat(v));
      return true;
    }
    return Plain(Json(v));
  }
  bool string(string_t& v) override {
    if (inCells_) {
      if (level_ != 1 || field_ != Field::buildingID) return false;
      cell_->buildingID = std::move(v);
      return true;
    }
    return Plain(Json(std::move(v)));
  }
  bool binary(binary_t&) override { return false; }  // never in JSON text
  bool start_object(std::size_t) override {
    if (inCells_) {
      if (level_ == 0) {
        cell_ = std::make_shared<CellData>();
      } else if (level_ != 1 || field_ != Field::location) {
        return false;
      } else {
        cell_->location = Location();  // a repeated field replaces the whole value
      }
      ++level_;
      return true;
    }
    stack_.push_back(Put(Json::object()));
    if (members_.size() < stack_.size()) members_.resize(stack_.size());
    return true;
  }
  bool key(string_t& k) override {
    if (inCells_) return CellKey(k);
    cellsNext_ = stack_.size() == 1 && k == "cellDataListNew";
    auto& members = members_[stack_.size() - 1];
    members.emplace_back(std::move(k), Json());
    slot_ = &members.back().second;
    return true;
  }
  bool end_object() override {
    if (inCells_) {
      if (--level_ == 0) cells.push_back(std::move(cell_));
      return true;
    }
    // The object's members, gathered aside, go in at once: a document's object grown member by member
    // copies its members' values whenever it outgrows its room. A key written twice keeps its first
    // place and its last value, as when the document is parsed.
    auto& members = members_[stack_.size() - 1];
    auto& object = stack_.back()->get_ref<Json::object_t&>();
    object.reserve(members.size());
    for (auto& [k, v] : members) {
      const auto [at, added] = object.emplace(k, std::move(v));
      if (!added) at->second = std::move(v);
    }
    members.clear();
    stack_.pop_back();
    return true;
  }
  bool start_array(std::size_t) override {
    if (inCells_) return false;  // no cell field is a list
    if (cellsNext_) {
      // The record's cell list (again, when the key is written twice: the later list is the file's).
      cellsNext_ = false;
      cells.clear();
      haveCells = true;
      inCells_ = true;
      level_ = 0;
      *slot_ = Json::array();
      return true;
    }
    stack_.push_back(Put(Json::array()));
    return true;
  }
  bool end_array() override {
    if (inCells_) {
      inCells_ = false;  // only the list itself can end here: a cell holds no list
      return true;
    }
    stack_.pop_back();
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const Json::exception&) override { return false; }

 private:
  enum class Field { none, cellType, location, buildingType, buildingID, buildingLevel, isBuildingOpen,
                     adjoinAddtional, isIndustry, x, y };

  bool Plain(Json&& v) {
    Put(std::move(v));
    return true;
  }
  /// Places a value where the document is at and returns where it went; at the top it starts a new
  /// record (the key written twice).
  Json* Put(Json&& v) {
    if (cellsNext_) {
      // The record's cell list is not a list this time: what was read for it before goes.
      cellsNext_ = false;
      haveCells = false;
      cells.clear();
    }
    if (stack_.empty()) {
      haveCells = false;
      cells.clear();
      root = std::move(v);
      return &root;
    }
    Json& top = *stack_.back();
    if (top.is_array()) {
      top.push_back(std::move(v));
      return &top.back();
    }
    *slot_ = std::move(v);
    return slot_;
  }

  bool CellKey(const string_t& k) {
    static const std::pair<std::string_view, Field> kCellFields[] = {
        {"cellType", Field::cellType},         {"location", Field::location},
        {"buildingType", Field::buildingType}, {"buildingID", Field::buildingID},
        {"buildingLevel", Field::buildingLevel}, {"isBuildingOpen", Field::isBuildingOpen},
        {"adjoinAddtional", Field::adjoinAddtional}, {"isIndustry", Field::isIndustry}};
    static const std::pair<std::string_view, Field> kLocationFields[] = {{"x", Field::x}, {"y", Field::y}};
    field_ = Field::none;
    if (level_ == 1) {
      for (const auto& [name, f] : kCellFields)
        if (k == name) field_ = f;
    } else {
      for (const auto& [name, f] : kLocationFields)
        if (k == name) field_ = f;
    }
    return field_ != Field::none;
  }

  void ResetField() {
    static const CellData kDefault;
    switch (field_) {
      case Field::cellType: cell_->cellType = kDefault.cellType; break;
      case Field::location: cell_->location = kDefault.location; break;
      case Field::buildingType: cell_->buildingType = kDefault.buildingType; break;
      case Field::buildingID: cell_->buildingID = kDefault.buildingID; break;
      case Field::buildingLevel: cell_->buildingLevel = kDefault.buildingLevel; break;
      case Field::isBuildingOpen: cell_->isBuildingOpen = kDefault.isBuildingOpen; break;
      case Field::adjoinAddtional: cell_->adjoinAddtional = kDefault.adjoinAddtional; break;
      case Field::isIndustry: cell_->isIndustry = kDefault.isIndustry; break;
      case Field::x: cell_->location.x = Location().x; break;
      case Field::y: cell_->location.y = Location().y; break;
      case Field::none: break;
    }
  }

  /// An integer of a cell field, converted as a document's get<T>() converts it.
  template <class N>
  bool CellNumber(N v) {
    if (level_ == 2) {
      (field_ == Field::x ? cell_->location.x : cell_->location.y) = static_cast<int32_t>(v);
      return true;
    }
    if (level_ != 1) return false;
    switch (field_) {
      case Field::cellType: cell_->cellType = static_cast<CellType>(static_cast<int32_t>(v)); return true;
      case Field::buildingType:
        cell_->buildingType = static_cast<BuildingType>(static_cast<int32_t>(v));
        return true;
      case Field::buildingLevel: cell_->buildingLevel = static_cast<int64_t>(v); return true;
      case Field::adjoinAddtional: cell_->adjoinAddtional = static_cast<float>(v); return true;
      default: return false;
    }
  }

  std::vector<Json*> stack_;  ///< the open objects and lists of the document
  /// Per level of stack_, the members read so far of the object open there.
  std::vector<std::vector<std::pair<std::string, Json>>> members_;
  Json* slot_ = nullptr;  ///< where the value of the key just read goes
  bool cellsNext_ = false;    ///< the key just read is the record's cell list
  bool inCells_ = false;
  int level_ = 0;  ///< 0 in the cell list, 1 in a cell, 2 in its location
  Field field_ = Field::none;
  std::shared_ptr<CellData> cell_;
};

/// The record from its document; cells, when given, are the cell list already read (the document holding
/// an empty list in its place).
std::unique_ptr<GameData> RecordFromParts(Json j, std::vector<std::shared_ptr<CellData>>* cells,
                                          std::vector<std::string>& problems) {
  if (!j.is_object()) throw SaveError(SaveError::Kind::Damaged, "the saved record is not an object");
  ClampFloats(j);
  static const Json defaults = GameData{};
  auto record = std::make_unique<GameData>();
  if (!NeedsFieldByField(j, defaults)) {
    try {
      from_json(j, *record);
      if (cells != nullptr) record->cellDataListNew = std::move(*cells);
      CheckValues(*record, problems);
      return record;
    } catch (const nlohmann::json::exception&) {
      // Some field does not read: go field by field below.
    }
    record = std::make_unique<GameData>();
  }
  // Applies {key: value} to the record; a failure is reported and the default put back, as a field can be
  // half read when it fails.
  auto apply = [&](const Json& one, const Json& fallback, const std::string& name) {
    try {
      from_json(one, *record);
      return true;
    } catch (const nlohmann::json::exception& e) {
      if (!name.empty()) problems.push_back(name + ": " + e.what());
      try {
        from_json(fallback, *record);
      } catch (const nlohmann::json::exception&) {
        // A value that reads only whole (a date) keeps the whole default put back before.
      }
      return false;
    }
  };
  for (auto& [key, value] : j.items()) {
    const auto def = defaults.find(key);
    if (def == defaults.end() || value.is_null()) continue;
    if (key == "cellDataListNew" && value.is_array() && cells != nullptr) {
      for (size_t i = 0; i < cells->size(); ++i) {
        if ((*cells)[i] == nullptr) {
          problems.push_back("cellDataListNew[" + std::to_string(i) + "]: not a cell record");
        } else {
          record->cellDataListNew.push_back(std::move((*cells)[i]));
        }
      }
      continue;
    }
    if (key == "cellDataListNew" && value.is_array()) {
      // One bad cell record must not cost the whole map.
      for (size_t i = 0; i < value.size(); ++i) {
        if (!value[i].is_object()) {
          problems.push_back("cellDataListNew[" + std::to_string(i) + "]: not a cell record");
          continue;
        }
        try {
          record->cellDataListNew.push_back(value[i].get<std::shared_ptr<CellData>>());
        } catch (const nlohmann::json::exception& e) {
          problems.push_back("cellDataListNew[" + std::to_string(i) + "]: " + e.what());
        }
      }
      continue;
    }
    if (IsRecord(*def)) {
      // A record inside the record: field by field too, so that one bad field costs only itself.
      if (!value.is_object()) {
        problems.push_back(key + ": not a record");
        continue;
      }
      if (apply(Json{{key, value}}, Json{{key, *def}}, "")) continue;
      for (auto& [sub, subValue] : value.items()) {
        const auto subDef = def->find(sub);
        if (subDef == def->end()) continue;
        apply(Json{{key, Json{{sub, std::move(subValue)}}}}, Json{{key, Json{{sub, *subDef}}}}, key + "." + sub);
      }
      continue;
    }
    apply(Json{{key, std::move(value)}}, Json{{key, *def}}, key);
  }
  CheckValues(*record, problems);
  return record;
}


// ---- the record writer ----

/// JSON text of a value as the save library writes it (text that is not UTF-8 replaced, not lost).
void AppendDump(std::string& out, const Json& j) { out += j.dump(-1, ' ', false, Json::error_handler_t::replace); }

/// Text that goes into a JSON string as it is: well-formed UTF-8 without quotes, backslashes or control
/// characters. Anything else is escaped by the document's writer.
bool IsPlainText(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      if (c < 0x20 || c == '"' || c == '\\') return false;
      ++i;
      continue;
    }
    // The well-formed sequences: the second byte's range depends on the first, the others are 80-BF.
    size_t more = 0;
    unsigned char lo = 0x80;
    unsigned char hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      more = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      more = 2;
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
      more = 3;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;  // nothing past U+10FFFF
    } else {
      return false;
    }
    if (s.size() - i <= more) return false;
    for (size_t k = 1; k <= more; ++k) {
      const auto b = static_cast<unsigned char>(s[i + k]);
      if (b < (k == 1 ? lo : 0x80) || b > (k == 1 ? hi : 0xBF)) return false;
    }
    i += more + 1;
  }
  return true;
}

void AppendString(std::string& out, const std::string& text) {
  if (!IsPlainText(text)) {
    AppendDump(out, Json(text));
    return;
  }
  out += '"';
  out += text;
  out += '"';
}

template <class N>
void AppendInt(std::string& out, N v) {
  char buf[24];
  const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
  out.append(buf, end);
}

/// A float field as its document holds it, a double: the shortest text that reads back to the same
/// value, kept a float in the text ("1.0", not "1"); not finite is null, as the document writes it.
void AppendFloat(std::string& out, float f) {
  const double v = f;
  if (!std::isfinite(v)) {
    out += "null";
    return;
  }
  char buf[32];
  const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
  const std::string_view text(buf, static_cast<size_t>(end - buf));
  out += text;
  if (text.find_first_of(".e") == std::string_view::npos) out += ".0";
}

/// A cell record as its document would be written, field for field, without building the document.
void AppendCell(std::string& out, const CellData& c) {
  out += "{\"cellType\":";
  AppendInt(out, static_cast<int32_t>(c.cellType));
  out += ",\"location\":{\"x\":";
  AppendInt(out, c.location.x);
  out += ",\"y\":";
  AppendInt(out, c.location.y);
  out += "},\"buildingType\":";
  AppendInt(out, static_cast<int32_t>(c.buildingType));
  out += ",\"buildingID\":";
  AppendString(out, c.buildingID);
  out += ",\"buildingLevel\":";
  AppendInt(out, c.buildingLevel);
  out += c.isBuildingOpen ? ",\"isBuildingOpen\":true" : ",\"isBuildingOpen\":false";
  out += ",\"adjoinAddtional\":";
  AppendFloat(out, c.adjoinAddtional);
  out += c.isIndustry ? ",\"isIndustry\":true}" : ",\"isIndustry\":false}";
}

/// The record's JSON text: its document but for the cell list, which is written from the cell records.
void AppendRecord(std::string& out, const GameData& record) {
  GameData rest = record;
  rest.cellDataListNew.clear();
  const Json doc = rest;
  out += '{';
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    if (it != doc.begin()) out += ',';
    AppendString(out, it.key());
    out += ':';
    if (it.key() != "cellDataListNew") {
      AppendDump(out, *it);
      continue;
    }
    out += '[';
    for (size_t i = 0; i < record.cellDataListNew.size(); ++i) {
      if (i > 0) out += ',';
      if (const auto& cell = record.cellDataListNew[i]) {
        AppendCell(out, *cell);
      } else {
        out += "null";
      }
    }
    out += ']';
  }
  out += '}';
}

}  // namespace

// ---- waking, buttons, forum ----

void DataManager::Awake() {
  MonoSingleton<DataManager>::Awake();
  const bool returning = PlayerPrefs::HasKey("loginTime");
  if (!returning) PlayerPrefs::SetInt("loginTime", 1);
  if (lunTanBtn != nullptr) lunTanBtn->gameObject()->SetActive(returning);
  saveFileDirctory = SaveFolder().string();
  if (!engine::fs::EnsureDir(SaveFolder())) Debug::LogError("无法创建存档目录 " + saveFileDirctory);
  if (lunTanBtn != nullptr) lunTanBtn->onClick.Subscribe([this] { OnLunTanClick(); }, this);
  if (redPoint != nullptr) redPoint->SetActive(false);
  StartCoroutine(NotificationRoutine());
  if (reStrat != nullptr) reStrat->onClick.Subscribe([this] { ReStart(); }, this);
}

engine::Routine DataManager::NotificationRoutine() {
  for (;;) {
    StorePlatform::FetchForumNotifications();
    co_await engine::WaitForSecondsRealtime(60);
  }
}

void DataManager::OnLunTanClick() {
  StorePlatform::OpenForum();
  SetSoundOff(true);
  if (redPoint != nullptr) redPoint->SetActive(false);
}

void DataManager::OnForumCallback(int code, const std::string& message) {
  Debug::Log(std::to_string(code) + "---" + message);
  if (code == 30100) {
    GameSaver* saver = GameSaver::InstanceIfAny();
    SetSoundOff(saver != nullptr && saver->config.isSoundOff);
  }
  if (code == 20000 && message != "0" && redPoint != nullptr) redPoint->SetActive(true);
}

void DataManager::ReStart() {
  PlayerPrefs::SetInt("重开", 5);
  engine::SceneManager::LoadSceneAsync(kGameScene);
}

// ---- the start decision ----

void DataManager::OnStart() {
  if (HasOldSave()) {
    Debug::Log("有旧文件");
    if (CheckOldSave()) return;
    // Nothing converted: the save files are read as on any other start.
  } else {
    Debug::Log("无旧文件");
  }
  if (PlayerPrefs::HasKey("重开")) {
    PlayerPrefs::DeleteKey("重开");
    GameSaver::Instance()->OnNewGameStart();
    return;
  }
  try {
    Load();
  } catch (const std::exception& e) {
    loadFailed = true;
    for (engine::SceneObject* o : fileRoot)
      if (o != nullptr) o->SetActive(true);
    BackupFiles::ShowList();
    Debug::Log(std::string("读取失败 找备份") + e.what());
    Debug::LogError(std::string("读取失败 请恢复备份文件") + e.what());
  }
}

bool DataManager::OpenLegacy(SaveSettings& settings) {
  SaveSettings legacy = SaveFile::Default();
  legacy.encrypt = true;
  legacy.password = legacyPassword;
  for (const SaveSettings& s : {legacy, SaveFile::Default()}) {
    try {
      if (!SaveFile::FileExists(s)) return false;
      SaveFile::KeyExists(kLegacyKey, s);  // opens the file
      settings = s;
      return true;
    } catch (const SaveError& e) {
      if (e.kind() != SaveError::Kind::WrongPasswordOrDamaged) {
        Debug::LogWarning(std::string("旧存档文件无法读取: ") + e.what());
        return false;
      }
    }
  }
  return false;
}

bool DataManager::HasOldSave() {
  SaveSettings s;
  if (!OpenLegacy(s)) return false;
  try {
    return SaveFile::KeyExists(kLegacyKey, s) || SaveFile::KeyExists(kLegacyBackKey, s);
  } catch (const SaveError&) {
    return false;
  }
}

bool DataManager::CheckOldSave() {
  SaveSettings s;
  bool has = false;
  try {
    has = OpenLegacy(s) && SaveFile::KeyExists(kLegacyKey, s);
  } catch (const SaveError&) {
    has = false;
  }
  if (!has) {
    Debug::LogError("读取旧存档出现问题,key不存在");
    return false;
  }
  std::unique_ptr<GameData> record;
  try {
    std::vector<std::string> problems;
    record = RecordFromJson(SaveFile::LoadJson(kLegacyKey, s), problems);
    if (!problems.empty()) Debug::LogWarning("旧存档部分字段无法读取，已用默认值: " + problems.front());
  } catch (const std::exception& e) {
    // The legacy record stays where it is; the save files are read instead.
    Debug::LogError(std::string("旧存档读取失败: ") + e.what());
    return false;
  }
  record->savedVersion = GameSaver::VersionIndex();
  GameSaver::Instance()->ReplaceRecord(std::move(record));
  // The old record's cells go into the live map now, so the file written below carries them.
  GameData::I().AfterLoad();
  haveRecord = true;
  Debug::Log("旧文件读取成功");
  OnSaveSuccessAction = [s] {
    try {
      // Both legacy keys go: either one would send every later start back to the conversion.
      SaveFile::DeleteKey(kLegacyKey, s);
      SaveFile::DeleteKey(kLegacyBackKey, s);
      Debug::Log("清除旧数据");
    } catch (const std::exception& e) {
      Debug::LogError("清除旧数据失败");
      Debug::LogException(e);
    }
  };
  Save();
  Debug::Log("旧文件已转换为新文件");
  return true;
}

// ---- reading ----

void DataManager::Load() {
  if (PlayerPrefs::HasKey("backUpAdd")) {
    targetFilePath = PlayerPrefs::GetString("backUpAdd");
    PlayerPrefs::DeleteKey("backUpAdd");
  } else {
    targetFilePath = "";
  }
  if (!targetFilePath.empty() && !IsAcceptedBackup(targetFilePath)) {
    Debug::LogWarning("备份文件不在存档目录中，不读取: " + targetFilePath);
    targetFilePath = "";
  }
  std::vector<FileInfo> files;
  if (targetFilePath.empty()) {
    RemoveLeftovers();
    files = ListSaveFiles();
    if (files.empty()) {
      Debug::Log("无任何存档，跳出读取流程");
      GameSaver::Instance()->OnNewGameStart();
      return;
    }
    currentDataPath = files.front().path.string();
  } else {
    currentDataPath = targetFilePath;
  }
  Debug::Log("当前读取路径" + currentDataPath);
  std::unique_ptr<GameData> record;
  try {
    record = ReadRecordFile(currentDataPath);
  } catch (const SaveError& e) {
    if (e.kind() == SaveError::Kind::MissingKey) Debug::Log("不存在key");
    OnLoadFailed();
    const bool unreadable = e.kind() == SaveError::Kind::Damaged ||
                            e.kind() == SaveError::Kind::WrongPasswordOrDamaged ||
                            e.kind() == SaveError::Kind::MissingKey;
    if (unreadable) {
      // Kept aside under a name the listing skips: never loaded again, never pruned.
      std::string error;
      if (const auto aside = engine::fs::MoveAside(currentDataPath, kDamagedSuffix, &error)) {
        Debug::LogError("存档无法读取，已移至 " + aside->string() + ": " + e.what());
      } else {
        Debug::LogError("存档无法读取: " + std::string(e.what()) + "; " + error);
      }
    }
    throw;
  }
  GameSaver::Instance()->ReplaceRecord(std::move(record));
  haveRecord = true;
  OnLoadSuccess();
  // Only a good load thins the folder: after a failed one every file stays for the backup list.
  for (size_t i = kKeptFiles; i < files.size(); ++i) engine::fs::RemoveFile(files[i].path);
}

std::unique_ptr<GameData> DataManager::ReadRecordFile(const stdfs::path& path) {
  const SaveSettings settings = FileSettings(path);
  std::vector<std::string> problems;
  std::unique_ptr<GameData> record;
  RecordReader reader;
  if (SaveFile::LoadSax(kRecordKey, reader, settings)) {
    record = RecordFromParts(std::move(reader.root), reader.haveCells ? &reader.cells : nullptr, problems);
  } else {
    // A cell not as the game writes it: the file is read again as a whole document, which reads what can
    // be read of each cell.
    record = RecordFromJson(SaveFile::LoadJson(kRecordKey, settings), problems);
  }
  if (!problems.empty()) {
    std::string text = "存档 " + path.filename().string() + " 部分字段无法读取，已用默认值:";
    for (const auto& p : problems) text += "\n  " + p;
    Debug::LogWarning(text);
  }
  return record;
}

std::unique_ptr<GameData> DataManager::RecordFromJson(Json j, std::vector<std::string>& problems) {
  return RecordFromParts(std::move(j), nullptr, problems);
}

// ---- writing ----

void DataManager::WriteRecordFile(const stdfs::path& path, const GameData& record) {
  SaveFile::SaveText(kRecordKey, [&](std::string& out) { AppendRecord(out, record); }, FileSettings(path));
}

stdfs::path DataManager::NewSavePath() const {
  const stdfs::path folder = saveFileDirctory.empty() ? SaveFolder() : stdfs::path(saveFileDirctory);
  const std::string name = SaveFileName(DateTime::Now());
  const std::string base = name.substr(0, name.size() - 4);
  stdfs::path path = folder / name;
  std::error_code ec;
  // The names repeat (12-hour clock, one-second steps): a file already there is never written over.
  for (int n = 2; stdfs::exists(path, ec); ++n) path = folder / (base + "_" + std::to_string(n) + ".sav");
  return path;
}

void DataManager::StampFile(const stdfs::path& path) {
  const int64_t stamp = std::max(DateTime::UtcNow().Ticks(), lastStamp_ + kStampStep);
  std::error_code ec;
  stdfs::last_write_time(path, FileTime(stamp), ec);
  if (ec) {
    Debug::LogWarning("无法设置存档时间 " + path.string() + ": " + ec.message());
    return;
  }
  lastStamp_ = stamp;
}

bool DataManager::Save() {
  if (isSaving) {
    Debug::Log("重复保存");
    Toast("正在保存,请勿重复保存");
    return false;
  }
  if (loadFailed) {
    Debug::LogWarning("存档读取失败，本次不保存，以免覆盖原有存档");
    return false;
  }
  isSaving = true;
  struct Release {
    bool& flag;
    ~Release() { flag = false; }
  } release{isSaving};

  GameData& live = GameData::I();
  const int32_t countBefore = live.upLoadIndex;
  try {
    if (lastStamp_ < 0) lastStamp_ = NewestSaveTicks();
    const stdfs::path path = NewSavePath();
    GameData copy = live;
    copy.BeforeSave();
    if (countBefore < INT32_MAX) live.upLoadIndex = countBefore + 1;  // the file keeps the count before
    // Written and stamped under a name the listing skips, then renamed: a file that is listed always
    // carries its stamp, whenever the game is stopped.
    const stdfs::path part = path.string() + kPartSuffix;
    engine::fs::RemoveFile(part);
    WriteRecordFile(part, copy);
    StampFile(part);
    stdfs::rename(part, path);
  } catch (const std::exception& e) {
    live.upLoadIndex = countBefore;  // a save that was not written does not count
    OnSaveFailed();
    Debug::LogError(e.what());
    return false;
  }
  if (live.upLoadIndex % 5 == 0) {
    Toast("开始云端备份存档");
    CloudSaveMgr::Instance()->UpLoadSave();
  }
  OnSaveSuccess();
  return true;
}

void DataManager::OnSaveSuccess() {
  Debug::Log("保存成功");
  Toast("保存成功");
  if (OnSaveSuccessAction) {
    auto action = std::move(OnSaveSuccessAction);
    OnSaveSuccessAction = nullptr;
    action();
  }
}

void DataManager::OnSaveFailed() { Debug::LogError("保存失败"); }
void DataManager::OnLoadSuccess() { Debug::Log("读取成功"); }
void DataManager::OnLoadFailed() { Debug::LogError("读取失败"); }

void DataManager::TestSave() {
  std::vector<CellData> cells;
  for (const auto& [key, rec] : GameData::CellDataMap())
    if (rec) cells.push_back(*rec);
  try {
    SaveFile::Save("text", cells);
  } catch (const std::exception& e) {
    Debug::LogException(e);
  }
}

// ---- the folder ----

void DataManager::RemoveLeftovers() {
  // What a save stopped half-way leaves behind: its temporaries, never listed, never loaded.
  std::error_code ec;
  for (stdfs::directory_iterator it(SaveFolder(), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const bool temporary = name.size() > 4 && name.front() == '.' && name.ends_with(".tmp");
    if (temporary || name.ends_with(kPartSuffix)) engine::fs::RemoveFile(it->path());
  }
}

stdfs::path DataManager::SaveFolder() { return engine::Paths::PersistentDataPath() / kSaveFolder; }
stdfs::path DataManager::CloudFolder() { return engine::Paths::PersistentDataPath() / kCloudFolder; }

std::string DataManager::SaveFileName(const DateTime& localTime) {
  return "kyfile_" + localTime.ToString("yy_MM_dd_hh_mm_sss") + ".sav";
}

std::vector<FileInfo> DataManager::ListSaveFiles() {
  std::vector<FileInfo> files = engine::fs::ListFiles(SaveFolder(), "sav");
  std::sort(files.begin(), files.end(), [](const FileInfo& a, const FileInfo& b) {
    if (a.writeTicks != b.writeTicks) return a.writeTicks > b.writeTicks;
    return NameOrder(a.path) > NameOrder(b.path);
  });
  return files;
}

std::string DataManager::NewestSaveFile() {
  const auto files = ListSaveFiles();
  return files.empty() ? std::string() : files.front().path.string();
}

int64_t DataManager::NewestSaveTicks() {
  int64_t newest = 0;
  for (const FileInfo& f : engine::fs::ListFiles(SaveFolder(), "sav")) newest = std::max(newest, f.writeTicks);
  return newest;
}

bool DataManager::IsAcceptedBackup(const std::string& path) {
  std::error_code ec;
  const stdfs::path file = stdfs::canonical(path, ec);
  if (ec || !stdfs::is_regular_file(file, ec)) return false;
  for (const stdfs::path& folder : {SaveFolder(), CloudFolder()}) {
    const stdfs::path real = stdfs::canonical(folder, ec);
    if (!ec && file.parent_path() == real) return true;
  }
  return false;
}

namespace {
const bool kReset = engine::RegisterReset(engine::ResetStage::Settings, "the chosen backup and the legacy password", [] {
  DataManager::targetFilePath.clear();
  DataManager::legacyPassword = DataManager::kDefaultLegacyPassword;
});
}  // namespace
