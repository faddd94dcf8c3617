// Market prices: first set-up, the refresh countdown with its spikes, the fix-rate recovery and sales damping.
#include "city/resources_price.h"

#include <algorithm>
#include <cmath>

#include "city/city_math.h"
#include "city/market.h"
#include "city/res_mgr.h"
#include "core/game_data.h"
#include "core/game_saver.h"
#include "core/game_time.h"
#include "core/player_info.h"
#include "engine/log.h"
#include "engine/process_state.h"
#include "shell/massage_window.h"

using citymath::RoundI32;
using citymath::SatI32;

namespace {
// Applied only when a sale lowers the rate; RefreshFixRate then lifts it from there.
constexpr float kMinFixRate = 0.3f;

void QueueToast(const std::string& text) { MassageWindow::Instance()->msgs.push_back(text); }
}  // namespace

// ---- one price ----

int32_t BasePriceOf(const ResourceSO& res) {
  // The + 1 makes a showAge of 0 divide by 1. For a pirce of 100 and a showAge of 3, 4^0.15 is
  // about 1.231, which gives 81.
  const float age = static_cast<float>(static_cast<int>(res.showAge) + 1);
  return RoundI32(static_cast<float>(res.pirce) / std::pow(age, 0.15f));
}

Price MakePrice(const std::string& resID, int32_t basePrice, engine::Rng& rng) {
  Price p;
  p.resID = resID;
  p.basePrice = basePrice;
  p.marketPrice = basePrice;
  p.buyForce = rng.Range(0.3f, 2.5f);
  p.marketNeed = 1.0f;
  p.fixRate = 1.0f;
  return p;
}

std::string RefreshMarketPrice(Price& price, float /*inflation*/, const std::vector<std::string>& reasons,
                               engine::Rng& rng) {
  price.buyForce = rng.Range(0.5f, 3.5f);
  // The upper bound is exclusive, so only r = 10, one value in eleven, leads to a spike.
  const int r = rng.Range(0, 11);
  const float base = static_cast<float>(price.basePrice);
  if (r <= 9) {
    price.marketPrice = SatI32(rng.Range(base * 1.2f, base * 2.5f));
    return "";
  }
  const float m = rng.Range(3.5f, 8.0f);
  // The price uses the unrounded factor and the notice a rounded one: with a base of 100 and m =
  // 3.6 the price is 360, but the text says 4倍.
  price.marketPrice = RoundI32(m * base);
  // The spike is already stored here; a price without an id only goes without the notice and the
  // draw of a reason.
  if (price.resID.empty()) return "";
  // An empty list is tested first, since there would be no valid index to draw; the notice then
  // simply lacks the phrase.
  const std::string reason =
      reasons.empty() ? std::string() : reasons[static_cast<size_t>(rng.Range(0, static_cast<int>(reasons.size())))];
  return "价格通知：" + reason + ResMgr::GetResName(price.resID) + "的价格激增" +
         std::to_string(citymath::RoundI64(m)) + "倍";
}

// ---- the singleton ----

float ResourcesPrice::refreshTime() { return GameData::I().matketRefreshTime; }
void ResourcesPrice::SetRefreshTime(float seconds) { GameData::I().matketRefreshTime = seconds; }

void ResourcesPrice::Init() {
  if (GameData::I().resPrice.empty()) {
    Debug::Log("首次启动初始化动态市价");
    FirstInit();
    // Replaces the starting marketNeed of 1. It runs before PlayLocal, so it works with the age
    // and population the members hold at this point.
    RefreshFixRate();
  }
  AddMissingPrices();
  PlayLocal();
}

void ResourcesPrice::PlayLocal() {
  if (const GameTime* t = GameTime::InstanceIfAny()) unitTime = t->defaultUnitTime;
  currentAgeIndex = static_cast<int32_t>(PlayerInfo::currentAge()) + 1;
  // A second call restarts the routines rather than running them twice.
  StopCoroutine(countdown_);
  StopCoroutine(fixRate_);
  countdown_ = StartCoroutine(Countdown());
  // RefreshFixRate reads currentPop without working it out, so it is brought up to date before
  // that routine starts.
  pop();
  fixRate_ = StartCoroutine(FixRateLoop());
}

