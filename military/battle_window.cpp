// The battle window's parts: side panels, cards and their bars, damage numbers, effects.
#include "military/battle_window.h"

#include <algorithm>

#include "core/format_ex.h"
#include "core/game_object_pool.h"
#include "core/helpers.h"
#include "core/sprite_mgr.h"
#include "engine/log.h"
#include "engine/time.h"
#include "engine/ui_build.h"
#include "military/battle_manager.h"
#include "military/troop_manager.h"
#include "shell/localization.h"
#include "shell/sound_manager.h"

namespace ui = engine::ui;

namespace {

// Draws the battle from the rules' reports. BattleWindow passes each report to one side's panel or
// card set, and TroopRootsUI finds the view by the address of the rules' card. A TroopCrad keeps a
// pointer to that card and reads its troop live, while Update slides the bar towards the new
// value. Cards, damage numbers and effects come from a shared pool, so each must be reset when it
// is taken out; numbers and effects go back by themselves after a delay, cards when the sets are
// cleared.
const bool kCardCopy = ComponentCopy::Register<TroopCrad>([](const TroopCrad& from, TroopCrad& to, const CloneMap& map) {
  // The clone's pointers are mapped to its own children; otherwise every card would draw on the
  // template's image, texts and bar.
  to.troopImage = map(from.troopImage);
  to.troopName = map(from.troopName);
  to.troopAmount = map(from.troopAmount);
  to.hp = map(from.hp);
});
const bool kDamageCopy = ComponentCopy::Register<DamageText>([](const DamageText& from, DamageText& to, const CloneMap& map) {
  to.text = map(from.text);
  to.fixText = map(from.fixText);
});
// There are no child pointers to map, so the copy body is empty; the registration still makes the
// type known for cloning.
const bool kFxCopy = ComponentCopy::Register<UnitAttackFx>([](const UnitAttackFx&, UnitAttackFx&, const CloneMap&) {});

const Color kDeadCard = Color(0.35f, 0.35f, 0.35f, 1);

}  // namespace

// ---- side panels ----

void BattleInfoPanel::ShowDice() {
  if (diceGo != nullptr) diceGo->SetActive(true);
}

void BattleInfoPanel::HideDice() {
  if (diceGo != nullptr) diceGo->SetActive(false);
}

void BattleInfoPanel::ChangdeDiceText(int amount) {
  if (currentLuck == nullptr) return;
  const ColorMgr* colors = ColorMgr::Instance();
  currentLuck->text = std::to_string(amount);
  // A roll of 4 or more is green, 3 or less red.
  currentLuck->color = amount > 3 ? colors->textGreen : colors->textRed;
}

void BattleInfoPanel::ShowTactic(const std::string& id) {
  if (formationText != nullptr) formationText->text = Localization::GetStr(id);
  // One id serves as both the text key and the sprite key, so a tactic needs an entry under the
  // same id in each.
  if (formationImage != nullptr) formationImage->sprite = SpriteMgr::Instance()->GetSprite(id);
}

void PlayerBattleInfo::ChangeFormation(Formation f) {
  if (formationImage == nullptr) return;
  switch (f) {
    case Formation::Stander:
      formationImage->sprite = stander_Formation;
      break;
    case Formation::Loose:
      formationImage->sprite = loose_Formation;
      break;
    case Formation::Concentrate:
      formationImage->sprite = concentrate_Formation;
      break;
    default:
      break;
  }
}

// ---- cards ----

void TroopCrad::Init(const BattleCard& battleCard) {
  // Only the address is kept, so the rules' card must stay alive until CollectCard clears the
  // pointer.
  card = &battleCard;
  isPlayer = battleCard.isPlayer;
  // The view may come from the pool after an earlier battle: the dead mark, the moving bar, the
  // grey colour and the bar's fill are all set afresh in this method.
  isDead = false;
  moving_ = false;
  orginalAmount = battleCard.orginalAmount;
  const Troop& g = *battleCard.thisTroop;
  const TroopManager* troops = TroopManager::InstanceIfAny();
  if (troopImage != nullptr) {
    troopImage->sprite = troops != nullptr ? troops->GetSprite(g.troopType) : std::string();
    troopImage->color = isPlayer ? Color::FromBytes(0x2E, 0x5C, 0x8A) : Color::FromBytes(0x8A, 0x35, 0x2E);
  }
  if (troopName != nullptr) troopName->text = g.troopName.empty() ? ToString(g.troopType) : g.troopName;
  if (troopAmount != nullptr) troopAmount->text = FormatEx::Format(g.amount);
  if (hp != nullptr) hp->fillAmount = 1;
}

