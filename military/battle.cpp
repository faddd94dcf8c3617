// The rules of a fight.
#include "military/battle.h"

#include <algorithm>
#include <cmath>

#include "city/city_math.h"
#include "core/format_ex.h"
#include "core/game_data.h"
#include "engine/log.h"
#include "military/tactics_mgr.h"
#include "military/troop_manager.h"
#include "military/war_random.h"
#include "progression/age_manager.h"

using citymath::RoundI32;
using citymath::SatAdd;
using citymath::SatI64;
using citymath::SatSub;

namespace {

/// The age factor of the damage a kind takes: (6 − age) × 0.5 + 1, 4 for the first age, 1 for the
/// seventh. From the ninth age on the formula gives 0 or less, which would make a kind take no damage or
/// heal from it: those kinds take the damage of the eighth age instead, the last the formula keeps above 0.
/// The group's hit points: worked out in single precision and rounded to an integer, as every fight is;
/// a group past the 32-bit range (an army of billions of billions) has its own in double precision,
/// saturating at the 64-bit range, and a hit costs it the units the hit is worth (OnDefence), not the group.
int64_t GroupHp(const Troop& g) {
  const float hp = g.hp * static_cast<float>(g.amount);
  // The limit is 2^31, which single precision holds exactly, so only products below it reach the
  // 32-bit rounding.
  if (hp < 2147483648.0f) return RoundI32(hp);
  return SatI64(static_cast<double>(g.hp) * static_cast<double>(g.amount));
}

// Ages count from 0 here: age 0 gives 4, age 6 gives 1 and age 7 gives 0.5. At age 8 the formula
// reaches 0, and 0.5 is used from there on.
float AgeFactor(int64_t age) {
  const float f = static_cast<float>(6 - age) * 0.5f + 1.0f;
  return f > 0.0f ? f : 0.5f;
}

}  // namespace

// ---- TroopRoots ----

void TroopRoots::Init() {
  // The lists hold bare pointers to cards owned by cards_, and the cards point into currentTroops,
  // so all of them are emptied together. A BattleCard pointer kept from an earlier fight is
  // dangling after this.
  allCardsInBattle.clear();
  currentTroops.clear();
  cardByType.clear();
  allTroop.clear();
  cards_.clear();
}

// Call Init first: replacing currentTroops destroys the groups that earlier cards point to, while
// GenerateCrad adds its cards to those already there. allTroop keeps the unsplit groups, from
// which BeginFight builds the turn list; the fight itself changes only the copies in
// currentTroops.
void TroopRoots::Show(const std::vector<Troop>& troops) {
  allTroop.clear();
  for (const Troop& t : troops)
    if (t.amount > 0) allTroop.push_back(t);
  currentTroops.assign(allTroop.begin(), allTroop.end());
  StanderFormation();
  GenerateCrad();
}

void TroopRoots::StanderFormation() {
  const size_t s = currentTroops.size();
  if (s > static_cast<size_t>(maxCount - 1)) return;
  // One split per free place. A single group of 100 becomes 50 and 50, then 25, 50 and 25, and so
  // on; among equals the earliest in the list is split.
  for (size_t i = 0; i < static_cast<size_t>(maxCount) - s; ++i) {
    auto largest = currentTroops.begin();
    for (auto it = currentTroops.begin(); it != currentTroops.end(); ++it)
      if (it->amount > largest->amount) largest = it;
    // The end test comes first because an empty list has no largest group to read.
    if (largest == currentTroops.end() || largest->amount <= kNoSplitAmount) return;
    Troop copy = *largest;
    // The odd unit stays with the original: 11 splits into 6 and 5, so the side's total is
    // unchanged.
    copy.amount = largest->amount / 2;
    largest->amount -= copy.amount;
    currentTroops.push_back(std::move(copy));
  }
}

