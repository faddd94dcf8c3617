// The troop panel: the army's total force and the general in command, at the head of the army list; and
// the two events a war offer raises (an offer was chosen, or the army is empty).
#pragma once

#include "engine/event.h"
#include "engine/mono_singleton.h"
#include "engine/ui.h"

class GeneralDetial;
class TroopViewWindow;

class TroopPanel : public MonoSingleton<TroopPanel> {
 public:
  engine::Event<> OnMissionSelect;
  engine::Event<> OnTroopNotEnough;
  engine::Event<> OnInit;  ///< raised when the panel opens

  TroopViewWindow* troopViewWindow = nullptr;
  engine::SceneObject* panel = nullptr;
  engine::Text* totalBattleForce = nullptr;
  engine::Image* currentGeneralIcon = nullptr;
  engine::Text* currentGeneralNamel = nullptr;
  engine::SceneObject* hasGeneral = nullptr;   ///< shown while a general leads the army
  engine::SceneObject* noneGeneral = nullptr;  ///< shown while none does
  bool isOpen = false;

  void MissionSelece() { OnMissionSelect.Invoke(); }
  void NotEnoughTroop() { OnTroopNotEnough.Invoke(); }

  /// Follows the clock's tick (the force) and the generals' window's equip (the leader).
  void Start() override;
  void OnDestroy() override;
  /// Shows the panel with the army list and its figures.
  void OnOpen();
  void Close();
  /// While open: the army's total force, then the general.
  void UpdataInfo();
  void RefreshGeneralInfo();

 private:
  bool subscribed_ = false;
  engine::Ref<GeneralDetial> detail_;
};
