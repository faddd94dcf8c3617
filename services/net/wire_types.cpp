// The known wire types and the object, list, map and value encodings.
#include "services/net/wire_types.h"

#include <algorithm>

namespace net {

namespace {

/// Nesting deeper than this is refused; the game's types nest three levels at most.
constexpr int kMaxDepth = 16;

// A mask of the low 8 * width bits: width 2 gives 0xFFFF. Width 8 is handled apart because
// shifting a 64-bit value by 64 is undefined.
uint64_t WidthMask(int width) { return width >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * width)) - 1; }

// Keeps the first reason, so the innermost failure is not overwritten on the way out. A caller
// must therefore pass an empty string, or the new reason is lost. Returning false lets a caller
// fail in one statement.
bool Fail(std::string* error, const std::string& why) {
  if (error != nullptr && error->empty()) *error = why;
  return false;
}

// Takes n values from the budget that a whole decode shares. The comparison comes before the
// subtraction, which would otherwise wrap around to a huge unsigned budget. The budget pointer
// must not be null.
bool Spend(size_t* budget, std::string* error, size_t n = 1) {
  if (*budget < n) return Fail(error, "too many values in one call");
  *budget -= n;
  return true;
}

/// Elements of a sequence of this type are written in the value encoding (an enum met there counts as its
/// integer); any other element in the object encoding behind an element presence bitmap.
bool ValueElement(const WireType& element) { return element.IsPrimitive() || element.kind == WireKind::Enum; }

// Also true for an empty text, so a decimal member that was never filled is left out instead of
// failing the 16-byte check.
bool IsDefaultDecimal(const std::string& bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == 0; });
}

/// Whether a class member is written: a primitive (or enum) when it differs from its default, a sequence or
/// map when it has an element, any other class when it is there at all.
bool MemberPresent(const WireType& t, const WireValue& v) {
  if (v.absent) return false;
  switch (t.kind) {
    case WireKind::String: return true;  // a present text counts, the empty one too
    case WireKind::Decimal: return !IsDefaultDecimal(v.text);
    case WireKind::List:
    case WireKind::Array:
    case WireKind::Map: return !v.items.empty();
    case WireKind::Class: return true;
    // Only bits that the type can carry count: for a four-byte type 0x100000000 masks to 0, and
    // the member is left out.
    default: return (v.bits & WidthMask(t.Width())) != 0;
  }
}

// Values and objects contain each other through sequences, maps and class members, so these four
// are declared ahead. Each of them checks depth, which grows as elements and members are entered
// and so bounds the recursion.
bool EncodeValueAt(const WireType& t, const WireValue& v, ByteWriter& out, std::string* error, int depth);
bool DecodeValueAt(const WireType& t, ByteReader& in, WireValue& out, size_t* budget, std::string* error, int depth);
bool EncodeObjectAt(const WireType& t, const WireValue& v, ByteWriter& out, std::string* error, int depth);
bool DecodeObjectAt(const WireType& t, ByteReader& in, WireValue& out, size_t* budget, std::string* error, int depth);

// Bit i goes to byte i / 8, lowest bit first: present, absent, present gives 0x05.
void WriteBitmap(ByteWriter& out, const std::vector<bool>& bits) {
  // Rounds up, with at least one byte: 8 bits take one, 9 take two, and none still take a 0x00
  // byte. ReadBitmap must use the same rule, or everything after the bitmap is read from the wrong
  // place.
  const size_t bytes = bits.empty() ? 1 : (bits.size() - 1) / 8 + 1;
  for (size_t b = 0; b < bytes; ++b) {
    uint8_t byte = 0;
    for (size_t i = 0; i < 8 && b * 8 + i < bits.size(); ++i)
      if (bits[b * 8 + i]) byte = static_cast<uint8_t>(byte | (1u << i));
    out.Byte(byte);
  }
}

// Hands out a pointer into the reader's own data, so the bitmap lives only as long as those bytes.
bool ReadBitmap(ByteReader& in, size_t n, const uint8_t*& bitmap) {
  const size_t bytes = n == 0 ? 1 : (n - 1) / 8 + 1;
  return in.Take(bytes, bitmap);
}

