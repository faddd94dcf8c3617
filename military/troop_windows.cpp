// The army's windows, the attribute upgrades and the troop ad offers.
#include "military/troop_windows.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "city/building_info.h"
#include "city/building_kinds.h"
#include "city/city_math.h"
#include "core/ad_entry.h"
#include "core/format_ex.h"
#include "core/game_data.h"
#include "core/game_object_pool.h"
#include "core/game_time.h"
#include "core/sprite_mgr.h"
#include "engine/log.h"
#include "engine/ui_build.h"
#include "military/troop.h"
#include "military/troop_cmd.h"
#include "military/troop_manager.h"
#include "military/troop_panel.h"
#include "progression/legacy.h"
#include "shell/localization.h"
#include "shell/massage_window.h"
#include "shell/sound_manager.h"

namespace ui = engine::ui;

namespace {

// Builds the army list, the troop encyclopedia with its upgrade panel, the training block and the
// troop ad buttons, and fills them from TroopManager, Legacy and the live record.
// BuildTroopWindows creates and wires the windows; opening one hands its old rows back to the
// GameObjectPool and creates rows from an inactive template, each filled by its Init. Upgrades and
// ad rewards go through militarycmd, after which the texts are read afresh rather than adjusted.
// Rows can be filled more than once, so what Init subscribes has to be guarded against a second
// run.
const Color kPanel = Color::FromBytes(0x2F, 0x35, 0x42);
const Color kRow = Color::FromBytes(0x3D, 0x44, 0x54);
const Color kButton = Color::FromBytes(0x48, 0x6A, 0xA8);
const Color kGrey = Color::FromBytes(0x74, 0x7D, 0x8C);
const Color kGo = Color::FromBytes(0xC2, 0x4E, 0x3E);

// Takes the sound as a pointer to a SoundManager method, so callers need no null check of their
// own; without a manager nothing plays.
void Play(void (SoundManager::*play)()) {
  if (SoundManager* s = SoundManager::InstanceIfAny()) (s->*play)();
}
void SetText(engine::Text* t, const std::string& s) {
  if (t != nullptr) t->text = s;
}
/// A shown attribute: rounded to an integer, then the short number format.
std::string Shown(float v) { return FormatEx::Format_1(v); }
// In the default rounding mode ties go to the even number: 10.5 gives 10, 11.5 gives 12.
float RoundedToInt(float v) { return std::nearbyint(v); }
/// The attribute after one more level: the raw value plus the step's share of the value as shown.
float NextValue(float raw, float shown) { return raw + Legacy::Instance()->troopUpgradeIncrease * shown; }
/// The value after an upgrade as the preview shows it: like the current one, or with one decimal where the
/// integer would read the same as now ("10 → 10.5", never "10 → 10").
std::string ShownAfter(float after, const std::string& now) {
  // The decimal is added when the two texts match: 10.5 rounds to "10", equal to the current "10",
  // so "10.5" is printed. Values that are not finite or reach a million keep the short format.
  std::string s = Shown(after);
  if (s != now || !std::isfinite(after) || std::fabs(after) >= 1e6f) return s;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(std::nearbyint(after * 10.0f) / 10.0f));
  return buf;
}

engine::Text* Label(engine::SceneObject* p, const std::string& name, const engine::Rect& r, const std::string& text = "",
                    int size = 22, Color c = Color::white()) {
  engine::Text* t = ui::MakeText(p, name, r, text, size, c, engine::TextAnchor::MiddleLeft);
  t->wrap = false;
  return t;
}

// While its window is open the button is enlarged and cannot be pressed, so it cannot open the
// window a second time. Both states are set here, hence open and close must each call it.
void OpenButton(engine::Button* b, bool opened) {
  if (b == nullptr) return;
  b->gameObject()->transform.localScale = opened ? engine::Vec2{1.2f, 1.2f} : engine::Vec2{1, 1};
  b->interactable = !opened;
}

// Registered during static initialization. The map turns a pointer into the template's children
// into the matching one in the copy; without it a new row would write into the template's labels.
// A pointer field added to TroopViewUI needs a line here. The kind and the subscription flag are
// left out, since Init sets them.
const bool kViewCopy = ComponentCopy::Register<TroopViewUI>([](const TroopViewUI& from, TroopViewUI& to, const CloneMap& map) {
  to.troopName = map(from.troopName);
  to.amount = map(from.amount);
  to.unitbattleForce = map(from.unitbattleForce);
  to.totalBattleFoce = map(from.totalBattleFoce);
  to.typeText = map(from.typeText);
  to.progressText = map(from.progressText);
  to.troopSign = map(from.troopSign);
  to.progress = map(from.progress);
});
// The same mapping for the encyclopedia's rows. The click handler is not carried over here; Init
// subscribes it on the row's own button.
const bool kInfoCopy =
    ComponentCopy::Register<TroopInfomation>([](const TroopInfomation& from, TroopInfomation& to, const CloneMap& map) {
      to.troopName = map(from.troopName);
      to.hp = map(from.hp);
      to.speed = map(from.speed);
      to.combat = map(from.combat);
      to.unitBattleforce = map(from.unitBattleforce);
      to.button = map(from.button);
    });

}  // namespace

