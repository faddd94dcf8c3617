// The game's enumerations (saved as their integer values) with their names, and the cell coordinate types.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "engine/json.h"

// Each enumeration is listed once as X(name, value); the list gives the enum, ToString and TryParse, so a
// value's name can never drift from its number. The numbers are what saves hold: never renumber.
#define CIV_ENUM_VALUE_(name, value) name = value,
#define CIV_ENUM_CASE_(name, value) \
  case E::name:                     \
    return #name;
#define CIV_ENUM_PARSE_(name, value) \
  if (text == #name) {               \
    out = E::name;                   \
    return true;                     \
  }
#define CIV_DEFINE_ENUM(Type, LIST)                                                        \
  enum class Type : int32_t { LIST(CIV_ENUM_VALUE_) };                                     \
  /** The value's name; "" for a number outside the enumeration. */                        \
  inline const char* ToString(Type v) {                                                    \
    using E = Type;                                                                        \
    switch (v) { LIST(CIV_ENUM_CASE_) }                                                    \
    return "";                                                                             \
  }                                                                                        \
  /** Exact, case-sensitive name; out is untouched on failure. */                          \
  inline bool TryParse(std::string_view text, Type& out) {                                 \
    using E = Type;                                                                        \
    LIST(CIV_ENUM_PARSE_)                                                                  \
    return false;                                                                          \
  }

/// The thirteen ages; the name is the localisation key of the age and the suffix of its background picture.
#define CIV_AGE_TYPES(X)                                                                           \
  X(PrimitiveAge, 0) X(StoneAge, 1) X(CopperAge, 2) X(IronAge, 3) X(EmpireAge, 4) X(SailAge, 5)    \
  X(SteamAge, 6) X(ElectrictAge, 7) X(WorldWarAge, 8) X(ColdWarAge, 9) X(MordenAge, 10) X(ITAge, 11) \
  X(MarConloneAge, 12)
CIV_DEFINE_ENUM(AgeType, CIV_AGE_TYPES)

/// The civilisations; the name is the localisation key of the civilisation's display name.
#define CIV_CIVILIZTION_TYPES(X) \
  X(None, 0) X(China, 1) X(Japan, 2) X(NorthEourpe, 3) X(Rome, 4) X(Greek, 5) X(Own, 6)
CIV_DEFINE_ENUM(CiviliztionType, CIV_CIVILIZTION_TYPES)

/// The resource of a map cell.
#define CIV_CELL_TYPES(X)                                                                       \
  X(None, 0) X(TreeCell, 1) X(CowCell, 2) X(StoneCell, 3) X(SheepCell, 4) X(HorseCell, 5) X(CoalCell, 6) \
  X(OilCell, 7)
CIV_DEFINE_ENUM(CellType, CIV_CELL_TYPES)

/// A step on the grid; the grid grows to the left and downwards on screen.
#define CIV_DIRECTIONS(X) X(None, 0) X(Up, 1) X(Right, 2) X(Left, 3) X(Down, 4)
CIV_DEFINE_ENUM(Direction, CIV_DIRECTIONS)

/// The old building enumeration: still stored in cell records of old saves and in the lord hall's type.
#define CIV_BUILDING_TYPES(X) \
  X(None, 0) X(Camp, 1) X(Farm, 2) X(GatherCamp, 3) X(ClayHouse, 4) X(WoodHouse, 5) X(Market, 6) \
  X(WoodCamp, 7) X(StoneCamp, 8) X(SpearWorkShop, 9) X(LongHouse, 10) X(SpearMan, 11) \
  X(GrazingZone, 12) X(SlaughterHouse, 13) X(LatherWorkShop, 14) X(LatherArmorShop, 15) \
  X(ShieldWorkShop, 16) X(LightCavalryCamp, 17) X(IronCamp, 18) X(OrePickaxe, 19) X(WoolCamp, 20) \
  X(CloseWorkShop, 21) X(SwordWorkShop, 22) X(HorseCamp, 23) X(PlateArmourWorkshop, 24) \
  X(KnightCamp, 25) X(HigherHouse, 26) X(StoneToolCamp, 27) X(IronToolCamp, 28) \
  X(CopperToolCamp, 29) X(BirckCamp, 30) X(WoodBoradCamp, 31) X(PaperCamp, 32) X(Library, 33) \
  X(IronIgnorCamp, 34) X(CopperCamp, 35) X(StoneHouse, 36) X(CopperSpearCamp, 37) \
  X(SwordManCamp, 38) X(WindmillFarm, 39) X(WarHorseCamp, 40) X(CarbonCamp, 41) \
  X(SailBoatCraft, 42) X(BoatGearCraft, 43) X(Carriage, 44) X(IronShieldWorkShop, 45) \
  X(SailCraft, 46) X(FabricCraft, 47) X(Nitre, 48) X(GunPowderCraft, 49) X(FireGunCraft, 50) \
  X(Fudi, 51) X(Legion, 52) X(Samurai, 53) X(SquareFoot, 54) X(VikingPirate, 55) \
  X(RopeWorkShop, 56) X(ThrowRockWorkshop, 57) X(BowWorkShop, 58) X(Archer, 59) \
  X(PickManCamp, 60) X(ArmorFootMan, 61) X(CopperArmorWorkShop, 62) X(WoodMechPartWorkPlace, 63) \
  X(StoneThrowerConstrucer, 64) X(CopperMechPartWorkShop, 65) X(CrossBowWorkShop, 66) \
  X(CrossBowManCamp, 67) X(BallistaWorkShop, 68) X(HorseArcherCamp, 69) X(HorseBowWorkShop, 70) \
  X(HalberdWorkShop, 71) X(HalberdManCamp, 72) X(FireGunManCamp, 73) X(HauberkWorkShop, 74) \
  X(Coke, 75) X(Chocolate, 76) X(Coffee, 77) X(Cigarettes, 78) X(PurnIron, 79) X(IronMech, 80) \
  X(Cannon, 81) X(Rifing, 82) X(RifiGun, 83) X(RifiBullet, 84) X(GunShip, 85) X(Plantation, 86) \
  X(AcvenceFoodFactory, 87) X(RifiGunCamp, 88) X(ElderMetting, 89) X(Recoder, 90) \
  X(Historyer, 91) X(Hermetist, 92) X(Observatory, 93) X(Chemist, 94) X(BigWoodCamp, 95) \
  X(BigStoneCamp, 96) X(IronWoodCamp, 97) X(IronStoneCamp, 98) X(EmpireCopperCamp, 99) \
  X(SailIronCamp, 100) X(IronLather, 101) X(EliteSpearMan, 102) X(IronDrill, 103) \
  X(EliteWoodCamp, 104) X(EliteCopperCamp, 105) X(EliteStoneCamp, 106) X(EliteCavatyCamp, 107) \
  X(EliteKnightCamp, 108)
