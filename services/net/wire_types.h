// Typed values on the game-server stream: the known types by wire name, values, and the object encoding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "services/net/wire.h"

namespace net {

enum class WireKind : uint8_t {
  // primitives
  Bool,
  SByte,
  Byte,
  Int16,
  UInt16,
  Int32,
  UInt32,
  Int64,
  UInt64,
  Char,
  Single,
  Double,
  DateTime,
  Decimal,
  String,
  // the others
  Enum,   ///< a 32-bit enumeration
  List,   ///< element type in `element`
  Array,  ///< element type in `element`
  Map,    ///< key type in `key` (a primitive), value type in `element`
  Class,  ///< public fields in `members`, in declaration order
};

struct WireType;

struct WireMember {
  std::string name;
  const WireType* type = nullptr;
};

/// A type the stream can carry. Types are made once by WireTypes and never change, so any thread may read them.
struct WireType {
  WireKind kind = WireKind::Class;
  std::string name;                   ///< full wire name ("System.String", "General", ...)
  const WireType* element = nullptr;  ///< List, Array: the element; Map: the value
  const WireType* key = nullptr;      ///< Map: the key
  std::vector<WireMember> members;    ///< Class

  bool IsPrimitive() const { return kind <= WireKind::String; }
  bool IsSequence() const { return kind == WireKind::List || kind == WireKind::Array; }
  /// Bytes of an integer kind, of a character, float, date or enum (their var's widest count byte).
  int Width() const;
};

/// One value of some WireType (the type travels beside it). Integers, characters, floats, dates, enums and
/// booleans keep their bit pattern in `bits`; texts and the 16 bytes of a decimal live in `text`; a list,
/// array or class holds its elements or members in `items` (member order); a map its keys in `keys` and the
/// values in `items`. An absent value (null) has `absent` set.
struct WireValue {
  bool absent = false;
  uint64_t bits = 0;
  std::string text;
  std::vector<WireValue> items;
  std::vector<WireValue> keys;

  static WireValue Absent() {
    WireValue v;
    v.absent = true;
    return v;
  }
  static WireValue Bits(uint64_t b) {
    WireValue v;
    v.bits = b;
    return v;
  }
  static WireValue Text(std::string t) {
    WireValue v;
    v.text = std::move(t);
    return v;
  }
};

/// The known types by wire name: the primitives, the game's own types, and a list and an array of each.
class WireTypes {
 public:
  /// The game's registry (made once, read-only afterwards).
  static const WireTypes& Game();

  /// Exact name only.
  const WireType* Find(std::string_view name) const;
  /// Exact name first; failing that, the name without "&", "*" and "[]", cut after its first "[" and without
  /// "]", looked up and made an array when the name ended with "[]" or a list when it contained
  /// "System.Collections.Generic.List". Null when nothing matches.
  const WireType* Resolve(std::string_view name) const;
  const WireType* ListOf(const WireType* element) const;
  const WireType* ArrayOf(const WireType* element) const;

  const WireType* boolean = nullptr;
  const WireType* int32 = nullptr;
  const WireType* int64 = nullptr;
  const WireType* string = nullptr;
  const WireType* rankListType = nullptr;
  const WireType* rankListData = nullptr;
  const WireType* saveData = nullptr;
  const WireType* general = nullptr;
  const WireType* character = nullptr;

 private:
  WireTypes();
  const WireType* Add(WireType t);
  std::vector<std::unique_ptr<WireType>> owned_;
  std::unordered_map<std::string, const WireType*> byName_;
  std::unordered_map<const WireType*, const WireType*> lists_;
  std::unordered_map<const WireType*, const WireType*> arrays_;
};

/// Most values one call payload may decode into. A frame of a few megabytes of one-byte elements would
/// otherwise become hundreds of megabytes of values.
inline constexpr size_t kMaxDecodedValues = 1u << 18;

/// Writes value in the object encoding of type (a call parameter's encoding): the member presence bitmap,
/// then the present members. False with a reason when a value cannot be represented (a text too long).
bool EncodeObject(const WireType& type, const WireValue& value, ByteWriter& out, std::string* error);

/// Reads one value in the object encoding of type. Every count and length is checked against the bytes
/// left before anything is made; at most *budget values are made (decremented as they are).
bool DecodeObject(const WireType& type, ByteReader& in, WireValue& out, size_t* budget, std::string* error);

/// The list, array or map encoding of a member (the count and its elements), and the value encoding of a
/// primitive; exposed for the tests of the encodings.
bool EncodeValue(const WireType& type, const WireValue& value, ByteWriter& out, std::string* error);
bool DecodeValue(const WireType& type, ByteReader& in, WireValue& out, size_t* budget, std::string* error);

/// Structural identity: same kind and name, and the same elements for lists, arrays and maps.
bool SameType(const WireType* a, const WireType* b);

}  // namespace net
