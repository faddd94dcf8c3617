// The market's objects in the game scene.
#include "city/market_scene.h"

#include "city/market.h"
#include "city/market_window.h"
#include "city/resources_price.h"
#include "engine/ui.h"

// Creates the price singleton and then the market window, whose countdown label is handed to the
// singleton at once; a later tap opens that window through its static reference, if it exists.
void BuildMarketObjects(engine::Scene& s) {
  auto* prices = s.CreateObject("ResourcesPrice")->AddComponent<ResourcesPrice>();
  engine::SceneObject* canvas = s.CreateObject("MarketCanvas");
  canvas->AddComponent<engine::Canvas>()->sortingOrder = 40;
  MarketWindow* window = MakeMarketWindow(canvas);
  prices->timeLeft = window->timeLeft;
}

void OpenMarketWindow() {
  if (MarketWindow* w = MarketWindow::I.get()) w->Open();
}
