// The troop panel's two events that a war offer raises: an offer was chosen, or the army is empty.
#pragma once

#include "engine/event.h"
#include "engine/mono_singleton.h"

class TroopPanel : public MonoSingleton<TroopPanel> {
 public:
  engine::Event<> OnMissionSelect;
  engine::Event<> OnTroopNotEnough;

  void MissionSelece() { OnMissionSelect.Invoke(); }
  void NotEnoughTroop() { OnTroopNotEnough.Invoke(); }
};
