// The technology window: list rows from the pool, the detail with its effects and research, the bonus panel.
#include "progression/tech_window.h"

#include "city/building_info.h"
#include "city/res_mgr.h"
#include "core/format_ex.h"
#include "core/game_object_pool.h"
#include "core/game_time.h"
#include "core/helpers.h"
#include "core/notice.h"
#include "core/player_info.h"
#include "engine/process_state.h"
#include "engine/ui_build.h"
#include "progression/progression_ui.h"
#include "progression/tech_cmd.h"
#include "progression/tech_tree.h"
#include "progression/technology_system.h"
#include "shell/localization.h"
#include "shell/window_controls.h"

namespace ui = engine::ui;

namespace {

// The template's pointers lead to its own labels and button, so each goes through the clone map to
// reach the copy's counterpart. wired_ and cuttent are not carried over: a copy has to subscribe
// to its own button and gets its name from Show.
const bool kButtonCopy =
    ComponentCopy::Register<TechnologyButton>([](const TechnologyButton& f, TechnologyButton& t, const CloneMap& m) {
      t.button = m(f.button);
      t.techName = m(f.techName);
      t.cost = m(f.cost);
      t.ageName = m(f.ageName);
    });
const bool kInfoCopy = ComponentCopy::Register<TechInfoUI>(
    [](const TechInfoUI& f, TechInfoUI& t, const CloneMap& m) { t.des = m(f.des); });
const bool kFixCopy = ComponentCopy::Register<TechResFixUI>([](const TechResFixUI& f, TechResFixUI& t, const CloneMap& m) {
  t.resname = m(f.resname);
  t.rate = m(f.rate);
});

using progui::kBlue;
using progui::kGrey;
using progui::kPanel;
using progui::kRow;
using progui::Label;
using progui::ScrollView;
using progui::SetText;
// The colour the research button is built with, and the one it returns to when the points suffice;
// kGrey replaces it when they do not.
const Color kResearch = progui::kGreen;
// Each of these heights is shared by a row template and its labels, so changing one here keeps the
// two in step.
constexpr float kRowHeight = 84;
constexpr float kInfoHeight = 40;
constexpr float kFixHeight = 56;

// The age's enum name serves as the localization key.
std::string AgeName(AgeType age) { return Localization::GetStr(ToString(age)); }

// The pointer is static and would otherwise outlast the state reset, leaving rows and details
// calling a window that is gone.
const bool kReset =
    engine::RegisterReset(engine::ResetStage::State, "the technology window's instance", [] { TechWindow::Instance = nullptr; });

}  // namespace

// ---- rows ----

void TechnologyButton::Show(const Technology& tech) {
  // Rows are reused from the pool and shown many times. Without the flag every reuse would add
  // another handler, and one press would open the detail several times.
  if (!wired_ && button != nullptr) {
    wired_ = true;
    button->onClick.Subscribe([this] { OnClick(); }, this);
  }
  // Only the name is kept, never the pointer: a refresh of the technology system destroys its
  // Technology objects and makes new ones, while a row may still be on screen.
  cuttent = tech.techNanme;
  SetText(techName, tech.techNanme);
  SetText(cost, FormatEx::Format(tech.cost));
  SetText(ageName, AgeName(tech.age));
}

void TechnologyButton::OnClick() {
  if (TechWindow* w = TechWindow::Instance) w->OnTechButtonClick(cuttent);
}

void TechnologyButton::OnDestroy() {
  // The button may be torn down before this component, so it is asked first.
  if (button != nullptr && !button->destroyed()) button->onClick.UnsubscribeOwner(this);
}

void TechResFixUI::Show(const std::string& resID, float value) {
  SetText(resname, ResMgr::GetResName(resID));
  // The value is a fraction: 0.05 is shown as "5% ".
  SetText(rate, FixedText(value * 100.0f, 0) + "% ");
}

// ---- the detail ----

