// The market's objects in the game scene.
#pragma once

#include "engine/scene.h"

/// Creates the price singleton and, on a canvas of its own, the market window (hidden).
void BuildMarketObjects(engine::Scene& s);

/// Opens the market window: what a tap on the market cell does.
void OpenMarketWindow();