// Does no bounds check; i must be below the count given to ReadBitmap. Bit 10 is bit 2 of byte 1.
bool BitSet(const uint8_t* bitmap, size_t i) { return (bitmap[i / 8] >> (i % 8)) & 1u; }

// Writes the count and then the elements. Value elements have no bitmap, so an absent one cannot
// be told from a default: an absent text goes out as the empty text. Object elements get a bitmap,
// and absent ones take no further bytes.
bool EncodeSequence(const WireType& t, const WireValue& v, ByteWriter& out, std::string* error, int depth) {
  const WireType& e = *t.element;
  out.Var(v.items.size());
  if (ValueElement(e)) {
    for (const WireValue& item : v.items)
      if (!EncodeValueAt(e, item, out, error, depth + 1)) return false;
    return true;
  }
  std::vector<bool> present;
  present.reserve(v.items.size());
  for (const WireValue& item : v.items) present.push_back(!item.absent);
  WriteBitmap(out, present);
  for (const WireValue& item : v.items)
    if (!item.absent && !EncodeObjectAt(e, item, out, error, depth + 1)) return false;
  return true;
}

// Checks the count against the remaining bytes and then the budget before resizing, so a short
// message cannot claim a huge list. A failure halfway leaves out partly filled; the caller has to
// discard it.
bool DecodeSequence(const WireType& t, ByteReader& in, WireValue& out, size_t* budget, std::string* error, int depth) {
  const WireType& e = *t.element;
  uint64_t count = 0;
  if (!in.Var(count)) return Fail(error, "list count cut short");
  if (ValueElement(e)) {
    // Every element takes at least one byte.
    if (count > in.Left()) return Fail(error, "list count larger than the data");
    if (!Spend(budget, error, static_cast<size_t>(count))) return false;
    out.items.resize(static_cast<size_t>(count));
    for (WireValue& item : out.items)
      if (!DecodeValueAt(e, in, item, budget, error, depth + 1)) return false;
    return true;
  }
  // The element bitmap takes one byte per eight elements; a present element at least one more.
  if (count > uint64_t{8} * in.Left()) return Fail(error, "list count larger than the data");
  // Absent elements are charged too, since each still occupies an entry in items.
  if (!Spend(budget, error, static_cast<size_t>(count))) return false;
  const uint8_t* bitmap = nullptr;
  if (!ReadBitmap(in, static_cast<size_t>(count), bitmap)) return Fail(error, "list bitmap cut short");
  out.items.resize(static_cast<size_t>(count));
  for (size_t i = 0; i < out.items.size(); ++i) {
    // With a count of 3 and the bitmap 0x05, elements 0 and 2 are read and element 1 only marked;
    // its place is kept so that positions do not shift.
    if (!BitSet(bitmap, i)) {
      out.items[i].absent = true;
      continue;
    }
    if (!DecodeObjectAt(e, in, out.items[i], budget, error, depth + 1)) return false;
  }
  return true;
}

/// A map entry's value: the value encoding for a primitive, the list encoding for a list of primitives, the
/// object encoding for anything else.
enum class MapValueForm { Value, List, Object };
MapValueForm FormOf(const WireType& v) {
  if (ValueElement(v)) return MapValueForm::Value;
  // A list of texts goes without the presence byte that the object encoding puts before a
  // sequence, while a list of classes has it.
  if (v.IsSequence() && ValueElement(*v.element)) return MapValueForm::List;
  return MapValueForm::Object;
}

// Writes the count, then key and value in turn. A text map holding "a" with "b" becomes 01 01, 02
// 01 00 61, 02 01 00 62.
bool EncodeMap(const WireType& t, const WireValue& v, ByteWriter& out, std::string* error, int depth) {
  // The loop indexes both vectors with one counter, so unequal lengths would read past the shorter
  // one.
  if (v.keys.size() != v.items.size()) return Fail(error, "map with unpaired keys");
  out.Var(v.items.size());
  const MapValueForm form = FormOf(*t.element);
  for (size_t i = 0; i < v.items.size(); ++i) {
    if (!EncodeValueAt(*t.key, v.keys[i], out, error, depth + 1)) return false;
    // Value and List both go through the value encoder, which picks the right form from the type;
    // Object alone adds a presence bitmap.
    const bool ok = form == MapValueForm::Object ? EncodeObjectAt(*t.element, v.items[i], out, error, depth + 1)
                                                 : EncodeValueAt(*t.element, v.items[i], out, error, depth + 1);
    if (!ok) return false;
  }
  return true;
}

