// The trade orders: the clock that draws new ones, their countdown and expiry, delivery, and the one
// operation that makes an order (also for the ad rewards, the game server and the developer panel).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/command.h"
#include "core/game_records.h"
#include "engine/event.h"
#include "engine/mono_singleton.h"
#include "engine/ordered_map.h"
#include "engine/routine.h"
#include "engine/scene.h"

class MissionDataUI;

/// Where the trade orders take their draws from: the game's random source unless a test scripts them.
class OrderDraws {
 public:
  virtual ~OrderDraws() = default;
  /// Uniform whole number in [min, maxExclusive); min when the range is empty.
  virtual int Range(int min, int maxExclusive);
  /// Uniform real number in [min, max], both ends possible.
  virtual float Range(float min, float max);
};

/// Keeps the open orders of the game record: a new batch every defaltRefreshTime seconds of game time (the
/// first after a random part of it), one second off every order each second, an order gone when its time is
/// up or once it is delivered.
class MissionMgr : public MonoSingleton<MissionMgr> {
 public:
  static constexpr const char* kOrderGone = "订单已失效";  ///< expired or delivered meanwhile
  static constexpr const char* kShortStock = "库存不足";
  static constexpr int kMaxOrdersForDraw = 20;  ///< a due draw adds orders only below this many

  engine::OrderedMap<int32_t, engine::Ref<MissionDataUI>> uilist;  ///< order ID → its row in the market window
  engine::Event<> OnMissionRefresh;  ///< at each due draw
  float defaltRefreshTime = 300;     ///< seconds between two draws
  engine::SceneObject* rowTemplate = nullptr;  ///< the order row the market window copies
  OrderDraws* draws = nullptr;                 ///< null: the game's random source

  static std::vector<MissionData>& allMIssion();
  static float missionRefreshTime();
  static void SetMissionRefreshTime(float seconds);

  void Start() override;
  /// Drops the rows and the orders of orders marked delivered.
  void Update() override;
  /// Starts the order clock (when the scene starts); OnClient stops it.
  void OnHost();
  void OnClient();

  /// Makes one order of a resource of the ages reached so far and appends it to the list; returns the
  /// notice announcing it, or "" (and makes none) when no such resource has a market price of 2 or more.
  std::string GetNewMission(int sminG, int smaxG, int lminG, int lmaxG, float minPrice, float maxPrice, bool siLarge);
  /// One second off every order; an order whose time is up leaves the list.
  void RefreshMission();
  /// One second of the order clock: the countdown, and the draw when it is due.
  void ClockStep();

  /// The market window's order rows under root, highest payment first, each appended to rows.
  void FillMarketRows(engine::SceneObject* root, std::vector<engine::SceneObject*>& rows);
  /// Delivers the listed order a row shows, when it is still open and the stock holds its amount now:
  /// takes the goods, pays, counts the delivery (legacy, daily missions) and removes the order. Refused
  /// with kOrderGone or kShortStock, nothing changed, otherwise.
  CommandResult Deliver(const MissionData& shown);
  /// The open order a row shows, or null when it has expired or was delivered.
  static MissionData* FindOpen(const MissionData& shown);

 private:
  engine::Routine UpdateMission();
  OrderDraws& Draws();
  engine::RoutineHandle clock_;
};