void TechDetial::Show(const Technology& tech) {
  SetText(techName, tech.techNanme);
  SetText(techDes, tech.techDes);
  SetText(techCost, FormatEx::Format(tech.cost));
  // OnClick researches by this name, so it has to change together with the texts above.
  temp = tech.techNanme;
  GameObjectPool* pool = GameObjectPool::Instance();
  // Hands the rows of the technology shown before back to the pool; otherwise the effects of both
  // would stand in the list.
  pool->CollectChildren(attributeRoot);
  // Levels are counted from 0 but shown from 1, so level 0 reads 等级1. The widening to 64 bits
  // comes before the addition, so even the largest int32 level does not overflow.
  SetText(diffcultDes, AgeName(tech.age) + " " + StageWord(tech.techDiffcult) + " " + "等级" +
                           std::to_string(static_cast<int64_t>(tech.level) + 1));
  for (const auto& attribute : tech.attributes) {
    engine::SceneObject* row = pool->Create(attributeTemplate, attributeRoot);
    if (row == nullptr) continue;
    if (auto* info = row->GetComponent<TechInfoUI>()) SetText(info->des, attribute->GetDes());
  }
  // Placed once all rows exist, since the stacking works on the root's children.
  ui::StackVertical(attributeRoot, 2);
  if (reserchButton != nullptr) {
    // Judged now and not again while the detail stays open; the press checks the points once more.
    reserchButton->interactable = PlayerInfo::currentTech() >= tech.cost;
    // Set whatever the outcome above, so a text left from another technology cannot remain.
    reserchButton->refusal = "科技点不足";
    if (auto* bg = reserchButton->gameObject()->GetComponent<engine::Image>())
      bg->color = reserchButton->interactable ? kResearch : kGrey;
  }
}

// A refused research leaves the detail open and plays no sound. After a success HideDetial
// rebuilds the list, which no longer holds the researched technology.
void TechDetial::OnClick() {
  if (!progcmd::Research(temp).ok) return;
  notice::Current().Play(notice::Sound::CellClick);
  if (TechWindow* w = TechWindow::Instance) w->HideDetial();
}

// ---- the window ----

