// The troop panel's figures: the army's force on every clock tick, the general in command on every equip.
#include "military/troop_panel.h"

#include "core/format_ex.h"
#include "core/game_data.h"
#include "core/game_time.h"
#include "military/troop_manager.h"
#include "military/troop_windows.h"
#include "progression/general_window.h"
#include "progression/progression_ui.h"

// Feeds the head of the army list from two sources: the clock's tick refreshes the force and the
// general, an equip in the generals' window the general alone. Both subscriptions carry this panel
// as owner, and OnDestroy drops them by that owner. Ticks do nothing while the panel is closed,
// whereas an equip is shown at once.
void TroopPanel::Start() {
  if (subscribed_) return;
  subscribed_ = true;
  if (GameTime* time = GameTime::InstanceIfAny()) time->TimePass.Subscribe([this] { UpdataInfo(); }, this);
  if (GeneralDetial* detail = GeneralDetial::I) {
    detail->OnEquip.Subscribe([this] { RefreshGeneralInfo(); }, this);
    // Kept as a Ref because the generals' window may be gone before this panel; OnDestroy tests it
    // before unsubscribing.
    detail_ = engine::Ref<GeneralDetial>(detail);
  }
}

void TroopPanel::OnDestroy() {
  if (subscribed_) {
    if (GameTime* time = GameTime::InstanceIfAny()) time->TimePass.UnsubscribeOwner(this);
    if (GeneralDetial* detail = detail_.get()) detail->OnEquip.UnsubscribeOwner(this);
  }
}

void TroopPanel::OnOpen() {
  isOpen = true;
  if (panel != nullptr) panel->SetActive(true);
  OnInit.Invoke();
  if (troopViewWindow != nullptr && !troopViewWindow->gameObject()->activeSelf()) troopViewWindow->Open();
  UpdataInfo();
}

void TroopPanel::Close() {
  isOpen = false;
  if (panel != nullptr) panel->SetActive(false);
}

void TroopPanel::UpdataInfo() {
  // Leaving early also spares the attribute refresh and the sum that ArmyBattleForce runs on each
  // call.
  if (!isOpen) return;
  if (totalBattleForce != nullptr) totalBattleForce->text = FormatEx::Format_1(TroopManager::ArmyBattleForce());
  RefreshGeneralInfo();
}

void TroopPanel::RefreshGeneralInfo() {
  const GameData& d = GameData::I();
  // An id that allGenerals does not hold gives a null leader, so it is shown like no general.
  const General* leader = d.currentGeneral.empty() ? nullptr : d.allGenerals.find(d.currentGeneral);
  if (hasGeneral != nullptr) hasGeneral->SetActive(leader != nullptr);
  if (noneGeneral != nullptr) noneGeneral->SetActive(leader == nullptr);
  if (leader == nullptr) return;
  progui::ShowPicture(currentGeneralIcon, leader->spriteId);
  if (currentGeneralNamel != nullptr) currentGeneralNamel->text = leader->chaName;
}
