// The save codec: a game record to the text of a save file and back. Reading checks the values, reads the
// cells of the record straight from the file's text, and recovers what can be recovered of a damaged record
// field by field; writing writes the record's text without making a document of it.
#include "core/save_codec.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <cmath>
#include <string_view>
#include <utility>

#include "core/format_ex.h"
#include "core/record_mend.h"
#include "engine/log.h"

namespace stdfs = std::filesystem;

namespace {

/// The largest tick count of a calendar date (9999-12-31 23:59:59.9999999).
constexpr int64_t kMaxDateTicks = 3'155'378'975'999'999'999;
/// The longest text a field keeps: far past any id, name or report the game writes; a longer one is cut.
constexpr size_t kMaxTextBytes = 64 * 1024;

SaveSettings FileSettings(const stdfs::path& path) {
  SaveSettings s = SaveFile::Default();
  s.path = path.string();
  return s;
}

// ---- checking what was read ----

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

/// text cut to at most kMaxTextBytes, at the start of a character; true when it was cut.
bool CutText(std::string& text) {
  if (text.size() <= kMaxTextBytes) return false;
  size_t end = kMaxTextBytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
  return true;
}

void CheckCell(CellData& c, std::vector<std::string>& problems) {
  CheckEnum(c.cellType, CellType::None, "cellType", problems);
  CheckEnum(c.buildingType, BuildingType::None, "buildingType", problems);
  if (CutText(c.buildingID)) problems.push_back("buildingID: a text too long, cut");
  // A building's level as the map can hold it: 0 for none, at most the largest 32-bit level.
  if (c.buildingLevel < 0 || c.buildingLevel > INT32_MAX) {
    const int64_t level = std::clamp<int64_t>(c.buildingLevel, 0, INT32_MAX);
    problems.push_back("buildingLevel of cell (" + std::to_string(c.location.x) + "," + std::to_string(c.location.y) +
                       "): " + std::to_string(c.buildingLevel) + " out of range, taken as " + std::to_string(level));
    c.buildingLevel = level;
  }
}

/// A money or GDP text the number format cannot show (more digits than its last suffix covers) is not one
/// the game wrote: every pass would work on a number of that size.
bool ShowableAmount(const std::string& text) {
  const size_t sign = !text.empty() && text[0] == '-' ? 1 : 0;
  return text.size() - sign <= static_cast<size_t>(FormatEx::kMaxScaledDigits);
}

/// Numbers written as floats are brought into the range every numeric field can hold, so that no
/// conversion of the record reads a value its type cannot represent.
double ClampFloat(double v) {
  constexpr double kLimit = 2147483520.0;  // the largest float below 2^31
  if (std::isnan(v)) return 0.0;
  return std::clamp(v, -kLimit, kLimit);
}

/// Brings every value of the record's document within what its fields can hold: floats into range, integers
/// past the 64-bit range to its largest value (not wrapped to negative ones), texts cut to kMaxTextBytes.
void ClampValues(Json& j, std::vector<std::string>& problems) {
  size_t cut = 0;
  std::vector<Json*> stack{&j};
  while (!stack.empty()) {
    Json* node = stack.back();
    stack.pop_back();
    if (node->is_number_float()) {
      *node = ClampFloat(node->get<double>());
    } else if (node->is_number_unsigned()) {
      if (node->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) *node = INT64_MAX;
    } else if (node->is_string()) {
      if (CutText(node->get_ref<std::string&>())) ++cut;
    } else if (node->is_structured()) {
      for (auto& child : *node) stack.push_back(&child);
    }
  }
  if (cut > 0) problems.push_back(std::to_string(cut) + " texts longer than " + std::to_string(kMaxTextBytes) + " bytes, cut");
}

/// The record holds at least one of its fields with a value: a record of none (every field absent or null)
/// is no saved game, and reading it as the empty world would let it stand for the player's game.
bool HasAnyField(const Json& j, const Json& defaults) {
  for (auto it = j.begin(); it != j.end(); ++it)
    if (!it->is_null() && defaults.contains(it.key())) return true;
  return false;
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
  CheckEnum(d.wonReward.warRewardType, WarRewardType::None, "wonReward", problems);
  for (auto& c : d.cellDataListNew)
    if (c) CheckCell(*c, problems);
  for (auto& [k, c] : d.cellDatas) CheckCell(c, problems);
  for (CellData& c : d.cellList) CheckCell(c, problems);
  CheckDate(d.leaveTime, "leaveTime", problems);
  CheckDate(d.dailyMissionData.lastSave, "dailyMissionData.lastSave", problems);
  if (!ShowableAmount(d.money)) {
    problems.push_back("money: " + std::to_string(d.money.size()) + " characters, more than any amount can have");
    d.money.clear();
  }
  const size_t gdps = d.gdps.size();
  std::erase_if(d.gdps, [](const std::string& g) { return !ShowableAmount(g); });
  if (d.gdps.size() != gdps) problems.push_back("gdps: entries of more digits than any amount can have dropped");
  recordmend::MendCounts(d, problems);
}

/// The key of the marker cell put in place of a cell list read aside: not a field of any cell.
constexpr std::string_view kSpliceKey = "#";
constexpr std::string_view kSplice = "[{\"#\":null}]";

/// Reads a cell list written exactly as the game writes it (AppendCell: no spaces, every field in its order,
/// plain texts, integers of at most 18 digits, fractions for the adjacency) into the cells the stream reader
/// would make of it. Anything else stops it, and the list is left to the reader.
class CellListText {
 public:
  CellListText(const char* p, const char* end) : p_(p), end_(end) {}
  const char* pos() const { return p_; }

