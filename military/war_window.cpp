// The war window.
#include "military/war_window.h"

#include "core/format_ex.h"
#include "core/game_object_pool.h"
#include "engine/ui_build.h"
#include "military/battle_manager.h"
#include "military/enemytroop_manager.h"
#include "military/troop_manager.h"
#include "military/troop_cmd.h"
#include "military/troop_panel.h"
#include "military/war_mission.h"
#include "shell/sound_manager.h"
#include "shell/window_controls.h"

namespace ui = engine::ui;

namespace {

// Each pointer must lead to the copied row's own elements, so a new element field of WarMissionUI
// needs a line here too. The wired_ flag is left out, as each row has to subscribe to its own
// button.
const bool kRowCopy = ComponentCopy::Register<WarMissionUI>([](const WarMissionUI& from, WarMissionUI& to, const CloneMap& map) {
  to.missionName = map(from.missionName);
  to.battleForce = map(from.battleForce);
  to.diffcult = map(from.diffcult);
  to.amount = map(from.amount);
  to.timeLeft = map(from.timeLeft);
  to.coin = map(from.coin);
  to.legacy = map(from.legacy);
  to.btn = map(from.btn);
});

// The distance from one row's top to the next: a row is 90 high and the list leaves a gap of 6.
constexpr float kRowHeight = 96;

}  // namespace

// ---- a row ----

void WarMissionUI::Awake() {
  // A second subscription would run OnClick twice for one tap, so the flag lets the button be
  // wired once only.
  if (wired_ || btn == nullptr) return;
  wired_ = true;
  btn->onClick.Subscribe([this] { OnClick(); }, this);
}

void WarMissionUI::OnDestroy() {
  // The button may be destroyed before this component, so it is checked before it is touched.
  if (btn != nullptr && !btn->destroyed()) btn->onClick.UnsubscribeOwner(this);
}

void WarMissionUI::Init(const WarMission* mission) {
  // An inactive row is left as it is, neither filled nor returned to the pool; the row must be
  // active under active parents first.
  if (!gameObject()->activeInHierarchy()) return;
  if (mission == nullptr) {
    GameObjectPool::Instance()->Collect(gameObject());
    return;
  }
  currnet = *mission;
  if (diffcult) diffcult->text = currnet.difficulties;
  if (missionName) missionName->text = currnet.missionName;
  if (battleForce) battleForce->text = FormatEx::Format(warmission::BattleForce(currnet));
  if (amount) amount->text = FormatEx::Format(warmission::Amount(currnet));
  const bool isLegacy = currnet.warRewardType == WarRewardType::Legacy;
  if (legacy) legacy->SetActive(isLegacy);
  // Every kind except Legacy shows the coin, including an offer without a reward kind.
  if (coin) coin->SetActive(!isLegacy);
  Refresh(mission);
}

void WarMissionUI::Refresh(const WarMission* now) {
  // The row's offer in the list as it stands now (its time goes down there).
  if (now == nullptr) {
    // Without a break the last matching entry wins when several offers are identical.
    for (const WarMission& m : EnemytroopManager::missions())
      if (warmission::SameOffer(m, currnet)) now = &m;
  }
  // The entry passed in is checked as well, so another offer's time never lands on this row;
  // without a match the time last held is written again.
  if (now != nullptr && warmission::SameOffer(*now, currnet)) currnet.timeLefe = now->timeLefe;
  if (timeLeft) timeLeft->text = warmission::TimeLeft(currnet);
}

void WarMissionUI::OnClick() {
  // Any refusal, whatever its reason, ends in the not-enough-troops message, with no click sound
  // and no change of panel.
  if (!militarycmd::AcceptWarOffer(currnet).ok) {
    TroopPanel::Instance()->NotEnoughTroop();
    return;
  }
  if (SoundManager* sound = SoundManager::InstanceIfAny()) sound->PlayCellClick();
  TroopPanel::Instance()->MissionSelece();
}

// ---- the window ----

std::string AtWarWindow::NextReportText(int32_t seconds) {
  // Time still to come is rounded up: 1 and 60 seconds both read 1 minute, 61 reads 2. Zero gives
  // 0, and a negative time is cut towards zero, so -90 gives -1.
  const int32_t minutes = seconds > 0 ? (seconds + 59) / 60 : -((-seconds) / 60);
  return "下一次情报大概 " + std::to_string(minutes) + " 分钟以后";
}

