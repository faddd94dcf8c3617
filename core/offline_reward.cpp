// The reward for the time away from the game, and the countdowns' correction for it.
#include <cstdio>
#include <string>
#include <utility>

#include "core/game_saver.h"
#include "core/get_time.h"
#include "core/player_info.h"
#include "core/sat_math.h"
#include "engine/log.h"

namespace {

constexpr int64_t kMinAway = 300;     ///< from five minutes away on, the time pays
constexpr int64_t kMaxAway = 28800;   ///< eight hours at most are paid
constexpr int32_t kMaxWarOfferWait = 270;

/// Moves a 32-bit countdown on by t seconds without passing the 32-bit range.
int32_t MinusSeconds(int32_t left, int64_t t) { return citymath::SatI32(static_cast<int64_t>(left) - t); }

std::string Hours(int64_t t) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(static_cast<float>(t) / 3600.0f));
  return std::string(buf) + "小时";
}

}  // namespace

void GameSaver::OffLineReward(int targetTime) {
  Debug::Log("检测离线收益");
  const auto [can, now] = GetTime::Snapshot();
  if (!can) return;
  GameData& data = GameData::I();
  int64_t t = 0;
  if (targetTime >= 0) {
    t = targetTime;
  } else {
    // A world never left (no leave time yet) has no time away to pay.
    if (data.leaveTime.IsMin()) return;
    t = (now.Ticks() - data.leaveTime.Ticks()) / DateTime::kTicksPerSecond;
  }
  // A leave time ahead of the network time (a clock set back, a record from elsewhere) is no time away: the
  // correction of the countdowns that follows the load then moves nothing either.
  if (t < 0) {
    rewardTime = 0;
    return;
  }
  rewardTime = citymath::SatI32(t);
  OnTimeAway.Invoke(t);

  for (WarMission& m : data.warMissions) m.timeLefe = MinusSeconds(m.timeLefe, t);
  for (MissionData& m : data.orderMission) m.timeLeft -= static_cast<float>(t);
  if (t < kMinAway) return;

  if (t >= kMaxAway) {
    t = kMaxAway;
    rewardTime = static_cast<int>(kMaxAway);
    data.matketRefreshTime = 0;  // the prices refresh at once
  }
  data.matketRefreshTime -= static_cast<float>(t);

  // Troops, up to each kind's limit.
  offLineTroopReward.clear();
  const std::vector<std::pair<TroopType, float>> perMinute(data.troopsMis.begin(), data.troopsMis.end());
  for (const auto& [type, rate] : perMinute) {
    const int64_t gain = citymath::RoundI64((rate * 0.4f) * (static_cast<float>(t) / 60.0f));
    const int64_t granted = grantOfflineTroops != nullptr ? grantOfflineTroops(type, gain) : 0;
    offLineTroopReward[type] = citymath::SatAdd(offLineTroopReward[type], granted);
  }

  const int64_t points =
      citymath::RoundI64((static_cast<float>(data.techIncome) * 0.2f * static_cast<float>(t)) / 60.0f);
  PlayerInfo::AddTechPoint(points);

  // Resources: what each stock really changed by is what the window lists (a loss the stock cannot bear is
  // not taken, and is not shown as taken).
  engine::OrderedMap<std::string, int64_t> gains;
  for (const auto& [id, net] : data.resIncome)
    gains[id] = citymath::SatI64(static_cast<float>(t) * static_cast<float>(net) * 0.7f);
  engine::OrderedMap<std::string, int64_t> granted;
  for (const auto& [id, gain] : gains) {
    const int64_t* before = data.playerRes.find(id);
    const int64_t was = before != nullptr ? *before : 0;
    PlayerInfo::AddRes(id, gain);
    const int64_t* after = data.playerRes.find(id);
    granted[id] = (after != nullptr ? *after : 0) - was;
  }

  const BigInteger profit = BigInteger(t) * BigInteger(data.moneyIncome);
  data.leaveTime = now;
  OfflineRewardOffer offer{Hours(t), profit, std::move(granted), offLineTroopReward, points};
  // An offer of nothing is not shown (the window opens on nothing either), and leaves an open one as it is.
  if (!offer.Empty()) {
    offlineOffer = offer;
    offlineMoneyDue = true;
  }
  if (showOfflineReward != nullptr) showOfflineReward(offer);
}

bool OfflineRewardOffer::Empty() const {
  for (const auto& [type, n] : troops)
    if (n != 0) return false;
  for (const auto& [id, n] : resources)
    if (n != 0) return false;
  return profit <= BigInteger(0) && techPoint <= 0;
}

engine::Routine GameSaver::RefreshTime(int time) {
  co_await engine::WaitForSeconds(3);
  RefreshTimeNow(time);
}

void GameSaver::RefreshTimeNow(int time) {
  GameData& data = GameData::I();
  const float* prices = pricesRefreshDelay != nullptr ? pricesRefreshDelay() : nullptr;
  const float delay = prices != nullptr ? *prices : 300.0f;
  data.matketRefreshTime -= static_cast<float>(time);
  if (data.matketRefreshTime > delay) data.matketRefreshTime = delay;
  data.matketMissionRefreshTime -= static_cast<float>(time);
  data.warMissionRefreshTime = MinusSeconds(data.warMissionRefreshTime, time);
  const float* orders = ordersRefreshDelay != nullptr ? ordersRefreshDelay() : nullptr;
  const float orderDelay = orders != nullptr ? *orders : 300.0f;
  if (data.matketMissionRefreshTime > orderDelay) data.matketMissionRefreshTime = orderDelay;
  if (data.warMissionRefreshTime > kMaxWarOfferWait) data.warMissionRefreshTime = kMaxWarOfferWait;
}