bool DecodeMap(const WireType& t, ByteReader& in, WireValue& out, size_t* budget, std::string* error, int depth) {
  uint64_t count = 0;
  if (!in.Var(count)) return Fail(error, "map count cut short");
  // A key and a value take a byte each at least.
  if (count > in.Left() / 2) return Fail(error, "map count larger than the data");
  // Keys and values are charged separately. The doubling cannot overflow, because count is at most
  // half of the bytes left.
  if (!Spend(budget, error, 2 * static_cast<size_t>(count))) return false;
  const MapValueForm form = FormOf(*t.element);
  out.keys.resize(static_cast<size_t>(count));
  out.items.resize(static_cast<size_t>(count));
  // Pairs are kept in the order of arrival; a repeated key is not refused here and stays as a
  // second pair.
  for (size_t i = 0; i < out.items.size(); ++i) {
    if (!DecodeValueAt(*t.key, in, out.keys[i], budget, error, depth + 1)) return false;
    const bool ok = form == MapValueForm::Object
                        ? DecodeObjectAt(*t.element, in, out.items[i], budget, error, depth + 1)
                        : DecodeValueAt(*t.element, in, out.items[i], budget, error, depth + 1);
    if (!ok) return false;
  }
  return true;
}

// Writes a value without a presence mark of its own, except that a class goes through the object
// encoding and brings its member bitmap. Whether to write a value at all is decided by the caller.
bool EncodeValueAt(const WireType& t, const WireValue& v, ByteWriter& out, std::string* error, int depth) {
  if (depth > kMaxDepth) return Fail(error, "nested too deeply");
  switch (t.kind) {
    case WireKind::Bool: out.Byte(v.bits != 0 ? 1 : 0); return true;
    case WireKind::SByte:
    case WireKind::Byte: out.Byte(static_cast<uint8_t>(v.bits)); return true;
    case WireKind::Decimal:
      if (v.text.size() != 16) return Fail(error, "a decimal is 16 bytes");
      out.Raw(v.text.data(), 16);
      return true;
    case WireKind::String:
      if (!out.Text(v.absent ? std::string_view() : std::string_view(v.text)))
        return Fail(error, "text longer than 65535 bytes");
      return true;
    case WireKind::List:
    case WireKind::Array: return EncodeSequence(t, v, out, error, depth);
    case WireKind::Map: return EncodeMap(t, v, out, error, depth);
    case WireKind::Class: return EncodeObjectAt(t, v, out, error, depth);
    // The mask keeps a number within its type's width: an int32 of -1 held as 64 one bits is
    // written as 04 FF FF FF FF. Unmasked it would take eight bytes, which the decoder refuses for
    // a four-byte type.
    default: out.Var(v.bits & WidthMask(t.Width())); return true;
  }
}

// Mirrors EncodeValueAt case by case; a change to one needs the same change in the other. It does
// not set absent, so out should be a fresh value.
bool DecodeValueAt(const WireType& t, ByteReader& in, WireValue& out, size_t* budget, std::string* error, int depth) {
  if (depth > kMaxDepth) return Fail(error, "nested too deeply");
  uint8_t b = 0;
  switch (t.kind) {
    case WireKind::Bool:
      if (!in.Byte(b)) return Fail(error, "bool cut short");
      // Only the byte 1 is true; 2 or 255 reads as false.
      out.bits = b == 1 ? 1 : 0;
      return true;
    case WireKind::SByte:
    case WireKind::Byte:
      if (!in.Byte(b)) return Fail(error, "byte cut short");
      // The byte is not sign-extended: an SByte of -1 arrives as 255 in bits.
      out.bits = b;
      return true;
    case WireKind::Decimal: {
      const uint8_t* p = nullptr;
      if (!in.Take(16, p)) return Fail(error, "decimal cut short");
      out.text.assign(reinterpret_cast<const char*>(p), 16);
      return true;
    }
    case WireKind::String:
      if (!in.Text(out.text)) return Fail(error, "text cut short");
      return true;
    case WireKind::List:
    case WireKind::Array: return DecodeSequence(t, in, out, budget, error, depth);
    case WireKind::Map: return DecodeMap(t, in, out, budget, error, depth);
    case WireKind::Class: return DecodeObjectAt(t, in, out, budget, error, depth);
    default:
      // The width limits the count byte, so an Int16 sent with three bytes fails here instead of
      // losing its high bits.
      if (!in.Var(out.bits, t.Width())) return Fail(error, "number cut short or wider than " + t.name);
      return true;
  }
}

