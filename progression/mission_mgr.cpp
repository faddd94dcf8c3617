// The trade orders over time: the draw of a new order, the countdown, the purge and delivery.
#include "progression/mission_mgr.h"

#include <algorithm>

#include "city/city_math.h"
#include "city/res_mgr.h"
#include "core/format_ex.h"
#include "core/game_data.h"
#include "core/game_object_pool.h"
#include "core/game_saver.h"
#include "core/notice.h"
#include "core/player_info.h"
#include "engine/log.h"
#include "engine/random.h"
#include "progression/age_manager.h"
#include "progression/daily_mission_mgr.h"
#include "progression/legacy.h"
#include "progression/mission_data_ui.h"

namespace {

constexpr int64_t kLeastTotal = 100000;  ///< an order pays at least this much

/// The boot has turned the loaded record into the game (at once in a scene without the boot).
bool RecordInPlace() {
  const GameSaver* saver = GameSaver::InstanceIfAny();
  return saver == nullptr || saver->isLoadDone;
}

bool Qualifies(const std::string& resID) {
  if (resID.empty()) return false;
  const Price* p = GameData::I().resPrice.find(resID);
  // A resource without a base price would make a unit price of 0: an order for nothing.
  return p != nullptr && p->marketPrice >= 2 && p->basePrice >= 1;
}

}  // namespace

int OrderDraws::Range(int min, int maxExclusive) { return Random::Range(min, maxExclusive); }
float OrderDraws::Range(float min, float max) { return Random::Range(min, max); }

OrderDraws& MissionMgr::Draws() {
  static OrderDraws game;
  return draws != nullptr ? *draws : game;
}

std::vector<MissionData>& MissionMgr::allMIssion() { return GameData::I().orderMission; }
float MissionMgr::missionRefreshTime() { return GameData::I().matketMissionRefreshTime; }
void MissionMgr::SetMissionRefreshTime(float seconds) { GameData::I().matketMissionRefreshTime = seconds; }

void MissionMgr::Start() { OnHost(); }

void MissionMgr::OnHost() {
  if (clock_) StopCoroutine(clock_);
  clock_ = StartCoroutine(UpdateMission());
}

void MissionMgr::OnClient() {
  StopAllCoroutines();
  clock_ = {};
}

engine::Routine MissionMgr::UpdateMission() {
  // The first draw's time replaces the saved one, so it waits for the saved record to be in place.
  if (!RecordInPlace()) co_await engine::WaitUntil(&RecordInPlace);
  SetMissionRefreshTime(Draws().Range(0.35f * defaltRefreshTime, 1.5f * defaltRefreshTime));
  for (;;) {
    ClockStep();
    co_await engine::WaitForSeconds(1);
  }
}

void MissionMgr::ClockStep() {
  SetMissionRefreshTime(missionRefreshTime() - 1.0f);
  RefreshMission();
  if (missionRefreshTime() > 0.0f) return;
  SetMissionRefreshTime(defaltRefreshTime);
  OnMissionRefresh.Invoke();
  if (allMIssion().size() >= static_cast<size_t>(kMaxOrdersForDraw)) return;
  const int n = Draws().Range(1, 4);
  for (int i = 0; i < n; ++i) {
    const std::string text = GetNewMission(10, 100, 80, 500, 3, 6, false);
    if (!text.empty()) notice::Current().Toast(text);
  }
}

void MissionMgr::RefreshMission() {
  std::erase_if(allMIssion(), [](MissionData& order) {
    order.timeLeft -= 1.0f;
    return order.timeLeft <= 0.0f;
  });
}