void TechWindow::Build() {
  // showRoot doubles as the "already built" mark. Awake, WindowInit, Show and MakeTechWindow all
  // call Build, and only the first call gets past this line.
  if (showRoot != nullptr) return;
  engine::SceneObject* self = gameObject();
  // An object that already has a rectangle keeps it; MakeTechWindow, for one, has filled its
  // parent before it calls Build.
  if (self->GetComponent<engine::RectTransform>() == nullptr) ui::Fill(self);
  const ColorMgr* colors = ColorMgr::Instance();
  engine::SceneObject* panel = ui::MakePanel(self, "Panel", {0, 0, 0, 0}, kPanel)->gameObject();
  ui::Fill(panel, 10, 60, 10, 60);

  Label(panel, "Title", {20, 10, 200, 60}, 36, colors->goldText, engine::TextAnchor::MiddleLeft, "科技");
  Label(panel, "PointCaption", {230, 10, 100, 60}, 24, colors->grayText, engine::TextAnchor::MiddleRight, "科技点");
  currentKnologyPoint = Label(panel, "TechPoint", {340, 10, 200, 60}, 30, colors->blueText);
  exitButton = ui::MakeButton(panel, "Exit", {580, 10, 100, 60}, "关闭", kGrey, 26);
  fixButton = ui::MakeButton(panel, "ShowFix", {20, 80, 200, 56}, "研究加成", kBlue, 24);
  treeButton = ui::MakeButton(panel, "ShowTree", {240, 80, 200, 56}, "科技树", kBlue, 24);

  Label(panel, "ListCaption", {20, 146, 400, 40}, 22, colors->grayText, engine::TextAnchor::MiddleLeft, "已发现的科技");
  showRoot = ScrollView(panel, "List", {20, 190, 660, 440});
  // The hint hangs beside the list root, not in it: Show collects all children of showRoot into
  // the pool and would take the hint along.
  techTitle = Label(showRoot->parent(), "Empty", {0, 0, 660, 120}, 26, Color(1, 1, 1, 0.6f),
                    engine::TextAnchor::MiddleCenter, "暂未发现新的科技，提高资源产量会有新的发现")
                  ->gameObject();

  // The lower half: a hint while no detail is open, else the detail.
  detialTitle = Label(panel, "DetailHint", {20, 650, 660, 490}, 26, Color(1, 1, 1, 0.6f),
                      engine::TextAnchor::MiddleCenter, "点击科技查看详情")
                    ->gameObject();
  // Takes the same rectangle as the hint above, so exactly one of the two may be active at a time;
  // Show and OnTechButtonClick switch them as a pair.
  engine::SceneObject* d = ui::MakePanel(panel, "Detail", {20, 650, 660, 490}, kRow)->gameObject();
  detial = d->AddComponent<TechDetial>();
  detial->techName = Label(d, "Name", {20, 10, 620, 50}, 32, colors->goldText);
  detial->diffcultDes = Label(d, "Stage", {20, 60, 620, 40}, 22, colors->blueText);
  detial->techDes = Label(d, "Des", {20, 100, 620, 96}, 22, Color::white(), engine::TextAnchor::UpperLeft);
  Label(d, "CostCaption", {20, 200, 140, 40}, 22, colors->grayText, engine::TextAnchor::MiddleLeft, "研究消耗");
  detial->techCost = Label(d, "Cost", {160, 200, 300, 40}, 26, colors->goldText);
  detial->attributeRoot = ui::MakeObject(d, "Attributes", {20, 246, 620, 150});
  detial->reserchButton = ui::MakeButton(d, "Research", {20, 410, 300, 66}, "研究", kResearch, 28);
  backButton = ui::MakeButton(d, "Back", {340, 410, 300, 66}, "返回", kGrey, 28);
  // The effect template is a child of the detail, not of attributeRoot, because the root's
  // children are collected at each TechDetial::Show.
  engine::SceneObject* info = ui::MakeObject(d, "TechInfoUI", {0, 0, 620, kInfoHeight});
  info->AddComponent<TechInfoUI>()->des = Label(info, "Des", {0, 0, 620, kInfoHeight}, 22, colors->textGreen);
  info->SetActive(false);
  detial->attributeTemplate = info;
  d->SetActive(false);

  // The list row template.
  engine::Button* rowButton = progui::BlankButton(panel, "TechnologyButton", {0, 0, 660, kRowHeight}, kRow);
  // The list row template likewise stays outside showRoot, hidden, and serves only as the source
  // for pool->Create.
  engine::SceneObject* row = rowButton->gameObject();
  auto* tb = row->AddComponent<TechnologyButton>();
  tb->button = rowButton;
  tb->techName = Label(row, "Name", {16, 0, 300, kRowHeight}, 28);
  tb->ageName = Label(row, "Age", {316, 0, 150, kRowHeight}, 22, colors->grayText);
  Label(row, "CostCaption", {466, 0, 60, kRowHeight}, 20, colors->grayText, engine::TextAnchor::MiddleLeft, "花费");
  tb->cost = Label(row, "Cost", {526, 0, 124, kRowHeight}, 24, colors->goldText);
  row->SetActive(false);
  buttonTemplate = row;

  // The bonus panel over the whole window.
  resPanel = ui::MakePanel(panel, "FixPanel", {0, 0, 700, 1160}, Color::FromBytes(0x26, 0x2B, 0x36))->gameObject();
  Label(resPanel, "Title", {20, 10, 400, 60}, 34, colors->goldText, engine::TextAnchor::MiddleLeft, "研究加成");
  fixClose = ui::MakeButton(resPanel, "Close", {580, 10, 100, 60}, "关闭", kGrey, 26);
  resFixRoot = ScrollView(resPanel, "List", {20, 90, 660, 1040});
  // Kept beside resFixRoot for the same reason as the other templates: ShowCurrentFix empties that
  // root first.
  engine::SceneObject* fixRow = ui::MakePanel(resPanel, "TechResFixUI", {0, 0, 660, kFixHeight}, kRow)->gameObject();
  auto* fix = fixRow->AddComponent<TechResFixUI>();
  fix->resname = Label(fixRow, "Res", {20, 0, 320, kFixHeight}, 24);
  fix->rate = Label(fixRow, "Rate", {340, 0, 300, kFixHeight}, 24, colors->textGreen, engine::TextAnchor::MiddleRight);
  fixRow->SetActive(false);
  resFixTemplate = fixRow;
  resPanel->SetActive(false);
  // Only the view's frame is needed here; the technology cells are made at its first Show.
  tree = MakeTechTree(panel);
}

void TechWindow::Awake() {
  Build();
  Instance = this;
}

// Runs at every WindowOpen, not just once, so each step has to bear repeating. Build comes first
// because the subscriptions below use the buttons it makes.
void TechWindow::WindowInit() {
  Build();
  WindowUI::WindowInit();
  Instance = this;
  SubscribeClock();
  // Stops a second opening from subscribing the buttons again, which would run each handler twice
  // per press.
  if (wired_) return;
  wired_ = true;
  fixButton->onClick.Subscribe([this] { ShowCurrentFix(); }, this);
  fixClose->onClick.Subscribe([this] { CloseCurrentFix(); }, this);
  backButton->onClick.Subscribe([this] { HideDetial(); }, this);
  detial->reserchButton->onClick.Subscribe([this] { detial->OnClick(); }, this);
  treeButton->onClick.Subscribe([this] { tree->Show(); }, this);
}

void TechWindow::Start() { SubscribeClock(); }

// Reached from WindowInit and from Start, whichever comes first. When no GameTime exists yet the
// flag stays false, so the next opening tries again.
void TechWindow::SubscribeClock() {
  // The window usually stays hidden, and a hidden object never starts: its set-up subscribes too.
  if (subscribed_) return;
  if (GameTime* t = GameTime::InstanceIfAny()) {
    t->TimePass.Subscribe([this] { RefreshTechPoint(); }, this);
    subscribed_ = true;
  }
}

