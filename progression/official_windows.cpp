// The windows of ranks and officials: cards, office slots, rank rows, the picker, the detail pane with its
// upgrade animation, and the builders of the office panel and the officials panel.
#include "progression/official_windows.h"

#include <algorithm>

#include "city/res_mgr.h"
#include "core/ad_entry.h"
#include "core/game_data.h"
#include "core/game_object_pool.h"
#include "engine/log.h"
#include "engine/tween.h"
#include "engine/ui_build.h"
#include "progression/charac_mgr.h"
#include "progression/official_cmd.h"
#include "progression/official_manager.h"
#include "progression/progression_ui.h"
#include "shell/sound_manager.h"
#include "shell/window_controls.h"
#include "shell/window_ui.h"
#include "progression/legacy.h"

namespace ui = engine::ui;
using progui::Label;
using progui::SetText;

namespace {

// The office panel's rank rows and the officials panel's cards are these windows'; set once, before any scene
// is built.
const bool kRankRows = [] {
  // The lambda is called on the spot to initialise kRankRows, so the hooks are set during static
  // initialization. It captures nothing, which lets it convert to the plain function pointer the
  // manager holds. showRankRow itself starts as a constant null, so no later initializer can wipe
  // out this assignment.
  OfficialManager::showRankRow = [](engine::SceneObject* row, const std::vector<std::string>& offices, int rank) {
    if (auto* layout = row->GetComponent<OfficalLayout>()) layout->Show(offices, rank);
  };
  // The officials panel's cards and detail pane.
  CharacMgr::showCard = [](engine::SceneObject* card, const Character& character, bool takesPress) {
    auto* ui = card->GetComponent<CharacterUI>();
    if (ui == nullptr) return;
    ui->Show(character);
    // Show switches the button on again, so this line has to come after it; the other way round, a
    // display-only card would take presses.
    if (!takesPress && ui->button != nullptr) ui->button->interactable = false;
  };
  CharacMgr::showDetail = [](CharacterDetial* pane, const Character* character) {
    if (character != nullptr) {
      pane->Show(*character);
    } else {
      pane->Reset();
    }
  };
  // The value is never the point: a namespace constant needs an initializer, and that initializer
  // is what makes the hooks run.
  return true;
}();

const Color kNormalFrame = Color::FromBytes(0x74, 0x7D, 0x8C);
const Color kSlot = Color::FromBytes(0x4A, 0x52, 0x64);
constexpr float kCardHeight = 90;
// The rank label and the slots share this height: slots begin at y 40 and are 122 high, so they
// end at 162 and leave 6 below. Raise it together with kSlotHeight.
constexpr float kRankRowHeight = 168;
constexpr float kSlotWidth = 156, kSlotHeight = 122;

// Passes each pointer of the template through the clone map, so that a copied card works on its
// own parts. A pointer field added to CharacterUI must be added here too. `current` and the wired
// flag are left out on purpose: Show fills the first, and each copy subscribes its own button.
void CopyCard(const CharacterUI& f, CharacterUI& t, const CloneMap& m) {
  t.frame = m(f.frame);
  t.levelText = m(f.levelText);
  t.characIcon = m(f.characIcon);
  t.chaName = m(f.chaName);
  t.resFix = m(f.resFix);
  t.root = m(f.root);
  t.star = m(f.star);
  t.button = m(f.button);
}

const bool kCardCopy = ComponentCopy::Register<CharacterUI>(CopyCard);
// The picker row is registered as a type of its own, so it repeats the shared card part through
// CopyCard before adding its two marks.
const bool kSelectCopy =
    ComponentCopy::Register<CharacterSelectUI>([](const CharacterSelectUI& f, CharacterSelectUI& t, const CloneMap& m) {
      CopyCard(f, t, m);
      t.equipMask = m(f.equipMask);
      t.otherEquipMask = m(f.otherEquipMask);
    });
// The office id is not copied, since Show sets it before the slot can be pressed. As with the
// cards, a new pointer in CharacterButton needs its line here.
const bool kSlotCopy =
    ComponentCopy::Register<CharacterButton>([](const CharacterButton& f, CharacterButton& t, const CloneMap& m) {
      t.button = m(f.button);
      t.charac_OffName = m(f.charac_OffName);
      t.offName = m(f.offName);
      t.loffName = m(f.loffName);
      t.lockmask = m(f.lockmask);
      t.emptyGo = m(f.emptyGo);
      t.characterGo = m(f.characterGo);
      t.levelText = m(f.levelText);
      t.charactericon = m(f.charactericon);
      t.resFix = m(f.resFix);
      t.root = m(f.root);
      t.star = m(f.star);
      t.infoMask = m(f.infoMask);
    });
// slotTemplate lies inside the row, so it goes through the map as well and each copied row creates
// its slots from its own template.
const bool kRowCopy =
    ComponentCopy::Register<OfficalLayout>([](const OfficalLayout& f, OfficalLayout& t, const CloneMap& m) {
      t.offLevelname = m(f.offLevelname);
      t.root = m(f.root);
      t.slotTemplate = m(f.slotTemplate);
    });

// Accepts null, so the windows can leave optional parts unset (a slot's infoMask, for instance, is
// not built here) without a check at each call.
void SetActive(engine::SceneObject* o, bool on) {
  if (o != nullptr) o->SetActive(on);
}

/// The resource's name, a blank, the bonus and "%".
std::string BonusLine(const Character& c) { return ResMgr::GetResName(c.fixResID) + " " + CharacMgr::FixText(c); }

/// A card's parts on row (its button), width w.
void BuildCard(CharacterUI* card, engine::Button* row, float w) {
  // Widths follow from w so that the name stops before the stars. With w = 660 the name runs from
  // 104 to 504 and the stars from 510 to 650; with w = 600 they are 104 to 444 and 450 to 590.
  const ColorMgr* colors = ColorMgr::Instance();
  engine::SceneObject* o = row->gameObject();
  card->button = row;
  card->frame = ui::MakePanel(o, "Frame", {0, 0, 8, kCardHeight}, kNormalFrame);
  // Pictures are kept out of hit testing, so a press on them is left to the row's button.
  card->frame->raycastTarget = false;
  card->characIcon = ui::MakePanel(o, "Icon", {16, 8, 74, 74}, Color::FromBytes(0x8E, 0x7B, 0x63));
  card->characIcon->raycastTarget = false;
  card->levelText = Label(o, "Rarity", {66, 4, 28, 28}, 20, colors->goldText, engine::TextAnchor::MiddleCenter);
  card->chaName = Label(o, "Name", {104, 6, w - 260, 40}, 26);
  card->resFix = Label(o, "Bonus", {104, 46, w - 260, 36}, 20, colors->textGreen);
  card->root = ui::MakeObject(o, "Stars", {w - 150, 33, 140, 24});
  card->star = progui::MakeStar(o, 22);
}

}  // namespace

