// The offline reward window.
#include "services/offline_reward_window.h"

#include "city/res_mgr.h"
#include "core/format_ex.h"
#include "core/game_object_pool.h"
#include "core/game_saver.h"
#include "core/offline_cmd.h"
#include "engine/log.h"
#include "engine/ui_build.h"
#include "military/troop_manager.h"
#include "progression/daily_mission_mgr.h"
#include "services/ads_button.h"
#include "shell/sound_manager.h"

namespace ui = engine::ui;

namespace {
// Plays nothing when no sound manager is alive, so a claim still completes without one.
void UpgradeSound() {
  if (SoundManager* s = SoundManager::InstanceIfAny()) s->PlayUpgradeSound();
}
constexpr float kRowHeight = 40;
}  // namespace

// Builds the window hidden and wires it. Show, OnClickNormal and OnClick never toggle the object
// themselves: they raise OnShow and OnClose, and the two subscriptions made here turn it on and
// off.
OfflineRewardWindow* OfflineRewardWindow::Make(engine::SceneObject* canvas) {
  engine::SceneObject* self = ui::MakeObject(canvas, "OfflineRewardWindow", {0, 0, 720, 1280});
  ui::Fill(self);
  auto* w = self->AddComponent<OfflineRewardWindow>();
  engine::SceneObject* panel =
      ui::MakePanel(self, "Panel", {90, 300, 540, 640}, Color::FromBytes(0x2F, 0x35, 0x42))->gameObject();
  ui::MakeText(panel, "Title", {0, 10, 540, 60}, "离线收益", 36, Color::FromBytes(0xF2, 0xD4, 0x8A));
  w->offLineTime = ui::MakeText(panel, "OffLineTime", {0, 70, 540, 44}, "", 26);
  w->profitRoot = ui::MakeObject(panel, "ProfitRoot", {40, 120, 460, 320});
  // The template hangs under the panel, not under ProfitRoot, so collecting the old rows never
  // takes it and Rows never counts it.
  w->rowTemplate = ui::MakeObject(panel, "Row", {0, 0, 460, kRowHeight});
  ui::MakeText(w->rowTemplate, "Text", {0, 0, 460, kRowHeight}, "", 24, Color::white(), engine::TextAnchor::MiddleLeft);
  w->rowTemplate->SetActive(false);
  engine::Button* normal = ui::MakeButton(panel, "Normal", {30, 470, 220, 120}, "", Color::FromBytes(0x48, 0x6A, 0xA8), 24);
  w->profitAmountText = ui::MakeText(normal->gameObject(), "Amount", {0, 0, 220, 120}, "", 26);
  engine::Button* triple = ui::MakeButton(panel, "Triple", {290, 470, 220, 120}, "", Color::FromBytes(0xC2, 0x4E, 0x3E), 24);
  ui::MakeText(triple->gameObject(), "Caption", {0, 6, 220, 40}, "看广告 三倍领取", 20);
  w->threeTimeAmountText = ui::MakeText(triple->gameObject(), "Amount", {0, 50, 220, 60}, "", 26);
  w->profitx3 = triple->gameObject();
  triple->gameObject()->AddComponent<AdsButtonChecker>();
  w->buttons = {normal, triple};
  normal->onClick.Subscribe([w] { w->OnClickNormal(); }, w);
  triple->onClick.Subscribe([w] { w->OnClick(); }, w);
  w->window = self;
  w->OnShow.Subscribe([self] { self->SetActive(true); }, w);
  w->OnClose.Subscribe([self] { self->SetActive(false); }, w);
  self->SetActive(false);
  return w;
}