void TroopRoots::GenerateCrad() {
  // Numbering continues from the cards already made, so an index is also the card's position in
  // Cards().
  int index = static_cast<int>(cards_.size());
  std::vector<BattleCard*> made;
  for (Troop& group : currentTroops) {
    auto card = std::make_unique<BattleCard>();
    // The card points at the list element itself, so damage to the group shows through the card.
    // Moving currentTroops to a container that relocates its elements would break this.
    card->thisTroop = &group;
    card->parentRoot = this;
    card->isPlayer = isPlayer;
    card->index = index++;
    group.totalHp = GroupHp(group);
    card->orginalAmount = group.totalHp;
    made.push_back(card.get());
    cards_.push_back(std::move(card));
  }
  allCardsInBattle.insert(allCardsInBattle.end(), made.begin(), made.end());
  // A stable sort keeps cards of equal speed in the order made. Defence relies on the
  // fastest-first order when it starts from the back.
  std::stable_sort(allCardsInBattle.begin(), allCardsInBattle.end(),
                   [](const BattleCard* a, const BattleCard* b) { return a->thisTroop->speed > b->thisTroop->speed; });
  // Rebuilt from the sorted list, so the cards of one kind are also ordered by speed and attack in
  // that order.
  cardByType.clear();
  for (BattleCard* c : allCardsInBattle) cardByType[c->thisTroop->troopType].push_back(c);
  if (battle != nullptr && battle->listener != nullptr) battle->listener->OnCardsMade(*this);
}

// Needs battle to be set, as Battle's constructor does. The tactic is looked up at the time of the
// call, so a new pick counts from the next damage calculation.
const std::string& TroopRoots::Tactic() const { return battle->TacticOf(isPlayer); }

int64_t TroopRoots::AttackDamage(const BattleCard& card) const {
  const Troop& g = *card.thisTroop;
  const std::string& id = Tactic();
  const float a = (!id.empty() && battle->tactics != nullptr) ? battle->tactics->GetAttFix(id, g.attackType) : 0.0f;
  // The rounding comes before the tactic and the 0.7 are applied: combat 2.5 with 5 units is 12.5,
  // and the factors then work on the rounded whole number.
  const int32_t base = RoundI32(g.combat * static_cast<float>(g.amount));
  return SatI64((a + 1.0f) * static_cast<float>(base) * 0.7f);
}

void TroopRoots::OnTroopAttack(TroopType type, std::vector<int64_t>& out) {
  const std::vector<BattleCard*>* list = cardByType.find(type);
  // A turn whose kind has no card left (two enemy groups of one kind share the kind's cards) attacks
  // with nothing.
  if (list == nullptr) return;
  for (BattleCard* c : *list) {
    out.push_back(AttackDamage(*c));
    if (battle->listener != nullptr) battle->listener->OnCardAttack(*c);
  }
}

// The tactic's share comes off first, then the age factor multiplies the rest: damage 100 with a
// fix of 0.25 leaves 75, and at age 2 (factor 3) the card loses 225. Without assets the age is 0,
// so the factor is 4.
int64_t TroopRoots::DamageTaken(const BattleCard& card, int64_t damage) const {
  const Troop& g = *card.thisTroop;
  const std::string& id = Tactic();
  const float f = (!id.empty() && battle->tactics != nullptr) ? battle->tactics->GetDefFix(id, g.attackType) : 0.0f;
  const int64_t age = battle->assets != nullptr ? battle->assets->GetAge(g.troopType) : 0;
  const int64_t blocked = SatI64(f * static_cast<float>(damage));
  const int64_t taken = SatI64(AgeFactor(age) * static_cast<float>(SatSub(damage, blocked)));
  return std::max<int64_t>(0, taken);  // a hit never heals
}

void TroopRoots::OnDefence(BattleCard& card, int64_t damage) {
  Troop& g = *card.thisTroop;
  const int64_t before = g.amount;
  if (battle->listener != nullptr) battle->listener->OnCardDefence(card);
  const int64_t taken = DamageTaken(card, damage);
  battle->hpTaken = SatAdd(battle->hpTaken, taken);
  const int64_t hpBefore = g.totalHp;
  g.totalHp = SatSub(g.totalHp, taken);
  // The test uses the hit points from before the hit, so a group that drops below the 32-bit range
  // through this very hit is still counted by units lost.
  if (g.hp > 0.0f && hpBefore > INT32_MAX) {
    // A group past the 32-bit range of hit points (GroupHp), whose total may have stopped at the 64-bit
    // range: it loses the units the hit is worth.
    const int64_t units = SatI64(std::floor(static_cast<double>(taken) / static_cast<double>(g.hp)));
    g.amount = std::max<int64_t>(0, SatSub(before, units));
    if (g.amount == 0) g.totalHp = 0;
  } else if (g.hp > 0.0f) {
    // Rounding up keeps a wounded unit in the group: 130 hit points left at 50 each make 3 units.
    // The remainder stays in totalHp, so later hits carry on from it.
    const float units = std::ceil(static_cast<float>(g.totalHp) / g.hp);
    g.amount = std::max<int64_t>(0, SatI64(units));
  } else {
    g.amount = 0;  // a group without hit points has nothing to lose but its units
  }
  // Has to be recorded before OnTroopDead, which erases the list element that g refers to. Below
  // that call the group may only be reached through card.thisTroop, which then points to the
  // card's own copy.
  battle->personLost.push_back(before - g.amount);
  const bool dead = g.totalHp <= 0;
  if (dead) {
    card.isDead = true;
    OnTroopDead(&card);
  }
  if (battle->listener != nullptr) battle->listener->OnCardHit(card);
}

