// The legacy window with its bonus rows and sell panel, and the achievement window.
#include "progression/legacy_window.h"

#include <algorithm>

#include "city/city_math.h"
#include "city/res_mgr.h"
#include "core/format_ex.h"
#include "core/game_data.h"
#include "core/helpers.h"
#include "engine/ui_build.h"
#include "progression/age_manager.h"
#include "progression/legacy.h"
#include "progression/legacy_cmd.h"
#include "shell/sound_manager.h"
#include "progression/progression_ui.h"
#include "shell/window_controls.h"

namespace ui = engine::ui;

namespace {

// The progression windows' one palette.
using progui::kGrey;
using progui::kPanel;
using progui::kRow;
const Color& kBuy = progui::kGreen;
const Color& kSell = progui::kRed;
constexpr float kRowHeight = 88;

// A missing label is skipped, so a row or window can be filled even when one of its text fields
// was never set.
void SetText(engine::Text* t, const std::string& s) {
  if (t != nullptr) t->text = s;
}

engine::Text* Label(engine::SceneObject* parent, const std::string& name, const engine::Rect& r, int size,
                    Color color = Color::white(), const std::string& text = "") {
  engine::Text* t = ui::MakeText(parent, name, r, text, size, color, engine::TextAnchor::MiddleLeft);
  t->wrap = false;
  return t;
}

/// A fraction as a whole percentage ("5%").
std::string Percent(float fraction) { return std::to_string(citymath::RoundI64(fraction * 100.0f)) + "%"; }

// Used only as the sort key of the rows. A resource that the age table does not list, or a scene
// without an AgeManager, gives 0, so such a resource sorts along with the first age.
int AgeOf(const std::string& resID) {
  if (AgeManager* ages = AgeManager::InstanceIfAny())
    if (const AgeType* a = ages->resourceAgeTypes.find(resID)) return static_cast<int>(*a);
  return 0;
}

}  // namespace

// ---- a bonus row ----

void ResourcesFixUI::Init(const ResourceFix& fix, const std::string& id, float additional, int64_t cost,
                          std::function<void()> handler) {
  // The handler is kept apart from the figures because OnClick runs the four-argument Init again
  // after a purchase and must not lose it.
  clickHandler = std::move(handler);
  Init(fix, id, additional, cost);
}

// Stores the figures and writes them to the labels, but leaves the button alone: CheckLegacyPoint
// has to follow, as it judges by the cost and level stored here. With a bonus of 0.05 and a step
// of 0.05 the row reads "5%" now and "10%" next.
void ResourcesFixUI::Init(const ResourceFix& fix, const std::string& id, float additional, int64_t cost) {
  resourceFix1 = fix;
  resID = id;
  addtionalAmount = additional;
  legacyCost = cost;
  SetText(currentFix, Percent(fix.fixAmount));
  SetText(level, std::to_string(fix.level));
  SetText(resourcesType, ResMgr::GetResName(id));
  SetText(nextFix, Percent(fix.fixAmount + additional));
  SetText(legacyCostText, FormatEx::Format(cost));
}

void ResourcesFixUI::CheckLegacyPoint() {
  const bool on = Legacy::legacyPoint() >= legacyCost && resourceFix1.level < Legacy::kMaxResourceLevel;
  // Set before the early return below, because the reason can change while the button stays grey.
  // The level cap goes first: at the top level more points would not help.
  if (upgradeButton != nullptr)
    upgradeButton->refusal = resourceFix1.level >= Legacy::kMaxResourceLevel ? "已达最高等级" : "传承点数不足";
  // The background is repainted only when the state flips, so this relies on the row being made
  // with a button whose colour matches its state.
  if (upgradeButton == nullptr || upgradeButton->interactable == on) return;
  upgradeButton->interactable = on;
  if (auto* bg = upgradeButton->gameObject()->GetComponent<engine::Image>()) bg->color = on ? kBuy : kGrey;
}

