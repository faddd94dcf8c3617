// The sailing's windows.
#include "military/sail_window.h"

#include <cstdio>

#include "city/res_mgr.h"
#include "core/format_ex.h"
#include "core/game_data.h"
#include "core/game_object_pool.h"
#include "engine/log.h"
#include "engine/ui_build.h"
#include "military/sailling_system.h"
#include "military/war_cmd.h"
#include "shell/localization.h"
#include "shell/massage_window.h"

namespace ui = engine::ui;

namespace {

// The constant exists for its initialiser, which registers the copier during static
// initialisation, before a row is cloned. The template's pointers lead to its own children, so map
// exchanges each for the matching child of the clone; a plain copy would make the new row write
// into the template.
const bool kLineCopy = ComponentCopy::Register<SailLineUI>([](const SailLineUI& from, SailLineUI& to, const CloneMap& map) {
  to.icon = map(from.icon);
  to.sName = map(from.sName);
  to.btn = map(from.btn);
  to.level = map(from.level);
  to.incomeLimit = map(from.incomeLimit);
  to.incomeCurrent = map(from.incomeCurrent);
  to.costLimirt = map(from.costLimirt);
  to.costCurrent = map(from.costCurrent);
});
const bool kBalanceCopy = ComponentCopy::Register<SailBalanceUI>(
    [](const SailBalanceUI& from, SailBalanceUI& to, const CloneMap& map) {
      to.resName = map(from.resName);
      to.amount = map(from.amount);
    });
const bool kLandCopy = ComponentCopy::Register<LandCellUI>([](const LandCellUI& from, LandCellUI& to, const CloneMap& map) {
  to.landSprite = map(from.landSprite);
  to.landName = map(from.landName);
  to.resRoot = map(from.resRoot);
  // Copied as it stands, like choose below, because both are shared between cards and not parts of
  // one. The copier leaves out current and wired_, so a clone wires its own button and gets its
  // land from Show.
  to.resTemplate = from.resTemplate;
  to.onselect = map(from.onselect);
  to.choose = from.choose;
});
const bool kResCopy = ComponentCopy::Register<ResUI>([](const ResUI& from, ResUI& to, const CloneMap& map) {
  to.resIcon = map(from.resIcon);
  to.resName = map(from.resName);
});
// The window and the chosen goods are not copied; Show sets both for each row.
const bool kChoiceCopy = ComponentCopy::Register<SailChooseUI>(
    [](const SailChooseUI& from, SailChooseUI& to, const CloneMap& map) {
      to.resIcon = map(from.resIcon);
      to.sailNeed = map(from.sailNeed);
      to.btn = map(from.btn);
    });

constexpr float kRow = 64;

// Takes a pooled copy of the template and places it as entry i of a vertical list, as wide as the
// parent. The step is h and the height h - 4, leaving a gap of 4: with h 96, entry 2 starts at 192
// and is 92 high. Returns null when the template or parent is not set or the pool gives nothing,
// so callers must check.
engine::SceneObject* Row(engine::SceneObject* templ, engine::SceneObject* parent, int i, float h = kRow) {
  if (templ == nullptr || parent == nullptr) return nullptr;
  engine::SceneObject* o = GameObjectPool::Instance()->Create(templ, parent);
  if (o != nullptr) ui::Place(o, {0, static_cast<float>(i) * h, engine::CanvasRectOf(parent).w, h - 4});
  return o;
}

}  // namespace

// ---- the lines ----

SailSysWindow* SailSysWindow::Instance() {
  // The window is searched for on first use and then kept; while none is found, each call searches
  // again and may return null.
  if (I == nullptr) I = engine::FindObjectOfType<SailSysWindow>();
  return I;
}