  bool List(std::vector<std::shared_ptr<CellData>>& out) {
    if (!Lit("[")) return false;
    if (Lit("]")) return true;
    do {
      if (Lit("null")) {
        out.push_back(nullptr);
        continue;
      }
      auto c = std::make_shared<CellData>();
      int64_t type = 0, x = 0, y = 0, building = 0;
      if (!(Lit("{\"cellType\":") && Int(type) && Lit(",\"location\":{\"x\":") && Int(x) && Lit(",\"y\":") &&
            Int(y) && Lit("},\"buildingType\":") && Int(building) && Lit(",\"buildingID\":") &&
            Text(c->buildingID) && Lit(",\"buildingLevel\":") && Int(c->buildingLevel) &&
            Lit(",\"isBuildingOpen\":") && Bool(c->isBuildingOpen) && Lit(",\"adjoinAddtional\":") &&
            Fraction(c->adjoinAddtional) && Lit(",\"isIndustry\":") && Bool(c->isIndustry) && Lit("}")))
        return false;
      c->cellType = static_cast<CellType>(static_cast<int32_t>(type));
      c->location = Location(static_cast<int32_t>(x), static_cast<int32_t>(y));
      c->buildingType = static_cast<BuildingType>(static_cast<int32_t>(building));
      out.push_back(std::move(c));
    } while (Lit(","));
    return Lit("]");
  }

