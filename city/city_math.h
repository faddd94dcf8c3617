// The city's saturating math (citymath), kept in core: the save code and the offline reward use it too.
#pragma once

#include "core/sat_math.h"