void AtWarWindow::Awake() {
  EnemytroopManager* m = EnemytroopManager::InstanceIfAny();
  if (m == nullptr) return;
  // The rows are rebuilt only when an offer was removed; an ordinary tick just renews the time
  // texts. A closed window ignores ticks, since opening it rebuilds the list.
  m->OnOffersTicked.Subscribe([this](bool removed) {
    if (!OpenSelf()) return;
    if (removed) Show();
    Refresh();
  }, this);
  m->OnOffersShown.Subscribe([this] { if (OpenSelf()) Show(); }, this);
}

void AtWarWindow::OnDestroy() {
  // The handlers capture this window, so they must be gone before it is, or the manager's next
  // tick would call into a destroyed object.
  if (EnemytroopManager* m = EnemytroopManager::InstanceIfAny()) {
    m->OnOffersTicked.UnsubscribeOwner(this);
    m->OnOffersShown.UnsubscribeOwner(this);
  }
  WindowUI::OnDestroy();
}

void AtWarWindow::WindowInit() {
  WindowUI::WindowInit();
  SetOpenBtn(warButton);
  if (EnemytroopManager* m = EnemytroopManager::InstanceIfAny()) m->warWindow = this;
}

void AtWarWindow::WindowOpen() {
  // The window is activated before Show fills it, because a row's Init does nothing while any of
  // its parents is inactive.
  gameObject()->SetActive(true);
  if (warButton != nullptr) {
    warButton->gameObject()->transform.localScale = {1.2f, 1.2f};
    warButton->interactable = false;
  }
  WindowUI::WindowOpen();
  Show();
}

void AtWarWindow::WindowClose() {
  if (warButton != nullptr) {
    warButton->gameObject()->transform.localScale = {1, 1};
    warButton->interactable = true;
  }
}

void AtWarWindow::Show() {
  if (!OpenSelf()) return;
  // The row pointers are dropped together with the rows handed to the pool, so Refresh never
  // writes to a row that has been collected.
  allMission.clear();
  if (root != nullptr) GameObjectPool::Instance()->CollectChildren(root);
  const std::vector<WarMission>& list = EnemytroopManager::missions();
  if (list.empty()) {
    if (notEnoughTroop) notEnoughTroop->SetActive(true);
    // The time to the next report appears only while there are no offers; otherwise this text is
    // blanked below.
    if (timeLeft) timeLeft->text = NextReportText(EnemytroopManager::nextRefreshTime());
    return;
  }
  if (notEnoughTroop) notEnoughTroop->SetActive(false);
  if (timeLeft) timeLeft->text = "";
  for (size_t i = 0; i < list.size(); ++i) {
    if (root == nullptr || rowTemplate == nullptr) break;
    engine::SceneObject* o = GameObjectPool::Instance()->Create(rowTemplate, root);
    if (o == nullptr) continue;
    ui::Place(o, {0, 0, engine::CanvasRectOf(root).w, kRowHeight - 6});
    auto* row = o->GetComponent<WarMissionUI>();
    if (row == nullptr) continue;
    row->Init(&list[i]);
    allMission.push_back(row);
  }
  if (root != nullptr) LayoutScrollList(root, 6);  // rows kRowHeight apart
}

void AtWarWindow::Refresh() {
  // The rows stand in the list's order (the list is rebuilt whenever an offer leaves it), so one walk of
  // the list finds every row's offer.
  const std::vector<WarMission>& list = EnemytroopManager::missions();
  // The search resumes after the last match, so two identical offers each get their own entry
  // rather than both taking the first one's time.
  size_t next = 0;
  for (WarMissionUI* row : allMission) {
    if (row == nullptr || !row->gameObject()->activeInHierarchy()) continue;
    // A failed search leaves next where it was: with rows A, B, C and a list of A, C, the row B
    // finds nothing and C is still found at 1.
    size_t at = next;
    while (at < list.size() && !warmission::SameOffer(list[at], row->currnet)) ++at;
    if (at < list.size()) {
      row->Refresh(&list[at]);
      next = at + 1;
    } else {
      // Passing the row's own copy keeps Refresh from searching the list again, which a null would
      // make it do.
      row->Refresh(&row->currnet);  // its offer left the list: the time it last had stays
    }
  }
}