// ---- cards ----

void CharacterUI::Wire() {
  // Cards are pooled and shown many times; without the flag each Show would add one more handler
  // and a single press would act several times. With no button yet the flag stays false, so a
  // later Show can still wire it.
  if (wired_ || button == nullptr) return;
  wired_ = true;
  // The call is virtual, so the same subscription serves list cards and picker rows. `this` is
  // given as the owner, which is what OnDestroy uses to remove it.
  button->onClick.Subscribe([this] { OnClick(); }, this);
}

void CharacterUI::Show(const Character& character) {
  Wire();
  // Only the id is kept, not a pointer: the official's entry can move when the list grows.
  current = character.id;
  // A reused card may have been switched off in its last use, so it starts pressable here; callers
  // that want it off must do so afterwards.
  if (button != nullptr) button->interactable = true;
  if (frame != nullptr) frame->color = character.rarity == 4 ? ColorMgr::Instance()->goldText : kNormalFrame;
  // Rarity is stored from 0 and shown from 1, so a stored 4 (the gold frame) reads "5". Widening
  // to 64 bits first keeps the addition from overflowing whatever the record holds.
  SetText(levelText, std::to_string(int64_t{character.rarity} + 1));
  progui::ShowPicture(characIcon, character.characterSpriteId);
  SetText(chaName, character.chaName);
  SetText(resFix, BonusLine(character));
  progui::ShowStars(root, star, character.level);
}

void CharacterUI::OnClick() {
  CharacMgr::Instance()->OnClick(current);
  SoundManager::Instance()->PlayerLegecyClick();
}

void CharacterUI::OnDestroy() {
  // At teardown the button may be destroyed before the card; its event is then left alone.
  if (button != nullptr && !button->destroyed()) button->onClick.UnsubscribeOwner(this);
}

void CharacterSelectUI::Show(const Character& character) {
  CharacterUI::Show(character);
  const OfficialManager* mgr = OfficialManager::Instance();
  const bool seated = OfficialManager::IsOnOffice(character);
  // Three things must hold: the official has an office, it is the one who sat in the chosen office
  // when that was pressed, and an office is chosen at all. If A sits in the chosen office and B in
  // another, A gets the first mark and cannot be pressed, while B gets the second and can still be
  // moved here.
  const bool here = seated && character.id == mgr->tempSelect && !mgr->currentSelectOffice.empty();
  // Overrides the button state the base Show has just set, so it must stay after that call.
  if (button != nullptr) button->interactable = !here;
  SetActive(equipMask, here);
  SetActive(otherEquipMask, seated && !here);
}

void CharacterSelectUI::OnClick() {
  SoundManager::Instance()->PlayButtonClick();
  OfficialManager* mgr = OfficialManager::Instance();
  // A refused command changes nothing on screen and leaves the picker open for another choice.
  // Only after success is the picker closed and the office panel opened again, which redraws the
  // slots.
  if (!progcmd::SeatOfficial(current, mgr->currentSelectOffice).ok) return;
  if (mgr->characterSelect != nullptr) mgr->characterSelect->Close();
  mgr->Open();
}

