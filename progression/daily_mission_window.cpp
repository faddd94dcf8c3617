// The daily missions window: its layout, the pooled tabs and rows, and a row's claim.
#include "progression/daily_mission_window.h"

#include <algorithm>

#include "core/format_ex.h"
#include "core/game_object_pool.h"
#include "core/helpers.h"
#include "core/notice.h"
#include "engine/ui_build.h"
#include "progression/daily_cmd.h"
#include "progression/daily_mission_mgr.h"
#include "shell/localization.h"
#include "shell/window_controls.h"

namespace ui = engine::ui;

namespace {

// The bool exists for its initialiser, which registers how a row is copied. Each reference goes
// through the clone map, since a plain copy would leave the new row pointing at the template's own
// texts and button. `wired_` and `missionId` are not carried over: a copy subscribes its own press
// and takes its mission in `Show`.
const bool kRowCopy =
    ComponentCopy::Register<DailyMissonContent>([](const DailyMissonContent& f, DailyMissonContent& t, const CloneMap& m) {
      t.content = m(f.content);
      t.amount = m(f.amount);
      t.rewardAmount = m(f.rewardAmount);
      t.button = m(f.button);
    });
const bool kMarkCopy = ComponentCopy::Register<MarkButton>([](const MarkButton& f, MarkButton& t, const CloneMap& m) {
  t.button = m(f.button);
  t.mark = m(f.mark);
});

const Color kPanel = Color::FromBytes(0x2F, 0x35, 0x42);
const Color kRow = Color::FromBytes(0x3D, 0x44, 0x54);
const Color kTab = Color::FromBytes(0x48, 0x6A, 0xA8);
const Color kTabShown = Color::FromBytes(0x3F, 0x9B, 0x4A);
const Color kGrey = Color::FromBytes(0x74, 0x7D, 0x8C);
const Color kMark = Color::FromBytes(0xE0, 0x40, 0x30);
constexpr float kTabWidth = 156;
constexpr float kTabGap = 8;
constexpr float kRowHeight = 88;
constexpr const char* kClaimed = "已完成";

engine::Text* Label(engine::SceneObject* parent, const std::string& name, const engine::Rect& r, int size,
                    Color color = Color::white(), engine::TextAnchor anchor = engine::TextAnchor::MiddleLeft,
                    const std::string& text = "") {
  engine::Text* t = ui::MakeText(parent, name, r, text, size, color, anchor);
  t->wrap = false;
  return t;
}

// Accepts null, so a row or window lacking one of its texts still fills in the others.
void SetText(engine::Text* t, const std::string& s) {
  if (t != nullptr) t->text = s;
}

// Colours the image on the button's own object; without such an image nothing changes.
void Tint(engine::Button* b, Color c) {
  if (b == nullptr) return;
  if (auto* bg = b->gameObject()->GetComponent<engine::Image>()) bg->color = c;
}

/// The claim button greys out while nothing can be claimed.
void SetClaimable(engine::Button* b, bool on) {
  if (b == nullptr) return;
  b->interactable = on;
  b->refusal = "任务未完成或已领取";
  Tint(b, on ? kTabShown : kGrey);
}

}  // namespace

// ---- a row ----

void DailyMissonContent::Show(const DailyMissionAsset& asset) {
  // Subscribes once per row object. Without the flag, each reuse from the pool would add another
  // handler, and one press would try to claim several times.
  if (!wired_ && button != nullptr) {
    wired_ = true;
    button->onClick.Subscribe([this] { OnClick(); }, this);
  }
  // The row keeps the id and not the asset, and `OnClick` looks the mission up again by it.
  missionId = asset.id;
  const DailyMissionData& day = DailyMissionMgr::day();
  SetText(content, "今日“" + Localization::GetStr(ToString(asset.checkType)) + "”达到数量");
  // The counter is not capped at the goal: with 7 counted and 5 needed the row reads "(7/5)".
  SetText(amount, "(" + dailydata::GetCurrent(day, static_cast<int>(asset.checkType)) + "/" +
                      std::to_string(asset.checkAmount) + ")");
  const bool claimed = std::find(day.doneMissionId.begin(), day.doneMissionId.end(), asset.id) != day.doneMissionId.end();
  if (claimed) {
    SetText(rewardAmount, kClaimed);
    SetClaimable(button, false);
  } else {
    SetText(rewardAmount, FormatEx::Format(asset.rewardAmount));
    SetClaimable(button, DailyMissionMgr::IsClaimable(asset));
  }
}

