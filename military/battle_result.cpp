// The result panel of a battle.
#include "military/battle_result.h"

#include <cstdio>

#include "city/city_math.h"
#include "core/ad_entry.h"
#include "core/format_ex.h"
#include "core/game_object_pool.h"
#include "engine/log.h"
#include "engine/ui_build.h"
#include "military/battle_manager.h"
#include "military/battle_window.h"
#include "military/troop_cmd.h"
#include "military/troop_manager.h"
#include "military/war_mission.h"
#include "progression/guide_manager.h"
#include "progression/legacy.h"
#include "shell/localization.h"
#include "shell/sound_manager.h"

namespace {

// Shows what a battle cost and carries out the player's choice. Show starts a delay, after which
// DelayShow opens the panel and CalculateLost compares the troops sent with those left, fills
// lostCache and lays out the rows. ShowSelection then offers the win or the defeat choices: the
// first pay the kept reward, the second recover part of lostCache. A choice that goes through ends
// in RewardClick, which closes the panel and the battle window, while a refused ad leaves them
// open.
const bool kRowCopy = ComponentCopy::Register<WarLostUI>([](const WarLostUI& from, WarLostUI& to, const CloneMap& map) {
  // A cloned row must write to its own icon and texts, so each pointer is mapped from the
  // template's child to the clone's.
  to.icon = map(from.icon);
  to.troopName = map(from.troopName);
  to.amount = map(from.amount);
});

// Expects a value already in percent and rounds it to a whole number: 15.0 gives "15%".
std::string Percent(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.0f%%", static_cast<double>(v));
  return buf;
}

void Sound(void (SoundManager::*play)()) {
  if (SoundManager* s = SoundManager::InstanceIfAny()) (s->*play)();
}

std::string RewardText(const BattleReward& r) {
  return std::string("{") + ToString(r.rewardType) + ", " + r.amount.ToString() + "}";
}

}  // namespace

void WarLostUI::Init(TroopType type, int64_t lost) {
  const TroopManager* troops = TroopManager::InstanceIfAny();
  // The sign is turned so that a loss reads as a minus: 12 units lost are formatted from -12.
  if (amount != nullptr) amount->text = FormatEx::Format(-lost);
  if (troopName != nullptr) troopName->text = troops != nullptr ? troops->GetTroopName(type) : ToString(type);
  if (icon != nullptr) icon->sprite = troops != nullptr ? troops->GetSprite(type) : std::string();
}

bool BattleResult::shown() const { return gameObject()->activeInHierarchy(); }

void BattleResult::Show(bool win) {
  isWin = win;
  // The panel's own object may be hidden: the delay runs on the battle manager.
  if (BattleManager* m = BattleManager::InstanceIfAny()) m->StartCoroutine(Delay());
}

engine::Routine BattleResult::Delay() {
  co_await engine::WaitForSeconds(kShowDelay);
  DelayShow();
}

void BattleResult::DelayShow() {
  if (result != nullptr) result->text = Localization::GetStr(isWin ? "战胜" : "战败");
  gameObject()->SetActive(true);
  CalculateLost();
}

void BattleResult::CalculateLost() {
  // The last battle's rows go back to the pool first, or the new ones would be laid over them.
  if (root != nullptr) GameObjectPool::Instance()->CollectChildren(root);
  Init();
  for (const auto& [kind, sent] : originalPlayer) {
    // A kind with no entry among the survivors is lost entirely: 100 sent and 70 back give 30, 100
    // sent and no entry give 100.
    const int64_t* back = currentPlayer.find(kind);
    lostCache[kind] = back != nullptr ? citymath::SatSub(sent, *back) : sent;
  }
  int i = 0;
  for (const auto& [kind, lost] : lostCache) {
    // Without a parent or template no rows are made, but lostCache is already full, so recovery
    // still works.
    if (root == nullptr || rowTemplate == nullptr) break;
    engine::SceneObject* row = GameObjectPool::Instance()->Create(rowTemplate, root);
    if (row == nullptr) continue;
    const engine::Rect area = engine::CanvasRectOf(root);
    const float w = area.w / 2;
    // Two columns, filled row by row: row object 3 goes to the right column, 36 units down. A row
    // that could not be created does not advance i, so it leaves no gap.
    engine::ui::Place(row, {static_cast<float>(i % 2) * w, static_cast<float>(i / 2) * 36.0f, w - 8, 32});
    warLostUI = row->GetComponent<WarLostUI>();
    if (warLostUI != nullptr) warLostUI->Init(kind, lost);
    ++i;
  }
  // BattleEnd has normally returned the troops already, and the manager's flag then makes this
  // call do nothing.
  ReturnToTroop();
}

void BattleResult::Init() {
  // Cleared before the manager is looked up, so without one the panel shows no losses instead of
  // the previous battle's.
  currentPlayer.clear();
  lostCache.clear();
  originalPlayer.clear();
  if (BattleManager* m = BattleManager::InstanceIfAny()) {
    originalPlayer = m->GetOrginalCount();
    currentPlayer = m->CalculateCurrentPlayerTroops();
  }
  // The doubled rewards are paid for an ad: offered while the day's ads are not used up.
  const bool ads = AdEntry::Current().CanReward();
  for (engine::SceneObject* o : adsButtons)
    if (o != nullptr) o->SetActive(ads);
  for (engine::SceneObject* o : adsMasks)
    if (o != nullptr) o->SetActive(ads);
  ShowSelection();
}