void ResourcesPrice::FirstInit() {
  priceList.clear();
  allresSo = ResMgr::Instance()->allResSo;
  for (const ResourceSO& res : allresSo) {
    // The list is static and outlives this object, so ids from an earlier set-up may already be in
    // it.
    if (std::find(allExsittype.begin(), allExsittype.end(), res.resID) == allExsittype.end())
      allExsittype.push_back(res.resID);
    Price p;
    p.fixRate = 1.0f;
    p.resID = res.resID;
    p.basePrice = BasePriceOf(res);
    priceList.push_back(p);
  }
  // A duplicated id keeps its first definition.
  engine::OrderedMap<std::string, Price> map;
  for (const Price& p : priceList) map.insert(p.resID, p);
  for (auto& [id, price] : map) {
    // Always finds an entry, as the map's keys come from priceList. MakePrice then draws once per
    // distinct id; the entries in priceList keep only id, base price and fix rate.
    const auto first = std::find_if(priceList.begin(), priceList.end(), [&](const Price& p) { return p.resID == id; });
    price = MakePrice(id, first->basePrice);
  }
  GameData::I().resPrice = std::move(map);
}

int ResourcesPrice::AddMissingPrices() {
  auto& prices = GameData::I().resPrice;
  int added = 0;
  for (const ResourceSO& res : ResMgr::Instance()->allResSo) {
    // Entries inserted by this loop count too, so an id that stands twice in the catalogue is
    // added once, from its first definition.
    if (res.resID.empty() || prices.contains(res.resID)) continue;
    prices.insert(res.resID, MakePrice(res.resID, BasePriceOf(res)));
    Debug::Log("补充新资源的市价 = " + res.resID);
    ++added;
  }
  return added;
}

void ResourcesPrice::RefreshFixRate() {
  const float popF = static_cast<float>(currentPop);
  // With currentPop 0, currentAgeIndex 1 and inflation 0.0015, marketNeed below comes to 0.0018 /
  // 0.0015 / 0.5 = 2.4 times buyForce. Inflation and the age index are divisors and must not be 0.
  const float q = popF * 0.75f * 7.8e-7f + 0.0018f;
  const float ageFactor = static_cast<float>(currentAgeIndex) * 0.5f;
  for (auto& [id, p] : GameData::I().resPrice) {
    float f = p.fixRate;
    if (f > 1.0f) {
      // Population slows the fall: at 1,000 the rate loses 0.00272 a step instead of 0.004, and
      // from 3,125 up it no longer falls.
      f = f - 0.004f + popF * 1.28e-6f;
    } else {
      // A rate of exactly 1 also takes this branch and steps just over 1, after which the other
      // branch takes over. Without population, climbing from 0.3 to 1 takes about 389 steps.
      const float g = f + 0.0018f;
      f = g + popF * 0.75f * 7.8e-7f * g;
    }
    p.fixRate = f;
    p.marketNeed = q * p.buyForce / inflation / ageFactor;
  }
}

void ResourcesPrice::RefreshPrice() {
  // The age is read again only here and in PlayLocal, so the demand figures keep the previous age
  // until the next refresh.
  currentAgeIndex = static_cast<int32_t>(PlayerInfo::currentAge()) + 1;
  for (auto& [id, p] : GameData::I().resPrice) {
    const std::string notice = RefreshMarketPrice(p, inflation, riserReasonCn);
    if (!notice.empty()) QueueToast(notice);
  }
}