 private:
  /// The literal at p_, passed over (its length known here, so that the comparison is made in place).
  template <size_t N>
  bool Lit(const char (&s)[N]) {
    constexpr size_t n = N - 1;
    if (static_cast<size_t>(end_ - p_) < n || std::memcmp(p_, s, n) != 0) return false;
    p_ += n;
    return true;
  }
  static bool Digit(char c) { return c >= '0' && c <= '9'; }
  /// -?(0|[1-9][0-9]*): where it ends, or null.
  const char* IntEnd(const char* q) const {
    if (q < end_ && *q == '-') ++q;
    if (q >= end_ || !Digit(*q)) return nullptr;
    if (*q == '0') return q + 1;
    while (q < end_ && Digit(*q)) ++q;
    return q;
  }
  bool Int(int64_t& v) {
    const char* e = IntEnd(p_);
    if (e == nullptr || e - p_ > 18 || (e < end_ && (*e == '.' || *e == 'e' || *e == 'E'))) return false;
    int64_t n = 0;
    for (const char* q = *p_ == '-' ? p_ + 1 : p_; q < e; ++q) n = n * 10 + (*q - '0');
    v = *p_ == '-' ? -n : n;
    p_ = e;
    return true;
  }
  /// A number with a fraction or an exponent, read as the document reads it: a double, clamped, then the float.
  bool Fraction(float& v) {
    const char* e = IntEnd(p_);
    if (e == nullptr) return false;
    bool fraction = false;
    if (e < end_ && *e == '.') {
      const char* d = ++e;
      while (e < end_ && Digit(*e)) ++e;
      if (e == d) return false;
      fraction = true;
    }
    if (e < end_ && (*e == 'e' || *e == 'E')) {
      ++e;
      if (e < end_ && (*e == '+' || *e == '-')) ++e;
      const char* d = e;
      while (e < end_ && Digit(*e)) ++e;
      if (e == d) return false;
      fraction = true;
    }
    if (!fraction) return false;
    const std::string_view text(p_, static_cast<size_t>(e - p_));
    if (text != lastFraction_) {
      // The cells of a map share a few values: the last one read is kept.
      double d = 0;
      const auto r = std::from_chars(p_, e, d);
      if (r.ec != std::errc() || r.ptr != e || !std::isfinite(d) || (d == 0 && HasNonZeroDigit(p_, e))) return false;
      lastFraction_ = text;
      lastFractionValue_ = static_cast<float>(ClampFloat(d));
    }
    v = lastFractionValue_;
    p_ = e;
    return true;
  }
  static bool HasNonZeroDigit(const char* p, const char* e) {
    for (; p < e && *p != 'e' && *p != 'E'; ++p)
      if (*p >= '1' && *p <= '9') return true;
    return false;
  }
  bool Bool(bool& v) {
    if (Lit("true")) return v = true;
    if (!Lit("false")) return false;
    v = false;
    return true;
  }
  bool Text(std::string& v) {
    if (p_ >= end_ || *p_ != '"') return false;
    const char* q = p_ + 1;
    while (q < end_ && *q != '"' && *q != '\\' && static_cast<unsigned char>(*q) >= 0x20) ++q;
    if (q >= end_ || *q != '"') return false;
    const std::string_view text(p_ + 1, static_cast<size_t>(q - p_ - 1));
    if (!engine::IsPlainJsonText(text)) return false;
    v.assign(text);
    p_ = q + 1;
    return true;
  }

  const char* p_;
  const char* end_;
  std::string_view lastFraction_;  ///< the text of the last fraction read ("" before the first)
  float lastFractionValue_ = 0.0f;
};

/// Reads the first list of cells under "cellDataListNew" aside when it is written as the game writes it,
/// and puts the marker cell in its place; false (the content unchanged) when there is none to read.
bool SpliceCells(std::string& content, std::vector<std::shared_ptr<CellData>>& cells) {
  static constexpr std::string_view kKey = "\"cellDataListNew\":";
  const void* at = memmem(content.data(), content.size(), kKey.data(), kKey.size());
  if (at == nullptr) return false;
  const size_t start = static_cast<size_t>(static_cast<const char*>(at) - content.data()) + kKey.size();
  CellListText text(content.data() + start, content.data() + content.size());
  if (!text.List(cells)) {
    cells.clear();
    return false;
  }
  const size_t end = static_cast<size_t>(text.pos() - content.data());
  content.replace(start, end - start, kSplice);
  return true;
}

/// Reads a saved record from the file's events: a document of the record's fields, except the cells of
/// "cellDataListNew", which become cell records at once (most of a late-game file is cells, and a
/// document of them costs more than everything else). It gives up (returns false) at the first cell not
/// shaped as the game writes it — a value of another type, a field it does not know —, leaving that file
/// to the tolerant reading of the whole document.
class SaveStreamReader final : public nlohmann::json_sax<Json> {
 public:
  Json root;
  /// The record's last "cellDataListNew" was a list: its cells are here, and root holds an empty list in
  /// its place.
  bool haveCells = false;
  std::vector<std::shared_ptr<CellData>> cells;
  /// A cell of the one key kSpliceKey marks the place of a cell list read aside (ReadCells).
  bool spliceMode = false;
  /// The record's cell list was exactly the one marker cell, and no other marker was seen.
  bool TookSplice() const {
    return markers_ == 1 && haveCells && cells.size() == 1 && cells[0] != nullptr && cells[0].get() == marker_;
  }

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
                     adjoinAddtional, isIndustry, x, y, marker };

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
    if (spliceMode && level_ == 1 && k == kSpliceKey) {
      ++markers_;
      marker_ = cell_.get();
      field_ = Field::marker;
      return true;
    }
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
      case Field::none:
      case Field::marker: break;
    }
  }

  /// An integer of a cell field, converted as a document's get<T>() converts it (once a number past the 64-bit
  /// range is taken as the largest 64-bit one, as for the document).
  template <class N>
  bool CellNumber(N v) {
    if constexpr (std::is_unsigned_v<N>) {
      if (v > static_cast<N>(INT64_MAX)) return CellNumber<int64_t>(INT64_MAX);
    }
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
  int markers_ = 0;
  const CellData* marker_ = nullptr;
  std::shared_ptr<CellData> cell_;
};

