// The market's objects in the game scene and the links and boot steps it installs.
#include "city/market_scene.h"

#include "city/market.h"
#include "city/market_window.h"
#include "city/resources_price.h"
#include "core/boot_hooks.h"
#include "core/core_links.h"
#include "engine/log.h"
#include "engine/ui.h"

void RegisterMarketKind() {
  RegisterBuildableKind("Market", [](engine::SceneObject* o) -> Buildable* { return o->AddComponent<Market>(); });
}

void BuildMarketObjects(engine::Scene& s) {
  RegisterMarketKind();
  auto* prices = s.CreateObject("ResourcesPrice")->AddComponent<ResourcesPrice>();
  engine::SceneObject* canvas = s.CreateObject("MarketCanvas");
  canvas->AddComponent<engine::Canvas>()->sortingOrder = 40;
  MarketWindow* window = MakeMarketWindow(canvas);
  prices->timeLeft = window->timeLeft;
}

void InstallMarketHooks() {
  RegisterMarketKind();
  CoreLinks& l = Links();
  l.basePrice = [](const std::string& id) { return ResourcesPrice::GetBasePrice(id); };
  l.marketSaleAmount = []() -> int64_t {
    const Market* m = Market::Instance;
    return m != nullptr ? m->saleAmount : 0;
  };

  BootHooks& b = Boot();
  b.marketPricesInit = [] { ResourcesPrice::Instance()->Init(); };
  b.marketRestoreLevel = [](int64_t level) {
    if (Market* m = Market::Instance) {
      m->RestoreLevel(level);
    } else {
      Debug::LogWarning("没有市场, 无法恢复市场等级 " + std::to_string(level));
    }
  };
  b.marketRefreshGolboRes = [] { Market::RefreshGolboRes(); };
}

void OpenMarketWindow() {
  if (MarketWindow* w = MarketWindow::I.get()) w->Open();
}