// ---- the picker ----

void CharacterSelect::Show() {
  if (panel == nullptr) return;
  panel->SetActive(true);
  MoveToLastSibling(panel);
  GameObjectPool* pool = GameObjectPool::Instance();
  // The old rows go back to the pool first; otherwise each opening would add the whole list again
  // below the last one.
  pool->CollectChildren(root);
  for (const Character& c : OfficialManager::Data().allCharacter) {
    // An empty id stands for "nobody" in tempSelect and in the detail pane, so an entry without an
    // id cannot be offered for seating.
    if (c.id.empty()) continue;
    if (engine::SceneObject* row = pool->Create(rowTemplate, root))
      if (auto* r = row->GetComponent<CharacterSelectUI>()) r->Show(c);
  }
  // Runs after the loop because the layout needs all the rows to be in place.
  LayoutScrollList(root, 4);
}

void CharacterSelect::Close() { SetActive(panel, false); }

// ---- office slots and rank rows ----

void CharacterButton::Show(const std::string& offcieId, bool isUnlock) {
  if (!wired_ && button != nullptr) {
    wired_ = true;
    button->onClick.Subscribe([this] { OnClick(); }, this);
  }
  offId = currentOffcieId = offcieId;
  if (button != nullptr) button->interactable = isUnlock;
  // The same name goes to three labels on three layers: the seated face, the open slot and the
  // lock. Which one is seen depends only on the layers switched on below.
  SetText(charac_OffName, offcieId);
  SetText(offName, offcieId);
  SetText(loffName, offcieId);
  // The slot is first drawn as if nobody sat there, open or locked. The seated branch further down
  // then replaces the empty look, so a reused slot keeps nothing from the office it showed before.
  SetActive(offName != nullptr ? offName->gameObject() : nullptr, isUnlock);
  SetActive(emptyGo, isUnlock);
  SetActive(lockmask, !isUnlock);
  // The pointer is into allCharacter and is used only within this call, before anything could make
  // the list grow.
  const Character* seated = OfficialManager::GetCharacter(offcieId);
  if (seated == nullptr) {
    SetActive(characterGo, false);
    SetActive(infoMask, false);
    return;
  }
  SetActive(characterGo, true);
  SetText(levelText, std::to_string(int64_t{seated->rarity} + 1));
  progui::ShowPicture(charactericon, seated->characterSpriteId);
  SetText(resFix, BonusLine(*seated));
  progui::ShowStars(root, star, seated->level);
  SetActive(offName != nullptr ? offName->gameObject() : nullptr, false);
  SetActive(emptyGo, false);
}

void CharacterButton::OnClick() {
  OfficialManager* mgr = OfficialManager::Instance();
  // An empty office leaves nobody to keep from the picker: an earlier choice must not linger.
  const Character* seated = OfficialManager::GetCharacter(offId);
  // Both selection fields are set before the picker opens, because its rows compare themselves
  // with them while they are being drawn. The id is copied, so it does not depend on the entry
  // staying where it is.
  mgr->tempSelect = seated != nullptr ? seated->id : "";
  mgr->currentSelectOffice = offId;
  SoundManager::Instance()->PlayButtonClick();
  if (mgr->characterSelect != nullptr) mgr->characterSelect->Show();
}

void CharacterButton::OnDestroy() {
  if (button != nullptr && !button->destroyed()) button->onClick.UnsubscribeOwner(this);
}

void OfficalLayout::Show(const std::vector<std::string>& item, int level) {
  GameObjectPool* pool = GameObjectPool::Instance();
  pool->CollectChildren(root);
  SetText(offLevelname, OfficialManager::GetName(level));
  float x = 0;
  for (const std::string& id : item) {
    engine::SceneObject* slot = pool->Create(slotTemplate, root);
    // A slot that could not be created is skipped before x moves on, so it leaves no gap.
    if (slot == nullptr) continue;
    ui::Place(slot, {x, 0, kSlotWidth, kSlotHeight});
    // Slots are 162 apart: four of them start at 0, 162, 324 and 486, and the last ends at 642
    // within the 648 wide holder. A fifth would begin at 648, outside it.
    x += kSlotWidth + 6;
    if (auto* b = slot->GetComponent<CharacterButton>()) b->Show(id, OfficialManager::IsUnlock(id));
  }
}

// ---- the upgrade animation ----