std::string MissionMgr::GetNewMission(int sminG, int smaxG, int lminG, int lmaxG, float minPrice, float maxPrice,
                                      bool siLarge) {
  // Every qualifying id of the ages reached, as often as the ages list it: one draw from these is the same
  // as drawing from all ids until one qualifies, and ends when none does.
  std::vector<std::string> candidates;
  const AgeManager* ages = AgeManager::Instance();
  const int current = static_cast<int>(PlayerInfo::currentAge());
  for (int i = 0; i <= current; ++i)
    if (const std::vector<std::string>* ids = ages->ageResource.find(static_cast<AgeType>(i)))
      for (const std::string& id : *ids)
        if (Qualifies(id)) candidates.push_back(id);
  if (candidates.empty()) {
    Debug::LogWarning("没有可以订购的资源，未生成订单");
    return "";
  }
  OrderDraws& draw = Draws();
  const std::string resID = candidates[static_cast<size_t>(draw.Range(0, static_cast<int>(candidates.size())))];
  const Price& price = *GameData::I().resPrice.find(resID);

  std::string prefix = "市场通知：";
  int low = sminG, high = smaxG;
  if (draw.Range(0, 5) < 2 || siLarge) {
    prefix += "大额订单";
    low = lminG;
    high = lmaxG;
  }
  const int m = draw.Range(low, high);
  const PlayerInfo* player = PlayerInfo::InstanceIfAny();
  const int64_t gdp = player != nullptr ? player->lastGdp.ToInt64Saturated() : 0;
  int64_t total = citymath::SatMul(gdp, m);
  if (total <= kLeastTotal) total = kLeastTotal;
  const int minutes = draw.Range(5, 20);
  const float factor = draw.Range(minPrice, maxPrice);
  const int32_t unitPrice = std::max<int32_t>(1, citymath::SatI32(factor * static_cast<float>(price.basePrice)));

  MissionData order;
  order.resID = resID;
  order.profit = total;
  order.amount = total / unitPrice;
  order.timeLeft = static_cast<float>(minutes * 60);
  order.isComPlet = false;
  std::vector<MissionData>& list = allMIssion();
  // Loaded orders keep the numbers of an earlier run; the rows find an order by its number.
  while (std::any_of(list.begin(), list.end(), [&](const MissionData& o) { return o.ID == order.ID; }))
    order.ID = MissionData::idRoot++;
  list.push_back(order);
  return prefix + "需求" + ResMgr::GetResName(resID) + "，单价：" + FormatEx::Format(unitPrice) +
         "总价：" + FormatEx::Format(total);
}

// ---- rows and delivery ----

void MissionMgr::Update() {
  std::vector<MissionData>& list = allMIssion();
  if (std::none_of(list.begin(), list.end(), [](const MissionData& o) { return o.isComPlet; })) return;
  for (const MissionData& order : list) {
    if (!order.isComPlet) continue;
    if (const engine::Ref<MissionDataUI>* row = uilist.find(order.ID)) {
      if (MissionDataUI* ui = row->get())
        if (GameObjectPool* pool = GameObjectPool::InstanceIfAny()) pool->Collect(ui->gameObject());
      uilist.erase(order.ID);
    }
  }
  std::erase_if(list, [](const MissionData& o) { return o.isComPlet; });
}

void MissionMgr::FillMarketRows(engine::SceneObject* root, std::vector<engine::SceneObject*>& rows) {
  uilist.clear();  // the window has just taken back every earlier row
  if (rowTemplate == nullptr || root == nullptr) return;
  std::vector<const MissionData*> sorted;
  for (const MissionData& order : allMIssion()) sorted.push_back(&order);
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const MissionData* a, const MissionData* b) { return a->profit > b->profit; });
  GameObjectPool* pool = GameObjectPool::Instance();
  for (const MissionData* order : sorted) {
    engine::SceneObject* row = pool->Create(rowTemplate, root);
    if (row == nullptr) continue;
    rows.push_back(row);
    auto* ui = row->GetComponent<MissionDataUI>();
    if (ui == nullptr) continue;
    uilist[order->ID] = ui;
    ui->Show(*order);
  }
}

MissionData* MissionMgr::FindOpen(const MissionData& shown) {
  for (MissionData& order : allMIssion())
    if (order.ID == shown.ID && order.resID == shown.resID && order.amount == shown.amount &&
        order.profit == shown.profit && !order.isComPlet)
      return &order;
  return nullptr;
}

CommandResult MissionMgr::Deliver(const MissionData& shown) {
  MissionData* order = FindOpen(shown);
  if (order == nullptr) return CommandResult::Refused(kOrderGone);
  // The stock is judged now: the row's button may have been set before a sale or another delivery.
  if (order->amount <= 0 || PlayerInfo::GetRes(order->resID) < order->amount)
    return CommandResult::Refused(kShortStock);
  PlayerInfo::MinusRes(order->resID, order->amount);
  PlayerInfo::AddMoney(BigInteger(order->profit));
  const int64_t paid = order->profit;
  const int32_t id = order->ID;
  order->isComPlet = true;
  Legacy::AddTradeMissionCount();
  notice::Current().Toast("完成批发订单, " + FormatEx::Format(paid) + "金钱");
  std::erase_if(allMIssion(), [id](const MissionData& o) { return o.ID == id && o.isComPlet; });
  uilist.erase(id);
  return CommandResult::Done();
}

namespace {
// The offline reward's correction keeps the orders' countdown within their delay.
const bool kOrdersDelay = (GameSaver::ordersRefreshDelay = []() -> const float* {
  const MissionMgr* orders = MissionMgr::InstanceIfAny();
  return orders != nullptr ? &orders->defaltRefreshTime : nullptr;
}, true);
}  // namespace