// A kind without a positive limit gives 0, which avoids a division by zero. The result may exceed
// 1: 150 troops at a limit of 100 give 1.5, so callers that drive a bar clamp it themselves.
float TroopFill(int64_t amount, int64_t limit) {
  if (limit <= 0) return 0.0f;
  const float f = static_cast<float>(amount) / static_cast<float>(limit);
  return std::isfinite(f) ? f : 0.0f;
}

// Takes a fraction, not a percentage: 0.456 becomes "46%" and 1.5 becomes "150%".
std::string TroopFillText(float fill) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.0f%%", static_cast<double>(fill * 100.0f));
  return buf;
}

// ---- the army list ----

void TroopViewUI::Init(const Troop& t) {
  TroopManager* troops = TroopManager::Instance();
  troop = t.troopType;
  SetText(typeText, Localization::GetStr(ToString(TroopAssetMgr::Instance()->GetAttackType(t.troopType))));
  SetText(troopName, t.troopName);
  const int64_t limit = troops->GetTroopLimit(t.troopType);
  const float fill = TroopFill(t.amount, limit);
  // The bar stops at full, while the text below takes the unclamped value, so an army over its
  // limit still reads as such, for instance "150%".
  if (progress != nullptr) progress->fillAmount = std::clamp(fill, 0.0f, 1.0f);
  SetText(progressText, TroopFillText(fill));
  SetText(amount, FormatEx::Format_1(t.amount) + "/" + FormatEx::Format_1(limit));
  const int64_t unit = troop::UnitBattleForce(t);
  SetText(unitbattleForce, FormatEx::Format_1(unit));
  // Amount times unit force can pass the range of int64_t, and signed overflow is undefined, hence
  // SatMul instead of a plain product.
  SetText(totalBattleFoce, FormatEx::Format_1(citymath::SatMul(t.amount, unit)));
  const std::string portrait = "立绘_" + t.troopName;
  // This label holds a sprite id, not a caption. A kind without a portrait of its own falls back
  // to the default one.
  SetText(troopSign, SpriteMgr::Instance()->GetSprite(portrait).empty() ? "立绘_默认兵种" : portrait);
  // Init runs again when a row is reused; without the flag a second run would add another tick
  // handler. OnDisable resets it.
  if (!subscribed_) {
    GameTime::Instance()->TimePass.Subscribe([this] { DoUpdate(); }, this);
    subscribed_ = true;
  }
}

// Finds the kind anew on each tick instead of keeping a pointer to its entry, because Show erases
// from and sorts the same vector, which would leave such a pointer on another entry or past the
// end. The first entry of the kind counts; if there is none, the row keeps its last figures.
void TroopViewUI::DoUpdate() {
  for (const Troop& t : TroopManager::playerTroops()) {
    if (t.troopType != troop) continue;
    const int64_t unit = troop::UnitBattleForce(t);
    SetText(unitbattleForce, FormatEx::Format_1(unit));
    SetText(totalBattleFoce, FormatEx::Format_1(citymath::SatMul(t.amount, unit)));
    SetText(amount, FormatEx::Format_1(t.amount));
    return;
  }
}

// A row that is switched off stops listening to the clock. Clearing the flag lets the next Init
// subscribe again; without that a reused row would stay frozen at the figures Init wrote.
void TroopViewUI::OnDisable() {
  if (!subscribed_) return;
  if (GameTime* clock = GameTime::InstanceIfAny()) clock->TimePass.UnsubscribeOwner(this);
  subscribed_ = false;
}

void TroopViewWindow::WindowOpen() {
  WindowUI::WindowOpen();
  gameObject()->SetActive(true);
  OpenButton(windowButton, true);
  Show();
  // Comes after SetActive(true): OnOpen calls Open on a list that is still inactive, which would
  // lead back into this window.
  if (TroopPanel* head = TroopPanel::InstanceIfAny()) head->OnOpen();
}