void ResourcesPrice::CountdownStep() {
  SetRefreshTime(refreshTime() - 1.0f);
  // Written before the refresh below, so the refreshing step shows 0分0秒 and, with a delay of 300,
  // the next one 4分59秒.
  if (engine::Text* label = timeLeft.get()) label->text = TimeLeft(refreshTime()) + " 后市场价格刷新";
  if (refreshTime() <= 0.0f) {
    RefreshPrice();
    // A full delay replaces whatever lies below 0, so one step refreshes at most once. It is set
    // before the window is told, which therefore meets the new countdown.
    SetRefreshTime(refreshDelay);
    MassageWindow::Instance()->MarketRefresh();
  }
  const int32_t p = pop();
  if (Market* m = Market::Instance) m->producePop = p;
}

engine::Routine ResourcesPrice::Countdown() {
  // The first start after the scene was made keeps the saved countdown; a restart begins a full one.
  if (!firstTimeLoad) SetRefreshTime(refreshDelay);
  firstTimeLoad = false;
  for (;;) {
    // The step comes before the wait, so a restart at 300 is at 299 before its first pause.
    CountdownStep();
    co_await engine::WaitForSeconds(1);
  }
}

engine::Routine ResourcesPrice::FixRateLoop() {
  for (;;) {
    // Waits first, so the rates do not move at the moment of a start or restart.
    co_await engine::WaitForSeconds(1);
    RefreshFixRate();
  }
}

void ResourcesPrice::OnSale(const std::string& type, int32_t amount) {
  Price* price = GameData::I().resPrice.find(type);
  if (price == nullptr) {
    Debug::Log("不存在此物品的报价 = " + type);
    return;
  }
  const float p = static_cast<float>(pop());
  const float a = static_cast<float>(amount);
  // At an inflation of 0.0015, selling 100 units takes 0.15 off the rate. An amount of 0 changes
  // nothing; a negative one makes d negative and raises the rate: -100 at a market population of
  // 10,000 adds about 0.0037.
  const float d = amount >= 1 ? inflation * a : a * 0.25f * inflation * (p * 9.8e-6f);
  // From a rate of 1, a single sale of 467 units already reaches the floor.
  price->fixRate = std::max(price->fixRate - d, kMinFixRate);
}

int64_t ResourcesPrice::GetBasePrice(const std::string& type) {
  const Price* p = GameData::I().resPrice.find(type);
  return p != nullptr ? p->basePrice : 0;
}

std::string ResourcesPrice::TimeLeft(float time) {
  // A countdown that ran past 0 waits for its refresh at 0, not at "-1分59秒".
  if (!(time > 0.0f)) time = 0.0f;
  const float m = std::floor(time / 60.0f);
  // For 125.7 seconds, m is 2 and the 5.7 left over is cut to 5, giving 2分5秒.
  const int64_t s = citymath::SatI64(time - 60.0f * m);
  return std::to_string(citymath::SatI64(m)) + "分" + std::to_string(s) + "秒";
}

int32_t ResourcesPrice::pop() {
  const PlayerInfo* p = PlayerInfo::InstanceIfAny();
  // A population of 101 gives 70.7, kept as 70; without a player the market population is 0.
  // Storing it matters as much as returning it, because RefreshFixRate reads the member.
  currentPop = p != nullptr ? SatI32(static_cast<float>(p->population) * 0.7f) : 0;
  return currentPop;
}

namespace {
// The list is static, so it would otherwise carry its ids over the reset.
const bool kReset = engine::RegisterReset(engine::ResetStage::State, "the resource ids the prices have seen", [] {
  ResourcesPrice::allExsittype.clear();
});
}  // namespace

namespace {
// The offline reward's correction keeps the market's countdown within the prices' delay.
const bool kPricesDelay = (GameSaver::pricesRefreshDelay = []() -> const float* {
  // Gives the address of the live member, so a later change of refreshDelay is seen; null while
  // there is no price object.
  const ResourcesPrice* prices = ResourcesPrice::InstanceIfAny();
  return prices != nullptr ? &prices->refreshDelay : nullptr;
}, true);
}  // namespace
