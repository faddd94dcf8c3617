// The player's live economy.
#include "core/player_info.h"

#include <cmath>

#include "core/format_ex.h"
#include "core/game_data.h"
#include "core/game_time.h"
#include "core/localization.h"
#include "core/sat_math.h"
#include "engine/log.h"

// Holds the player's stock, money, tech points, age and civilization in the shared GameData
// record, reached through static methods, while population, stability and GDP live on the
// PlayerInfo instance. When GameTime reports a finished pass, RefreshGDP updates stability and, at
// intervals, the GDP. Start protection and the 30-second repair mode lift limits: HasRes then
// answers true for any id and Stability gives its top value. The residence tier is worked out from
// population on request, and its enumerator name doubles as the localization key, so renaming one
// in ToString changes which text is looked up.
const char* ToString(ResidenceLevel level) {
  switch (level) {
    case ResidenceLevel::None: return "None";
    case ResidenceLevel::R_Settlement: return "R_Settlement";
    case ResidenceLevel::R_Village: return "R_Village";
    case ResidenceLevel::R_Tribe: return "R_Tribe";
    case ResidenceLevel::R_City: return "R_City";
    case ResidenceLevel::R_Capital: return "R_Capital";
    case ResidenceLevel::R_LittleCountry: return "R_LittleCountry";
    case ResidenceLevel::R_MidCountry: return "R_MidCountry";
    case ResidenceLevel::R_Country: return "R_Country";
    case ResidenceLevel::R_Empire: return "R_Empire";
  }
  return "None";
}

// Without a GameTime instance at this moment nothing is subscribed, and passes do not reach
// RefreshGDP from here.
void PlayerInfo::Start() {
  if (GameTime* t = GameTime::Instance()) {
    passDoneToken_ = t->OnBuildingProfitRefreshDone.Subscribe([this] { RefreshGDP(); }, this);
  }
}

bool PlayerInfo::Unlimited() const { return GameTime::startProtect || fixOldVersion; }

// ---- stock ----

void PlayerInfo::AddRes(const std::string& resID, int64_t amount) {
  auto& stock = GameData::I().playerRes;
  if (int64_t* held = stock.find(resID)) {
    // An add that would leave the entry negative is ignored as a whole; one past the 64-bit range stops there.
    int64_t sum;
    // The -1 makes the test below refuse an add that overflows downward. That needs an entry
    // already negative, since a held amount of 0 or more plus any negative amount fits in 64 bits.
    if (__builtin_add_overflow(*held, amount, &sum)) sum = amount > 0 ? std::numeric_limits<int64_t>::max() : -1;
    if (sum >= 0) *held = sum;
    // Repairs an entry that was negative before the call, even when the add was ignored: held -5
    // and amount 3 sum to -2, which is refused, and the entry becomes 0.
    if (*held < 0) *held = 0;
  } else {
    // A first add creates the entry even at 0, so HasRes is true for the id afterwards.
    stock[resID] = amount < 0 ? 0 : amount;
  }
}

// Takes away the magnitude of amount, so 5 and -5 both remove 5. Unlike a negative AddRes, which
// is refused when stock is short, this empties the entry: 10 held minus 15 leaves 0. An id not
// held stays absent.
void PlayerInfo::MinusRes(const std::string& resID, int64_t amount) {
  if (resID.empty()) {
    Debug::Log("资源类型为空");
    return;
  }
  auto& stock = GameData::I().playerRes;
  int64_t* held = stock.find(resID);
  if (held == nullptr) return;
  // The smallest 64-bit value has no positive counterpart, so negating it would overflow; the
  // largest value stands in.
  const int64_t size = amount == std::numeric_limits<int64_t>::min() ? std::numeric_limits<int64_t>::max()
                                                                      : (amount < 0 ? -amount : amount);
  *held -= size;
  if (*held < 0) *held = 0;
}

int64_t PlayerInfo::GetRes(const std::string& type) {
  const int64_t* held = GameData::I().playerRes.find(type);
  return held ? *held : 0;
}

void PlayerInfo::SetRes(const std::string& type, int64_t amount) {
  // Overwrites a held entry only; an id not in stock is not created, which is AddRes's part.
  if (int64_t* held = GameData::I().playerRes.find(type)) *held = amount;
}

bool PlayerInfo::HasRes(const std::string& type) {
  // A static method may run with no PlayerInfo in the scene, so the repair flag is read only when
  // an instance exists.
  PlayerInfo* p = InstanceIfAny();
  if (GameTime::startProtect || (p != nullptr && p->fixOldVersion)) return true;
  return GameData::I().playerRes.contains(type);
}

// ---- money and points ----

BigInteger PlayerInfo::money() { return GameData::I().Money(); }

void PlayerInfo::SetMoney(const BigInteger& value) {
  if (value.Sign() < 0) GameData::I().SetMoney(BigInteger(0));
  else GameData::I().SetMoney(value);
}

void PlayerInfo::AddMoney(const BigInteger& amount) { GameData::I().AddMoney(amount); }