void TroopViewWindow::WindowClose() {
  // Marks the head as closed, so its tick handler returns early while the list is hidden.
  if (TroopPanel* head = TroopPanel::InstanceIfAny()) head->Close();
  OpenButton(windowButton, false);
  gameObject()->SetActive(false);
}

void TroopViewWindow::Show() {
  TroopManager* troops = TroopManager::Instance();
  // Must precede the sort, which compares unit forces worked out from the refreshed attributes.
  troops->RefreshPlayerAttribure();
  // The list shows the army as it is: empty entries leave it, the weakest kind comes first.
  std::vector<Troop>& army = TroopManager::playerTroops();
  // The vector is the live record itself, not a copy, so both the removal and the new order stay
  // in the army after the window closes.
  army.erase(std::remove_if(army.begin(), army.end(), [](const Troop& t) { return t.amount < 1; }), army.end());
  // Stable, so kinds of equal unit force keep their order in the record and do not swap places
  // between openings.
  std::stable_sort(army.begin(), army.end(),
                   [](const Troop& a, const Troop& b) { return troop::UnitBattleForce(a) < troop::UnitBattleForce(b); });
  // Done before the check for an empty army; otherwise rows of an earlier opening would stay
  // visible beside the notice.
  if (root != nullptr) GameObjectPool::Instance()->CollectChildren(root);
  if (army.empty()) {
    if (getTroopReward != nullptr) getTroopReward->SetActive(false);
    if (notEnoughTroop != nullptr) notEnoughTroop->SetActive(true);
    return;
  }
  if (notEnoughTroop != nullptr) notEnoughTroop->SetActive(false);
  if (root == nullptr || rowTemplate == nullptr) return;
  float y = 0;
  for (const Troop& t : army) {
    engine::SceneObject* row = GameObjectPool::Instance()->Create(rowTemplate, root);
    if (row == nullptr) continue;
    ui::Place(row, {0, y, 680, 90});
    // Row height 90 plus a gap of 6: rows start at 0, 96, 192. A row that could not be created is
    // skipped above and leaves no hole.
    y += 96;
    row->SetActive(true);
    if (auto* view = row->GetComponent<TroopViewUI>()) view->Init(t);
  }
}

// ---- the encyclopedia ----

void TroopInfomation::Init(TroopType kind) {
  currentType = kind;
  if (button != nullptr) {
    // A reused row may still carry the handler of its previous Init; dropping it first keeps one
    // click from running OnClick twice.
    button->onClick.UnsubscribeOwner(this);
    button->onClick.Subscribe([this] { OnClick(); }, this);
  }
  SetText(troopName, TroopManager::Instance()->GetTroopName(kind));
  Refresh();
}

// Also called by TroopDetialUI::Refresh after an upgrade, to keep the row in step with the panel.
// The unit force is worked out from the raw attributes, not from the rounded ones on display, so
// it need not match a calculation done with the shown figures.
void TroopInfomation::Refresh() {
  const Troop attr = TroopManager::Instance()->GetTroopAttrubute(currentType);
  SetText(hp, Shown(attr.hp));
  SetText(speed, Shown(attr.speed));
  SetText(combat, Shown(attr.combat));
  SetText(unitBattleforce, FormatEx::Format_1(troop::UnitBattleForce(attr)));
}

void TroopInfomation::OnClick() {
  TroopInfoWindow* w = TroopInfoWindow::Instance;
  if (w == nullptr) return;
  // Has to be set before ShowDetialPanel, which returns at once without a current row and places
  // the panel by it.
  w->currentInfo = this;
  // The conditional yields a temporary vector whose life the const reference extends, so the
  // iterators below stay valid. Without a parent it is empty and the index becomes 0.
  const auto& siblings = gameObject()->parent() != nullptr ? gameObject()->parent()->children()
                                                           : std::vector<engine::SceneObject*>{};
  w->index = static_cast<int>(std::find(siblings.begin(), siblings.end(), gameObject()) - siblings.begin());
  w->ShowDetialPanel();
  Play(&SoundManager::PlayCellClick);
}

void TroopInfoWindow::Awake() { Instance = this; }

void TroopInfoWindow::OnDestroy() {
  // Clears the pointer only if it is this window's, so destroying an older window does not
  // unregister a newer one.
  if (Instance == this) Instance = nullptr;
  WindowUI::OnDestroy();
}

void TroopInfoWindow::WindowOpen() {
  WindowUI::WindowOpen();
  gameObject()->SetActive(true);
  RefreshLegacyPoint();
  OpenButton(troopWindowButton, true);
  Show();
}

