// Generals: the leader's tactics, recruiting, the cards, the generals' window and the detail window.
#include "progression/general_window.h"

#include <algorithm>

#include "core/game_data.h"
#include "core/game_object_pool.h"
#include "core/player_info.h"
#include "engine/process_state.h"
#include "engine/ui_build.h"
#include "progression/charac_mgr.h"
#include "progression/official_cmd.h"
#include "progression/official_manager.h"
#include "progression/progression_ui.h"
#include "progression/recruit_draws.h"
#include "shell/localization.h"
#include "shell/sound_manager.h"
#include "shell/window_controls.h"

namespace ui = engine::ui;
using progui::Label;
using progui::SetText;

namespace {

// Both instance pointers are statics and outlive the scene that held the windows, so the State
// reset nulls them; a later run then finds no pointer to a destroyed window. The constant exists
// only for the registration its initialiser performs.
const bool kReset = engine::RegisterReset(engine::ResetStage::State, "the generals' window instances", [] {
  GeneralWindow::I = nullptr;
  GeneralDetial::I = nullptr;
});

}  // namespace

// Returns a copy, so the caller's list stays as it was if the general is dismissed afterwards. All
// the general's ids are passed on, not just the three a card has room for.
std::vector<std::string> LeadingGeneralTactics() {
  const GameData& d = GameData::I();
  if (d.currentGeneral.empty()) return {};
  const General* leader = d.allGenerals.find(d.currentGeneral);
  return leader != nullptr ? leader->tacticID : std::vector<std::string>{};
}

// Out-of-range values move to the nearer end: 7 becomes 4, -1 becomes 0, and 3 stays. No other
// field is touched.
void ClampGeneral(General& general) { general.rarity = std::clamp(general.rarity, 0, 4); }

namespace {

// Cards are cloned from a template, so each pointer into the template is mapped through m to its
// counterpart in the clone; an unmapped one would not lead to the clone's own elements. A new
// element pointer in GeneralCell needs a line here. current and wired_ are left out because Show
// sets them per card.
const bool kCellCopy =
    ComponentCopy::Register<GeneralCell>([](const GeneralCell& f, GeneralCell& t, const CloneMap& m) {
      t.icon = m(f.icon);
      t.generalName = m(f.generalName);
      for (int i = 0; i < GeneralCell::kTactics; ++i) {
        t.tactics[i] = m(f.tactics[i]);
        t.tacticNames[i] = m(f.tacticNames[i]);
      }
      t.btn = m(f.btn);
      t.isLead = m(f.isLead);
    });

// Shared by the card template and the holder in the recruit overlay, so the drawn card fits its
// place there.
constexpr float kCellHeight = 110;

}  // namespace

// ---- the card ----

void GeneralCell::Show(const General& general) {
  // Pooled cards go through Show many times; the flag keeps the press subscribed once, as a second
  // subscription would run OnClick twice per press.
  if (!wired_ && btn != nullptr) {
    wired_ = true;
    btn->onClick.Subscribe([this] { OnClick(); }, this);
  }
  // The code is kept rather than a pointer to the general, which could dangle once the general is
  // dismissed.
  current = general.sncCode;
  progui::ShowPicture(icon, general.spriteId);
  SetText(generalName, general.chaName);
  // Every slot is written, even the unused ones, since a reused card still carries its last
  // general's tactics. With two tactics, slots 0 and 1 are filled and slot 2 is hidden with an
  // empty name.
  for (int i = 0; i < kTactics; ++i) {
    const bool has = static_cast<size_t>(i) < general.tacticID.size();
    const std::string id = has ? general.tacticID[static_cast<size_t>(i)] : std::string();
    if (tactics[i] != nullptr) {
      tactics[i]->gameObject()->SetActive(has);
      progui::ShowPicture(tactics[i], id);
    }
    SetText(tacticNames[i], has ? Localization::GetStr(id) : "");
  }
  // currentGeneral is empty when nobody leads, so without the first test a general with an empty
  // code would be marked as leader.
  if (isLead != nullptr) isLead->SetActive(!general.sncCode.empty() && general.sncCode == GameData::I().currentGeneral);
}

