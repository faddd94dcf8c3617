// The market's objects in the game scene, and the core links and boot steps the market answers.
#pragma once

#include "engine/scene.h"

/// Makes the data kind "Market" build the market building. Must run before the building catalogue loads
/// its templates (InstallMarketHooks and BuildMarketObjects both do it).
void RegisterMarketKind();

/// Creates the price singleton and, on a canvas of its own, the market window (hidden).
void BuildMarketObjects(engine::Scene& s);

/// Fills the core's base-price and sale-amount links and the boot's market steps: the price set-up, the
/// market level restore and the sale-entry refresh that ends the sale restore.
void InstallMarketHooks();

/// Opens the market window: what a tap on the market cell does.
void OpenMarketWindow();
