// The city's enumerations shared with later subsystems: building function kinds, civilisation fix kinds, resource handles.
#pragma once

#include <cstdint>

#include "core/game_types.h"

/// The kind of a building as the data names it; also the kind of building that makes a resource.
#define CIV_FUNCTION_TYPES(X)                                                                           \
  X(Normal, 0) X(WorkPlace, 1) X(BaseWorkPlace, 2) X(Camp, 3) X(ControlForce, 4) X(Tech, 5) X(Goverment, 6) \
  X(Industry, 7) X(MoneyIncrease, 8)
CIV_DEFINE_ENUM(FunctionType, CIV_FUNCTION_TYPES)

/// The five kinds of civilisation bonus; each is a multiplier 1 + fraction per building id.
#define CIV_FIX_TYPES(X) X(Profit, 0) X(Cost, 1) X(Manpower, 2) X(BuildPrice, 3) X(ControlForce, 4)
CIV_DEFINE_ENUM(FixType, CIV_FIX_TYPES)

/// A resource id interned once into a small integer, so the economy pass never hashes a string.
using ResHandle = uint16_t;
inline constexpr ResHandle kNoRes = 0xFFFF;