namespace {

// A free function with its arguments by value, so that the coroutine frame owns the reference and
// the callback while it is suspended. The component is reached only through the reference, which
// gives null once it is gone.
engine::Routine PlayUpgrade(engine::Ref<UpgradeProgress> self, std::function<void()> doneAction) {
  const size_t steps = self.get() != nullptr ? self->allCell.size() : 0;
  for (size_t i = 0; i < steps; ++i) {
    // Fetched again on every pass: a pointer taken before the wait may be stale after it. With
    // three marks at 0.8 seconds each the steps last 2.4 seconds, and a component that has gone
    // skips the remaining waits.
    if (UpgradeProgress* p = self.get()) {
      SetActive(p->allCell[i], true);
      SoundManager::Instance()->PlayCharacterUpgrade();
      co_await engine::WaitForSeconds(p->stepSeconds);
    }
  }
  UpgradeProgress* p = self.get();
  if (p != nullptr) {
    SetActive(p->mask, false);
    SetActive(p->text != nullptr ? p->text->gameObject() : nullptr, true);
    SetActive(p->progress, false);
    // The marks are put out at the end of a run, which is why Do does not have to clear them
    // before the next one.
    for (engine::SceneObject* cell : p->allCell) SetActive(cell, false);
    if (p->resultButton != nullptr) p->resultButton->interactable = true;
    p->running = false;
  }
  // Called after the result text is made visible but with no wait in between, so the callback
  // writes the new result before the old one can be seen. The test matters because calling an
  // empty std::function throws.
  if (doneAction) doneAction();
}

}  // namespace

void UpgradeProgress::Do(std::function<void()> doneAction) {
  if (!wired_ && resultButton != nullptr) {
    wired_ = true;
    resultButton->onClick.Subscribe([this] { Close(); }, this);
  }
  SetActive(progress, true);
  SetActive(mask, true);
  SetActive(text != nullptr ? text->gameObject() : nullptr, false);
  // The player cannot confirm before there is a result: the button is off during the run, and
  // Close also refuses while `running` is set.
  if (resultButton != nullptr) resultButton->interactable = false;
  gameObject()->SetActive(true);
  MoveToLastSibling(gameObject());
  running = true;
  // Returns at once; the callback runs later, from the routine. Anything the caller does after Do
  // therefore happens while the animation is still playing.
  CharacMgr::Instance()->StartCoroutine(PlayUpgrade(engine::Ref<UpgradeProgress>(this), std::move(doneAction)));
}

void UpgradeProgress::Close() {
  if (!running) gameObject()->SetActive(false);
}

// ---- the detail pane ----

void CharacterDetial::Wire() {
  if (wired_) return;
  // Set even when some buttons are null, so all four must be assigned before the first call; one
  // assigned later would never be subscribed.
  wired_ = true;
  if (upgradeButton != nullptr) upgradeButton->onClick.Subscribe([this] { OnUpgrade(); }, this);
  if (deleteButton != nullptr) deleteButton->onClick.Subscribe([this] { OnDelete(); }, this);
  if (deleteConfirm != nullptr) deleteConfirm->onClick.Subscribe([this] { Delete(); }, this);
  if (deleteCancel != nullptr) deleteCancel->onClick.Subscribe([this] { SetActive(deleteMask, false); }, this);
}

void CharacterDetial::Show(const Character& character) {
  Wire();
  SetActive(noneMask, false);
  SetText(upgradeCost, std::to_string(CharacMgr::kUpgradeCost));
  SetText(rarity, std::to_string(int64_t{character.rarity} + 1));
  current = character.id;
  // These texts are only shown. The outcome is drawn by progcmd::UpgradeOfficial, so a change to
  // the odds there needs the same change here. A level outside 1 to 5 leaves the previous text
  // standing.
  switch (character.level) {
    case 1: SetText(successRatio, "成功率50%"); break;
    case 2: SetText(successRatio, "成功率40%"); break;
    case 3: SetText(successRatio, "成功率25%"); break;
    case 4: SetText(successRatio, "成功率10%"); break;
    case 5: SetText(successRatio, "等级已满"); break;
    default: break;
  }
  SetText(offName, OfficialManager::GetOfficeByCharacter(character));
  SetText(currentLevel, std::to_string(character.level) + "/5");
  progui::ShowPicture(characterIcon, character.characterSpriteId);
  SetText(chaName, character.chaName);
  SetText(resType, ResMgr::GetResName(character.fixResID));
  SetText(resAmount, CharacMgr::FixText(character));
  progui::ShowStars(starRoot, star, character.level);
  // Exactly the cost is enough: at a cost of 25, a prestige of 25 allows the upgrade and 24 does
  // not. This only sets the button's look, since the command checks again when pressed.
  const bool can =
      OfficialManager::Data().prestige >= CharacMgr::kUpgradeCost && character.level <= CharacMgr::kMaxLevel - 1;
  progui::SetInteractable(upgradeButton, can, progui::kGreen);
  if (upgradeButton != nullptr)
    upgradeButton->refusal = character.level >= CharacMgr::kMaxLevel
                                 ? "已达最高等级"
                                 : "威望不足，升级需要" + std::to_string(CharacMgr::kUpgradeCost) + "威望";
}

