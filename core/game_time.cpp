// The clock loop, the economy pass over its buckets, pass speed, the low-performance switch and pause.
#include "core/game_time.h"

#include "core/game_data.h"
#include "core/game_saver.h"
#include "core/player_info.h"
#include "engine/log.h"
#include "engine/process_state.h"
#include "engine/storage/assets.h"
#include "engine/time.h"

using engine::NextFrame;
using engine::Routine;
using engine::WaitForSeconds;

// Drives the game's periodic work with two coroutines: one raises the clock events every
// defaultUnitTime, the other walks the buckets of queued building actions, spread over unitTime so
// that the load is not met in one go. Hooks and events surround the buckets in a fixed order.
// Actions may be queued or removed while a bucket runs, because the walk position is shared with
// the removal code. The low-performance switch stretches unitTime, and pause toggles the time
// scale. StartTime sets isRunning before starting the coroutines, since both test it.
void GameTime::StartTime() {
  Application::SetRunInBackground(false);
  isRunning = true;
  StartCoroutine(Running());
  StartCoroutine(BuildingPass());
}

Routine GameTime::Running() {
  while (isRunning) {
    Buildingpass.Invoke(playerInfo);
    TimePass.Invoke();
    co_await WaitForSeconds(defaultUnitTime);
  }
}

Routine GameTime::BuildingPass() {
  startProtect = true;
  int passCounter = 0;
  for (;;) {
    // Tested only between passes, so clearing isRunning alone lets a pass under way finish its
    // buckets. Once this returns, only another StartTime brings the pass back.
    if (!gameObject()->activeInHierarchy() || !isRunning) co_return;
    if (cityPass.begin != nullptr) cityPass.begin();
    // The counter is 0 in the first pass and 1 at the start of the second, so protection covers
    // the whole first pass.
    if (passCounter == 1) startProtect = false;
    ++passCounter;
    if (playerInfo != nullptr) playerInfo->OnBuildingRefreshBegin();
    // Fixed for the whole pass: 1.25 s over 20 buckets gives 0.0625 s each, and a new unitTime
    // counts from the next pass. The empty case avoids dividing by zero.
    const float delay = buildingActions.empty() ? 0.0f : unitTime / static_cast<float>(buildingActions.size());

    for (size_t b = 0; b < buildingActions.size(); ++b) {
      RunBucket(b);
      co_await WaitForSeconds(delay);
    }

    if (cityPass.bucketsDone != nullptr) cityPass.bucketsDone();
    if (playerInfo != nullptr) OnPassEnd.Invoke(PassEndPhase::StatusBar, playerInfo);
    OnPassEnd.Invoke(PassEndPhase::Sailing, playerInfo);

    co_await NextFrame();
    if (playerInfo != nullptr) playerInfo->OnBuildingRefreshOver();
    ++passesCompleted;
    OnBuildingProfitRefreshDone.Invoke();
  }
}

namespace {
void Warm(const std::vector<BuildingAction>& list, size_t i, int stage) {
  if (i >= list.size()) return;
  const BuildingAction& a = list[i];
  if (a.warm != nullptr) a.warm(a.target, stage);
  if (stage != 0) return;
  for (const BuildingAction::Span& span : a.warmSpans) {
    const char* at = static_cast<const char*>(span.at);
    for (uint32_t off = 0; off < span.bytes; off += 64) __builtin_prefetch(at + off, 1);
    // A span may start in mid-line, so the 64-byte strides can miss its tail: 70 bytes starting at
    // offset 60 touch 60 and 124, while the last byte, 129, lies in a third line.
    if (span.bytes != 0) __builtin_prefetch(at + span.bytes - 1, 1);
  }
}
}  // namespace

void GameTime::RunBucket(size_t bucket) {
  walkBucket_ = static_cast<int>(bucket);
  // Kept so that a bucket run from inside another one gives the outer run its own serial back.
  const uint64_t outer = bucketSerial_;
  bucketSerial_ = ++lastBucketSerial_;
  // The size is read at every step: actions queued meanwhile run too.
  for (walkIndex_ = 0; walkIndex_ < buildingActions[bucket].size(); ++walkIndex_) {
    // Fetched again at each step, since an action that queues another may reallocate the outer
    // vector.
    const std::vector<BuildingAction>& list = buildingActions[bucket];
    // The memory of the next two steps is asked for while this one runs: a step mostly waits for it else.
    Warm(list, walkIndex_ + 2, 0);
    Warm(list, walkIndex_ + 1, 1);
    const BuildingAction& queued = list[walkIndex_];
    if (queued.run != nullptr) {
      queued.run(queued.target);  // a plain call: its pointers are read before it runs
    } else {
      BuildingAction act = queued;  // a copy: the action may remove itself (a sold building) while it runs
      act.OnAction();
    }
  }
  walkBucket_ = -1;
  // The money text of this bucket is written before anything else can read it.
  if (GameData::IsBound()) GameData::I().FinishMoneyText();
  bucketSerial_ = outer;
}

// The first defaultAmount actions open a bucket each; later ones go round the buckets in turn.
// With 20 buckets, the 21st action joins bucket 0 and the 22nd bucket 1. Ids start at 1, so the
// default 0 never matches a queued action.
uint64_t GameTime::AddBuildingPass(BuildingAction action) {
  action.id = ++lastActionId_;
  const uint64_t id = action.id;
  if (static_cast<int>(buildingActions.size()) < defaultAmount) {
    buildingActions.emplace_back();
    buildingActions.back().push_back(std::move(action));
    return id;
  }
  if (currentIndex >= static_cast<int>(buildingActions.size())) currentIndex = 0;
  buildingActions[static_cast<size_t>(currentIndex)].push_back(std::move(action));
  ++currentIndex;
  if (currentIndex >= static_cast<int>(buildingActions.size())) currentIndex = 0;
  return id;
}