void GeneralCell::OnClick() {
  SoundManager::Instance()->PlayCellClick();
  // Looked up afresh, so the detail shows the present record; if the general is no longer held,
  // the press only makes its sound.
  const General* g = GameData::I().allGenerals.find(current);
  if (g != nullptr && GeneralDetial::I != nullptr) GeneralDetial::I->Show(*g);
}

void GeneralCell::OnDestroy() {
  // The handler captures this, so it must go before the card does. The button may already have
  // been destroyed first, hence the check.
  if (btn != nullptr && !btn->destroyed()) btn->onClick.UnsubscribeOwner(this);
}

// ---- the generals' window ----

bool GeneralWindow::CanRecrew() { return progcmd::CanRecruitGeneral(); }

// Runs on every opening, not just the first: the base call and the instance pointer are repeated,
// while wired_ limits the subscriptions to one round.
void GeneralWindow::WindowInit() {
  WindowUI::WindowInit();
  I = this;
  if (wired_) return;
  wired_ = true;
  if (recrewBtn != nullptr) recrewBtn->onClick.Subscribe([this] { Recrew(); }, this);
  if (enterBtn != nullptr) enterBtn->onClick.Subscribe([this] { CloseRecrew(); }, this);
}

void GeneralWindow::OnDestroy() {
  WindowUI::OnDestroy();
  // Only the window currently registered clears the pointer, so destroying an older one leaves a
  // newer one reachable.
  if (I == this) I = nullptr;
}

void GeneralWindow::Init() {
  if (root != nullptr) GameObjectPool::Instance()->CollectChildren(root);
}

void GeneralWindow::Refresh() { progui::SetInteractable(recrewBtn, CanRecrew(), progui::kGreen); }

// Serves as the redraw as well as the opening: recruiting, closing the overlay, dismissing and a
// change of leader all come back here, and everything shown is read again from GameData.
void GeneralWindow::WindowOpen() {
  WindowInit();
  gameObject()->SetActive(true);
  // The old cards must leave before the loop below adds new ones, or each redraw would list the
  // generals again.
  Init();
  Refresh();
  WindowUI::WindowOpen();
  const GameData& d = GameData::I();
  SetText(currentPresige, std::to_string(d.officalData.prestige));
  SetText(generalCount, std::to_string(d.allGenerals.size()) + "/" + std::to_string(PlayerInfo::GENERAL_LIMIT));
  if (root == nullptr || cardTemplate == nullptr) return;
  GameObjectPool* pool = GameObjectPool::Instance();
  for (const auto& [code, general] : d.allGenerals)
    if (engine::SceneObject* card = pool->Create(cardTemplate, root))
      if (auto* cell = card->GetComponent<GeneralCell>()) {
        cell->Show(general);
        // A pooled card may last have been used in the recruit overlay, which switches its button
        // off, so it is switched on again here.
        cell->SetIntercative(true);
      }
  // Comes after the loop, when all the cards are already under root.
  LayoutScrollList(root, 4);
}

void GeneralWindow::WindowClose() {
  // The overlay is hidden along with the window, so it does not reappear at the next opening. Its
  // card stays in place until the next recruit collects it.
  if (recrewMask != nullptr) recrewMask->SetActive(false);
  SoundManager::Instance()->PlayCellClick();
}

void GeneralWindow::Recrew() {
  General general;
  // On failure nothing is shown or played; the button is merely brought in line with the present
  // state. On success the command has filled in general for the card below.
  if (!progcmd::RecruitGeneral(&general).ok) {
    Refresh();
    return;
  }
  SoundManager::Instance()->PlayRecrew();
  if (recrewMask != nullptr) {
    recrewMask->SetActive(true);
    // Later siblings draw on top, so the overlay covers the rest of the panel.
    MoveToLastSibling(recrewMask);
  }
  if (enterBtn != nullptr) enterBtn->gameObject()->SetActive(true);
  GameObjectPool* pool = GameObjectPool::Instance();
  if (recrewRoot != nullptr && cardTemplate != nullptr) {
    // Closing the window with the overlay up leaves the previous card here; collecting first keeps
    // the holder to a single card.
    pool->CollectChildren(recrewRoot);
    if (engine::SceneObject* card = pool->Create(cardTemplate, recrewRoot))
      if (auto* cell = card->GetComponent<GeneralCell>()) {
        cell->Show(general);
        // Show wires the press on this card too, so its button is disabled to keep the detail from
        // opening from the overlay.
        cell->SetIntercative(false);
      }
  }
  // Rebuilds the list behind the overlay, with the new general, the reduced prestige and the
  // recruit button judged anew.
  WindowOpen();
}