void CharacterDetial::Reset() {
  Wire();
  SetActive(noneMask, true);
  // Closes an open confirmation too, so that it cannot carry over to the next official shown.
  SetActive(deleteMask, false);
  current.clear();
}

void CharacterDetial::OnUpgrade() {
  SetText(upgradeCost, std::to_string(CharacMgr::kUpgradeCost));
  bool success = false;
  // The record is changed here, before any animation, so what follows only reveals a settled
  // result. A refusal ends the handler with nothing played.
  if (!progcmd::UpgradeOfficial(current, &success).ok) return;
  SoundManager::Instance()->PlayButtonClick();
  // Copied because `current` can change before the animation ends, while the result still belongs
  // to the official that was upgraded.
  const std::string id = current;
  auto reveal = [this, id, success] {
    // A failure leaves the official as it was, so only the result text changes and neither the
    // pane nor the list is drawn again.
    if (!success) {
      SetText(upgradeText, "失败");
      SoundManager::Instance()->PlayLose();
      return;
    }
    // Looked up afresh by id, since the entry may have moved or been removed during the animation;
    // if it is gone, the pane is left alone.
    if (const Character* now = CharacMgr::Find(id)) Show(*now);
    CharacMgr::Instance()->Show(false);
    SetText(upgradeText, "成功");
    SoundManager::Instance()->PlayRecrew();
    if (characterIcon != nullptr) engine::PunchScale(characterIcon->gameObject(), {1, 1}, {0.2f, 0.2f}, 0.3f);
  };
  if (upgradeProgress != nullptr) {
    upgradeProgress->Do(reveal);
  } else {
    reveal();
  }
  // Reached while the animation is still running, so the prestige paid is shown at once and the
  // outcome only at the end.
  CharacMgr::Instance()->RefreshPersige();
}

void CharacterDetial::OnDelete() {
  SetActive(deleteMask, true);
  if (deleteMask != nullptr) MoveToLastSibling(deleteMask);
}

void CharacterDetial::Delete() {
  // The id must be saved first, because Reset clears `current` and the command would otherwise get
  // an empty id.
  const std::string id = current;
  Reset();
  try {
    if (!progcmd::DismissOfficial(id).ok) return;
    CharacMgr::Instance()->Show(true);
  } catch (const std::exception& e) {
    // The exception stops here instead of leaving the button's handler. The pane has already been
    // reset, so it stays on its hint with no official chosen.
    Debug::LogError(std::string("罢免官员失败: ") + e.what());
  }
}

// ---- builders ----

