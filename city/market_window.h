// The market window: the market's figures and upgrades, the trade orders and one sale row per resource.
#pragma once

#include <string>
#include <vector>

#include "core/game_records.h"
#include "engine/tween.h"
#include "engine/ui.h"
#include "shell/window_ui.h"

/// One row of the market window: a resource, its stock, price and last sale, and the sell toggle.
class SaleResUI : public engine::Component {
 public:
  engine::Text* typeName = nullptr;
  engine::Text* wareHouseAmount = nullptr;
  engine::Text* currentSaleAmount = nullptr;  ///< the resource's net result of the last pass
  engine::Text* price = nullptr;
  engine::Text* currentProfit = nullptr;
  engine::Text* marketNeed = nullptr;
  engine::Text* rate = nullptr;  ///< the unit price against the base price, in percent
  engine::Text* sellText = nullptr;
  engine::Button* sellBtn = nullptr;
  engine::SceneObject* sellGo = nullptr;  ///< the on-sale marker
  std::string resID;                      ///< the row's sale entry, looked up afresh (the record may be replaced)
  bool isOpen = false;                    ///< the row shows the resource as on sale

  /// The row's sale entry in GameData.saleCacah, or null.
  SaleRes* currentRes() const;
  /// The resource's price, or null.
  Price* current() const;

  void Start() override;
  void OnDestroy() override;
  void Show(const SaleRes& res);
  /// The sell button: puts the resource on sale within the slot limit, or takes it off.
  void OnClick();
  void Open();
  void Close();

 private:
  bool wired_ = false;
};

class MarketWindow : public WindowUI {
 public:
  engine::Text* level = nullptr;
  engine::Text* saleAmount = nullptr;
  engine::Text* upgradeCost1 = nullptr;
  engine::Text* saleLEnght = nullptr;
  engine::Text* consumerAmount = nullptr;
  engine::Text* timeLeft = nullptr;  ///< the price countdown, written by ResourcesPrice
  engine::Tween* upgradeCosttween = nullptr;  ///< shakes the price the player cannot pay
  engine::Tween* upgradeCosttween5 = nullptr;
  engine::Tween* upgradeCosttween10 = nullptr;
  engine::Button* upgradeBtn = nullptr;
  engine::Button* upgradeBtn5 = nullptr;
  engine::Button* upgradeBtn10 = nullptr;
  engine::SceneObject* saleResUI = nullptr;  ///< row template of a resource
  engine::SceneObject* space = nullptr;      ///< row template of a gap
  engine::SceneObject* saleResUIRoot = nullptr;
  engine::SceneObject* resourceTitle = nullptr;  ///< the heading of the resource rows
  std::vector<engine::SceneObject*> allSaleResUI;  ///< the rows shown (pooled)

  static inline engine::Ref<MarketWindow> I;  ///< the scene's market window
  /// Adds the trade orders' rows under the resource rows; the orders join it (null: a city without orders).
  static inline void (*fillOrderRows)(engine::SceneObject* root, std::vector<engine::SceneObject*>& rows) = nullptr;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void WindowInit() override;
  void WindowOpen() override;
  /// Rebuilds the figures and the rows (only while the window is open).
  void Show();
  void OnUpgrade();
  void OnUpgrade5();
  void OnUpgrade10();

  /// Builds the window's elements (hidden) on the parent, unless done.
  void Build();

 private:
  engine::SceneObject* AddRow(engine::SceneObject* templ);
  bool wired_ = false;
  bool opening_ = false;
};

/// The market window under a parent (its canvas), hidden until opened.
MarketWindow* MakeMarketWindow(engine::SceneObject* parent);
