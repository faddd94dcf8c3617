// The war offers over time.
#include "military/enemytroop_manager.h"

#include <algorithm>

#include "core/game_data.h"
#include "core/game_saver.h"
#include "core/notice.h"
#include "core/player_info.h"
#include "engine/log.h"
#include "military/military_data.h"
#include "military/troop_manager.h"
#include "military/war_mission.h"
#include "military/war_random.h"

// Runs the war offers, a list held in GameData's record, with two one-second routines. Generate
// counts down to the next draw and adds offers when the time is up; CountDown ages the offers and
// removes the expired ones. Start sets the countdown going and subscribes to the saver's boot,
// whose phases run OnLoad and StartGenerate. Changes are announced through events, so the code
// here does not touch the war window directly.
std::vector<WarMission>& EnemytroopManager::missions() { return GameData::I().warMissions; }

int32_t EnemytroopManager::nextRefreshTime() { return GameData::I().warMissionRefreshTime; }

void EnemytroopManager::SetNextRefreshTime(int32_t seconds) { GameData::I().warMissionRefreshTime = seconds; }

void EnemytroopManager::Awake() {
  MonoSingleton<EnemytroopManager>::Awake();
  try {
    // If the load throws, neither field has been assigned yet: names and cost keep what they had,
    // and the game goes on after a logged error.
    WarMissionConfig config = militarydata::LoadWarMissionConfig();
    missionNames = std::move(config.missionNames);
    refreshCost = config.refreshCost;
  } catch (const std::exception& e) {
    Debug::LogError(std::string("情报任务资源无法读取: ") + e.what());
  }
}

void EnemytroopManager::Start() {
  StartCoroutine(CountDown());
  // The boot takes up the saved offers after the subsystems' loads, and starts the draws once play begins.
  if (GameSaver* saver = GameSaver::InstanceIfAny(); saver != nullptr && InstanceIfAny() == this) {
    saver->OnBoot.Subscribe(BootPhase::WarOffersLoad, [this] { OnLoad(); }, this);
    saver->OnBoot.Subscribe(BootPhase::WarOffersGenerate, [this] { StartGenerate(); }, this);
  }
}

void EnemytroopManager::OnDestroy() {
  if (GameSaver* saver = GameSaver::InstanceIfAny()) saver->OnBoot.UnsubscribeOwner(this);
}

void EnemytroopManager::StartGenerate() {
  // Two draw routines would share one timer and run it down twice as fast, so the old one is
  // stopped first.
  if (generate_) StopCoroutine(generate_);
  generate_ = StartCoroutine(Generate());
}

void EnemytroopManager::OnLoad() {
  // A battle won by the last run whose result was still showing when it saved or closed: its offer is gone,
  // its reward is paid now, the plain amount, once.
  if (const BattleReward kept = warmission::ToReward(GameData::I().wonReward); warmission::PayWon(1))
    Debug::Log("补发战斗奖励" + kept.amount.ToString());
  std::vector<WarMission>& list = missions();
  if (list.size() > static_cast<size_t>(kMaxList)) {
    Debug::LogWarning("存档的情报任务有 " + std::to_string(list.size()) + " 个，只保留前 " +
                      std::to_string(kMaxList) + " 个");
    // Keeps the front of the list: of 15 offers the last two go.
    list.resize(kMaxList);
  }
  ShowWindow();
}

engine::Routine EnemytroopManager::Generate() {
  for (;;) {
    // Waits before its first step, while CountDown takes a step at once.
    co_await engine::WaitForSeconds(1);
    GenerateStep();
  }
}

engine::Routine EnemytroopManager::CountDown() {
  for (;;) {
    CountDownStep();
    co_await engine::WaitForSeconds(1);
  }
}

void EnemytroopManager::GenerateStep() {
  if (nextRefreshTime() <= 0) {
    WarRandom& rng = WarRandom::Source();
    // The new wait is set even when the list is too long for a draw, so a list of ten skips this
    // turn and gets its next chance after a full wait. A wait of 60 reaches 0 after 60 steps, and
    // the draw comes in the step after.
    SetNextRefreshTime(rng.Range(60, 270));
    // The upper bound is exclusive, so 1 to 4 offers are drawn. Starting from 9 that gives at most
    // 13, which is kMaxList.
    if (missions().size() <= static_cast<size_t>(kMaxListForDraw)) AddMission(rng.Range(1, kMostDrawn + 1));
    return;
  }
  SetNextRefreshTime(nextRefreshTime() - 1);
}

void EnemytroopManager::CountDownStep() {
  std::vector<WarMission>& list = missions();
  // Every offer loses one second, the expired ones leave in one pass.
  for (WarMission& m : list) m.timeLefe -= 1;
  const auto expired = std::remove_if(list.begin(), list.end(), [](const WarMission& m) { return m.timeLefe <= 0; });
  // Taken before erase, which invalidates these iterators.
  const bool removed = expired != list.end();
  list.erase(expired, list.end());
  OnOffersTicked.Invoke(removed);
}

void EnemytroopManager::AppendOffer(int64_t fixAmount, float baseFix) {
  missions().push_back(warmission::Make(fixAmount, baseFix, missionNames));
  notice::Current().Toast(kScoutMessage);
}

void EnemytroopManager::AddMission(int amount) {
  WarRandom& rng = WarRandom::Source();
  for (int i = 0; i < amount; ++i) {
    const int64_t fixAmount = TroopManager::Instance()->FixbattleForce();
    const int k = rng.Range(0, 3);
    // On average one offer in three draws its factor from the high range, 0.6 to 1.2; the others
    // get 0.1 to 0.4.
    const float baseFix = k == 0 ? rng.Range(0.6f, 1.2f) : rng.Range(0.1f, 0.4f);
    AppendOffer(fixAmount, baseFix);
  }
  ShowWindow();
}

void EnemytroopManager::AddMission() {
  WarRandom& rng = WarRandom::Source();
  for (int i = 0; i < 10; ++i) {
    const float baseFix = rng.Range(0, 3) == 0 ? rng.Range(0.6f, 1.2f) : rng.Range(0.2f, 0.6f);
    AppendOffer(static_cast<int64_t>(kFixedForce), baseFix);
  }
  ShowWindow();
}

void EnemytroopManager::GenerateMission() {
  if (PlayerInfo::money() >= refreshCost) PlayerInfo::SetMoney(PlayerInfo::money() - refreshCost);
}

void EnemytroopManager::MissionChange() { OnMissionChange.Invoke(); }

void EnemytroopManager::UpDataMissions() { StartCoroutine(CountDown()); }

void EnemytroopManager::ShowWindow() { OnOffersShown.Invoke(); }