void TroopInfoWindow::WindowClose() {
  OpenButton(troopWindowButton, false);
  gameObject()->SetActive(false);
}

void TroopInfoWindow::Show() {
  if (root != nullptr) GameObjectPool::Instance()->CollectChildren(root);
  // The upgrade panel belongs to a chosen row. Since the rows have just been collected, the panel
  // is hidden and the choice dropped; a kept pointer could refer to a row that now shows another
  // kind.
  if (troopDetialUI != nullptr) troopDetialUI->gameObject()->SetActive(false);
  currentInfo = nullptr;
  const std::vector<TroopType>& known = TroopManager::allknownTroops();
  // A list holding nothing but None counts as empty, as does an empty vector, for which none_of is
  // true.
  const bool none = std::none_of(known.begin(), known.end(), [](TroopType t) { return t != TroopType::None; });
  if (notEnoughTroop != nullptr) notEnoughTroop->SetActive(none);
  if (none || root == nullptr || rowTemplate == nullptr) return;
  float y = 0;
  for (TroopType kind : known) {
    if (kind == TroopType::None) continue;
    engine::SceneObject* row = GameObjectPool::Instance()->Create(rowTemplate, root);
    if (row == nullptr) continue;
    ui::Place(row, {0, y, 680, 70});
    y += 76;
    row->SetActive(true);
    if (auto* info = row->GetComponent<TroopInfomation>()) info->Init(kind);
  }
}

void TroopInfoWindow::RefreshLegacyPoint() { SetText(legacyPoint, FormatEx::Format_1(Legacy::legacyPoint())); }

// Lays out the whole list again from the top, so choosing another row also closes the gap left
// under the previous one.
void TroopInfoWindow::ShowDetialPanel() {
  if (troopDetialUI == nullptr || currentInfo == nullptr) return;
  // The panel opens under the chosen row; the rows after it move down by its height.
  float y = 0;
  for (engine::SceneObject* row : root->children()) {
    // Inactive children take no space; counting them would open holes between the visible rows.
    if (!row->activeSelf()) continue;
    ui::Place(row, {0, y, 680, 70});
    y += 76;
    if (row == currentInfo->gameObject()) {
      ui::Place(troopDetialUI->gameObject(), {10, 80 + y, 680, 300});
      // Panel height 300 plus the gap of 6. With the first row chosen, y is 76 after that row and
      // 382 after the panel, where the second row starts.
      y += 306;
    }
  }
  troopDetialUI->gameObject()->SetAsLastSibling();
  troopDetialUI->Show(currentInfo->currentType);
}

// ---- the upgrades ----

void TroopDetialUI::Show(TroopType kind) {
  currentType = kind;
  gameObject()->SetActive(true);
  Refresh();
}

void TroopDetialUI::Refresh() {
  const Troop attr = TroopManager::Instance()->GetTroopAttrubute(currentType);
  // The next level adds a share of the value as shown (rounded to an integer), which is also what the
  // upgrade passes on: the shown next value is the one bought.
  hpAmount = RoundedToInt(attr.hp);
  speedAmount = RoundedToInt(attr.speed);
  combatAmount = RoundedToInt(attr.combat);
  const int64_t points = Legacy::legacyPoint();
  // Holds a reference to the Line, so the loop below writes to the panel's own labels and buttons
  // while treating the three attributes alike.
  struct Row {
    Line& line;
    float value;
    float raw;
    TroopAttributeType type;
  };
  for (const Row& r : {Row{hpLine, hpAmount, attr.hp, TroopAttributeType::Hp},
                       Row{speedLine, speedAmount, attr.speed, TroopAttributeType::Speed},
                       Row{combatLine, combatAmount, attr.combat, TroopAttributeType::Combat}}) {
    const std::string now = Shown(r.value);
    SetText(r.line.now, now);
    // Starts from the raw value but takes the share from the rounded one. With a raw 10.4, shown
    // as 10, and a share of 0.05 the result is 10.4 + 0.5 = 10.9, shown as "11".
    SetText(r.line.after, ShownAfter(NextValue(r.raw, r.value), now));
    const int64_t cost = Legacy::GetLegacyCost(currentType, r.type);
    const int level = Legacy::GetTroopLevel(currentType, r.type);
    SetText(r.line.cost, FormatEx::Format(cost));
    SetText(r.line.level, "Lv." + std::to_string(level));
    if (r.line.button != nullptr) {
      // Points equal to the cost are enough; at the top level no amount of points enables the
      // button.
      r.line.button->interactable = points >= cost && level < kMaxLevel;
      // The top level is tested first, so a player who also lacks points is told about the level,
      // which more points would not change.
      r.line.button->refusal = level >= kMaxLevel ? militarycmd::kMaxLevel : militarycmd::kNoLegacyPoints;
    }
  }
  // The chosen row behind the panel shows the same attributes and would otherwise keep the values
  // from before an upgrade.
  if (TroopInfoWindow* w = TroopInfoWindow::Instance; w != nullptr && w->currentInfo != nullptr) w->currentInfo->Refresh();
}