float TroopCrad::BarTarget() const {
  if (card == nullptr || orginalAmount <= 0) return 0.0f;  // a group without hit points shows an empty bar
  // The share of hit points left, with orginalAmount as the full bar: 300 of 1200 gives 0.25. The
  // clamp keeps the result within the bar's range.
  const float t = static_cast<float>(card->thisTroop->totalHp) / static_cast<float>(orginalAmount);
  return std::clamp(t, 0.0f, 1.0f);
}

void TroopCrad::OnAttack() {
  if (BattleSysManager* fx = BattleSysManager::InstanceIfAny()) fx->OnTroopCardAttack(this);
}

void TroopCrad::OnDefence() {
  Defence.Invoke();
  if (BattleSysManager* fx = BattleSysManager::InstanceIfAny()) fx->OnTroopDefence(this);
}

// The number changes at once, while the bar is only set moving here and catches up in Update.
void TroopCrad::DataUpdate() {
  if (card != nullptr && troopAmount != nullptr) troopAmount->text = FormatEx::Format(card->thisTroop->amount);
  moving_ = true;
}

void TroopCrad::Update() {
  if (!moving_ || hp == nullptr) return;
  const float target = BarTarget();
  // The bar slides only downwards. If the target is level with it or higher, it jumps there in one
  // frame.
  if (hp->fillAmount > target) {
    // Unscaled time keeps the slide at the same speed whatever the time scale, like the fight's
    // real-time waits.
    hp->fillAmount -= kBarSpeed * Time::unscaledDeltaTime();
    // Still above the target, so the slide goes on next frame. Once it reaches or passes the
    // target, the lines below set the exact value and stop it.
    if (hp->fillAmount > target) return;
  }
  hp->fillAmount = target;
  moving_ = false;
}

void TroopCrad::OnDead() {
  isDead = true;
  // A dead card stays in its place, greyed; only CollectCard takes it off the window.
  if (troopImage != nullptr) troopImage->color = kDeadCard;
  OnCardDead.Invoke();
}

void TroopCrad::CollectCard() {
  // Dropped before the object goes back, so a pooled view cannot read a card the rules may have
  // discarded. BarTarget gives 0 for a null card.
  card = nullptr;
  moving_ = false;
  GameObjectPool::Instance()->Collect(gameObject());
}

// ---- damage numbers and effects ----

std::string DamageText::FixText(int dice) {
  // The share is shown by its size: "减少25%", never "减少-25%".
  if (dice > 0) return "额外" + std::to_string(dice) + "%";
  if (dice < 0) return "减少" + std::to_string(-dice) + "%";
  // An even roll has no share to show, so the second text is left empty.
  return "";
}

void DamageText::Init(int64_t amount, int dice) {
  if (text != nullptr) {
    text->text = FormatEx::Format(-amount);
    // The object is reused, so the text is made fully opaque again in case its last showing left
    // it faded.
    text->color.a = 1;
  }
  if (fixText != nullptr) {
    fixText->text = FixText(dice);
    fixText->color.a = 1;
  }
  Enable.Invoke();
  StartCoroutine(Fade());
}

// Only waits and gives the object back; the alpha is not changed here. The wait is in real
// seconds.
engine::Routine DamageText::Fade() {
  co_await engine::WaitForSecondsRealtime(kShowSeconds);
  Collect();
}

void DamageText::Collect() { GameObjectPool::Instance()->Collect(gameObject()); }

void UnitAttackFx::OnEnable() { OnPlayFx.Invoke(); }

void UnitAttackFx::OnPlay() {
  OnPlayFx.Invoke();
  // Only OnPlay starts the timer that returns the effect to the pool; merely enabling the object
  // fires the event and leaves it in place.
  StartCoroutine(Hide());
}