void ResourcesFixUI::OnClick() {
  // The command judges the purchase again, whatever the button showed. When it refuses, the row
  // keeps its figures and no sound is played.
  if (!progcmd::BuyResourceFix(resID).ok) return;
  if (SoundManager* sound = SoundManager::InstanceIfAny()) sound->PlayUpgradeSound();
  // The purchase changed the level and the price, so both are read back from Legacy. This must
  // come before the handler, which judges the button by the stored cost and level.
  Init(Legacy::GetFix(resID), resID, Legacy::Instance()->resourcesAddtional, Legacy::GetLegacyCost(resID));
  if (clickHandler) clickHandler();
}

// ---- the legacy window ----

void LegacyWindow::Build() {
  // Build is called from MakeLegacyWindow, Awake and ShowResourcesFix, so the panel pointer marks
  // the work as done. Without this check a later call would lay a second set of controls over the
  // first.
  if (panel != nullptr) return;
  engine::SceneObject* self = gameObject();
  if (self->GetComponent<engine::RectTransform>() == nullptr) ui::Fill(self);
  const ColorMgr* colors = ColorMgr::Instance();
  panel = ui::MakePanel(self, "Panel", {0, 0, 0, 0}, kPanel)->gameObject();
  ui::Fill(panel, 10, kWindowTop, 10, 60);
  Label(panel, "Title", {20, 10, 300, 60}, 36, colors->goldText, "传承");
  exitButton = ui::MakeButton(panel, "Exit", {580, 10, 100, 60}, "关闭", kGrey, 26);
  Label(panel, "PointCaption", {20, 80, 140, 40}, 24, Color::white(), "传承点数：");
  curentLegacy = Label(panel, "CurentLegacy", {160, 80, 200, 40}, 24, colors->goldText);
  kyButton = ui::MakeButton(panel, "KyButton", {20, 136, 140, 48}, "我的文明", kGrey, 22);
  achievementButton = ui::MakeButton(panel, "Achievements", {300, 136, 120, 48}, "成就", kGrey, 22);
  supportButton = ui::MakeButton(panel, "Support", {430, 136, 120, 48}, "支持奖励", kGrey, 22);
  sellButton = ui::MakeButton(panel, "Sell", {560, 136, 120, 48}, "出售文明", kSell, 22);
  sellButton->onClick.Subscribe([this] { OnOpenSellPanel(); }, this);

  // The height of 0 is a placeholder: the Fill below stretches the view with the panel.
  engine::SceneObject* view = ui::MakePanel(panel, "List", {20, 200, 660, 0}, Color::clear())->gameObject();
  ui::Fill(view, 20, 200, 20, 20);  // to the panel's foot, above the chat bar
  // The rows go under this object and not under the view, since it is the content that ListScroll
  // moves. Its height of 800 is only a starting value.
  root = ui::MakeObject(view, "Root", {0, 0, 660, 800});
  view->AddComponent<ListScroll>()->content = root;

  // The sell panel: the points of the sale and its confirm.
  sellPanel = ui::MakePanel(self, "SellPanel", {110, 400, 500, 300}, kRow)->gameObject();
  // The sell panel is a child of the window and a sibling of `panel`, which lets OnOpenSellPanel
  // bring it to the front.
  Label(sellPanel, "Title", {20, 10, 460, 60}, 28, colors->goldText, "出售文明并重新开始？");
  Label(sellPanel, "Caption", {20, 80, 200, 60}, 24, Color::white(), "可获得传承：");
  sellPoint = Label(sellPanel, "SellPoint", {220, 80, 260, 60}, 28, colors->goldText);
  confirmSell = ui::MakeButton(sellPanel, "Confirm", {40, 200, 180, 70}, "确定出售", kSell, 26);
  engine::Button* cancel = ui::MakeButton(sellPanel, "Cancel", {280, 200, 180, 70}, "取消", kGrey, 26);
  // No amount is passed on: by its contract the command credits the points that SellThisKy
  // computed for this panel, so the panel has to be opened through OnOpenSellPanel first.
  confirmSell->onClick.Subscribe([] { progcmd::SellCivilisation(); }, this);
  cancel->onClick.Subscribe([this] { sellPanel->SetActive(false); }, this);
  sellPanel->SetActive(false);
}