bool TroopDetialUI::Upgrade(TroopAttributeType attribute) {
  // The command decides whether the upgrade happens. When it refuses, the texts are left alone, no
  // sound plays and the caller gets false.
  if (!militarycmd::UpgradeTroopAttribute(currentType, attribute).ok) return false;
  if (attribute == TroopAttributeType::Hp) Debug::Log("hpCost" + std::to_string(hpCost));
  // Reads attributes, cost, level and points again, since one purchase also changes which of the
  // other two buttons can still be afforded.
  Refresh();
  if (TroopInfoWindow* w = TroopInfoWindow::Instance) w->RefreshLegacyPoint();
  Play(&SoundManager::PlayUpgradeSound);
  return true;
}

void TroopDetialUI::UpgradeHp() { Upgrade(TroopAttributeType::Hp); }
void TroopDetialUI::UpgradeSpeed() { Upgrade(TroopAttributeType::Speed); }
void TroopDetialUI::UpgradeCombat() { Upgrade(TroopAttributeType::Combat); }

// ---- the training block ----

TroopTrainingUI* TroopTrainingUI::Make(engine::SceneObject* block) {
  auto* t = block->AddComponent<TroopTrainingUI>();
  t->troopType = Label(block, "TroopType", {10, 0, 220, 40}, "", 22);
  t->currentProgressPreSecond = Label(block, "PerSecond", {240, 0, 200, 40}, "", 20);
  t->trainProgressText = Label(block, "ProgressText", {450, 0, 120, 40}, "", 20);
  // Backing and bar share one rectangle. Show shortens just the bar through fillAmount, so the
  // backing keeps marking the full length.
  ui::MakePanel(block, "BarBack", {10, 42, 560, 10}, Color(1, 1, 1, 0.15f));
  t->trainProgress = ui::MakePanel(block, "Bar", {10, 42, 560, 10}, Color::FromBytes(0x6F, 0xC2, 0x6B));
  Label(block, "LimitCaption", {10, 54, 90, 34}, "兵力上限", 18);
  t->troopLimit = Label(block, "TroopLimit", {100, 54, 150, 34}, "", 20);
  Label(block, "NextCaption", {260, 54, 110, 34}, "下一级上限", 18);
  t->nextLevelLimit = Label(block, "NextLimit", {370, 54, 150, 34}, "", 20);
  return t;
}

// Progress and rate are fractions: a progress of 0.25 fills a quarter of the bar and reads "25%",
// a rate of 0.05 reads "5%". The bar is clamped, the text is not.
void TroopTrainingUI::Show(const ControlForceBuilding& b) {
  SetText(troopType, TroopManager::Instance()->GetTroopName(b.troopType()) + "x" + std::to_string(b.TroopIncome()));
  if (trainProgress != nullptr) trainProgress->fillAmount = std::clamp(b.trainingProgress, 0.0f, 1.0f);
  SetText(currentProgressPreSecond, TroopFillText(b.ProgressPerSecond()));
  SetText(trainProgressText, TroopFillText(b.trainingProgress));
  SetText(troopLimit, FormatEx::Format(b.currentTroopLimit));
  SetText(nextLevelLimit, FormatEx::Format(static_cast<int64_t>(b.NextLevelTroopLimit())));
}

namespace {
// The building window shows a control-force building's troop training in its block.
const bool kTrainingBlock = [] {
  // Installs the hook during static initialization, so the building window can show training
  // without this file being called first.
  BuildingInfo::showTraining = [](Building* building, engine::SceneObject* block) {
    const auto* force = dynamic_cast<const ControlForceBuilding*>(building);
    // The cast gives null for other kinds of building, and for a null building; the block is then
    // left untouched.
    if (force == nullptr || block == nullptr) return;
    TroopTrainingUI* t = block->GetComponent<TroopTrainingUI>();
    // The component stays on the block, so the labels are built on the first showing and refilled
    // on later ones.
    if (t == nullptr) t = TroopTrainingUI::Make(block);
    t->Show(*force);
  };
  return true;
}();
}  // namespace

// ---- the troop ads ----