// Claims through the command, which checks the mission again at the moment of the press. A
// successful claim also refreshes the notice marks there, so just this row's button and text are
// left to change.
void DailyMissonContent::OnClick() {
  DailyMissionMgr* mgr = DailyMissionMgr::InstanceIfAny();
  if (mgr == nullptr) return;
  const DailyMissionAsset* asset = mgr->Find(missionId);
  if (asset == nullptr) return;
  if (progcmd::ClaimDaily(missionId).ok) {
    notice::Current().Play(notice::Sound::Reward);
    SetClaimable(button, false);
    SetText(rewardAmount, kClaimed);
    return;
  }
  // The claim was refused, so what the row showed is out of date, for example after the day
  // changed. Drawing it again brings the counter and button in line with the record.
  Show(*asset);
}

// The handler captures this row, so it must go before the row does. The button is a separate
// object and may already be destroyed, hence the check.
void DailyMissonContent::OnDestroy() {
  if (button != nullptr && !button->destroyed()) button->onClick.UnsubscribeOwner(this);
}

// ---- the window ----

void DailyMissionWindow::Build() {
  // Both `MakeDailyMissionWindow` and `Awake` call this; `panel` marks that the layout exists, so
  // the second call does nothing.
  if (panel != nullptr) return;
  engine::SceneObject* self = gameObject();
  if (self->GetComponent<engine::RectTransform>() == nullptr) ui::Fill(self);
  const ColorMgr* colors = ColorMgr::Instance();
  panel = ui::MakePanel(self, "Panel", {0, 0, 0, 0}, kPanel)->gameObject();
  ui::Fill(panel, 10, kWindowTop, 10, 60);
  Label(panel, "Title", {20, 10, 400, 60}, 36, colors->goldText, engine::TextAnchor::MiddleLeft, "每日任务");
  exitButton = ui::MakeButton(panel, "Exit", {580, 10, 100, 60}, "关闭", kGrey, 26);
  buttonRoot = ui::MakeObject(panel, "Tabs", {20, 84, 660, 56});
  rewardType = Label(panel, "RewardType", {20, 150, 660, 40}, 24, colors->goldText);

  engine::SceneObject* view = ui::MakePanel(panel, "List", {20, 200, 660, 780}, Color::clear())->gameObject();
  contentRoot = ui::MakeObject(view, "Root", {0, 0, 660, 780});
  view->AddComponent<ListScroll>()->content = contentRoot;

  // The tab template: a button with its notice mark, hidden, copied by the pool.
  engine::Button* tabButton = ui::MakeButton(self, "MarkButton", {0, 0, kTabWidth, 56}, "任务", kTab, 22);  // titled when shown
  auto* tab = tabButton->gameObject()->AddComponent<MarkButton>();
  tab->button = tabButton;
  tab->mark = ui::MakePanel(tabButton->gameObject(), "Mark", {kTabWidth - 18, 4, 14, 14}, kMark)->gameObject();
  // The mark lies over the button's corner; as a raycast target it would take presses meant for
  // the tab.
  tab->mark->GetComponent<engine::Image>()->raycastTarget = false;
  tab->HideMark();
  tabButton->gameObject()->SetActive(false);
  markButton = tabButton->gameObject();

  // The row template.
  engine::SceneObject* row = ui::MakePanel(self, "DailyMissonContent", {0, 0, 660, kRowHeight}, kRow)->gameObject();
  auto* r = row->AddComponent<DailyMissonContent>();
  r->content = Label(row, "Content", {16, 0, 300, kRowHeight}, 24);
  r->amount = Label(row, "Amount", {316, 0, 120, kRowHeight}, 24, colors->blueText);
  r->rewardAmount = Label(row, "RewardAmount", {436, 0, 100, kRowHeight}, 24, colors->goldText);
  r->button = ui::MakeButton(row, "Claim", {546, 14, 104, 60}, "领取", kTabShown, 24);
  row->SetActive(false);
  contentTemplate = row;
}

