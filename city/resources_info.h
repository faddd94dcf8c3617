// Resource lines of the lord-hall window and the small stock labels.
#pragma once

#include <cstdint>
#include <string>

#include "core/game_records.h"
#include "engine/ui.h"

/// One resource of the lord-hall window: name, stock, profit and production of the last pass.
class ResourcesInfo : public engine::Component {
 public:
  engine::Text* typeName = nullptr;
  engine::Text* containsAmount = nullptr;
  engine::Text* profit = nullptr;
  engine::Text* currentProduct = nullptr;
  engine::Text* procuceNeed = nullptr;  ///< not filled
  std::string current;                  ///< the resource shown; empty when none

  void Show(const std::string& id);
  void Refresh();
};

class WareHouseUI : public engine::Component {
 public:
  engine::Text* typeName = nullptr;
  engine::Text* amount = nullptr;
  void SetValue(const Res& res);
};

class LossResourcesUI : public engine::Component {
 public:
  engine::Text* text = nullptr;
  void Show(const std::string& resID, int64_t amount);
};