void TroopAdsReward::OnClick() {
  // The callback may run after this object is gone, so it holds a Ref and tests it instead of
  // using a bare this.
  AdEntry::Current().Offer([self = engine::Ref<TroopAdsReward>(this)] { if (self) self->OnReward(); }, true);
}

void TroopAdsReward::OnWarMissionClick() {
  // Guarded like OnClick, but it leads to the war offers instead of the troops.
  AdEntry::Current().Offer([self = engine::Ref<TroopAdsReward>(this)] { if (self) self->OnRewardWarMission(); }, true);
}

void TroopAdsReward::OnReward() {
  // The 30 minutes are also written out in the message below and in the caption of the list's ad
  // button; change all three together. A refused command ends here, with no sound, event or
  // message.
  if (!militarycmd::TrainFromAd(30).ok) return;
  Play(&SoundManager::PlayReward);
  OnGetReward.Invoke();
  MassageWindow::Post("已获得30分钟的兵种产量");
}

void TroopAdsReward::OnRewardWarMission() {
  // A refusal raises no event, so listeners of OnGetReward hear about granted rewards alone.
  if (!militarycmd::AddWarOffersFromAd().ok) return;
  OnGetReward.Invoke();
  Play(&SoundManager::PlayReward);
}

// ---- building the windows ----

