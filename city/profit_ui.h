// One resource row of the building window: limit, yield, the high-stability part, the legacy badge, profit.
#pragma once

#include <string>

#include "core/game_records.h"
#include "engine/ui.h"

class ProfitUI : public engine::Component {
 public:
  engine::Text* typename_ = nullptr;  ///< the resource's name
  engine::Text* amount = nullptr;
  engine::Text* currentAmount = nullptr;
  engine::Text* profitFromHighStability = nullptr;
  engine::Text* resFix = nullptr;
  engine::Text* currentProfit = nullptr;
  engine::SceneObject* resFixGo = nullptr;  ///< the legacy badge holding resFix
  engine::Image* profitSign = nullptr;

  /// A production row.
  void SetInfo(const Res& total, const Res& current, const Res& highStabilyAddtion, bool isActive, bool isCost);
  /// A maintenance row.
  void SetInfo(const Res& total, const Res& current, bool isCost);
  /// The resource's net profit of the last pass, its sign green above 0.
  void ShowProfit(const std::string& resID);

 private:
  void LegacyBadge(const std::string& resID, bool isCost);
};

/// The legacy bonus of a resource: level 0 and amount 0 when there is none.
ResourceFix LegacyFixOf(const std::string& resID);