namespace {

engine::SceneObject* MakePanelRoot(engine::SceneObject* parent, const std::string& name) {
  // The empty rectangle is only a placeholder; Fill on the next line gives the panel its size from
  // the parent.
  engine::SceneObject* panel = ui::MakePanel(parent, name, {0, 0, 0, 0}, progui::kPanel)->gameObject();
  ui::Fill(panel, 10, 60, 10, 60);
  return panel;
}

/// One office slot: its name when open and empty, the seated official's face, the lock when closed.
engine::SceneObject* MakeSlotTemplate(engine::SceneObject* parent) {
  const ColorMgr* colors = ColorMgr::Instance();
  engine::Button* b = progui::BlankButton(parent, "CharacterButton", {0, 0, kSlotWidth, kSlotHeight}, kSlot);
  engine::SceneObject* o = b->gameObject();
  auto* slot = o->AddComponent<CharacterButton>();
  slot->button = b;
  slot->offName = Label(o, "OffName", {0, 14, kSlotWidth, 40}, 22, Color::white(), engine::TextAnchor::MiddleCenter);
  slot->emptyGo =
      Label(o, "Empty", {0, 64, kSlotWidth, 36}, 20, colors->grayText, engine::TextAnchor::MiddleCenter, "空缺")
          ->gameObject();
  engine::SceneObject* face = ui::MakeObject(o, "Character", {0, 0, kSlotWidth, kSlotHeight});
  slot->characterGo = face;
  slot->charac_OffName =
      Label(face, "OffName", {4, 2, kSlotWidth - 8, 26}, 18, colors->goldText, engine::TextAnchor::MiddleCenter);
  slot->charactericon = ui::MakePanel(face, "Icon", {4, 30, 52, 52}, Color::FromBytes(0x8E, 0x7B, 0x63));
  slot->charactericon->raycastTarget = false;
  slot->levelText = Label(face, "Rarity", {60, 30, 92, 24}, 18, colors->blueText);
  slot->resFix = Label(face, "Bonus", {60, 56, 92, 26}, 16, colors->textGreen);
  slot->root = ui::MakeObject(face, "Stars", {4, 92, kSlotWidth - 8, 20});
  slot->star = progui::MakeStar(face, 18);
  // Made after the face so that it lies over it. Its picture takes no press; a closed office is
  // barred by the button's own state, set in CharacterButton::Show.
  engine::Image* lock = ui::MakePanel(o, "Lock", {0, 0, kSlotWidth, kSlotHeight}, Color(0.08f, 0.09f, 0.12f, 0.85f));
  lock->raycastTarget = false;
  slot->lockmask = lock->gameObject();
  slot->loffName =
      Label(slot->lockmask, "OffName", {0, 20, kSlotWidth, 40}, 20, colors->grayText, engine::TextAnchor::MiddleCenter);
  Label(slot->lockmask, "Locked", {0, 66, kSlotWidth, 36}, 18, colors->grayText, engine::TextAnchor::MiddleCenter,
        "未开放");
  // Templates stay hidden; only the copies made through the pool are shown.
  o->SetActive(false);
  return o;
}

/// A card row of width w: a CharacterUI, or with `select` a picker row with its two marks.
engine::SceneObject* MakeCardTemplate(engine::SceneObject* parent, float w, bool select) {
  engine::Button* row =
      progui::BlankButton(parent, select ? "CharacterSelectUI" : "CharacterUI", {0, 0, w, kCardHeight}, progui::kRow);
  engine::SceneObject* o = row->gameObject();
  if (!select) {
    BuildCard(o->AddComponent<CharacterUI>(), row, w);
  } else {
    auto* s = o->AddComponent<CharacterSelectUI>();
    BuildCard(s, row, w);
    const ColorMgr* colors = ColorMgr::Instance();
    // Both marks use the same place, since a row shows at most one of them. In a 600 wide row they
    // span 300 to 440, just short of the stars at 450.
    s->equipMask =
        Label(o, "Here", {w - 300, 25, 140, 40}, 20, colors->goldText, engine::TextAnchor::MiddleRight, "本官职")
            ->gameObject();
    s->otherEquipMask = Label(o, "Elsewhere", {w - 300, 25, 140, 40}, 20, colors->blueText,
                              engine::TextAnchor::MiddleRight, "已任其他官职")
                            ->gameObject();
  }
  o->SetActive(false);
  return o;
}

CharacterSelect* MakePicker(engine::SceneObject* parent) {
  const ColorMgr* colors = ColorMgr::Instance();
  engine::SceneObject* o = parent->scene()->CreateObject("CharacterSelect", parent);
  ui::Fill(o);
  auto* picker = o->AddComponent<CharacterSelect>();
  picker->panel = o;
  ui::Fill(ui::MakePanel(o, "Shade", {0, 0, 0, 0}, progui::kShade)->gameObject());
  // Made after the shade so that it lies above it. The list inside takes 20 to 620 of the 640
  // width, and the row template below is 600 wide to match.
  engine::SceneObject* box = ui::MakePanel(o, "Panel", {40, kWindowTop, 640, 844}, progui::kPanel)->gameObject();
  Label(box, "Title", {20, 10, 400, 60}, 32, colors->goldText, engine::TextAnchor::MiddleLeft, "选择官员");
  picker->closeButton = ui::MakeButton(box, "Close", {520, 10, 100, 60}, "关闭", progui::kGrey, 26);
  picker->root = progui::ScrollView(box, "List", {20, 84, 600, 740});
  picker->rowTemplate = MakeCardTemplate(box, 600, true);
  picker->closeButton->onClick.Subscribe([picker] { picker->Close(); }, picker);
  o->SetActive(false);
  return picker;
}

}  // namespace

void MakeOfficeWindow(engine::SceneObject* parent, OfficialManager* m) {
  const ColorMgr* colors = ColorMgr::Instance();
  engine::SceneObject* panel = MakePanelRoot(parent, "OfficeWindow");
  m->panel = panel;
  engine::Button* exit = progui::Header(panel, "爵位与官职");
  progui::Caption(panel, "RankCaption", {20, 80, 70, 44}, "爵位");
  m->currentLevel = Label(panel, "Rank", {90, 80, 130, 44}, 30, colors->goldText);
  progui::Caption(panel, "PowerCaption", {230, 80, 70, 44}, "权力");
  m->currentPower = Label(panel, "Power", {300, 80, 150, 44}, 26);
  progui::Caption(panel, "PrestigeCaption", {460, 80, 70, 44}, "威望");
  m->persige = Label(panel, "Prestige", {530, 80, 150, 44}, 26, colors->goldText);
  ui::MakePanel(panel, "PowerBack", {20, 132, 660, 16}, Color(1, 1, 1, 0.15f))->raycastTarget = false;
  // Same rectangle as the track made just before, so the bar lies exactly over it and the track
  // shows wherever the bar is not drawn.
  m->powerProgress = ui::MakePanel(panel, "PowerBar", {20, 132, 660, 16}, Color::FromBytes(0x6F, 0xC2, 0x6B));
  m->powerProgress->raycastTarget = false;
  engine::Button* officials = ui::MakeButton(panel, "Officials", {20, 160, 200, 56}, "官员", progui::kBlue, 24);
  ui::MakeButton(panel, "Generals", {240, 160, 200, 56}, "将军", progui::kBlue, 24);  // wired by the generals' window
  m->root = progui::ScrollView(panel, "Ranks", {20, 230, 660, 910});

  engine::SceneObject* row =
      ui::MakePanel(panel, "OfficalLayout", {0, 0, 660, kRankRowHeight}, progui::kRow)->gameObject();
  auto* layout = row->AddComponent<OfficalLayout>();
  layout->offLevelname = Label(row, "Rank", {12, 4, 300, 34}, 24, colors->goldText);
  layout->root = ui::MakeObject(row, "Offices", {6, 40, 648, kSlotHeight});
  // Built as a child of the row template, so that cloning the row clones the slot template with
  // it.
  layout->slotTemplate = MakeSlotTemplate(row);
  row->SetActive(false);
  m->rowTemplate = row;

  exit->onClick.Subscribe([m] { m->Close(); }, m);
  officials->onClick.Subscribe([] { CharacMgr::Instance()->Show(true); }, m);
  panel->SetActive(false);
  // The picker is a sibling of the office panel, not its child, so it has its own visibility;
  // CharacterSelect::Show moves it to the front.
  m->characterSelect = MakePicker(parent);
}

