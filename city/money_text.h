// The money display's pulse after a sale or a coin reward.
#pragma once

#include "engine/mono_singleton.h"
#include "engine/tween.h"

class MoneyText : public MonoSingleton<MoneyText> {
 public:
  engine::Tween* pulse = nullptr;  ///< set in the scene
  void OnMoneyChange();
};