/// The record from its document; cells, when given, are the cell list already read (the document holding
/// an empty list in its place).
std::unique_ptr<GameData> RecordFromParts(Json j, std::vector<std::shared_ptr<CellData>>* cells,
                                          std::vector<std::string>& problems) {
  if (!j.is_object()) throw SaveError(SaveError::Kind::Damaged, "the saved record is not an object");
  static const Json defaults = GameData{};
  if (!HasAnyField(j, defaults))
    throw SaveError(SaveError::Kind::Damaged, "the saved record holds none of its fields (all absent or null)");
  ClampValues(j, problems);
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

/// The text of a cell's float field as its document holds it, a double: the shortest text that reads back to
/// the same value, kept a float in the text ("1.0", not "1"); not finite is null, as the document writes it.
/// The last value's text is kept: the cells of a map share a few values, and working out the shortest text
/// costs more than writing the rest of the cell.
class CellFloatText {
 public:
  std::string_view Of(float f) {
    if (len_ > 0 && std::memcmp(&f, &last_, sizeof f) == 0) return {buf_, len_};
    last_ = f;
    const double v = f;
    if (!std::isfinite(v)) {
      std::memcpy(buf_, "null", 4);
      len_ = 4;
      return {buf_, len_};
    }
    char* end = std::to_chars(buf_, buf_ + sizeof buf_ - 2, v).ptr;
    if (std::string_view(buf_, static_cast<size_t>(end - buf_)).find_first_of(".e") == std::string_view::npos) {
      *end++ = '.';
      *end++ = '0';
    }
    len_ = static_cast<size_t>(end - buf_);
    return {buf_, len_};
  }

 private:
  float last_ = 0.0f;
  size_t len_ = 0;  ///< 0 until a value is kept
  char buf_[40];
};

/// A cell record as its document would be written, field for field, without building the document. The
/// fields around the building's id are put together aside and appended at once.
void AppendCell(std::string& out, const CellData& c, CellFloatText& floats) {
  char buf[192];
  char* p = buf;
  const auto text = [&p](std::string_view s) {
    std::memcpy(p, s.data(), s.size());
    p += s.size();
  };
  const auto number = [&p, &buf](auto v) { p = std::to_chars(p, buf + sizeof buf, v).ptr; };
  text("{\"cellType\":");
  number(static_cast<int32_t>(c.cellType));
  text(",\"location\":{\"x\":");
  number(c.location.x);
  text(",\"y\":");
  number(c.location.y);
  text("},\"buildingType\":");
  number(static_cast<int32_t>(c.buildingType));
  text(",\"buildingID\":");
  out.append(buf, p);
  engine::AppendJsonString(out, c.buildingID);
  p = buf;
  text(",\"buildingLevel\":");
  number(c.buildingLevel);
  text(c.isBuildingOpen ? ",\"isBuildingOpen\":true" : ",\"isBuildingOpen\":false");
  text(",\"adjoinAddtional\":");
  text(floats.Of(c.adjoinAddtional));
  text(c.isIndustry ? ",\"isIndustry\":true}" : ",\"isIndustry\":false}");
  out.append(buf, p);
}

/// The record's JSON text, as its document would be written, without building the document; the cell list
/// is written from cells when given (the live map's records, in its order), else from the record's own.
void AppendRecord(std::string& out, const GameData& record, const GameData::CellMap* cells) {
  using CellList = std::vector<std::shared_ptr<CellData>>;
  CellFloatText floats;
  const auto cell = [&out, &floats](const std::shared_ptr<CellData>& c) {
    if (c) {
      AppendCell(out, *c, floats);
    } else {
      out += "null";
    }
  };
  engine::AppendJsonRecord(out, record, [&](std::string& o, const auto& value) {
    if constexpr (std::is_same_v<std::decay_t<decltype(value)>, CellList>) {
      o += '[';
      bool first = true;
      if (cells != nullptr) {
        for (const auto& [at, c] : *cells) {
          if (!std::exchange(first, false)) o += ',';
          cell(c);
        }
      } else {
        for (const auto& c : value) {
          if (!std::exchange(first, false)) o += ',';
          cell(c);
        }
      }
      o += ']';
    } else {
      engine::AppendJson(o, value);
    }
  });
}

}  // namespace