void MakeOfficialsPanel(engine::SceneObject* parent, CharacMgr* m) {
  const ColorMgr* colors = ColorMgr::Instance();
  engine::SceneObject* panel = MakePanelRoot(parent, "OfficialsPanel");
  m->panel = panel;
  engine::Button* exit = progui::Header(panel, "官员");
  progui::Caption(panel, "PrestigeCaption", {20, 80, 70, 44}, "威望");
  m->persige = Label(panel, "Prestige", {90, 80, 120, 44}, 26, colors->goldText);
  progui::Caption(panel, "CountCaption", {230, 80, 70, 44}, "官员");
  m->characterAmount = Label(panel, "Count", {300, 80, 120, 44}, 26);
  m->reCrewButton = ui::MakeButton(panel, "Recrew", {20, 134, 200, 60}, "招募官员", progui::kGreen, 26);
  progui::Caption(panel, "CostCaption", {230, 134, 110, 60}, "消耗威望");
  m->recrewCost = Label(panel, "Cost", {340, 134, 70, 60}, 26, colors->goldText);
  // Shares its rectangle with the advertisement reward text below, so the two are meant to be seen
  // one at a time; both start hidden.
  m->notEnoughPlaceMask =
      Label(panel, "Full", {420, 134, 260, 60}, 24, colors->textRed, engine::TextAnchor::MiddleRight, "官员已满")
          ->gameObject();
  m->notEnoughPlaceMask->SetActive(false);
  m->adsButton = ui::MakeButton(panel, "Ads", {440, 80, 240, 44}, "看广告 威望+" + std::to_string(CharacMgr::kAdsPrestige),
                                progui::kBlue, 20);
  m->adsButton->gameObject()->AddComponent<AdsButtonChecker>();
  m->collectRewardMask = Label(panel, "AdsReward", {420, 134, 260, 60}, 22, colors->goldText,
                               engine::TextAnchor::MiddleRight, "获得" + std::to_string(CharacMgr::kAdsPrestige) + "威望")
                             ->gameObject();
  m->collectRewardMask->SetActive(false);
  m->root = progui::ScrollView(panel, "List", {20, 206, 660, 510});
  m->cardTemplate = MakeCardTemplate(panel, 660, false);

  // The detail pane.
  engine::SceneObject* d = ui::MakePanel(panel, "Detail", {20, 726, 660, 424}, progui::kRow)->gameObject();
  auto* detail = d->AddComponent<CharacterDetial>();
  m->characterDetial = detail;
  detail->characterIcon = ui::MakePanel(d, "Icon", {16, 16, 110, 110}, Color::FromBytes(0x8E, 0x7B, 0x63));
  detail->characterIcon->raycastTarget = false;
  detail->chaName = Label(d, "Name", {140, 12, 300, 44}, 30, colors->goldText);
  progui::Caption(d, "RarityCaption", {140, 58, 70, 32}, "品级", 20);
  detail->rarity = Label(d, "Rarity", {210, 58, 60, 32}, 22, colors->blueText);
  progui::Caption(d, "LevelCaption", {280, 58, 70, 32}, "等级", 20);
  detail->currentLevel = Label(d, "Level", {350, 58, 100, 32}, 22);
  detail->starRoot = ui::MakeObject(d, "Stars", {140, 96, 200, 26});
  detail->star = progui::MakeStar(d, 24);
  progui::Caption(d, "ResCaption", {16, 140, 100, 36}, "加成资源", 20);
  detail->resType = Label(d, "Res", {116, 140, 200, 36}, 22);
  detail->resAmount = Label(d, "Amount", {320, 140, 160, 36}, 22, colors->textGreen);
  progui::Caption(d, "OfficeCaption", {16, 180, 100, 36}, "官职", 20);
  detail->offName = Label(d, "Office", {116, 180, 300, 36}, 22, colors->goldText);
  detail->successRatio = Label(d, "Success", {16, 224, 300, 36}, 22, colors->blueText);
  progui::Caption(d, "UpgradeCostCaption", {330, 224, 140, 36}, "升级消耗威望", 20);
  detail->upgradeCost = Label(d, "UpgradeCost", {470, 224, 80, 36}, 22, colors->goldText);
  detail->upgradeButton = ui::MakeButton(d, "Upgrade", {16, 320, 300, 70}, "升级", progui::kGreen, 28);
  detail->deleteButton = ui::MakeButton(d, "Delete", {344, 320, 300, 70}, "罢免", progui::kRed, 28);
  // Covers the whole 660 by 424 pane and is made after the details, so it hides them until an
  // official is chosen. The confirmation is made later still and lies above it.
  engine::SceneObject* none = ui::MakePanel(d, "None", {0, 0, 660, 424}, progui::kRow)->gameObject();
  Label(none, "Hint", {0, 0, 660, 424}, 26, Color(1, 1, 1, 0.6f), engine::TextAnchor::MiddleCenter, "点击官员查看详情");
  detail->noneMask = none;
  engine::SceneObject* confirm = progui::MakeShade(d, "DeleteMask");
  Label(confirm, "Text", {0, 80, 660, 60}, 28, Color::white(), engine::TextAnchor::MiddleCenter,
        "确定罢免这位官员吗？");
  detail->deleteConfirm = ui::MakeButton(confirm, "Confirm", {60, 220, 250, 70}, "罢免", progui::kRed, 28);
  detail->deleteCancel = ui::MakeButton(confirm, "Cancel", {350, 220, 250, 70}, "取消", progui::kGrey, 28);
  detail->deleteMask = confirm;
  // Reset wires the pane's buttons, and wiring happens only once, so this has to come after the
  // upgrade, dismiss, confirm and cancel buttons are assigned.
  detail->Reset();

  // The recruit panel over the whole panel.
  engine::SceneObject* recrew = progui::MakeShade(panel, "RecrewPanel");
  m->recrewPanel = recrew;
  engine::SceneObject* box = ui::MakePanel(recrew, "Box", {40, 300, 620, 420}, progui::kPanel)->gameObject();
  Label(box, "Title", {0, 20, 620, 60}, 32, colors->goldText, engine::TextAnchor::MiddleCenter, "招募到新的官员");
  m->reCrewroot = ui::MakeObject(box, "Card", {20, 120, 580, kCardHeight});
  m->collectRecrewButton = ui::MakeButton(box, "Collect", {160, 300, 300, 70}, "收下", progui::kGreen, 28);

  // The upgrade animation over the whole panel.
  engine::SceneObject* up = progui::MakeShade(panel, "UpgradeProgress");
  auto* progress = up->AddComponent<UpgradeProgress>();
  detail->upgradeProgress = progress;
  engine::SceneObject* upBox = ui::MakePanel(up, "Box", {110, 400, 480, 360}, progui::kPanel)->gameObject();
  progress->mask =
      Label(upBox, "Working", {0, 20, 480, 50}, 28, Color::white(), engine::TextAnchor::MiddleCenter, "升级中")
          ->gameObject();
  progress->progress = ui::MakeObject(upBox, "Steps", {0, 100, 480, 100});
  for (int i = 0; i < 3; ++i) {
    // The marks stand at x 90, 200 and 310, each 80 wide, so the last ends at 390 and both margins
    // of the 480 box are 90.
    engine::Text* mark = Label(progress->progress, "Step" + std::to_string(i + 1), {90 + i * 110.0f, 10, 80, 80}, 60,
                               colors->goldText, engine::TextAnchor::MiddleCenter, "●");
    mark->gameObject()->SetActive(false);
    // The order here is the order in which PlayUpgrade lights the marks.
    progress->allCell.push_back(mark->gameObject());
  }
  detail->upgradeText =
      Label(upBox, "Result", {0, 110, 480, 80}, 48, colors->goldText, engine::TextAnchor::MiddleCenter);
  // One label with two users: the animation hides and shows it, while the detail pane writes the
  // result into it. It overlaps the step marks, which are hidden by the time it appears.
  progress->text = detail->upgradeText;
  progress->resultButton = ui::MakeButton(upBox, "Confirm", {140, 250, 200, 70}, "确定", progui::kBlue, 28);

  exit->onClick.Subscribe([m] { m->Close(); }, m);
  m->reCrewButton->onClick.Subscribe([m] { m->OnRecrew(); }, m);
  m->adsButton->onClick.Subscribe([m] { m->OnAdsButtonClcik(); }, m);
  m->collectRecrewButton->onClick.Subscribe([m] { m->CollectCharacter(); }, m);
  // Has no effect after the Reset above, which has already wired the pane.
  detail->Wire();
  panel->SetActive(false);
}