// With cards A, B and C from fastest to slowest, five damages hit C, B, A, C, B. If C falls to the
// first hit, the second still goes to B, and the later ones share out over A and B.
void TroopRoots::Defence(const std::vector<int64_t>& damages) {
  if (allCardsInBattle.empty()) return;
  int64_t i = static_cast<int64_t>(allCardsInBattle.size()) - 1;
  for (const int64_t d : damages) {
    if (allCardsInBattle.empty()) return;
    // Counted again for each damage, because OnDefence may have removed a card.
    const auto n = static_cast<int64_t>(allCardsInBattle.size());
    if (i < 0 || i >= n) i = n - 1;
    // Dead cards leave the list when they die; one still in it is passed over without using the damage.
    int64_t tries = 0;
    while (allCardsInBattle[static_cast<size_t>(i)]->isDead && tries++ < n) i = i > 0 ? i - 1 : n - 1;
    if (allCardsInBattle[static_cast<size_t>(i)]->isDead) return;
    OnDefence(*allCardsInBattle[static_cast<size_t>(i)], d);
    --i;
  }
}

void TroopRoots::OnTroopDead(BattleCard* card) {
  Troop* group = card->thisTroop;
  const TroopType kind = group->troopType;
  std::erase(allCardsInBattle, card);
  // The kind loses its turn only with its last card; until then the remaining cards of the kind go
  // on attacking. After the erase, list points to nothing and must not be used.
  if (std::vector<BattleCard*>* list = cardByType.find(kind)) {
    std::erase(*list, card);
    if (list->empty()) {
      cardByType.erase(kind);
      if (battle != nullptr) battle->OnTroopTypeDead(kind, isPlayer);
    }
  }
  // The card's own group leaves, whatever the order of the cards.
  for (auto it = currentTroops.begin(); it != currentTroops.end(); ++it) {
    // Compared by address, since splitting leaves several groups of the same kind and perhaps the
    // same size.
    if (&*it == group) {
      // The card keeps a copy of its last state for the display.
      card->deadTroop = *it;
      card->thisTroop = &card->deadTroop;
      currentTroops.erase(it);
      break;
    }
  }
  if (battle != nullptr && battle->listener != nullptr) battle->listener->OnCardDead(*card);
}

// Only live cards count, so the value falls as the fight goes on; the sum saturates instead of
// wrapping.
int64_t TroopRoots::BattleForceValue() const {
  int64_t sum = 0;
  for (const BattleCard* c : allCardsInBattle) sum = SatAdd(sum, troop::TotalBattleForce(*c->thisTroop));
  return sum;
}

int64_t TroopRoots::TroopAmountsValue() const {
  int64_t sum = 0;
  for (const BattleCard* c : allCardsInBattle) sum = SatAdd(sum, c->thisTroop->amount);
  return sum;
}

std::string TroopRoots::BattleForce() const { return FormatEx::Format(BattleForceValue()); }

std::string TroopRoots::TroopAmounts() const { return FormatEx::Format(TroopAmountsValue()); }

// ---- Battle ----

Battle::Battle() {
  troopRoots.battle = this;
  troopRoots.isPlayer = false;
  playerTroopRoots.battle = this;
  playerTroopRoots.isPlayer = true;
}