void SailSysWindow::WindowInit() {
  // Handed over before the base initialisation, so the base class already finds the button when it
  // runs.
  if (exitBtn.get() != nullptr) exitButton = exitBtn;
  WindowInstance<SailSysWindow>::WindowInit();
  if (s == nullptr) s = SaillingSystem::InstanceIfAny();
  if (s != nullptr) {
    // Removing the old subscription first keeps a repeated initialisation from refreshing several
    // times per pass.
    s->OnSailPass.UnsubscribeOwner(this);
    s->OnSailPass.Subscribe([this] { Refersh(); }, this);
  }
  if (newLineBtn != nullptr) {
    newLineBtn->onClick.UnsubscribeOwner(this);
    newLineBtn->onClick.Subscribe(
        [this] {
          if (lands != nullptr) lands->Open();
        },
        this);
  }
}

void SailSysWindow::OnDestroy() {
  WindowInstance<SailSysWindow>::OnDestroy();
  // Asks for the system again instead of using s, since the stored pointer could belong to a
  // system that is already gone.
  if (SaillingSystem* sys = SaillingSystem::InstanceIfAny()) sys->OnSailPass.UnsubscribeOwner(this);
  if (newLineBtn != nullptr && !newLineBtn->destroyed()) newLineBtn->onClick.UnsubscribeOwner(this);
}

// The refresh comes last because Refersh does nothing until the window counts as open.
void SailSysWindow::WindowOpen() {
  gameObject()->SetActive(true);
  WindowUI::WindowOpen();
  Refersh();
}

// Gives the rows of both lists back to the pool. Refersh calls it before filling, otherwise the
// new rows would be added to the old ones.
void SailSysWindow::Init() {
  GameObjectPool* pool = GameObjectPool::Instance();
  if (currentSailLineRoot != nullptr) pool->CollectChildren(currentSailLineRoot);
  if (infoOVerViewRoot != nullptr) pool->CollectChildren(infoOVerViewRoot);
}

std::string SailSysWindow::EffectiveText(float effectives) {
  // NaN is the one value that differs from itself, so this test turns it into zero: 0.375 gives
  // "37.5%" and NaN gives "0.0%".
  const float v = effectives == effectives ? effectives * 100.0f : 0.0f;
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.1f%%", static_cast<double>(v));
  return buf;
}

void SailSysWindow::Refersh() {
  if (!OpenSelf() || s == nullptr) return;
  Init();
  if (currentSail != nullptr) currentSail->text = FormatEx::Format(s->currentSail);
  if (currentSailEffctive != nullptr) currentSailEffctive->text = EffectiveText(s->effectives);
  int i = 0;
  for (const SailData& line : SaillingSystem::sailDatas())
    if (engine::SceneObject* o = Row(lineTemplate, currentSailLineRoot, i++, 96))
      if (auto* row = o->GetComponent<SailLineUI>()) row->Show(line);
  // The second list counts its rows from the top again.
  i = 0;
  for (const auto& [id, amount] : s->sailResBlance) {
    engine::SceneObject* o = Row(overviewTemplate, infoOVerViewRoot, i++, 40);
    auto* row = o != nullptr ? o->GetComponent<SailBalanceUI>() : nullptr;
    // The index has already moved on, so a row that could not be made leaves an empty place and
    // the later ones keep their positions.
    if (row == nullptr) continue;
    if (row->resName != nullptr) row->resName->text = ResMgr::GetResName(id);
    if (row->amount != nullptr) {
      row->amount->text = FormatEx::Format(amount);
      // A balance of exactly zero counts as good and is shown in green.
      row->amount->color = amount >= 0 ? ColorMgr::Instance()->textGreen : ColorMgr::Instance()->textRed;
    }
  }
}

// Limits come from the line's set income and cost, the current figures from what it has now.
// Picture and name are those of the income's resource; the cost appears as amounts without its
// resource.
void SailLineUI::Show(const SailData& line) {
  if (icon != nullptr) icon->sprite = line.income.resID;
  if (sName != nullptr) sName->text = Localization::GetStr(line.income.resID);
  if (level != nullptr) level->text = FormatEx::Format(line.level);
  if (incomeLimit != nullptr) incomeLimit->text = FormatEx::Format(line.income.amount);
  if (incomeCurrent != nullptr) incomeCurrent->text = FormatEx::Format(line.currentIncome.amount);
  if (costLimirt != nullptr) costLimirt->text = FormatEx::Format(line.cost.amount);
  if (costCurrent != nullptr) costCurrent->text = FormatEx::Format(line.currentCost.amount);
}

