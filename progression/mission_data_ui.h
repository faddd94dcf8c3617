// One trade order's row in the market window, and the template the market copies for each order.
#pragma once

#include <optional>

#include "core/game_records.h"
#include "engine/ui.h"

/// Shows an order: the held stock against the amount with a bar, the resource, the payment and the time
/// left as they were when the window was filled; the deliver button is live while the stock holds the amount.
class MissionDataUI : public engine::Component {
 public:
  engine::Text* current = nullptr;   ///< held stock
  engine::Text* needed = nullptr;    ///< the amount
  engine::Text* type = nullptr;      ///< the resource's name
  engine::Text* profit = nullptr;    ///< the payment
  engine::Text* timelect = nullptr;  ///< time left
  engine::Image* progress = nullptr; ///< stock ÷ amount, 0 to 1
  engine::Button* button = nullptr;
  std::optional<MissionData> data;   ///< the order shown (a copy: the list may change under the row)

  void Show(const MissionData& dataIn);
  /// The deliver button from the stock held now.
  void Refresh();
  /// The deliver button: the order is delivered when still open and the stock holds it now; else the row
  /// shows why it cannot be.
  void OnClick();
  void OnDestroy() override;

 private:
  bool wired_ = false;
};

/// The order row template: a hidden child of parent.
engine::SceneObject* MakeMissionRowTemplate(engine::SceneObject* parent);