namespace {

// Expects ads to exist already, since the reward button's handler captures the pointer. The window
// is returned inactive and without an opening button, which BuildTroopWindows adds.
TroopViewWindow* MakeArmyList(engine::SceneObject* canvas, TroopAdsReward* ads) {
  engine::SceneObject* self = ui::MakeObject(canvas, "TroopViewWindow", {0, 0, 720, 1280});
  ui::Fill(self);
  auto* w = self->AddComponent<TroopViewWindow>();
  engine::SceneObject* panel = ui::MakePanel(self, "Panel", {10, 240, 700, 980}, kPanel)->gameObject();
  ui::MakeText(panel, "Title", {20, 10, 300, 60}, "军队", 36, Color::FromBytes(0xF2, 0xD4, 0x8A), engine::TextAnchor::MiddleLeft);
  w->exitButton = ui::MakeButton(panel, "Exit", {580, 10, 100, 60}, "关闭", kGrey, 26);
  engine::Button* reward = ui::MakeButton(panel, "TroopAds", {330, 10, 240, 60}, "看广告 30分钟兵力", kGo, 20);
  reward->gameObject()->AddComponent<AdsButtonChecker>();
  reward->onClick.Subscribe([ads] { ads->OnClick(); }, ads);
  w->getTroopReward = reward->gameObject();
  // The troop panel at the head: the army's total force and the general in command.
  engine::SceneObject* head = ui::MakePanel(panel, "TroopPanel", {10, 80, 680, 76}, kRow)->gameObject();
  Label(head, "ForceCaption", {10, 0, 100, 76}, "总战力", 22, kGrey);
  engine::Text* force = Label(head, "TotalForce", {110, 0, 220, 76}, "", 28, Color::FromBytes(0xF2, 0xD4, 0x8A));
  engine::SceneObject* has = ui::MakeObject(head, "General", {340, 0, 340, 76});
  engine::Image* icon = ui::MakePanel(has, "Icon", {0, 6, 64, 64}, Color::FromBytes(0x8E, 0x7B, 0x63));
  icon->raycastTarget = false;
  Label(has, "Caption", {74, 0, 80, 76}, "统帅", 20, kGrey);
  engine::Text* general = Label(has, "Name", {154, 0, 180, 76}, "", 24);
  // Lies over the same area as the General object above; TroopPanel::RefreshGeneralInfo shows one
  // and hides the other.
  engine::SceneObject* none = Label(head, "NoGeneral", {340, 0, 330, 76}, "未任命将军", 22, kGrey)->gameObject();
  // The head's objects are built in any case, but their figures are filled only when a TroopPanel
  // exists to receive these pointers.
  if (TroopPanel* p = TroopPanel::Instance()) {
    p->troopViewWindow = w;
    p->panel = head;
    p->totalBattleForce = force;
    p->currentGeneralIcon = icon;
    p->currentGeneralNamel = general;
    p->hasGeneral = has;
    p->noneGeneral = none;
  }
  // The columns of the rows below.
  const std::pair<const char*, engine::Rect> columns[] = {{"兵种", {20, 160, 150, 36}},
                                                          {"数量", {180, 160, 200, 36}},
                                                          {"单兵战力", {390, 160, 120, 36}},
                                                          {"总战力", {510, 160, 170, 36}}};
  // Captions sit in the panel, row labels under Root, which starts at x 10. Each caption's x is
  // therefore its label's plus 10, as 180 stands over the amount at 170. Moving a column means
  // changing both.
  for (const auto& [caption, r] : columns) Label(panel, std::string("Column") + caption, r, caption, 18, kGrey);
  w->root = ui::MakeObject(panel, "Root", {10, 200, 680, 760});
  w->notEnoughTroop = ui::MakeObject(panel, "NoTroop", {10, 200, 680, 100});
  ui::MakeText(w->notEnoughTroop, "Text", {0, 20, 680, 60}, "还没有军队，请先建造军事建筑", 26, kGrey);
  // The template hangs under the window rather than under Root, so CollectChildren(root) does not
  // sweep it into the pool with the rows.
  engine::SceneObject* rowObject = ui::MakePanel(self, "TroopViewUI", {0, 0, 680, 90}, kRow)->gameObject();
  auto* row = rowObject->AddComponent<TroopViewUI>();
  row->troopName = Label(rowObject, "Name", {10, 0, 150, 45}, "", 24);
  row->typeText = Label(rowObject, "Type", {10, 45, 150, 45}, "", 18, kGrey);
  row->amount = Label(rowObject, "Amount", {170, 0, 200, 45}, "", 22);
  ui::MakePanel(rowObject, "BarBack", {170, 54, 200, 16}, Color(1, 1, 1, 0.15f));
  row->progress = ui::MakePanel(rowObject, "Bar", {170, 54, 200, 16}, Color::FromBytes(0x6F, 0xC2, 0x6B));
  row->progressText = Label(rowObject, "Percent", {380, 45, 80, 45}, "", 18);
  row->unitbattleForce = Label(rowObject, "UnitForce", {380, 0, 120, 45}, "", 20);
  row->totalBattleFoce = Label(rowObject, "TotalForce", {500, 0, 170, 45}, "", 20);
  row->troopSign = Label(rowObject, "Portrait", {500, 45, 170, 45}, "", 14, kGrey);
  // Stays inactive as a pattern; Show activates the rows made from it.
  rowObject->SetActive(false);
  w->rowTemplate = rowObject;
  self->SetActive(false);
  return w;
}

TroopDetialUI* MakeDetail(engine::SceneObject* parent) {
  engine::SceneObject* o = ui::MakePanel(parent, "TroopDetialUI", {0, 0, 680, 300}, Color(0, 0, 0, 0.35f))->gameObject();
  auto* d = o->AddComponent<TroopDetialUI>();
  const char* names[] = {"Hp", "Speed", "Combat"};
  const char* captions[] = {"生命", "速度", "战斗"};
  // The three arrays run in parallel: one index picks the object name, the caption and the Line,
  // so their order must agree.
  TroopDetialUI::Line* lines[] = {&d->hpLine, &d->speedLine, &d->combatLine};
  for (int i = 0; i < 3; ++i) {
    // Lines start at 10, 106 and 202; the last one's cost text ends at 278, inside the panel's
    // 300.
    const float y = 10 + 96.0f * static_cast<float>(i);
    Label(o, std::string(names[i]) + "Caption", {10, y, 70, 40}, captions[i], 22);
    lines[i]->now = Label(o, std::string(names[i]) + "Now", {80, y, 110, 40}, "", 22);
    Label(o, std::string(names[i]) + "Arrow", {190, y, 30, 40}, "→", 22);
    lines[i]->after = Label(o, std::string(names[i]) + "After", {220, y, 110, 40}, "", 22);
    lines[i]->level = Label(o, std::string(names[i]) + "Level", {340, y, 90, 40}, "", 20);
    lines[i]->cost = Label(o, std::string(names[i]) + "Cost", {80, y + 40, 250, 36}, "", 18, kGrey);
    lines[i]->button = ui::MakeButton(o, std::string(names[i]) + "Upgrade", {460, y, 200, 70}, "升级", kButton, 22);
  }
  d->hpLine.button->onClick.Subscribe([d] { d->UpgradeHp(); }, d);
  d->speedLine.button->onClick.Subscribe([d] { d->UpgradeSpeed(); }, d);
  d->combatLine.button->onClick.Subscribe([d] { d->UpgradeCombat(); }, d);
  // Hidden until a row is chosen; TroopDetialUI::Show activates it.
  o->SetActive(false);
  return d;
}

TroopInfoWindow* MakeEncyclopedia(engine::SceneObject* canvas) {
  engine::SceneObject* self = ui::MakeObject(canvas, "TroopInfoWindow", {0, 0, 720, 1280});
  ui::Fill(self);
  auto* w = self->AddComponent<TroopInfoWindow>();
  engine::SceneObject* panel = ui::MakePanel(self, "Panel", {10, 240, 700, 980}, kPanel)->gameObject();
  ui::MakeText(panel, "Title", {20, 10, 200, 60}, "兵种", 36, Color::FromBytes(0xF2, 0xD4, 0x8A), engine::TextAnchor::MiddleLeft);
  Label(panel, "LegacyCaption", {230, 10, 110, 60}, "传承点", 22, kGrey);
  w->legacyPoint = Label(panel, "LegacyPoint", {340, 10, 220, 60}, "", 24);
  w->exitButton = ui::MakeButton(panel, "Exit", {580, 10, 100, 60}, "关闭", kGrey, 26);
  const std::pair<const char*, engine::Rect> columns[] = {{"兵种", {20, 80, 150, 36}},
                                                          {"生命", {180, 80, 110, 36}},
                                                          {"速度", {300, 80, 110, 36}},
                                                          {"战斗", {420, 80, 110, 36}},
                                                          {"单兵战力", {540, 80, 140, 36}}};
  // The same offset of 10 as in the army list: the caption at 300 stands over the speed label at
  // 290.
  for (const auto& [caption, r] : columns) Label(panel, std::string("Column") + caption, r, caption, 18, kGrey);
  w->root = ui::MakeObject(panel, "Root", {10, 120, 680, 840});
  w->notEnoughTroop = ui::MakeObject(panel, "NoTroop", {10, 120, 680, 100});
  ui::MakeText(w->notEnoughTroop, "Text", {0, 20, 680, 60}, "还没有已知的兵种", 26, kGrey);
  // A child of the panel, not of Root, so collecting the rows leaves it alone and
  // ShowDetialPanel's loop does not count it as a row.
  w->troopDetialUI = MakeDetail(panel);
  engine::SceneObject* rowObject = ui::MakePanel(self, "TroopInfomation", {0, 0, 680, 70}, kRow)->gameObject();
  auto* row = rowObject->AddComponent<TroopInfomation>();
  row->troopName = Label(rowObject, "Name", {10, 0, 150, 70}, "", 24);
  row->hp = Label(rowObject, "Hp", {170, 0, 110, 70}, "", 20);
  row->speed = Label(rowObject, "Speed", {290, 0, 110, 70}, "", 20);
  row->combat = Label(rowObject, "Combat", {410, 0, 110, 70}, "", 20);
  row->unitBattleforce = Label(rowObject, "UnitForce", {530, 0, 140, 70}, "", 20);
  // The button sits on the row object itself, which makes the whole row the click target. Its
  // handler is added per row by TroopInfomation::Init.
  row->button = rowObject->AddComponent<engine::Button>();
  rowObject->SetActive(false);
  w->rowTemplate = rowObject;
  self->SetActive(false);
  return w;
}

}  // namespace

