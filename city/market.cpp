// The market building: wake, the sale pass, sale entries, unit price and the upgrades with their saved level.
#include "city/market.h"

#include <algorithm>
#include <cmath>

#include "city/city_math.h"
#include "city/map.h"
#include "city/resources_price.h"
#include "core/game_data.h"
#include "core/game_time.h"
#include "core/player_info.h"
#include "engine/process_state.h"

using citymath::SatAdd;

// Runs the market's side of the economy. Awake registers OnPass with the game clock; on each pass
// it takes stock for the entries flagged canSale, values it with UnitPrice, stores the result in
// the entry and pays the total to the player. The sale entries, prices and income live in
// GameData, which the market window also reads and changes. Upgrades run the base class first,
// then ApplyLevel derives the sale figures from the new level.
int64_t UnitPrice(const SaleRes& res) {
  Price* p = GameData::I().resPrice.find(res.resID);
  if (p == nullptr) return 0;
  // The negated test also catches a NaN rate, which becomes 1. The clamped rate is written back to
  // the shared price record.
  if (!(p->fixRate <= 1.0f)) p->fixRate = 1.0f;
  const int64_t unit = citymath::RoundI64(p->fixRate * static_cast<float>(p->marketPrice));
  return unit < 2 ? 1 : unit;
}

// ---- level rule ----

int64_t Market::SaleAmountAt(int64_t base, int64_t level) { return SatAdd(base, level); }

// Integer division adds a slot at every sixth level: with a base of 3, level 5 gives 3 slots,
// level 6 gives 4 and level 13 gives 5.
int32_t Market::LengthSaleAt(int32_t base, int64_t level) {
  return citymath::SatI32(SatAdd(base, level / 6));
}

// ---- wake ----

void Market::ApplyDef(const BuildingDef& d) {
  Buildable::ApplyDef(d);
  // The market's level and figures start from its template's (it is priced from its template, not derived).
  level = d.level;
  saleAmount = d.baseSaleAmount;
  lengthSale = d.baseLengthSale;
}

namespace {
const bool kMarketKind = DefineBuildableKind<Market>("Market");
}  // namespace

void Market::Awake() {
  Buildable::Awake();
  Instance = this;
  engine::SceneObject* o = gameObject();
  if (cell == nullptr && o->parent() != nullptr) cell = o->parent()->GetComponent<Cell>();
  if (spriteRenderer == nullptr) spriteRenderer = o->GetComponent<engine::Image>();
  SetPreliminaryPrices();
  BuildingAction a;
  a.action = [this] { OnPass(); };
  a.loc = Location{0, 0};
  // The callback captures this, so the id is kept for OnDestroy to take the pass off; 0 stands for
  // no pass.
  passId_ = GameTime::Instance()->AddBuildingPass(std::move(a));
}

void Market::OnDestroy() {
  Buildable::OnDestroy();
  if (GameTime* t = GameTime::InstanceIfAny(); t != nullptr && passId_ != 0) t->MinusBuildingPassById(passId_);
  passId_ = 0;
  // Cleared only while it still points here, so a market that woke later stays registered.
  if (Instance == this) Instance = nullptr;
}

// With a money cost of 10 at level 1, the next level costs 10, five levels cost (1+4+9+16+25) × 10
// = 550, and the nine levels to ten cost 285 × 10 = 2850.
void Market::SetPreliminaryPrices() {
  const BigInteger cost(moneyCost());
  auto square = [&](int64_t n) { return BigInteger(n) * BigInteger(n) * cost; };
  upGradeCost = square(level);
  BigInteger x5;
  for (int64_t i = 0; i < 5; ++i) x5 += square(SatAdd(level, i));
  upGradeCostx5 = x5;
  // As many terms as levels the to-the-tenth upgrade climbs (9 from level 1), not a fixed ten.
  BigInteger x10;
  const int64_t near = NearCell();
  for (int64_t i = 0; i < near; ++i) x10 += square(SatAdd(level, i));
  upGradeCostx10 = x10;
}