// The member list of a type: a primitive, sequence or map is its own single member; an enum has its
// underlying value as its one field; a class has its fields.
bool EncodeObjectAt(const WireType& t, const WireValue& v, ByteWriter& out, std::string* error, int depth) {
  if (depth > kMaxDepth) return Fail(error, "nested too deeply");
  if (t.kind == WireKind::Class) {
    // Members are matched by position, so a conversion that disagrees with the registered type
    // must stop before v.items is indexed.
    if (!v.absent && v.items.size() != t.members.size()) return Fail(error, t.name + " with the wrong member count");
    // The bitmap goes out first, then the present members alone. A RankListData with id 7, no name
    // and amount 0 is 01, 01 07. An absent class leaves all bits clear and writes nothing after
    // the bitmap.
    std::vector<bool> present(t.members.size(), false);
    for (size_t i = 0; i < t.members.size() && !v.absent; ++i)
      present[i] = MemberPresent(*t.members[i].type, v.items[i]);
    WriteBitmap(out, present);
    for (size_t i = 0; i < t.members.size(); ++i)
      if (present[i] && !EncodeValueAt(*t.members[i].type, v.items[i], out, error, depth + 1)) return false;
    return true;
  }
  bool present;
  if (t.IsPrimitive()) {
    present = true;  // a top-level primitive is always written
  } else if (t.kind == WireKind::Enum) {
    // An enum of zero is the single byte 0x00, unlike a top-level int32 of zero, which is 01 00.
    present = MemberPresent(t, v);
  } else {
    // An empty sequence or map is written just like an absent one, so the reader cannot tell them
    // apart.
    present = !v.absent && !v.items.empty();
  }
  out.Byte(present ? 1 : 0);
  return !present || EncodeValueAt(t, v, out, error, depth + 1);
}

// Reads the bitmap and then the members it marks. Unmarked members stay in items as absent, so
// each index still matches its place in t.members.
bool DecodeObjectAt(const WireType& t, ByteReader& in, WireValue& out, size_t* budget, std::string* error, int depth) {
  if (depth > kMaxDepth) return Fail(error, "nested too deeply");
  if (t.kind == WireKind::Class) {
    const uint8_t* bitmap = nullptr;
    if (!ReadBitmap(in, t.members.size(), bitmap)) return Fail(error, t.name + " bitmap cut short");
    // All members are charged, marked or not, because resize makes an entry for each.
    if (!Spend(budget, error, t.members.size())) return false;
    out.items.resize(t.members.size());
    for (size_t i = 0; i < t.members.size(); ++i) {
      if (!BitSet(bitmap, i)) {
        out.items[i].absent = true;
        continue;
      }
      if (!DecodeValueAt(*t.members[i].type, in, out.items[i], budget, error, depth + 1)) return false;
    }
    return true;
  }
  uint8_t bitmap = 0;
  if (!in.Byte(bitmap)) return Fail(error, t.name + " bitmap cut short");
  // Only the lowest bit has a meaning for a type with a single member; the other seven are
  // ignored.
  if ((bitmap & 1u) == 0) {
    // Not written: an enum is its zero; a text, sequence or map arrives absent.
    out.absent = t.kind != WireKind::Enum && !(t.IsPrimitive() && t.kind != WireKind::String);
    return true;
  }
  return DecodeValueAt(t, in, out, budget, error, depth + 1);
}

}  // namespace

// The most bytes a number of this kind may take on the stream. Int64, UInt64, Double and DateTime
// reach the default. Texts, decimals, sequences, maps and classes would get 8 as well, but the
// encoders handle those kinds before asking for a width.
int WireType::Width() const {
  switch (kind) {
    case WireKind::Bool:
    case WireKind::SByte:
    case WireKind::Byte: return 1;
    case WireKind::Int16:
    case WireKind::UInt16:
    case WireKind::Char: return 2;
    case WireKind::Int32:
    case WireKind::UInt32:
    case WireKind::Single:
    case WireKind::Enum: return 4;
    default: return 8;
  }
}