// Opens the window on one offer. With no non-zero troop or resource count, no positive profit and
// no positive tech points it returns before touching anything, so an earlier offer stays as it
// was.
void OfflineRewardWindow::Show(const std::string& time, const BigInteger& profit,
                               const engine::OrderedMap<std::string, int64_t>& allprofit,
                               const engine::OrderedMap<TroopType, int64_t>& troopReward, int64_t techPoint) {
  bool anyRow = false;
  for (const auto& [type, n] : troopReward) anyRow = anyRow || n != 0;
  for (const auto& [id, n] : allprofit) anyRow = anyRow || n != 0;
  if (!anyRow && profit <= BigInteger(0) && techPoint <= 0) return;

  OnShow.Invoke();
  SetButtons(true);
  // Arms the offer for a single claim; both click handlers do nothing while this is false.
  offered_ = true;
  // Must come before the first AddRow, which places a row by the number of active rows already
  // under the root.
  if (profitRoot != nullptr) GameObjectPool::Instance()->CollectChildren(profitRoot);
  if (offLineTime != nullptr) offLineTime->text = "您已离开 " + time;
  // Added even at 0, so an opened window has this line on top, followed by troops and then
  // resources.
  AddRow("科技点 " + FormatEx::Format(techPoint));
  profitAmount = profit;
  // A profit of 500 gives 1500 here. These two amounts are for display; the claim itself goes
  // through TakeOfflineReward, which is told only plain or threefold.
  threeTimeAmount = profit * BigInteger(3);
  Debug::Log("离线收益" + profitAmount.ToString() + "," + threeTimeAmount.ToString());
  const TroopManager* troops = TroopManager::InstanceIfAny();
  for (const auto& [type, n] : troopReward)
    if (n != 0) AddRow((troops != nullptr ? troops->GetTroopName(type) : std::string(ToString(type))) + " " + FormatEx::Format(n));
  for (const auto& [id, n] : allprofit)
    if (n != 0) AddRow(ResMgr::GetResName(id) + " " + FormatEx::Format(n));

  // Without money there is nothing to triple: the plain button then reads as a confirmation and
  // the ad button is hidden, as it also is once the day's ad limit is reached.
  const bool money = profit > BigInteger(0);
  if (profitAmountText != nullptr) profitAmountText->text = money ? FormatEx::Format(profitAmount) : "确认";
  if (threeTimeAmountText != nullptr) threeTimeAmountText->text = FormatEx::Format(threeTimeAmount);
  if (profitx3 != nullptr) profitx3->SetActive(money && !DailyMissionMgr::IsAdsLimit());
}

void OfflineRewardWindow::OnClickNormal() {
  if (!offered_) return;
  // Cleared before the reward is taken, so a second click cannot claim it again.
  offered_ = false;
  corecmd::TakeOfflineReward(corecmd::OfflineTake::Plain);
  UpgradeSound();
  OnClose.Invoke();
  SetButtons(false);
}

void OfflineRewardWindow::OnClick() {
  if (!offered_) return;
  // The use that brings the day's count to its cap pays nothing for the ad: the plain amount is still due.
  const bool asked = AdsButton::OnAdsReady(
      [] {
        // CanReward is asked when this callback runs, not when the button is pressed. The callback
        // captures nothing, so it does not depend on the window still being open.
        corecmd::TakeOfflineReward(AdsButton::CanReward() ? corecmd::OfflineTake::Threefold
                                                          : corecmd::OfflineTake::Plain);
      },
      true);
  if (!asked) {
    // Refused at the cap (its notice shows): the plain choice stays.
    if (profitx3 != nullptr) profitx3->SetActive(false);
    // Leaves with offered_ still true, which is what keeps the plain button working.
    return;
  }
  offered_ = false;
  OnClose.Invoke();
  UpgradeSound();
  SetButtons(false);
}

// Texts of the active rows in child order. Inactive children are skipped, so they do not shift the
// position AddRow derives from this count.
std::vector<std::string> OfflineRewardWindow::Rows() const {
  std::vector<std::string> out;
  if (profitRoot == nullptr) return out;
  for (engine::SceneObject* row : profitRoot->children()) {
    if (!row->activeSelf()) continue;
    if (const auto* t = row->GetComponentInChildren<engine::Text>()) out.push_back(t->text);
  }
  return out;
}

void OfflineRewardWindow::AddRow(const std::string& text) {
  if (rowTemplate == nullptr || profitRoot == nullptr) return;
  // Counted before the new row is created: with two rows showing, the third lands at y = 2 * 40 =
  // 80.
  const size_t i = Rows().size();
  engine::SceneObject* row = GameObjectPool::Instance()->Create(rowTemplate, profitRoot);
  if (row == nullptr) return;
  ui::Place(row, {0, static_cast<float>(i) * kRowHeight, 460, kRowHeight});
  if (auto* t = row->GetComponentInChildren<engine::Text>()) t->text = text;
  row->SetActive(true);
}

void OfflineRewardWindow::SetButtons(bool usable) {
  for (engine::Button* b : buttons)
    if (b != nullptr) b->interactable = usable;
}

namespace {
// The offline reward opens this window on what it granted and offers.
const bool kShowOfflineReward = (GameSaver::showOfflineReward = [](const OfflineRewardOffer& offer) {
  // The window is looked up at each offer, because the hook itself is installed during static
  // initialization. Resources are passed before troops, the reverse of the order in which Show
  // lists them.
  OfflineRewardWindow::Instance()->Show(offer.time, offer.profit, offer.resources, offer.troops, offer.techPoint);
}, true);
}  // namespace
