// The texts of the game by key (Localization), kept in core: the save code and the player record look texts up too.
#pragma once

#include "core/localization.h"