bool SameType(const WireType* a, const WireType* b) {
  if (a == b) return true;
  if (a == nullptr || b == nullptr || a->kind != b->kind || a->name != b->name) return false;
  // Sequences and maps are compared by their parts. A sequence has no key, and two null keys pass
  // as equal at the pointer comparison above.
  if (a->IsSequence() || a->kind == WireKind::Map) return SameType(a->element, b->element) && SameType(a->key, b->key);
  return a->kind != WireKind::Class;  // two class types of one name are one type only when the same object
}

// Starts the nesting count at 0. Bytes written before a failure stay in the output, so the caller
// should encode into a buffer it can drop, as EncodeCall does.
bool EncodeObject(const WireType& type, const WireValue& value, ByteWriter& out, std::string* error) {
  return EncodeObjectAt(type, value, out, error, 0);
}

bool DecodeObject(const WireType& type, ByteReader& in, WireValue& out, size_t* budget, std::string* error) {
  // Charges the outermost value; nested ones are charged by the class, sequence or map that holds
  // them.
  if (!Spend(budget, error)) return false;
  return DecodeObjectAt(type, in, out, budget, error, 0);
}

// Unlike EncodeObject, adds no presence byte: an int32 of zero is the single byte 00 here.
bool EncodeValue(const WireType& type, const WireValue& value, ByteWriter& out, std::string* error) {
  return EncodeValueAt(type, value, out, error, 0);
}

bool DecodeValue(const WireType& type, ByteReader& in, WireValue& out, size_t* budget, std::string* error) {
  if (!Spend(budget, error)) return false;
  return DecodeValueAt(type, in, out, budget, error, 0);
}

// ---- the registry ----

const WireTypes& WireTypes::Game() {
  // Built once, on first use, and kept until the program ends, so pointers to its types can be
  // stored freely. Types are looked up and compared by address, so they should come from this one
  // registry.
  static const WireTypes types;
  return types;
}

// Each type has its own allocation, so pointers already handed out stay valid while owned_ grows.
// emplace does not replace an entry: a second type of the same name would be owned but not found
// by name.
const WireType* WireTypes::Add(WireType t) {
  owned_.push_back(std::make_unique<WireType>(std::move(t)));
  const WireType* p = owned_.back().get();
  byName_.emplace(p->name, p);
  return p;
}