void GeneralWindow::CloseRecrew() {
  if (recrewMask != nullptr) recrewMask->SetActive(false);
  // Collected before the list is rebuilt, so the pool can hand this card out again.
  if (recrewRoot != nullptr) GameObjectPool::Instance()->CollectChildren(recrewRoot);
  WindowOpen();
  SoundManager::Instance()->PlayCellClick();
}

// ---- the detail ----

void GeneralDetial::WindowInit() {
  WindowUI::WindowInit();
  I = this;
  if (wired_) return;
  wired_ = true;
  if (equip != nullptr) equip->onClick.Subscribe([this] { Equip(); }, this);
  if (disEquip != nullptr) disEquip->onClick.Subscribe([this] { DisEquip(); }, this);
  if (dismiss != nullptr) dismiss->onClick.Subscribe([this] { Dissmiss(); }, this);
}

void GeneralDetial::WindowClose() {
  if (deitial != nullptr) deitial->SetActive(false);
}

void GeneralDetial::OnDestroy() {
  WindowUI::OnDestroy();
  if (I == this) I = nullptr;
}

void GeneralDetial::Show(const General& general) {
  WindowInit();
  const bool leads = !general.sncCode.empty() && general.sncCode == GameData::I().currentGeneral;
  // The holder and the other button occupy the same spot in the panel, so exactly one of them is
  // active: appoint for a general who does not lead, step down for the leader.
  if (equipedMask != nullptr) equipedMask->SetActive(!leads);
  if (disEquip != nullptr) disEquip->gameObject()->SetActive(leads);
  // The three action buttons work on this code, so it has to match the general being displayed.
  current = general.sncCode;
  Open();
  // WindowClose switches the inner panel off separately from the window object, so each showing
  // has to switch it back on.
  if (deitial != nullptr) deitial->SetActive(true);
  SetText(generalName, general.chaName);
  progui::ShowPicture(generalICon, general.spriteId);
  // Every row is written, so a general with fewer tactics shows none of the last one's; ids past the rows
  // are not shown.
  for (int i = 0; i < kTactics; ++i) {
    std::optional<TacticText> tactic;
    // The lookup is tested first because calling an empty std::function throws. A missing lookup,
    // a missing id and an unknown id all leave tactic empty, which blanks the row.
    if (static_cast<size_t>(i) < general.tacticID.size() && tactics) tactic = tactics(general.tacticID[static_cast<size_t>(i)]);
    SetText(tacticName[i], tactic ? tactic->name : "");
    SetText(tacticDes[i], tactic ? tactic->des : "");
    if (tacticIcon[i] != nullptr) {
      tacticIcon[i]->gameObject()->SetActive(tactic.has_value());
      progui::ShowPicture(tacticIcon[i], tactic ? tactic->picture : "");
    }
  }
}

void GeneralDetial::Equip() {
  SoundManager::Instance()->PlayCellClick();
  // Listeners hear only of an appointment that succeeded; the window closes either way.
  if (progcmd::LeadGeneral(current).ok) OnEquip.Invoke();
  Close();
}

void GeneralDetial::DisEquip() {
  SoundManager::Instance()->PlayCellClick();
  // An empty code stands for no leader, the same reading LeadingGeneralTactics relies on.
  progcmd::LeadGeneral("");
  OnEquip.Invoke();
  Close();
}

void GeneralDetial::Dissmiss() {
  SoundManager::Instance()->PlayCellClick();
  // The lead is given up (and heard) before the general leaves.
  if (!current.empty() && GameData::I().currentGeneral == current && progcmd::LeadGeneral("").ok) OnEquip.Invoke();
  // The list is redrawn only if the general really left. Dismissing the leader can redraw it
  // twice: once through OnEquip for the lost mark, then here for the removed card.
  if (progcmd::DismissGeneral(current).ok && GeneralWindow::I != nullptr) GeneralWindow::I->WindowOpen();
  Close();
}