void DailyMissionWindow::Awake() { Build(); }

void DailyMissionWindow::WindowOpen() {
  WindowInit();
  gameObject()->SetActive(true);
  WindowUI::WindowOpen();
}

// `tabs_` holds plain pointers to pooled objects, so it is emptied together with handing them
// back; a stale entry would let `SelectTab` tint a tab no longer in use.
void DailyMissionWindow::ClearTabs() {
  tabs_.clear();
  GameObjectPool::Instance()->CollectChildren(buttonRoot);
}

// Returns null when no tab could be made, which the manager's `OnCheck` skips. A tab without a
// button is returned but stays out of `tabs_`, so `SelectTab` can use `tab->button` unchecked.
MarkButton* DailyMissionWindow::AddTab(const std::string& groupID, std::function<void()> onPress) {
  engine::SceneObject* o = GameObjectPool::Instance()->Create(markButton, buttonRoot);
  if (o == nullptr) return nullptr;
  auto* tab = o->GetComponent<MarkButton>();
  if (tab == nullptr || tab->button == nullptr) return tab;
  tabs_.emplace_back(groupID, tab);
  if (auto* label = tab->button->gameObject()->GetComponentInChildren<engine::Text>())
    label->text = Localization::GetStr(groupID);
  // A pooled tab may come back from another group: its old binding goes.
  tab->button->onClick.UnsubscribeOwner(this);
  tab->button->onClick.Subscribe(std::move(onPress), this);
  return tab;
}

// Places tabs in the order they were added, 164 apart: at 0, 164, 328 and so on. Four end at 648,
// within the 660 wide strip.
void DailyMissionWindow::LayoutTabs() {
  float x = 0;
  for (const auto& [group, tab] : tabs_) {
    ui::Place(tab->gameObject(), {x, 0, kTabWidth, 56});
    x += kTabWidth + kTabGap;
  }
}

void DailyMissionWindow::SelectTab(const std::string& groupID) {
  for (const auto& [group, tab] : tabs_) Tint(tab->button, group == groupID ? kTabShown : kTab);
}

void DailyMissionWindow::ClearRows() { GameObjectPool::Instance()->CollectChildren(contentRoot); }

void DailyMissionWindow::AddRow(const DailyMissionAsset& asset, bool claimable) {
  engine::SceneObject* o = GameObjectPool::Instance()->Create(contentTemplate, contentRoot);
  if (o == nullptr) return;
  auto* row = o->GetComponent<DailyMissonContent>();
  if (row == nullptr) return;
  row->Show(asset);
  // `Show` has already set the button from the record; the caller's `claimable` has the last word.
  if (row->button != nullptr) SetClaimable(row->button, claimable);
}

void DailyMissionWindow::LayoutRows() { LayoutScrollList(contentRoot, 6); }

void DailyMissionWindow::ShowRewardType(RewardType type) {
  SetText(rewardType, "奖励类型：" + Localization::GetStr(ToString(type)));
}

// Builds the layout at once and leaves the window inactive until `WindowOpen` switches it on.
DailyMissionWindow* MakeDailyMissionWindow(engine::SceneObject* parent) {
  engine::SceneObject* o = parent->scene()->CreateObject("DailyMissionWindow", parent);
  ui::Fill(o);
  auto* w = o->AddComponent<DailyMissionWindow>();
  w->Build();
  o->SetActive(false);
  return w;
}