engine::Routine UnitAttackFx::Hide() {
  co_await engine::WaitForSecondsRealtime(kShowSeconds);
  OnCollect();
}

void UnitAttackFx::OnCollect() { GameObjectPool::Instance()->Collect(gameObject()); }

void BattleSysManager::Place(engine::SceneObject* templ, TroopCrad* card) {
  if (templ == nullptr || card == nullptr || battleWindow == nullptr) return;
  engine::SceneObject* fx = GameObjectPool::Instance()->Create(templ, battleWindow);
  if (fx == nullptr) return;
  const engine::Rect at = engine::CanvasRectOf(card->gameObject());
  const engine::Rect origin = engine::CanvasRectOf(battleWindow);
  // Both rectangles are in canvas coordinates, so the window's origin is taken off to place the
  // effect inside it: a card at x 300 in a window at x 100 gives 200.
  ui::Place(fx, {at.x - origin.x, at.y - origin.y, at.w, at.h});
  fx->transform.localScale = {1, 1};
  if (auto* play = fx->GetComponent<UnitAttackFx>()) play->OnPlay();
}

void BattleSysManager::OnTroopCardAttack(TroopCrad* card) {
  // A null card falls to the enemy's effect here, but Place returns on it before creating
  // anything.
  Place(card != nullptr && card->isPlayer ? cradAttackFx : cradAttackFxEnemy, card);
}

void BattleSysManager::OnTroopDefence(TroopCrad* card) { Place(cradDefenceFx, card); }

// ---- a side's cards ----

void TroopRootsUI::Init() {
  // A view that no longer exists gives null and is skipped.
  for (auto& [battleCard, view] : cards_)
    if (TroopCrad* c = view.get()) c->CollectCard();
  // The keys are addresses of the rules' cards. Left in place, an old key could match a new card
  // at the same address, and MakeCards would then skip it.
  cards_.clear();
}

void TroopRootsUI::MakeCards(const TroopRoots& side) {
  if (root == nullptr || crad == nullptr) return;
  GameObjectPool* pool = GameObjectPool::Instance();
  const engine::Rect area = engine::CanvasRectOf(root);
  const float w = area.w / kColumns;
  // The row count is rounded up, so a partly filled last row still gets its height: 10 cards in 4
  // columns would need 3 rows. A row is never higher than 64.
  const float h = std::min(64.0f, area.h / ((TroopRoots::maxCount + kColumns - 1) / kColumns));
  for (const auto& c : side.Cards()) {
    // Cards that already have a view keep it, so repeated reports for a side add only the new
    // ones.
    if (cards_.contains(c.get())) continue;
    engine::SceneObject* o = pool->Create(crad, root);
    if (o == nullptr) continue;
    const int col = c->index % kColumns;
    const int row = c->index / kColumns;
    // The player's cards fill upwards from the middle, the enemy's downwards.
    const float y = isPlayer ? static_cast<float>(row) * h : area.h - static_cast<float>(row + 1) * h;
    // Leaves a margin of 2 on every side of the cell, hence the 4 taken off the width and height.
    ui::Place(o, {static_cast<float>(col) * w + 2, y + 2, w - 4, h - 4});
    auto* view = o->GetComponent<TroopCrad>();
    if (view == nullptr) continue;
    view->Init(*c);
    cards_[c.get()] = view;
  }
}

TroopCrad* TroopRootsUI::CardOf(const BattleCard& card) const {
  // Null for a card without a view, for instance when the pool gave no object; the window's
  // handlers check for it and drop the report.
  const auto it = cards_.find(&card);
  return it == cards_.end() ? nullptr : it->second.get();
}

void TroopRootsUI::ShowDamageText(int64_t v, int dice) {
  if (damageText == nullptr || damagePos == nullptr) return;
  engine::SceneObject* o = GameObjectPool::Instance()->Create(damageText, damagePos);
  if (o == nullptr) return;
  ui::Place(o, {0, 0, engine::CanvasRectOf(damagePos).w, 56});
  if (auto* d = o->GetComponent<DamageText>()) d->Init(v, dice);
}

// ---- the window ----