// ---- the lands ----

void SelectLandWindow::WindowInit() {
  if (exitBtn.get() != nullptr) exitButton = exitBtn;
  WindowUI::WindowInit();
}

void SelectLandWindow::WindowOpen() {
  gameObject()->SetActive(true);
  WindowUI::WindowOpen();
  Init();
}

void SelectLandWindow::Init() {
  if (landRoot == nullptr) return;
  // Old cards go back before the system is looked up, so without a system the list ends up empty
  // and not outdated.
  GameObjectPool::Instance()->CollectChildren(landRoot);
  SaillingSystem* s = SaillingSystem::InstanceIfAny();
  if (s == nullptr) return;
  // Runs before the discovered ids are read, so a change it makes to them shows in this same fill.
  s->DiscoverLands();
  int i = 0;
  for (const std::string& id : GameData::I().discoveredLandId)
    if (engine::SceneObject* o = Row(landTemplate, landRoot, i++, 130))
      if (auto* card = o->GetComponent<LandCellUI>()) card->Show(id);
}

void LandCellUI::Awake() {
  // The flag keeps a card from subscribing twice, which would open the goods window twice per
  // click.
  if (wired_ || onselect == nullptr) return;
  wired_ = true;
  onselect->onClick.Subscribe([this] { OnClick(); }, this);
}

void LandCellUI::OnDestroy() {
  if (onselect != nullptr && !onselect->destroyed()) onselect->onClick.UnsubscribeOwner(this);
}

void LandCellUI::Show(const std::string& landID) {
  // Cards are reused, so the former land is dropped first. An id without an asset then leaves
  // current null, and a click on the card merely logs.
  current = nullptr;
  const SaillingSystem* s = SaillingSystem::InstanceIfAny();
  const LandAsset* land = s != nullptr ? s->landAsset.find(landID) : nullptr;
  if (land == nullptr) {
    if (landName != nullptr) landName->text = "";
    if (resRoot != nullptr) GameObjectPool::Instance()->CollectChildren(resRoot);
    return;
  }
  if (resRoot != nullptr) GameObjectPool::Instance()->CollectChildren(resRoot);
  current = land;
  if (landName != nullptr) landName->text = Localization::GetStr(landID);
  if (landSprite != nullptr) landSprite->sprite = landID;
  if (resRoot == nullptr || resTemplate == nullptr) return;
  float x = 0;
  for (const std::string& id : land->resID) {
    engine::SceneObject* o = GameObjectPool::Instance()->Create(resTemplate, resRoot);
    // Skipped before x advances, so a missing icon leaves no gap. The icons are 90 wide at steps
    // of 96: 0, 96, 192.
    if (o == nullptr) continue;
    ui::Place(o, {x, 0, 90, 40});
    x += 96;
    if (auto* r = o->GetComponent<ResUI>()) r->Show(id);
  }
}

// Prefers the goods window set in choose and falls back to the singleton when there is none.
void LandCellUI::OnClick() {
  if (current == nullptr) {
    Debug::Log("资源缺失");
    return;
  }
  (choose != nullptr ? choose : ChooseResWindow::Instance())->Show(*current);
}

void ResUI::Show(const std::string& id) {
  if (resIcon != nullptr) resIcon->sprite = id;
  if (resName != nullptr) resName->text = Localization::GetStr(id);
}

// ---- the goods of a land ----