void BattleResult::ShowSelection() {
  const BattleManager* m = BattleManager::InstanceIfAny();
  // The manager's isWin decides here, not the panel's own copy; with no manager the defeat choices
  // are shown.
  const bool won = m != nullptr && m->isWin;
  if (won) {
    if (winSelection) winSelection->SetActive(true);
    if (loseSelection) loseSelection->SetActive(false);
    Win();
    return;
  }
  if (loseSelection) loseSelection->SetActive(true);
  if (recoverRateText) recoverRateText->text = Percent(recoverRate * 100.0f);
  // Twice the plain rate: a recoverRate of 0.15 shows 15% above and 30% here.
  if (adsrecoverRateText) adsrecoverRateText->text = Percent(recoverRate * 200.0f);
  if (winSelection) winSelection->SetActive(false);
}

void BattleResult::Win() {
  const BattleManager* m = BattleManager::InstanceIfAny();
  if (m == nullptr) return;
  const BattleReward& reward = m->battleReward;
  for (engine::Image* icon : icons) {
    if (icon == nullptr) continue;
    // A reward of another type leaves the icon's sprite and colour as they were.
    if (reward.rewardType == WarRewardType::Money) {
      icon->sprite = coin;
      icon->color = coinColor;
    } else if (reward.rewardType == WarRewardType::Legacy) {
      icon->sprite = legacy;
      icon->color = legacyColor;
    }
  }
  if (normalReward) normalReward->text = FormatEx::Format(reward.amount);
  if (adsReward) adsReward->text = FormatEx::Format(reward.amount * BigInteger(2));
}

void BattleResult::ReturnToTroop() {
  if (BattleManager* m = BattleManager::InstanceIfAny()) m->ReturnToTroop();
}

void BattleResult::Normal() {
  const BattleManager* m = BattleManager::InstanceIfAny();
  if (m == nullptr) return;
  Debug::Log("战斗奖励是什么" + RewardText(m->battleReward));
  // The won reward kept in the record since the win: paid once, whichever choice takes it.
  warmission::PayWon(1);
  RewardClick();
  Sound(&SoundManager::PlayReward);
  GuideManager::Check();
}

// True means the offer was accepted, not that pay has run: pay is called when the ad reports,
// which may be after the caller has closed the panel.
bool BattleResult::AskDoubled(std::function<void(bool doubled)> pay) {
  // The use that brings the day's count to its cap pays no double; the plain part is still due.
  if (AdEntry::Current().Offer([pay = std::move(pay)] { pay(AdEntry::Current().CanReward()); }, true)) return true;
  // Refused at the cap (its notice shows): the doubled choices hide, the plain ones stay on the panel.
  for (engine::SceneObject* o : adsButtons)
    if (o != nullptr) o->SetActive(false);
  AdaMaskHide();
  return false;
}

void BattleResult::Ads() {
  const BattleManager* m = BattleManager::InstanceIfAny();
  if (m == nullptr) return;
  Debug::Log("战斗奖励是什么" + RewardText(m->battleReward));
  // The callback captures nothing from the panel, so it can pay after the panel is closed. It pays
  // one share if the doubling is not granted.
  if (!AskDoubled([](bool doubled) { warmission::PayWon(doubled ? 2 : 1); })) return;
  RewardClick();
  Sound(&SoundManager::PlayReward);
  GuideManager::Check();
}

void BattleResult::OnRevover() {
  if (const BattleManager* m = BattleManager::InstanceIfAny()) Debug::Log("战斗奖励是什么" + RewardText(m->battleReward));
  RecoverTroop(false);
  Sound(&SoundManager::PlayReward);
  RewardClick();
}

void BattleResult::OnAdsRevover() {
  if (const BattleManager* m = BattleManager::InstanceIfAny()) Debug::Log("战斗奖励是什么" + RewardText(m->battleReward));
  // The callback needs the panel for lostCache and recoverRate, so it holds a checked reference
  // and does nothing if the panel is gone. Both are read when the ad reports, not at the click.
  if (!AskDoubled([self = engine::Ref<BattleResult>(this)](bool doubled) {
        if (self) self->RecoverTroop(doubled);
      }))
    return;
  Sound(&SoundManager::PlayReward);
  RewardClick();
}

void BattleResult::RecoverTroop(bool isDouble) {
  militarycmd::RecoverLostTroops(lostCache, recoverRate, isDouble);
}

void BattleResult::RewardClick() {
  Debug::Log("关闭");
  Sound(&SoundManager::PlayMainBackGround);
  gameObject()->SetActive(false);
  if (battlePanel != nullptr) battlePanel->SetActive(false);
  if (window != nullptr) window->CloseBattle();
}

void BattleResult::AdaMaskShow() {
  for (engine::SceneObject* o : adsMasks)
    if (o != nullptr) o->SetActive(true);
}

void BattleResult::AdaMaskHide() {
  for (engine::SceneObject* o : adsMasks)
    if (o != nullptr) o->SetActive(false);
}