void BattleWindow::Init() {
  Debug::Log("初始化战斗UI");
  if (playerBattleInfo != nullptr) playerBattleInfo->Init();
  if (enemyBattleInfo != nullptr) enemyBattleInfo->Init();
  gameObject()->SetActive(true);
  if (window != nullptr) window->SetActive(true);
  // Shown again at each opening, ready for the next battle's start.
  if (startBtn != nullptr) startBtn->gameObject()->SetActive(true);
  openSelf = true;
  OnInit.Invoke();
}

void BattleWindow::CloseBattle() {
  // Hides the window only. The card views stay with their sets until ClearCards, which BeforeWar
  // calls for the next battle.
  if (window != nullptr) window->SetActive(false);
  openSelf = false;
}

// ---- what the battle shows ----

BattleInfoPanel* BattleWindow::Side(bool isPlayer) const {
  return isPlayer ? static_cast<BattleInfoPanel*>(playerBattleInfo) : enemyBattleInfo;
}

TroopCrad* BattleWindow::CardView(const BattleCard& card) const {
  // The card itself says which side it belongs to, so the rules need not name the side in a card
  // report.
  TroopRootsUI* ui = Cards(card.isPlayer);
  return ui != nullptr ? ui->CardOf(card) : nullptr;
}

void BattleWindow::ClearCards() {
  if (troopRootsUI != nullptr) troopRootsUI->Init();
  if (playerTroopRootsUI != nullptr) playerTroopRootsUI->Init();
}

void BattleWindow::ShowForce(bool isPlayer, const std::string& force) {
  if (BattleInfoPanel* panel = Side(isPlayer); panel != nullptr && panel->battleForeceAmoun != nullptr)
    panel->battleForeceAmoun->text = force;
}

void BattleWindow::ShowAmount(bool isPlayer, const std::string& amount) {
  if (BattleInfoPanel* panel = Side(isPlayer); panel != nullptr && panel->troopAmount != nullptr)
    panel->troopAmount->text = amount;
}

void BattleWindow::ShowTurn(const std::string& text) {
  if (turnText != nullptr) turnText->text = text;
}

void BattleWindow::ShowTactic(bool isPlayer, const std::string& tacticId) {
  if (BattleInfoPanel* panel = Side(isPlayer)) panel->ShowTactic(tacticId);
}

void BattleWindow::RevealDice() {
  if (playerBattleInfo != nullptr) playerBattleInfo->ShowDice();
  if (enemyBattleInfo != nullptr) enemyBattleInfo->ShowDice();
}

void BattleWindow::ShowDie(bool isPlayer, int value) {
  if (BattleInfoPanel* panel = Side(isPlayer)) panel->ChangdeDiceText(value);
}

void BattleWindow::ShowDamage(bool isPlayer, int64_t lost, int luckPercent) {
  // The side passed in is the one that was hit, so the number appears over the defender's troops,
  // not the attacker's.
  if (TroopRootsUI* ui = Cards(isPlayer)) ui->ShowDamageText(lost, luckPercent);
}

void BattleWindow::OnCardsMade(const TroopRoots& side) {
  if (TroopRootsUI* ui = Cards(side.isPlayer)) ui->MakeCards(side);
}

void BattleWindow::OnCardAttack(const BattleCard& card) {
  if (TroopCrad* v = CardView(card)) v->OnAttack();
}

void BattleWindow::OnCardDefence(const BattleCard& card) {
  if (TroopCrad* v = CardView(card)) v->OnDefence();
}

void BattleWindow::OnCardHit(const BattleCard& card) {
  // DataUpdate reads the amount from the rules' card at this moment, so the loss must be booked
  // before the hit is reported.
  if (TroopCrad* v = CardView(card)) v->DataUpdate();
}

void BattleWindow::OnCardDead(const BattleCard& card) {
  if (TroopCrad* v = CardView(card)) v->OnDead();
}

void BattleWindowMgr::Preparation() {
  if (SoundManager* sound = SoundManager::InstanceIfAny()) sound->PlayPrepareBattle();
  BattleManager* battle = BattleManager::Instance();
  // Checked before BeforeWar because that call raises the flag itself. During a fight only the
  // music starts: going on would reach Init and show the start button again.
  if (battle->isBattle) return;
  battle->BeforeWar();
  if (battleWindow != nullptr) battleWindow->Init();
}