// Fills the registry in order of dependence: primitives, the types built from them, the sequences
// of those, and then the classes that hold a list. A type must be added before another one points
// to it, since the lookups used here return null for anything not yet made.
WireTypes::WireTypes() {
  struct Primitive {
    WireKind kind;
    const char* name;
  };
  static constexpr Primitive kPrimitives[] = {
      {WireKind::Bool, "System.Boolean"},      {WireKind::SByte, "System.SByte"},
      {WireKind::Byte, "System.Byte"},         {WireKind::Int16, "System.Int16"},
      {WireKind::UInt16, "System.UInt16"},     {WireKind::Int32, "System.Int32"},
      {WireKind::UInt32, "System.UInt32"},     {WireKind::Int64, "System.Int64"},
      {WireKind::UInt64, "System.UInt64"},     {WireKind::Char, "System.Char"},
      {WireKind::Single, "System.Single"},     {WireKind::Double, "System.Double"},
      {WireKind::DateTime, "System.DateTime"}, {WireKind::Decimal, "System.Decimal"},
      {WireKind::String, "System.String"},
  };
  for (const Primitive& p : kPrimitives) Add(WireType{p.kind, p.name, nullptr, nullptr, {}});
  boolean = Find("System.Boolean");
  int32 = Find("System.Int32");
  int64 = Find("System.Int64");
  string = Find("System.String");

  // Not a name on the wire (a map is only ever a member here); kept out of the name table.
  owned_.push_back(std::make_unique<WireType>(WireType{
      WireKind::Map, "System.Collections.Generic.Dictionary`2[System.String,System.String]", string, string, {}}));
  const WireType* textMap = owned_.back().get();

  rankListType = Add(WireType{WireKind::Enum, "TovanServer.HestraData.RankListType", nullptr, nullptr, {}});
  // The member order is the wire order and must agree with the matching WireTraits conversion.
  rankListData = Add(WireType{WireKind::Class,
                              "TovanServer.HestraData.RankListData",
                              nullptr,
                              nullptr,
                              {{"id", int32}, {"name", string}, {"amount", int64}}});
  saveData = Add(WireType{WireKind::Class, "SaveData", nullptr, nullptr, {{"dataMap", textMap}}});

  // The sequences of every named type so far, made before the classes that hold one.
  std::vector<const WireType*> bases;
  // Collected first, because the next loop adds to owned_ and would disturb a walk over it. The 15
  // primitives and the three types above make 18 bases; the text map is not in the name table and
  // is passed over.
  for (const auto& t : owned_)
    if (byName_.contains(t->name)) bases.push_back(t.get());
  for (const WireType* b : bases) {
    const WireType* list =
        Add(WireType{WireKind::List, "System.Collections.Generic.List`1[" + b->name + "]", b, nullptr, {}});
    const WireType* array = Add(WireType{WireKind::Array, b->name + "[]", b, nullptr, {}});
    lists_.emplace(b, list);
    arrays_.emplace(b, array);
  }
  // Must come after the loop above; earlier, ListOf would return null and tacticID would have no
  // type.
  const WireType* textList = ListOf(string);
  general = Add(WireType{
      WireKind::Class,
      "General",
      nullptr,
      nullptr,
      {{"chaName", string}, {"tacticID", textList}, {"spriteId", string}, {"sncCode", string}, {"rarity", int32}}});
  character = Add(WireType{WireKind::Class,
                           "Character",
                           nullptr,
                           nullptr,
                           {{"chaName", string},
                            {"fixResID", string},
                            {"id", string},
                            {"rarity", int32},
                            {"characterSpriteId", string},
                            {"level", int32}}});
  // These two were added after the bases were collected, so their sequences are made here. Without
  // them ListOf(general) would be null.
  for (const WireType* b : {general, character}) {
    lists_.emplace(b,
                   Add(WireType{WireKind::List, "System.Collections.Generic.List`1[" + b->name + "]", b, nullptr, {}}));
    arrays_.emplace(b, Add(WireType{WireKind::Array, b->name + "[]", b, nullptr, {}}));
  }
}

const WireType* WireTypes::Find(std::string_view name) const {
  const auto it = byName_.find(std::string(name));
  return it == byName_.end() ? nullptr : it->second;
}

// Looks up by address, not by name; null for a type that has no list, and for a null element.
const WireType* WireTypes::ListOf(const WireType* element) const {
  const auto it = lists_.find(element);
  return it == lists_.end() ? nullptr : it->second;
}

const WireType* WireTypes::ArrayOf(const WireType* element) const {
  const auto it = arrays_.find(element);
  return it == arrays_.end() ? nullptr : it->second;
}

// Tries the exact name first, which settles the registered lists and arrays. Any other name is
// stripped to its element and rebuilt: "System.Int32&" gives System.Int32, and a registered list
// name followed by "&" gives that list again.
const WireType* WireTypes::Resolve(std::string_view name) const {
  if (const WireType* t = Find(name)) return t;
  std::string base(name);
  auto drop = [&base](std::string_view what) {
    // Searches from the start after each removal, so a pair formed by the removal goes too: "[[]]"
    // becomes "[]" and then nothing.
    for (size_t at = base.find(what); at != std::string::npos; at = base.find(what)) base.erase(at, what.size());
  };
  drop("&");
  drop("*");
  drop("[]");
  // Cuts everything through the first bracket, leaving "General]" of a list name; the next step
  // removes the closing bracket.
  if (const size_t open = base.find('['); open != std::string::npos) base.erase(0, open + 1);
  drop("]");
  const WireType* element = Find(base);
  if (element == nullptr) return nullptr;
  if (name.ends_with("[]")) return ArrayOf(element);
  // Tests the untouched name, because the word that tells a list from its element has been cut
  // from base.
  if (name.find("System.Collections.Generic.List") != std::string_view::npos) return ListOf(element);
  return element;
}

}  // namespace net