// ---- builders ----

namespace {

// Builds the one card the pool copies for both the list and the overlay. Pointers set here reach
// the copies only through the registration of GeneralCell above.
engine::SceneObject* MakeCellTemplate(engine::SceneObject* parent) {
  const ColorMgr* colors = ColorMgr::Instance();
  engine::Button* b = progui::BlankButton(parent, "GeneralCell", {0, 0, 660, kCellHeight}, progui::kRow);
  engine::SceneObject* o = b->gameObject();
  auto* cell = o->AddComponent<GeneralCell>();
  cell->btn = b;
  cell->icon = ui::MakePanel(o, "Icon", {12, 12, 86, 86}, Color::FromBytes(0x7A, 0x5C, 0x48));
  // The picture takes no pointer hits itself, leaving presses to the card's button.
  cell->icon->raycastTarget = false;
  cell->generalName = Label(o, "Name", {110, 8, 380, 44}, 28);
  for (int i = 0; i < GeneralCell::kTactics; ++i) {
    // Slots start at x 110, 290 and 470; the last name runs from 510 to 646, inside the card's
    // width of 660.
    const float x = 110 + i * 180.0f;
    cell->tactics[i] =
        ui::MakePanel(o, "Tactic" + std::to_string(i + 1), {x, 62, 36, 36}, Color::FromBytes(0x5B, 0x8D, 0xC9));
    cell->tactics[i]->raycastTarget = false;
    cell->tacticNames[i] = Label(o, "TacticName" + std::to_string(i + 1), {x + 40, 62, 136, 36}, 18, colors->blueText);
  }
  engine::Image* lead = ui::MakePanel(o, "Lead", {560, 10, 90, 36}, Color::FromBytes(0xB8, 0x86, 0x1E));
  lead->raycastTarget = false;
  ui::MakeText(lead->gameObject(), "Text", {0, 0, 90, 36}, "统帅", 20, Color::white());
  cell->isLead = lead->gameObject();
  o->SetActive(false);
  return o;
}

GeneralDetial* MakeDetail(engine::SceneObject* parent) {
  const ColorMgr* colors = ColorMgr::Instance();
  engine::SceneObject* o = parent->scene()->CreateObject("GeneralDetial", parent);
  ui::Fill(o);
  auto* w = o->AddComponent<GeneralDetial>();
  w->setLastSbilingOnOpen = true;
  // Created before the panel, so it fills the space behind it.
  ui::Fill(ui::MakePanel(o, "Shade", {0, 0, 0, 0}, progui::kShade)->gameObject());
  engine::SceneObject* d = ui::MakePanel(o, "Panel", {40, 260, 640, 760}, progui::kPanel)->gameObject();
  w->deitial = d;
  w->generalICon = ui::MakePanel(d, "Icon", {20, 20, 120, 120}, Color::FromBytes(0x7A, 0x5C, 0x48));
  w->generalICon->raycastTarget = false;
  w->generalName = Label(d, "Name", {160, 20, 460, 60}, 34, colors->goldText);
  progui::Caption(d, "TacticsCaption", {160, 90, 300, 40}, "战术");
  for (int i = 0; i < GeneralDetial::kTactics; ++i) {
    // Rows start at y 160, 300 and 440; the last description ends at 570, above the buttons at
    // 600.
    const float y = 160 + i * 140.0f;
    w->tacticIcon[i] =
        ui::MakePanel(d, "TacticIcon" + std::to_string(i + 1), {20, y, 64, 64}, Color::FromBytes(0x5B, 0x8D, 0xC9));
    w->tacticIcon[i]->raycastTarget = false;
    w->tacticName[i] = Label(d, "TacticName" + std::to_string(i + 1), {100, y, 520, 40}, 26, colors->blueText);
    w->tacticDes[i] = Label(d, "TacticDes" + std::to_string(i + 1), {100, y + 40, 520, 90}, 20, Color::white(),
                            engine::TextAnchor::UpperLeft);
  }
  w->equipedMask = ui::MakeObject(d, "EquipHolder", {20, 600, 290, 70});
  w->equip = ui::MakeButton(w->equipedMask, "Equip", {0, 0, 290, 70}, "任命为统帅", progui::kGreen, 26);
  w->disEquip = ui::MakeButton(d, "DisEquip", {20, 600, 290, 70}, "解除统帅", progui::kBlue, 26);
  w->dismiss = ui::MakeButton(d, "Dismiss", {330, 600, 290, 70}, "解雇", progui::kRed, 26);
  w->exitBtn = ui::MakeButton(d, "Exit", {20, 680, 600, 60}, "关闭", progui::kGrey, 26);
  // The inherited field gets the same button, as this class's own WindowInit subscribes nothing to
  // it.
  w->exitButton = w->exitBtn;
  o->SetActive(false);
  return w;
}

}  // namespace