void ChooseResWindow::Awake() {
  // The base registers the singleton; the flag afterwards guards the button handlers against being
  // added twice.
  MonoSingleton<ChooseResWindow>::Awake();
  if (wired_) return;
  wired_ = true;
  if (startBtn != nullptr) startBtn->onClick.Subscribe([this] { OnStartSail(); }, this);
  if (exitBtn != nullptr) exitBtn->onClick.Subscribe([this] { gameObject()->SetActive(false); }, this);
}

void ChooseResWindow::OnDestroy() {
  if (startBtn != nullptr && !startBtn->destroyed()) startBtn->onClick.UnsubscribeOwner(this);
  if (exitBtn != nullptr && !exitBtn->destroyed()) exitBtn->onClick.UnsubscribeOwner(this);
}

void ChooseResWindow::Show(const LandAsset& land) {
  gameObject()->SetActive(true);
  // Clears the choice left from an earlier land and disables the start button until one of this
  // land's goods is picked.
  ShowDeital(nullptr);
  if (resList == nullptr) return;
  GameObjectPool::Instance()->CollectChildren(resList);
  int i = 0;
  for (const std::string& id : land.resID)
    if (engine::SceneObject* o = Row(choiceTemplate, resList, i++, 70))
      if (auto* c = o->GetComponent<SailChooseUI>()) c->Show(id, this);
}

// The one place where this window's choice changes, so the three texts and the start button always
// agree with current. Null empties the texts and disables the button.
void ChooseResWindow::ShowDeital(const SailResAsset* asset) {
  current = asset;
  if (lintCost != nullptr) lintCost->text = asset != nullptr ? std::to_string(asset->sailNeed) : "";
  if (income != nullptr)
    income->text = asset != nullptr ? Localization::GetStr(asset->income.resID) + " " + std::to_string(asset->income.amount) : "";
  if (cost != nullptr)
    cost->text = asset != nullptr ? Localization::GetStr(asset->cost.resID) + " " + std::to_string(asset->cost.amount) : "";
  if (startBtn != nullptr) startBtn->interactable = asset != nullptr;
}

void ChooseResWindow::OnStartSail() {
  // With nothing chosen, a refusal is made here, so this case and a refusal by the command share
  // the message below. The window then stays open for another choice.
  const CommandResult started = current != nullptr ? militarycmd::StartSailLine(current->id)
                                                   : CommandResult::Refused(militarycmd::kNoLine);
  if (!started.ok) {
    MassageWindow::Post(started.reason);
    return;
  }
  MassageWindow::Post("航线已开辟: " + Localization::GetStr(current->income.resID));
  gameObject()->SetActive(false);
  // The new line shows at once if the lines' window is open; otherwise Refersh returns and the
  // next opening fills the rows.
  if (SailSysWindow* w = SailSysWindow::Instance()) w->Refersh();
}

void SailChooseUI::Awake() {
  if (wired_ || btn == nullptr) return;
  wired_ = true;
  btn->onClick.Subscribe([this] { OnClick(); }, this);
}

void SailChooseUI::OnDestroy() {
  if (btn != nullptr && !btn->destroyed()) btn->onClick.UnsubscribeOwner(this);
}

void SailChooseUI::Show(const std::string& sailResID, ChooseResWindow* window) {
  crw = window;
  const SaillingSystem* s = SaillingSystem::InstanceIfAny();
  // The assets are keyed by the prefix plus the resource id, while a land lists the bare ids. If
  // the lookup fails, current stays null, the row is blanked and a click on it does nothing.
  current = s != nullptr ? s->sailResAssets.find(sailingdata::kPrefix + sailResID) : nullptr;
  if (current == nullptr) {
    if (sailNeed != nullptr) sailNeed->text = "";
    if (resIcon != nullptr) resIcon->sprite.clear();
    return;
  }
  if (resIcon != nullptr) resIcon->sprite = current->income.resID;
  if (sailNeed != nullptr) sailNeed->text = Localization::GetStr(current->income.resID);
}

void SailChooseUI::OnClick() {
  // The choice is passed up to the window, which shows its details; the row itself starts no line.
  if (crw != nullptr && current != nullptr) crw->ShowDeital(current);
}