// ---- reading ----

std::unique_ptr<GameData> SaveCodec::ReadFile(const stdfs::path& path) {
  const SaveSettings settings = FileSettings(path);
  std::vector<std::string> problems;
  std::unique_ptr<GameData> record;
  // The cell list as the game writes it is read aside, by hand: most of a late-game file is cells. The
  // result is taken only when the reader's cell list was the one read aside; else the file is read again
  // as it is.
  std::vector<std::shared_ptr<CellData>> aside;
  bool spliced = false;
  auto reader = std::make_unique<SaveStreamReader>();
  bool completed = false;
  try {
    completed = SaveFile::LoadSax(kRecordKey, *reader, settings, [&](std::string& content) {
      spliced = SpliceCells(content, aside);
      reader->spliceMode = spliced;  // a marker is one only where this reading put it
    });
  } catch (const std::exception&) {
    if (!spliced) throw;
  }
  if (spliced) {
    if (completed && reader->TookSplice()) {
      reader->cells = std::move(aside);
    } else {
      reader = std::make_unique<SaveStreamReader>();
      completed = SaveFile::LoadSax(kRecordKey, *reader, settings);
    }
  }
  if (completed) {
    record = RecordFromParts(std::move(reader->root), reader->haveCells ? &reader->cells : nullptr, problems);
  } else {
    // A cell not as the game writes it: the file is read again as a whole document, which reads what can
    // be read of each cell.
    record = FromJson(SaveFile::LoadJson(kRecordKey, settings), problems);
  }
  if (!problems.empty()) {
    std::string text = "存档 " + path.filename().string() + " 部分字段无法读取，已用默认值:";
    for (const auto& p : problems) text += "\n  " + p;
    Debug::LogWarning(text);
  }
  return record;
}

std::unique_ptr<GameData> SaveCodec::FromJson(Json j, std::vector<std::string>& problems) {
  return RecordFromParts(std::move(j), nullptr, problems);
}

// ---- writing ----

void SaveCodec::WriteFile(const stdfs::path& path, const GameData& record) {
  SaveFile::SaveText(kRecordKey, [&](std::string& out) { AppendRecord(out, record, nullptr); }, FileSettings(path));
}

void SaveCodec::WriteFile(const stdfs::path& path, const GameData& record, const GameData::CellMap& cells) {
  SaveFile::SaveText(kRecordKey, [&](std::string& out) { AppendRecord(out, record, &cells); }, FileSettings(path));
}