// Draws the weights first and the kinds afterwards; changing that order gives a different enemy
// for the same random sequence.
void Battle::GenerateEnemys(int64_t battleForce, int n) {
  Debug::Log("生成敌人部队" + std::to_string(battleForce));
  enemytroops.clear();
  WarRandom& rng = WarRandom::Source();
  std::vector<int> weights;
  int sum = 0;
  for (int i = 0; i < n; ++i) {
    weights.push_back(rng.Range(1, 11));
    sum += weights.back();
  }
  std::vector<int64_t> shares;
  for (int w : weights) {
    // With a force of 1000, weights 2, 3 and 5 give 200, 300 and 500. The minimum of 100 can push
    // the sum above the target: weight 1 of 10 on a force of 500 is raised from 50 to 100.
    const float share = static_cast<float>(w) / static_cast<float>(sum) * static_cast<float>(battleForce);
    shares.push_back(std::max<int64_t>(SatI64(share), 100));
  }

  std::vector<TroopType> candidates;
  const int age = static_cast<int>(GameData::I().currentAge);
  const AgeManager* ages = AgeManager::InstanceIfAny();
  auto add = [&](int a) {
    if (ages == nullptr) return;
    if (const std::vector<TroopType>* list = ages->GetAgeTroop(a)) candidates.insert(candidates.end(), list->begin(), list->end());
  };
  add(age);
  add(age - 1);
  if (age >= 2) add(age - 2);
  add(age + 1);

  std::vector<TroopType> picks;
  // A picked entry leaves the candidates, so it cannot be drawn twice. When they run out early,
  // the remaining shares go unused.
  for (int i = 0; i < n && !candidates.empty(); ++i) {
    const int at = rng.Range(0, static_cast<int>(candidates.size()));
    picks.push_back(candidates[static_cast<size_t>(at)]);
    candidates.erase(candidates.begin() + at);
  }
  for (size_t i = 0; i < picks.size(); ++i) {
    Troop t;
    t.troopType = picks[i];
    if (troops != nullptr) troops->SetAttribute(t);
    const int32_t unit = troop::UnitBattleForce(t);
    // The remainder is dropped: a share of 250 at 40 per unit gives 6 units. A group that ends up
    // with 0 units gets no card, because Show leaves it out.
    t.amount = unit > 0 ? shares[i] / unit : 0;
    enemytroops.push_back(std::move(t));
  }
}

// Only the enemy's cards are made here. ShowPlayer has to follow before BeginFight, which builds
// the player's turns from the groups ShowPlayer stores.
void Battle::Prepare(const std::vector<Troop>& army, int64_t targetForce, std::vector<std::string> playerTactics) {
  player_tactics = std::move(playerTactics);
  GenerateEnemys(targetForce, WarRandom::Source().Range(1, 4));
  // The copy fights with the attributes of now: a fresh army entry holds none until refreshed.
  playerTroop = army;
  if (troops != nullptr) troops->RefreshPlayerAttribure(playerTroop);
  originalPlayer = troop::GetPlayerTroopLeft(playerTroop);
  playerTroopLeft.clear();
  troopRoots.Init();
  playerTroopRoots.Init();
  if (troops != nullptr)
    for (Troop& t : enemytroops) troops->SetAttribute(t);
  enemy_tactics.clear();
  WarRandom& rng = WarRandom::Source();
  const std::vector<std::string>* all = tactics != nullptr ? &tactics->alltactic : nullptr;
  // Three independent draws, so the same tactic can come up more than once and is then more likely
  // to be picked in the fight.
  if (all != nullptr && !all->empty())
    for (int i = 0; i < 3; ++i) enemy_tactics.push_back((*all)[static_cast<size_t>(rng.Range(0, static_cast<int>(all->size())))]);
  troopRoots.Show(enemytroops);
  currentRound = 0;
  turnIndex = 0;
  stalled_ = 0;
}

void Battle::ShowPlayer() { playerTroopRoots.Show(playerTroop); }

void Battle::UpdatePlayerFormation() {
  currentPlayerTactic = player_tactics.empty()
                            ? std::string(kNoTactic)
                            : player_tactics[static_cast<size_t>(WarRandom::Source().Range(0, static_cast<int>(player_tactics.size())))];
}

void Battle::UpdateEnemyFormatiob() {
  currentEnemyTactic = enemy_tactics.empty()
                           ? std::string(kNoTactic)
                           : enemy_tactics[static_cast<size_t>(WarRandom::Source().Range(0, static_cast<int>(enemy_tactics.size())))];
}

void Battle::RollDice() {
  WarRandom& rng = WarRandom::Source();
  playerDice = rng.Range(1, 7);
  enemyDice = rng.Range(1, 7);
}

// Takes one turn per unsplit group, not per card: a group split into eight cards has one turn, in
// which the cards of its kind attack together.
void Battle::BeginFight() {
  UpdateEnemyFormatiob();
  UpdatePlayerFormation();
  alltroopByTag.clear();
  for (const Troop& t : troopRoots.allTroop) alltroopByTag.push_back(TroopByTag{t, false});
  for (const Troop& t : playerTroopRoots.allTroop) alltroopByTag.push_back(TroopByTag{t, true});
  std::stable_sort(alltroopByTag.begin(), alltroopByTag.end(),
                   [](const TroopByTag& a, const TroopByTag& b) { return a.troop.speed > b.troop.speed; });
  turnIndex = 0;
  currentRound = 0;
  stalled_ = 0;
  RollDice();
}