void TechWindow::OnDestroy() {
  WindowUI::OnDestroy();
  if (GameTime* t = GameTime::InstanceIfAny()) t->TimePass.UnsubscribeOwner(this);
  // Cleared only when it still points here; a window made later may have taken the place already.
  if (Instance == this) Instance = nullptr;
}

// The object must be active before Show: RefreshTechPoint returns at once on a hidden window, and
// the counter would keep its old number until the next clock tick.
void TechWindow::WindowOpen() {
  WindowInit();
  gameObject()->SetActive(true);
  Show();
  WindowUI::WindowOpen();
}

// Puts away the two views that lie over the window, so the next opening starts at the list. An
// open detail needs no care here, as Show closes it.
void TechWindow::WindowClose() {
  if (resPanel != nullptr) resPanel->SetActive(false);
  if (tree != nullptr) tree->Hide();
}

void TechWindow::RefreshTechPoint() {
  // "Open" is the window's object on screen: WindowOpen shows it before it fills the window.
  if (!gameObject()->activeInHierarchy()) return;
  SetText(currentKnologyPoint, FormatEx::Format(PlayerInfo::currentTech()));
}

// Always starts from an empty list and a closed detail, so it serves both for opening and for the
// way back from a detail.
void TechWindow::Show() {
  Build();
  RefreshTechPoint();
  detialTitle->SetActive(true);
  detial->gameObject()->SetActive(false);
  GameObjectPool* pool = GameObjectPool::Instance();
  pool->CollectChildren(showRoot);
  const TechnologySystem* system = TechnologySystem::InstanceIfAny();
  // A missing technology system counts as nothing discovered: the hint appears and the loop is
  // skipped.
  const bool none = system == nullptr || system->allShowenTech.empty();
  techTitle->SetActive(none);
  if (!none) {
    // Rows follow the order of allShowenTech, where new discoveries are appended, so the latest
    // stands last.
    for (const Technology* tech : system->allShowenTech) {
      engine::SceneObject* row = pool->Create(buttonTemplate, showRoot);
      if (row == nullptr) continue;
      if (auto* b = row->GetComponent<TechnologyButton>()) b->Show(*tech);
    }
  }
  LayoutScrollList(showRoot, 6);
}

// Looks the name up among the technologies shown at this moment. If it has left that list since
// the row was made, the press does nothing and the view stays as it is.
void TechWindow::OnTechButtonClick(const std::string& techName) {
  const TechnologySystem* system = TechnologySystem::InstanceIfAny();
  const Technology* tech = system != nullptr ? system->FindShown(techName) : nullptr;
  if (tech == nullptr) return;
  detialTitle->SetActive(false);
  detial->gameObject()->SetActive(true);
  detial->Show(*tech);
}

// The list is made anew rather than just uncovered, because research may have removed an entry
// while the detail was open.
void TechWindow::HideDetial() {
  Show();
  detialTitle->SetActive(true);
  detial->gameObject()->SetActive(false);
}

// Rows are made at each opening from the current sums, one per resource with a bonus entry. The
// panel does not follow changes while it stays open.
void TechWindow::ShowCurrentFix() {
  OnFixShow.Invoke();
  resPanel->SetActive(true);
  GameObjectPool* pool = GameObjectPool::Instance();
  pool->CollectChildren(resFixRoot);
  // Without a system the panel still opens, just with no rows.
  if (const TechnologySystem* system = TechnologySystem::InstanceIfAny()) {
    for (const auto& [resID, value] : system->allresourceFix) {
      engine::SceneObject* row = pool->Create(resFixTemplate, resFixRoot);
      if (row == nullptr) continue;
      if (auto* r = row->GetComponent<TechResFixUI>()) r->Show(resID, value);
    }
  }
  LayoutScrollList(resFixRoot, 4);
}

void TechWindow::CloseCurrentFix() {
  OnFixHide.Invoke();
  resPanel->SetActive(false);
}

// Built while still active, then hidden until WindowOpen. Instance is set here too, so the window
// can be found before it has ever been opened.
TechWindow* MakeTechWindow(engine::SceneObject* parent) {
  engine::SceneObject* o = parent->scene()->CreateObject("TechWindow", parent);
  ui::Fill(o);
  auto* w = o->AddComponent<TechWindow>();
  w->Build();
  TechWindow::Instance = w;
  o->SetActive(false);
  return w;
}