int64_t PlayerInfo::currentTech() { return GameData::I().techPoint; }
void PlayerInfo::SetCurrentTech(int64_t v) { GameData::I().techPoint = v; }
void PlayerInfo::AddTechPoint(int64_t amount) {
  int64_t& points = GameData::I().techPoint;
  // Saturates at the 64-bit ends, where a plain signed addition would be undefined on overflow.
  points = citymath::SatAdd(points, amount);
}
AgeType PlayerInfo::currentAge() { return GameData::I().currentAge; }
void PlayerInfo::SetCurrentAge(AgeType age) { GameData::I().currentAge = age; }
CiviliztionType PlayerInfo::kyType() { return GameData::I().kyType; }
void PlayerInfo::SetKyType(CiviliztionType t) { GameData::I().kyType = t; }

// ---- per-pass accounting ----

void PlayerInfo::AddConsumablePoint(int64_t amount, CosumableType type) {
  switch (type) {
    case CosumableType::Manpower: manPowerCurrent += amount; break;
    case CosumableType::Worker: workerCurrent += amount; break;
    case CosumableType::Energy:
      energyCurrent += amount;
      lastRoundEnergy += amount;
      break;
    case CosumableType::None: break;
  }
}

int64_t PlayerInfo::GetProfit(const std::string& resID) {
  const int64_t* v = GameData::I().resIncome.find(resID);
  return v ? *v : 0;
}

int64_t PlayerInfo::GetLastProduce(const std::string& resID) const {
  const int64_t* v = lastResProduction.find(resID);
  return v ? *v : 0;
}

// ---- bonuses, control force, stability ----

float PlayerInfo::StabilityPower() {
  const float income = static_cast<float>(ControlForceIncome());
  const float cost = static_cast<float>(ControlForceCost());
  float x;
  if (income == 0.0f && cost == 0.0f) {
    x = 1.0f;  // nothing to control and nothing controlling it: neutral
  } else {
    // Equal income and cost give x = 1 and a stabilityAmount of 0.56; income 20 against cost 10
    // gives about 1.505 and 0.84.
    x = std::pow(income / cost, 0.59f);
    // Must come before the min below: std::min(1.0f, NaN) returns 1, which would read as full
    // stability.
    if (std::isnan(x)) x = 0.0f;  // a negative income: no control at all
  }
  stabilityAmount = std::min(1.0f, 0.56f * x);
  return x;
}

float PlayerInfo::Stability() {
  // Returns before StabilityPower runs, so stabilityAmount keeps its earlier value on this path.
  if (Unlimited()) return 1.5f;
  const float x = StabilityPower();
  if (x > 1.5f) return 1.5f;
  if (x < 0.85f) return 0.85f;
  return x;
}

void PlayerInfo::UpdateStability() { StabilityPower(); }

// ---- residence and GDP ----

ResidenceLevel PlayerInfo::ResidenceTier() const {
  // The single values between two ranges (100, 1200, ...) keep the lower tier; all above the last is an empire.
  const int64_t p = population;
  if (p <= 100) return ResidenceLevel::R_Settlement;
  if (p <= 1200) return ResidenceLevel::R_Village;
  if (p <= 5000) return ResidenceLevel::R_Tribe;
  if (p <= 30000) return ResidenceLevel::R_City;
  if (p <= 150000) return ResidenceLevel::R_Capital;
  if (p <= 450000) return ResidenceLevel::R_LittleCountry;
  if (p <= 1500000) return ResidenceLevel::R_MidCountry;
  if (p <= 6000000) return ResidenceLevel::R_Country;
  return ResidenceLevel::R_Empire;
}

std::string PlayerInfo::ResidenceName() const { return UpDataResidence(ResidenceTier()); }

std::string PlayerInfo::UpDataResidence(ResidenceLevel level) {
  // A level outside the enumeration gives the key "None".
  const std::string key = ToString(level);
  return Localization::GetStr(key);
}

void PlayerInfo::RefreshGDP() {
  // A protected pass produced for nothing: the GDP waits for the first real pass, then every 30th.
  if (closedPasses == 0) {
    currentDelay = 0;
    UpdateStability();
    return;
  }
  // After a refresh the counter goes from 0 to 1 and reaches 30 thirty passes later, when the next
  // one is due. A GDP still at zero is worked out again each pass instead of waiting.
  if (currentDelay % 30 == 0 || lastGdp.IsZero()) {
    currentDelay = 0;
    DoRefreshGDP();
  }
  UpdateStability();
  currentDelay += 1;
}

void PlayerInfo::SetGDP(const BigInteger& value) {
  lastGdp = value;
  // Capping works in place on the stored copy, so value itself is unchanged for the label.
  FormatEx::CapAmount(lastGdp);
  if (gdp != nullptr) gdp->text = FormatEx::Format(value);
}

void PlayerInfo::StartFixOld() { StartCoroutine(FixOldRoutine()); }

engine::Routine PlayerInfo::FixOldRoutine() {
  if (repairMask != nullptr) repairMask->SetActive(true);
  // Raised before the stock is emptied, so that HasRes already answers true for the ids about to
  // vanish.
  fixOldVersion = true;
  GameData::I().playerRes.clear();
  co_await engine::WaitForSeconds(30);
  fixOldVersion = false;
  if (repairMask != nullptr) repairMask->SetActive(false);
}