// A die of 6 against 2 gives a factor of 1.2, so 200 becomes 240. With dice of 1 to 6 the factor
// stays between 0.75 and 1.25, so luck never turns damage negative.
int64_t Battle::LuckDamage(int64_t d, int attacker, int defender) {
  const float luck = 1.0f + 0.05f * static_cast<float>(attacker - defender);
  return RoundI32(luck * static_cast<float>(d));
}

void Battle::AttackBegin() {
  damages.clear();
  personLost.clear();
  hpTaken = 0;
  // Counts attacks, not passes through the turn list. The dice are rolled again at 4, 8, 12 and
  // the tactics picked at 3, 6, 9; at 12 both happen, dice first.
  currentRound += 1;
  diceRolled = currentRound % 4 == 0;
  tacticsPicked = currentRound % 3 == 0;
  if (diceRolled) RollDice();
  if (tacticsPicked) {
    UpdatePlayerFormation();
    UpdateEnemyFormatiob();
  }
  // Wraps after the last turn, and also when dead kinds have shortened the list below the index.
  if (turnIndex >= alltroopByTag.size()) turnIndex = 0;
  if (alltroopByTag.empty()) {
    attackerType = TroopType::None;
    return;
  }
  const TroopByTag& turn = alltroopByTag[turnIndex];
  // Copied into members because AttackEnd needs the side after the defence, when the turn entry
  // itself may have been erased.
  attackerIsPlayer = turn.isPlayer;
  attackerType = turn.troop.troopType;
  attackerDie = attackerIsPlayer ? playerDice : enemyDice;
  defenderDie = attackerIsPlayer ? enemyDice : playerDice;
  TroopRoots& attacker = attackerIsPlayer ? playerTroopRoots : troopRoots;
  attacker.OnTroopAttack(attackerType, damages);
  for (int64_t& d : damages) d = LuckDamage(d, attackerDie, defenderDie);
}

// Must follow AttackBegin, whose damages and attacking side it uses. The enemy is tested first, so
// an enemy without cards means a win even if the player has none either.
BattleOutcome Battle::AttackEnd() {
  if (!alltroopByTag.empty()) {
    TroopRoots& defender = attackerIsPlayer ? troopRoots : playerTroopRoots;
    defender.Defence(damages);
  }
  if (troopRoots.IsAllDead()) return BattleOutcome::PlayerWin;
  if (playerTroopRoots.IsAllDead()) return BattleOutcome::PlayerLose;
  // Nothing can end a fight in which no attack takes hit points any more.
  stalled_ = hpTaken > 0 ? 0 : stalled_ + 1;
  // With 3 turns left in the list, the tenth attack in a row without loss of hit points ends the
  // fight. A single hit point taken starts the count again.
  if (stalled_ >= 2 * static_cast<int>(alltroopByTag.size()) + kStalemateSlack) {
    Debug::Log("战斗僵持");
    return BattleOutcome::PlayerLose;
  }
  turnIndex += 1;
  return BattleOutcome::Going;
}

// Needs BeginFight first and makes at least one attack. It ends because hit points only go down
// and a run of attacks without loss is cut off in AttackEnd.
int64_t Battle::RunToEnd(BattleOutcome& outcome) {
  int64_t steps = 0;
  do {
    outcome = AttackStep();
    ++steps;
  } while (outcome == BattleOutcome::Going);
  return steps;
}

// Covers the last attack only, in units rather than hit points, as AttackBegin empties personLost.
int64_t Battle::CalculateLost() const {
  int64_t sum = 0;
  for (int64_t v : personLost) sum = SatAdd(sum, v);
  return sum;
}

// Removes a single entry, the first of that side and kind; the same kind on the other side keeps
// its turn.
void Battle::OnTroopTypeDead(TroopType type, bool isPlayer) {
  for (auto it = alltroopByTag.begin(); it != alltroopByTag.end(); ++it) {
    if (it->isPlayer == isPlayer && it->troop.troopType == type) {
      alltroopByTag.erase(it);
      return;
    }
  }
}

TroopAmounts Battle::CalculateCurrentPlayerTroops() const {
  TroopAmounts out;
  // Adds the split groups of a kind together again. A kind that was wiped out has no entry, since
  // its groups have left currentTroops.
  for (const Troop& t : playerTroopRoots.currentTroops) out[t.troopType] = SatAdd(out[t.troopType], t.amount);
  return out;
}