void LegacyWindow::Awake() { Build(); }

void LegacyWindow::WindowOpen() {
  WindowInit();
  gameObject()->SetActive(true);
  WindowUI::WindowOpen();
  // The rows are made anew at each opening, because the age, the bonuses and the prices may have
  // changed while the window was closed.
  ShowResourcesFix();
}

void LegacyWindow::ShowResourcesFix() {
  Build();
  std::vector<std::string> ids;
  if (AgeManager* ages = AgeManager::InstanceIfAny()) {
    // The loop counts through the ages as integers and includes the current one: at age 2 it
    // gathers the lists of ages 0, 1 and 2. This needs AgeType values that run on from 0 without
    // gaps.
    const int current = static_cast<int>(GameData::I().currentAge);
    for (int age = 0; age <= current; ++age)
      if (const std::vector<std::string>* list = ages->ageResource.find(static_cast<AgeType>(age)))
        for (const std::string& id : *list)
          if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  }
  // An id listed under several ages was taken once, where it was first met; here it moves to the
  // age that resourceAgeTypes gives it. The sort is stable, so resources of one age keep the order
  // of the lists.
  std::stable_sort(ids.begin(), ids.end(), [](const std::string& a, const std::string& b) { return AgeOf(a) < AgeOf(b); });

  // The loop runs over a copy of the child list, so that destroying a row cannot upset the
  // iteration.
  for (engine::SceneObject* old : std::vector<engine::SceneObject*>(root->children())) engine::Destroy(old);
  // These are plain pointers to the rows just destroyed, so they must be gone before LegacyRefresh
  // walks the list again.
  allFixUI.clear();
  const ColorMgr* colors = ColorMgr::Instance();
  Legacy* legacy = Legacy::Instance();
  for (const std::string& id : ids) {
    engine::SceneObject* o = ui::MakePanel(root, "Fix_" + id, {0, 0, 660, kRowHeight}, kRow)->gameObject();
    auto* row = o->AddComponent<ResourcesFixUI>();
    // The labels are set before Init, which silently skips a null label and would leave that
    // column blank.
    row->resourcesType = Label(o, "Type", {16, 0, 130, kRowHeight}, 24, colors->goldText);
    row->level = Label(o, "Level", {146, 0, 60, kRowHeight}, 22);
    row->currentFix = Label(o, "CurrentFix", {206, 0, 80, kRowHeight}, 22);
    Label(o, "Arrow", {286, 0, 30, kRowHeight}, 22, Color::white(), "→");
    row->nextFix = Label(o, "NextFix", {316, 0, 80, kRowHeight}, 22, colors->blueText);
    row->legacyCostText = Label(o, "Cost", {400, 0, 130, kRowHeight}, 22, colors->goldText);
    row->upgradeButton = ui::MakeButton(o, "Upgrade", {540, 14, 104, 60}, "升级", kBuy, 24);
    row->upgradeButton->onClick.Subscribe([row] { row->OnClick(); }, row);
    // The handler refreshes the whole window and not just this row, because all rows draw on the
    // same points.
    row->Init(Legacy::GetFix(id), id, legacy->resourcesAddtional, Legacy::GetLegacyCost(id), [this] { LegacyRefresh(); });
    allFixUI.push_back(row);
  }
  // Stacked, and the list told its height, so that the wheel and a drag reach every row.
  LayoutScrollList(root, 6);
  // Init left the buttons untouched, so their first state is set here, once all rows are in
  // allFixUI.
  LegacyRefresh();
}

// With 100 points and rows priced 60 and 80 both buttons are live; buying the first leaves 40, and
// this pass turns the second grey.
void LegacyWindow::LegacyRefresh() {
  for (ResourcesFixUI* row : allFixUI) row->CheckLegacyPoint();
  SetText(curentLegacy, FormatEx::Format(Legacy::legacyPoint()));
}