// The ads component comes first because the army list's button needs it, and the list comes before
// the encyclopedia's button, which is placed inside it. A null canvas is not allowed; a null
// status bar is.
void BuildTroopWindows(engine::SceneObject* canvas, engine::SceneObject* statusBar) {
  auto* ads = canvas->AddComponent<TroopAdsReward>();
  TroopViewWindow* list = MakeArmyList(canvas, ads);
  TroopInfoWindow* info = MakeEncyclopedia(canvas);
  // Looks up the list's panel by the name MakeArmyList gave it; renaming it there breaks this
  // lookup.
  engine::Button* infoButton = ui::MakeButton(list->gameObject()->FindChild("Panel"), "Encyclopedia", {200, 10, 120, 60}, "兵种", kButton, 22);
  // Closes the list before opening the encyclopedia, as both take up the same part of the screen.
  infoButton->onClick.Subscribe([list, info] { list->Close(); info->Open(); }, info);
  info->troopWindowButton = infoButton;
  // Without a status bar the windows exist but get no opening button here, so other code has to
  // open the list.
  if (statusBar == nullptr) return;
  engine::Button* army = ui::MakeButton(statusBar, "Army", {616, 236, 96, 40}, "军队", kButton, 20);
  list->SetOpenBtn(army);
  // The button that WindowOpen enlarges and blocks, and that WindowClose restores.
  list->windowButton = army;
  engine::Button* warAds = ui::MakeButton(statusBar, "WarMissionAds", {300, 236, 200, 40}, "看广告 敌人情报", kGo, 18);
  warAds->gameObject()->AddComponent<AdsButtonChecker>();
  warAds->onClick.Subscribe([ads] { ads->OnWarMissionClick(); }, ads);
}
