// Conversions of the game's records to and from wire values (members in the order of their wire types).
#include "services/net/wire_game_types.h"

namespace net {

namespace {

/// A text member: the empty text goes as absent (a reader makes both the empty text).
WireValue MemberText(const std::string& s) { return s.empty() ? WireValue::Absent() : WireValue::Text(s); }
std::string TextOf(const WireValue& v) { return v.absent ? std::string() : v.text; }
// Only the low 32 bits count: 0xFFFFFFFF reads as -1.
int32_t Int32Of(const WireValue& v) { return v.absent ? 0 : static_cast<int32_t>(static_cast<uint32_t>(v.bits)); }
int64_t Int64Of(const WireValue& v) { return v.absent ? 0 : static_cast<int64_t>(v.bits); }

/// Member i of a decoded class, or an absent value when it holds fewer (never for a decoded one).
const WireValue& Member(const WireValue& v, size_t i) {
  static const WireValue absent = WireValue::Absent();
  return i < v.items.size() ? v.items[i] : absent;
}

}  // namespace

// The items must follow the member order registered for the type (id, name, amount), because
// members are matched by position and not by name. The cast through uint32_t keeps an id of -1 at
// 0xFFFFFFFF instead of extending its sign to 64 bits.
WireValue WireTraits<RankListData>::To(const RankListData& v) {
  WireValue out;
  out.items = {WireValue::Bits(static_cast<uint32_t>(v.id)), MemberText(v.name),
               WireValue::Bits(static_cast<uint64_t>(v.amount))};
  return out;
}

RankListData WireTraits<RankListData>::From(const WireValue& v) {
  RankListData out;
  out.id = Int32Of(Member(v, 0));
  out.name = TextOf(Member(v, 1));
  out.amount = Int64Of(Member(v, 2));
  return out;
}

WireValue WireTraits<SaveData>::To(const SaveData& v) {
  // keys and items run in parallel and must stay the same length; the map encoder refuses unpaired
  // ones.
  WireValue map;
  for (const auto& [key, value] : v.dataMap) {
    map.keys.push_back(WireValue::Text(key));
    map.items.push_back(WireValue::Text(value));
  }
  WireValue out;
  out.items = {std::move(map)};
  return out;
}

SaveData WireTraits<SaveData>::From(const WireValue& v) {
  SaveData out;
  const WireValue& map = Member(v, 0);
  // An empty map is not written as a member, so it arrives absent and becomes an empty dataMap.
  if (map.absent) return out;
  for (size_t i = 0; i < map.items.size() && i < map.keys.size(); ++i)
    out.dataMap[TextOf(map.keys[i])] = TextOf(map.items[i]);
  return out;
}

WireValue WireTraits<General>::To(const General& v) {
  // The list takes its place among the items even when it is empty; leaving it out would shift the
  // later members, and the encoder would refuse the wrong count.
  WireValue tactics;
  for (const std::string& t : v.tacticID) tactics.items.push_back(WireValue::Text(t));
  WireValue out;
  out.items = {MemberText(v.chaName), std::move(tactics), MemberText(v.spriteId), MemberText(v.sncCode),
               WireValue::Bits(static_cast<uint32_t>(v.rarity))};
  return out;
}

General WireTraits<General>::From(const WireValue& v) {
  General out;
  out.chaName = TextOf(Member(v, 0));
  const WireValue& tactics = Member(v, 1);
  // A general without tactics arrives with this member absent, which gives an empty tacticID.
  if (!tactics.absent)
    for (const WireValue& t : tactics.items) out.tacticID.push_back(TextOf(t));
  out.spriteId = TextOf(Member(v, 2));
  out.sncCode = TextOf(Member(v, 3));
  out.rarity = Int32Of(Member(v, 4));
  return out;
}

WireValue WireTraits<Character>::To(const Character& v) {
  WireValue out;
  // Six items in the registered order. Swapping two texts, such as fixResID and id, would still
  // encode without an error and arrive in the wrong fields, so change this list, the reader below
  // and the registry together.
  out.items = {MemberText(v.chaName),
               MemberText(v.fixResID),
               MemberText(v.id),
               WireValue::Bits(static_cast<uint32_t>(v.rarity)),
               MemberText(v.characterSpriteId),
               WireValue::Bits(static_cast<uint32_t>(v.level))};
  return out;
}

Character WireTraits<Character>::From(const WireValue& v) {
  Character out;
  out.chaName = TextOf(Member(v, 0));
  out.fixResID = TextOf(Member(v, 1));
  out.id = TextOf(Member(v, 2));
  out.rarity = Int32Of(Member(v, 3));
  out.characterSpriteId = TextOf(Member(v, 4));
  out.level = Int32Of(Member(v, 5));
  return out;
}

}  // namespace net