// Emptied buckets stay, which keeps bucket indices and the pass's delay unchanged. If index 2 goes
// while step 5 runs, the position drops to 4 and the loop's increment lands on 5, the former 6.
// Removing index 0 during step 0 wraps the position so that the increment returns it to 0.
void GameTime::RemoveAt(size_t bucket, size_t index) {
  auto& list = buildingActions[bucket];
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
  // The pass is walking this bucket: an action before (or at) its position moved the rest down by one.
  if (walkBucket_ == static_cast<int>(bucket) && index <= walkIndex_ && walkIndex_ > 0) --walkIndex_;
  else if (walkBucket_ == static_cast<int>(bucket) && index == 0 && walkIndex_ == 0) walkIndex_ = static_cast<size_t>(-1);
}

void GameTime::MinusBuildingPass(Location loc) {
  for (size_t b = 0; b < buildingActions.size(); ++b) {
    auto& list = buildingActions[b];
    for (size_t i = 0; i < list.size(); ++i) {
      if (list[i].loc.x == loc.x && list[i].loc.y == loc.y) {
        RemoveAt(b, i);
        return;
      }
    }
  }
}

bool GameTime::MinusBuildingPassById(uint64_t id) {
  for (size_t b = 0; b < buildingActions.size(); ++b) {
    auto& list = buildingActions[b];
    for (size_t i = 0; i < list.size(); ++i) {
      if (list[i].id == id) {
        RemoveAt(b, i);
        return true;
      }
    }
  }
  return false;
}

size_t GameTime::QueuedActionCount() const {
  size_t n = 0;
  for (const auto& b : buildingActions) n += b.size();
  return n;
}

void GameTime::SetDelayRate(float v) {
  Debug::Log("设置低性能");
  // With a defaultUnitTime of 1, v = 1 gives 1.25 s and v = 3 gives 1.75 s. This replaces whatever
  // FastMode or NormalMode set.
  unitTime = (v * 0.25f + 1.0f) * defaultUnitTime;
  if (cityPass.passOffset != nullptr) cityPass.passOffset(defaltpassOffset * v);
}

// The parameters are taken by value because they must live in the coroutine's frame until the wait
// ends, after DelayDo has returned.
Routine GameTime::Delayed(std::function<void()> action, float time) {
  co_await WaitForSeconds(time);
  action();
}

void GameTime::DelayDo(std::function<void()> action, float time) {
  if (!action) return;
  StartCoroutine(Delayed(std::move(action), time));
}

void GameTime::OnApplicationQuit() {
  isRunning = false;
  StopAllCoroutines();
}

// ---- settings ----

namespace {
GameSettingSO g_setting;      ///< the settings record, read once
bool g_settingRead = false;
}  // namespace

GameSettingSO& GolboSetting::setting() {
  if (!g_settingRead) {
    // Set before loading, so a failed load is logged once and not retried; fields not yet read
    // keep their defaults.
    g_settingRead = true;
    try {
      for (const Json& j : engine::Assets::LoadFolder("Setting")) {
        g_setting.soundOff = j.value("soundOff", false);
        g_setting.lowPreformance = j.value("lowPreformance", false);
      }
    } catch (const std::exception& e) {
      Debug::LogError(e.what());
    }
  }
  return g_setting;
}

// Reads the saver's flag, not the one in the settings record; without a saver the mode counts as
// off.
bool GolboSetting::isLowPre() {
  GameSaver* saver = GameSaver::InstanceIfAny();
  return saver != nullptr && saver->config.lowPreformance;
}

// Without a saver the choice is not stored, but it still takes effect for the running game.
void GolboSetting::SetIsLowPre(bool on) {
  if (GameSaver* saver = GameSaver::InstanceIfAny()) saver->config.lowPreformance = on;
  OnlowChange(on);
}

bool GolboSetting::isSoundOff() { return setting().soundOff; }
void GolboSetting::SetIsSoundOff(bool on) { setting().soundOff = on; }

void GolboSetting::OnlowChange(bool on) {
  if (GameTime* t = GameTime::InstanceIfAny()) t->SetDelayRate(on ? 3.0f : 1.0f);
  Application::SetTargetFrameRate(on ? 30 : -1);
  if (LowPreformanceSwtich* s = LowPreformanceSwtich::InstanceIfAny()) {
    if (s->on != nullptr) s->on->SetActive(!on);
    if (s->off != nullptr) s->off->SetActive(on);
  }
}

void Pause::OnPause() {
  // Any scale other than exactly 1 counts as paused, so pressing at 0.5 would restore 1 rather
  // than stop the game.
  if (Time::timeScale() != 1.0f) {
    if (text != nullptr) text->color = normal;
    Time::SetTimeScale(1);
  } else {
    if (text != nullptr) text->color = pauseColor;
    Time::SetTimeScale(0);
  }
}

namespace {
void ResetState() {
  GameTime::startProtect = false;
  g_setting = GameSettingSO{};
  // Makes the next setting() call load the folder again instead of returning the cleared record.
  g_settingRead = false;
}
const bool kReset =
    engine::RegisterReset(engine::ResetStage::State, "the start protection and the settings record", ResetState);
}  // namespace