// ---- the record's figures ----

int64_t Market::income() { return GameData::I().moneyIncome; }
void Market::SetIncome(int64_t value) { GameData::I().moneyIncome = value; }

int64_t Market::AllProFit() {
  int64_t sum = 0;
  for (const auto& [id, sale] : GameData::I().saleCacah)
    if (sale.canSale) sum = SatAdd(sum, sale.currnetPrice);
  return sum;
}

int32_t Market::CurrentSaleAmount() {
  int32_t n = 0;
  for (const auto& [id, sale] : GameData::I().saleCacah)
    if (sale.canSale) ++n;
  return n;
}

// ---- the pass ----

void Market::OnPass() {
  int64_t earned = 0;
  ResourcesPrice* prices = ResourcesPrice::Instance();
  for (auto& [id, sale] : GameData::I().saleCacah) {
    if (!sale.canSale) continue;
    if (!PlayerInfo::HasRes(id)) {
      // The last figures are zeroed, otherwise AllProFit would go on counting an earlier sale.
      sale.currnetPrice = 0;
      sale.currentAmount = 0;
      continue;
    }
    const int64_t stock = PlayerInfo::GetRes(id);
    int64_t sold;
    // Short stock is sold out: with a sale amount of 10, a stock of 4 and a unit price of 3, 4
    // units go for 12 and the stock becomes 0.
    if (stock < saleAmount) {
      // A stock below zero is not the market's to settle: it sells nothing and leaves it.
      sold = std::max<int64_t>(stock, 0);
      if (stock > 0) PlayerInfo::SetRes(id, 0);
    } else {
      sold = saleAmount;
      PlayerInfo::MinusRes(id, sold);
    }
    // The price is read before OnSale reports the quantity, so this sale is valued at the price
    // from before that call.
    sale.currnetPrice = citymath::SatMul(sold, UnitPrice(sale));
    earned = SatAdd(earned, sale.currnetPrice);
    sale.currentAmount = sold;
    prices->OnSale(id, citymath::SatI32(sold));
  }
  // The income is replaced on every pass, not added up, and becomes 0 when nothing sells.
  SetIncome(earned);
  PlayerInfo::AddMoney(BigInteger(earned));
}

// Existing entries are skipped, so their on-sale flag and last figures survive repeated calls.
void Market::RefreshGolboRes() {
  GameData& d = GameData::I();
  std::vector<std::string> missing;
  for (const auto& [id, amount] : d.playerRes)
    if (!d.saleCacah.contains(id)) missing.push_back(id);
  for (const std::string& id : missing) {
    SaleRes entry;
    entry.resID = id;
    d.saleCacah.insert(id, std::move(entry));
  }
}

// ---- upgrades ----

void Market::ApplyLevel() {
  // Both figures come from the base values and the absolute level, so applying the same level
  // twice changes nothing.
  saleAmount = SaleAmountAt(baseSaleAmount(), level);
  lengthSale = LengthSaleAt(baseLengthSale(), level);
  GameData::I().MarketLevel = level;
}

void Market::Upgrade() {
  Buildable::Upgrade();
  ApplyLevel();
}

void Market::Upgradex5() {
  Buildable::Upgradex5();
  ApplyLevel();
}

void Market::UpgradeToCeil() {
  Buildable::UpgradeToCeil();
  ApplyLevel();
}

void Market::RestoreLevel(int64_t savedLevel) {
  if (savedLevel <= 1) return;
  // For a saved level of 7 the level is set to 6 and one Upgrade climbs to 7, which also refreshes
  // the figures. A saved level of 1 or less keeps the template's level.
  level = savedLevel - 1;
  Upgrade();
}

namespace {
const bool kReset = engine::RegisterReset(engine::ResetStage::State, "the awake market", [] {
  Market::Instance = nullptr;
});
}  // namespace
