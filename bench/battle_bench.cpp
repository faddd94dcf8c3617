// A whole battle of two full armies (56 cards a side), fought straight through without its waits.
#include <benchmark/benchmark.h>

#include "core/game_data.h"
#include "engine/frame_loop.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "military/battle.h"
#include "military/tactics_mgr.h"
#include "military/troop_manager.h"

// Sets up one scene with the troop, asset and tactics components, then times complete battles that
// share them. Each iteration builds a new Battle, lays out both sides, starts the fight and runs
// it to its outcome, so the layout is timed along with the fighting. The random generator is
// seeded once before the loop, so later battles carry on its sequence instead of restarting it.
// The record is a local, so it is unbound before the function returns.
static void BM_BattleOfTwoFullArmies(benchmark::State& state) {
  engine::FrameLoop::Reset();
  GameData record;
  GameData::Bind(&record);
  Random::InitState(3);
  engine::SceneObject* o = engine::CreateObject("military");
  auto* troops = o->AddComponent<TroopManager>();
  auto* assets = o->AddComponent<TroopAssetMgr>();
  auto* tactics = o->AddComponent<TacticsMgr>();
  auto group = [&](TroopType type, int64_t amount) {
    Troop t;
    t.troopType = type;
    t.amount = amount;
    troops->SetAttribute(t);
    return t;
  };
  const std::vector<Troop> player{group(TroopType::SpearMan, 30000), group(TroopType::Bow, 20000),
                                  group(TroopType::LightCavalry, 10000)};
  // The same three groups as the player's, 60,000 troops in all, in another order: the sides
  // differ in placement, not in numbers.
  const std::vector<Troop> enemy{group(TroopType::Bow, 20000), group(TroopType::LightCavalry, 10000),
                                 group(TroopType::SpearMan, 30000)};
  int64_t attacks = 0;
  int64_t wins = 0;
  for (auto _ : state) {
    Battle b;
    b.troops = troops;
    b.assets = assets;
    b.tactics = tactics;
    b.enemy_tactics = {tactics->alltactic[0], tactics->alltactic[1], tactics->alltactic[2]};
    b.troopRoots.Show(enemy);
    b.playerTroop = player;
    b.ShowPlayer();
    // Card counts are checked after both layouts and before the fight, so a changed card rule
    // fails the benchmark instead of quietly altering its workload.
    if (b.troopRoots.allCardsInBattle.size() != 56 || b.playerTroopRoots.allCardsInBattle.size() != 56)
      state.SkipWithError("the armies are not 56 cards a side");
    b.BeginFight();
    BattleOutcome outcome = BattleOutcome::Going;
    attacks += b.RunToEnd(outcome);
    wins += outcome == BattleOutcome::PlayerWin ? 1 : 0;
  }
  state.SetItemsProcessed(state.iterations());
  // Both counters are averages per battle: 3 wins in 4 iterations show as playerWins 0.75.
  state.counters["attacks/battle"] = static_cast<double>(attacks) / static_cast<double>(state.iterations());
  state.counters["playerWins"] = static_cast<double>(wins) / static_cast<double>(state.iterations());
  engine::FrameLoop::Reset();
  GameData::Bind(nullptr);
}
BENCHMARK(BM_BattleOfTwoFullArmies)->Unit(benchmark::kMicrosecond);