CIV_DEFINE_ENUM(BuildingType, CIV_BUILDING_TYPES)

/// Troop kinds.
#define CIV_TROOP_TYPES(X) \
  X(None, 0) X(SpearMan, 1) X(HeavySpearMan, 2) X(LightCavalry, 3) X(RomeSordMan, 4) \
  X(ViKingLooters, 5) X(SwordMan, 6) X(Samurai, 7) X(HeavyCavalry, 8) X(MusketSoldiers, 9) \
  X(Elephant, 10) X(Camel, 11) X(Halberd, 12) X(ThrowRock, 13) X(Bow, 14) X(Arabian, 15) \
  X(PickMan, 16) X(ArmorFootMan, 17) X(StoneThrower, 18) X(CrossBowMan, 19) X(Ballista, 20) \
  X(HorseArcher, 21) X(GunShip, 22) X(RifiGUn, 23) X(SlaveSodlier, 24) X(EliteSpearMan, 25) \
  X(EliteCavaty, 26) X(EliteKnight, 27) X(Tank, 28)
CIV_DEFINE_ENUM(TroopType, CIV_TROOP_TYPES)

#define CIV_ATTACK_TYPES(X) X(None, 0) X(Near, 1) X(Archer, 2) X(Cavaty, 3)
CIV_DEFINE_ENUM(AttackType, CIV_ATTACK_TYPES)

#define CIV_TROOP_ATTRIBUTE_TYPES(X) X(None, 0) X(Hp, 1) X(Combat, 2) X(Speed, 3)
CIV_DEFINE_ENUM(TroopAttributeType, CIV_TROOP_ATTRIBUTE_TYPES)

/// The server's rank lists; the values are exchanged with the server.
#define CIV_RANK_LIST_TYPES(X) X(None, 0) X(Civilization, 1) X(War, 2) X(Order, 3) X(Cabinet, 4)
CIV_DEFINE_ENUM(RankListType, CIV_RANK_LIST_TYPES)

/// Reward kind of a war offer and of a battle.
#define CIV_WAR_REWARD_TYPES(X) X(None, 0) X(Money, 1) X(Legacy, 2) X(Conquer, 3)
CIV_DEFINE_ENUM(WarRewardType, CIV_WAR_REWARD_TYPES)

/// Noble ranks, baron (Nan) up to emperor (Huangdi).
#define CIV_OFFICAL_LEVELS(X) \
  X(None, 0) X(Nan, 1) X(Zi, 2) X(Bo, 3) X(Hou, 4) X(Gong, 5) X(Wang, 6) X(Huangdi, 7)
CIV_DEFINE_ENUM(OfficalLevel, CIV_OFFICAL_LEVELS)

/// A cell's grid coordinates.
struct Location {
  int32_t x = 0;
  int32_t y = 0;

  constexpr Location() = default;
  constexpr Location(int32_t x_, int32_t y_) : x(x_), y(y_) {}
  friend constexpr bool operator==(const Location&, const Location&) = default;
};
CIV_RECORD(Location, x, y)

/// The key of the cell records and of the map's lookup.
struct Int2 {
  int32_t x = 0;
  int32_t y = 0;

  constexpr Int2() = default;
  constexpr Int2(int32_t x_, int32_t y_) : x(x_), y(y_) {}
  constexpr explicit Int2(const Location& l) : x(l.x), y(l.y) {}
  friend constexpr bool operator==(const Int2&, const Int2&) = default;
};
CIV_RECORD(Int2, x, y)

template <>
struct std::hash<Int2> {
  size_t operator()(const Int2& k) const noexcept {
    const uint64_t packed = (static_cast<uint64_t>(static_cast<uint32_t>(k.x)) << 32) | static_cast<uint32_t>(k.y);
    return std::hash<uint64_t>{}(packed);
  }
};