// Returns only the list window; the detail is reached through its instance pointer. Its tactics
// lookup is not set here, so its tactic rows stay blank until one is assigned.
GeneralWindow* MakeGeneralWindows(engine::SceneObject* parent) {
  const ColorMgr* colors = ColorMgr::Instance();
  engine::SceneObject* o = parent->scene()->CreateObject("GeneralWindow", parent);
  ui::Fill(o);
  auto* w = o->AddComponent<GeneralWindow>();
  w->setLastSbilingOnOpen = true;
  engine::SceneObject* panel = ui::MakePanel(o, "Panel", {0, 0, 0, 0}, progui::kPanel)->gameObject();
  ui::Fill(panel, 10, 60, 10, 60);
  w->exit = progui::Header(panel, "将军");
  w->exitButton = w->exit;
  progui::Caption(panel, "PrestigeCaption", {20, 80, 70, 44}, "威望");
  w->currentPresige = Label(panel, "Prestige", {90, 80, 130, 44}, 26, colors->goldText);
  progui::Caption(panel, "CountCaption", {230, 80, 70, 44}, "将军");
  w->generalCount = Label(panel, "Count", {300, 80, 120, 44}, 26);
  w->recrewBtn = ui::MakeButton(panel, "Recrew", {20, 134, 220, 60}, "招募将军", progui::kGreen, 26);
  Label(panel, "CostCaption", {250, 134, 300, 60}, 22, colors->grayText, engine::TextAnchor::MiddleLeft,
        "消耗威望 " + std::to_string(GeneralWindow::kRecrewCost));
  w->root = progui::ScrollView(panel, "List", {20, 210, 660, 930});
  // Placed under the panel and not under root, because Init collects root's children and would
  // take the template with them.
  w->cardTemplate = MakeCellTemplate(panel);

  engine::SceneObject* mask = progui::MakeShade(panel, "RecrewMask");
  w->recrewMask = mask;
  engine::SceneObject* box = ui::MakePanel(mask, "Box", {20, 300, 660, 400}, progui::kPanel)->gameObject();
  Label(box, "Title", {0, 20, 660, 60}, 32, colors->goldText, engine::TextAnchor::MiddleCenter, "招募到新的将军");
  w->recrewRoot = ui::MakeObject(box, "Card", {0, 110, 660, kCellHeight});
  w->enterBtn = ui::MakeButton(box, "Enter", {180, 280, 300, 70}, "确定", progui::kBlue, 28);

  // A sibling of the list window rather than its child, so its visibility does not depend on that
  // window's object.
  GeneralDetial* detail = MakeDetail(parent);
  // The leader's mark on the cards follows a change made in the detail.
  detail->OnEquip.Subscribe(
      [ref = engine::Ref<GeneralWindow>(w)] {
        // The weak reference gives null once the window is destroyed, and the OpenSelf test keeps
        // a change of leader from opening a closed list.
        if (GeneralWindow* win = ref.get(); win != nullptr && win->OpenSelf()) win->WindowOpen();
      },
      w);
  // Set at build time because a card press reaches the detail only through this pointer, while
  // WindowInit, which also sets it, first runs inside Show.
  GeneralDetial::I = detail;
  GeneralWindow::I = w;
  o->SetActive(false);
  return w;
}