void LegacyWindow::OnOpenSellPanel() {
  // Computed at each opening of the panel, so closing and reopening it brings the figure up to
  // date.
  SetText(sellPoint, FormatEx::Format(static_cast<int64_t>(Legacy::Instance()->SellThisKy())));
  // Later siblings are drawn on top, so the panel comes to lie over the list.
  MoveToLastSibling(sellPanel);
  sellPanel->SetActive(true);
}

// ---- the achievement window ----

void AchivementWindow::Build() {
  if (panel != nullptr) return;
  engine::SceneObject* self = gameObject();
  if (self->GetComponent<engine::RectTransform>() == nullptr) ui::Fill(self);
  const ColorMgr* colors = ColorMgr::Instance();
  panel = ui::MakePanel(self, "Panel", {0, 0, 0, 0}, kPanel)->gameObject();
  ui::Fill(panel, 10, kWindowTop, 10, 60);
  Label(panel, "Title", {20, 10, 300, 60}, 36, colors->goldText, "成就");
  exitButton = ui::MakeButton(panel, "Exit", {580, 10, 100, 60}, "关闭", kGrey, 26);
  // Makes a caption and its value label at the same height and returns only the value label, the
  // one Show writes to later. The lines below step by 60 with labels 50 high, which leaves a gap
  // of 10.
  const auto line = [&](float y, const std::string& name, const std::string& caption) {
    Label(panel, name + "Caption", {20, y, 260, 50}, 26, Color::white(), caption);
    return Label(panel, name, {280, y, 400, 50}, 26, colors->goldText);
  };
  bestKyname = line(90, "BestKyName", "最佳文明：");
  bestKyAmount = line(150, "BestKyAmount", "最佳出售传承：");
  totalSource = line(210, "TotalSource", "累计获得传承：");
  buildAndUpgrade = line(270, "BuildAndUpgrade", "建造与升级：");
  tradeMission = line(330, "TradeMission", "完成订单：");
  win = line(390, "Win", "战斗胜利：");
  lose = line(450, "Lose", "战斗失败：");
  ads = line(510, "Ads", "支持次数：");
}

void AchivementWindow::Awake() { Build(); }

void AchivementWindow::WindowOpen() {
  WindowInit();
  gameObject()->SetActive(true);
  WindowUI::WindowOpen();
  Show();
}

void AchivementWindow::Show() {
  Build();
  const LegacyData& d = Legacy::data();
  // Without a recorded sale that brought points there is no name to show, so the window says
  // "none" and 0.
  if (d.bestKy.legacy <= 0) {
    SetText(bestKyname, "暂无");
    SetText(bestKyAmount, "0");
  } else {
    SetText(bestKyname, d.bestKy.kyName);
    SetText(bestKyAmount, FormatEx::Format(d.bestKy.legacy));
  }
  SetText(buildAndUpgrade, std::to_string(d.buildAndUpgradeCount));
  // The one figure here that comes from its own accessor and not from the record `d`.
  SetText(ads, std::to_string(Legacy::adsCount()));
  SetText(totalSource, FormatEx::Format(d.totalSource));
  SetText(tradeMission, std::to_string(d.tradeMissionCount));
  SetText(win, std::to_string(d.warWinCount));
  SetText(lose, std::to_string(d.warLoseCount));
}

// ---- making them ----

LegacyWindow* MakeLegacyWindow(engine::SceneObject* parent) {
  engine::SceneObject* o = parent->scene()->CreateObject("LegacyWindow", parent);
  ui::Fill(o);
  auto* w = o->AddComponent<LegacyWindow>();
  // Built before it is hidden, so that the caller gets a window whose buttons and labels already
  // exist and can be hooked up before the first opening.
  w->Build();
  o->SetActive(false);
  return w;
}

AchivementWindow* MakeAchivementWindow(engine::SceneObject* parent) {
  engine::SceneObject* o = parent->scene()->CreateObject("AchivementWindow", parent);
  ui::Fill(o);
  auto* w = o->AddComponent<AchivementWindow>();
  w->Build();
  o->SetActive(false);
  return w;
}
